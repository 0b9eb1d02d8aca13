#pragma once

#include <QObject>

#include <functional>

class QWidget;

namespace tunelet {

// Runs work once, queued behind the watched widget's first paint: what the first sight of a
// window does not need waits until the window is on the screen.
class AfterFirstPaint : public QObject {
  public:
    AfterFirstPaint(QWidget* watched, std::function<void()> work, QObject* parent = nullptr);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    std::function<void()> work_;
};

}  // namespace tunelet
