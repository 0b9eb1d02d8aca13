#pragma once

#include <QComboBox>

namespace tunelet {

// What screen readers are told beyond Qt's defaults: the main window is a frame; a status panel
// is a status line whose text changes they hear; the position bar gives its value as a time; a
// drop-down is named by the label beside it, as other controls are, rather than by its value.
// Installed once, before the first window is made.
void installAccessibles();

// A drop-down list whose name for screen readers is its accessible name (the label beside it),
// its current item its value.
class LabelledComboBox : public QComboBox {
    Q_OBJECT
  public:
    using QComboBox::QComboBox;
};

}  // namespace tunelet
