#pragma once

#include <QSlider>

namespace tunelet {

// A horizontal slider whose userMoved signal comes only from the user's moves (drag, click,
// keys, wheel), never from positions or ranges set in code, so a timer tick never seeks.
class TrackBar : public QSlider {
    Q_OBJECT
  public:
    explicit TrackBar(QWidget* parent = nullptr);

    void setPosition(int position);
    void setMax(int maximum);

  signals:
    void userMoved();
};

}  // namespace tunelet
