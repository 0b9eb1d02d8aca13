#include "transport/callqueue.h"

#include "transport/transport.h"

#include <QApplication>
#include <QEvent>
#include <QMetaObject>
#include <QWidget>

#include <cstdio>
#include <utility>

namespace tunelet {

CallQueue::CallQueue(Transport& transport, QObject* parent)
    : QObject(parent), transport_(transport) {
    // Every box of the window is opened by one of its commands: when the last one ends, the
    // boxes are closed.
    connect(&transport_, &Transport::commandsDone, this, &CallQueue::scheduleRun);
}

bool CallQueue::add(std::function<void()> call, std::size_t bytes) {
    // What waits is held in full: the call itself counts, not only the data it names.
    bytes += sizeof(Call);
    if (calls_.size() >= kMaxWaiting || bytes > kMaxWaitingBytes - bytes_) {
        if (!std::exchange(refusing_, true)) {
            std::fprintf(stderr, "tunelet: too many calls from the session bus; refused\n");
        }
        return false;
    }
    calls_.push_back({std::move(call), bytes});
    bytes_ += bytes;
    scheduleRun();
    return true;
}

void CallQueue::scheduleRun() {
    if (calls_.empty() || std::exchange(scheduled_, true)) {
        return;
    }
    QMetaObject::invokeMethod(this, &CallQueue::runNext, Qt::QueuedConnection);
}

QWidget* CallQueue::openBox() {
    if (QWidget* modal = QApplication::activeModalWidget()) {
        return modal;
    }
    return QApplication::activePopupWidget();  // a menu runs an event loop of its own too
}

void CallQueue::runNext() {
    scheduled_ = false;
    if (running_ || calls_.empty() || transport_.runningCommand()) {
        return;  // back here when the call or the command is done
    }
    if (QWidget* box = openBox()) {
        // Woken when it hides; a box under it is waited for in turn.
        if (watched_ != box) {
            if (watched_ != nullptr) {
                watched_->removeEventFilter(this);
            }
            watched_ = box;
            box->installEventFilter(this);
        }
        return;
    }
    const std::function<void()> call = std::move(calls_.front().run);
    bytes_ -= calls_.front().bytes;
    calls_.pop_front();
    if (calls_.empty()) {
        refusing_ = false;
    }
    running_ = true;
    try {
        call();
    } catch (...) {
        // The calls run behind the window's own error guard; nothing more to tell here.
    }
    running_ = false;
    if (!calls_.empty()) {
        scheduleRun();
    }
}

bool CallQueue::eventFilter(QObject* watched, QEvent* event) {
    if (watched == watched_ &&
        (event->type() == QEvent::Hide || event->type() == QEvent::Destroy)) {
        watched_->removeEventFilter(this);
        watched_ = nullptr;
        scheduleRun();
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace tunelet
