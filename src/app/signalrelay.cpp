#include "app/signalrelay.h"

#include "platform/endrequest.h"

#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace tunelet {

namespace {

constexpr std::array kSignals{SIGTERM, SIGINT, SIGHUP};

// Read end, write end.
int pipeFds[2] = {-1, -1};

extern "C" void onSignal(int signalNumber) {
    const int savedErrno = errno;
    // Seen at once by a command that keeps the UI thread; the pipe wakes the event loop after.
    platform::requestEnd();
    const auto byte = static_cast<unsigned char>(signalNumber);
    // A full pipe already holds a wake-up; nothing else is safe to do here.
    (void)::write(pipeFds[1], &byte, 1);
    errno = savedErrno;
}

}  // namespace

SignalRelay::SignalRelay(QObject* parent) : QObject(parent) {
    if (::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) {
        qWarning("tunelet: signals keep their default effect: no pipe");
        return;
    }
    notifier_ = new QSocketNotifier(pipeFds[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &SignalRelay::readPipe);
    struct sigaction action {};
    action.sa_handler = &onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (const int s : kSignals) {
        ::sigaction(s, &action, nullptr);
    }
}

SignalRelay::~SignalRelay() {
    if (notifier_ == nullptr) {
        return;
    }
    for (const int s : kSignals) {
        ::signal(s, SIG_DFL);
    }
    notifier_->setEnabled(false);  // before its descriptor goes
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    pipeFds[0] = pipeFds[1] = -1;
}

void SignalRelay::readPipe() {
    unsigned char bytes[16];
    ssize_t n = 0;
    while ((n = ::read(pipeFds[0], bytes, sizeof bytes)) > 0) {
        for (ssize_t i = 0; i < n; ++i) {
            emit received(bytes[i]);
        }
    }
}

}  // namespace tunelet
