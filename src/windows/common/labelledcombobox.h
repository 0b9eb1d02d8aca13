#pragma once

#include <QComboBox>

namespace tunelet {

class Announcer;

// A drop-down list named for screen readers by the label beside it (its accessible name and the
// label's buddy), its current item its value. An item the user moves to while it has the focus
// is said through the window's announcer: Orca reads no change of a collapsed drop-down's item.
class LabelledComboBox : public QComboBox {
    Q_OBJECT
  public:
    explicit LabelledComboBox(QWidget* parent = nullptr);

    void speakThrough(Announcer* announcer) { announcer_ = announcer; }

  private:
    Announcer* announcer_ = nullptr;
};

}  // namespace tunelet
