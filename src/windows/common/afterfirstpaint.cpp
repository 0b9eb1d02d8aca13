/*
 * An event filter sits on the widget until its first paint event, then hands the work to the event
 * loop and removes itself.
 */
#include "windows/common/afterfirstpaint.h"

#include <QEvent>
#include <QWidget>

#include <utility>

namespace tunelet {

AfterFirstPaint::AfterFirstPaint(QWidget* watched, std::function<void()> work, QObject* parent)
    : QObject(parent), work_(std::move(work)) {
    watched->installEventFilter(this);
}

bool AfterFirstPaint::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Paint && work_) {
        // Emptying work_ keeps a further paint from queuing it twice; if this object is destroyed
        // first, the call is dropped.
        QMetaObject::invokeMethod(this, std::exchange(work_, {}), Qt::QueuedConnection);
        watched->removeEventFilter(this);  // the window's later events need not pass here
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace tunelet
