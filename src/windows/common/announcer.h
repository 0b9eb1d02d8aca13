#pragma once

#include <QWidget>

namespace tunelet {

// What a window tells screen readers whatever has the focus: the track that starts, the item or
// the time a control was moved to. A status line that is never seen, holding one notification;
// Orca speaks a notification when it shows, and names no role for one inside a status line.
class Announcer : public QWidget {
    Q_OBJECT
  public:
    explicit Announcer(QWidget* window);

    // Spoken once, also when the same text was said before.
    void say(const QString& text);
    // The notification screen readers are told of.
    [[nodiscard]] QWidget* notice() const { return notice_; }

  private:
    QWidget* notice_ = nullptr;
};

}  // namespace tunelet
