#pragma once

#include <QObject>

class QSocketNotifier;

namespace tunelet {

// Turns SIGTERM, SIGINT and SIGHUP into a Qt signal on the UI thread: the handler only writes the
// signal's number into a pipe, which the event loop reads. Each signal is taken once; a second
// one of the same kind has its default effect, so that a program stuck in a long command can
// still be ended. One instance at a time; it restores the default handling when destroyed.
class SignalRelay : public QObject {
    Q_OBJECT
  public:
    explicit SignalRelay(QObject* parent = nullptr);
    ~SignalRelay() override;
    SignalRelay(const SignalRelay&) = delete;
    SignalRelay& operator=(const SignalRelay&) = delete;

  signals:
    void received(int signalNumber);

  private:
    void readPipe();

    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace tunelet
