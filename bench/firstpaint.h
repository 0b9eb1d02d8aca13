#pragma once

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QWidget>

// Ends the program once the watched window has painted for the first time, so that the time a
// process takes from exec to exit measures its start-up to the first paint.
class QuitAtFirstPaint : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !done_) {
            done_ = true;
            QMetaObject::invokeMethod(qApp, &QApplication::quit, Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    bool done_ = false;
};
