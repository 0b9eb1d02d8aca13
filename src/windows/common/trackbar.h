#pragma once

#include <QSlider>

namespace tunelet {

class Announcer;

// A horizontal slider in milliseconds whose userMoved signal comes only from the user's moves
// (drag, click, keys, wheel), never from positions or ranges set in code, so a timer tick never
// seeks. The keys move it by whole seconds: 1 s an arrow, 5 s a page, Home and End to the ends.
// Screen readers read its position as a time, and hear it after each of the user's moves (a drag
// once, where it ends), never after a move from code.
class TrackBar : public QSlider {
    Q_OBJECT
  public:
    explicit TrackBar(QWidget* parent = nullptr);

    void setPosition(int position);
    void setMax(int maximum);
    void speakThrough(Announcer* announcer) { announcer_ = announcer; }

    // The position and the length as times, "1:23 / 3:00", as screen readers say the value.
    [[nodiscard]] QString timeText() const;

  signals:
    void userMoved();

  private:
    void speakPosition();

    Announcer* announcer_ = nullptr;
};

}  // namespace tunelet
