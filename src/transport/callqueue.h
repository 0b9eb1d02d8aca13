#pragma once

#include <QObject>
#include <QPointer>

#include <cstddef>
#include <deque>
#include <functional>

class QWidget;

namespace tunelet {

class Transport;

// Calls from outside the window (the file hand-over, the desktop's media controls) run here one
// after another, each from the event loop while no command of the window runs (as the transport
// knows) and no box or menu is open: never inside a box's own event loop, where a call that opens a
// box of its own would stack boxes without end, nor in the middle of a command waiting for its
// user. Meanwhile they wait; a flood past kMaxWaiting calls or kMaxWaitingBytes is refused, told
// once on standard error.
class CallQueue : public QObject {
    Q_OBJECT
  public:
    static constexpr std::size_t kMaxWaiting = 64;
    static constexpr std::size_t kMaxWaitingBytes = 16 * 1024 * 1024;

    explicit CallQueue(Transport& transport, QObject* parent = nullptr);

    // Queues call, which holds about bytes of data besides itself; it runs later, never inside
    // this function, so that the caller on the bus has its answer first. False when the queue is
    // full, by number or by bytes: the call is dropped.
    [[nodiscard]] bool add(std::function<void()> call, std::size_t bytes = 0);

    [[nodiscard]] std::size_t waiting() const { return calls_.size(); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // Runs the first waiting call when nothing is open, else waits for what is open to close.
    void runNext();
    void scheduleRun();
    [[nodiscard]] static QWidget* openBox();

    Transport& transport_;
    struct Call {
        std::function<void()> run;
        std::size_t bytes = 0;
    };
    std::deque<Call> calls_;
    std::size_t bytes_ = 0;
    bool running_ = false;  // a call is running (and may have opened a box)
    bool scheduled_ = false;
    bool refusing_ = false;  // told already that calls are refused, until the queue empties
    QPointer<QWidget> watched_;
};

}  // namespace tunelet
