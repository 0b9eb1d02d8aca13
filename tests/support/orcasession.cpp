#include "support/orcasession.h"

#include <QAccessible>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <cstdlib>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace tunelet::testing {

namespace {

constexpr int kStartPatienceMs = 60000;  // Orca's first start on a busy machine reads much Python
constexpr int kPatienceMs = 15000;
constexpr int kQuietMs = 1000;
constexpr int kQuitPatienceMs = 10000;
constexpr int kStepMs = 20;  // how long to handle events before looking again
constexpr auto kUtterance = "SPEECH OUTPUT: '";

// The text of an utterance line: "… SPEECH OUTPUT: 'text'" and then the voice, "{…}" (a key's
// name has a blank before it, and a voice other than the default " voice=…").
QString utteranceOf(const QByteArray& line) {
    const qsizetype start = line.indexOf(kUtterance);
    if (start < 0) {
        return {};
    }
    const QString rest = QString::fromUtf8(line.mid(start + qstrlen(kUtterance)));
    qsizetype end = -1;
    for (const auto* after : {"'{", "' {", "' voice="}) {
        end = std::max(end, rest.lastIndexOf(QLatin1String(after)));
    }
    if (end < 0) {
        end = rest.lastIndexOf(QLatin1Char('\''));
    }
    return end < 0 ? rest : rest.left(end);
}

// Handles events as they come for ms: Orca asks the program much over the bus for each event,
// and each question waits for an answer.
void handleEventsFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool same(const QString& said, const QString& text) {
    return said == text || said == text + QLatin1Char('.');
}

}  // namespace

OrcaSession::OrcaSession() {
    if (QStandardPaths::findExecutable(QStringLiteral("orca")).isEmpty()) {
        whyNot_ = QStringLiteral("Orca is not installed");
        return;
    }
    // The bridge to the accessibility bus, made before Orca switches accessibility on.
    QAccessible::isActive();

    pulse_ = std::make_unique<PulseServer>();
    if (!pulse_->running()) {
        failure_ = pulse_->whyNot();
        return;
    }

    // Orca and its speech keep their files here, not in the user's home.
    const QString home = dir_.filePath(QStringLiteral("home"));
    const QString runtime = dir_.filePath(QStringLiteral("run"));
    QDir().mkpath(home);
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    env.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory"));
    env.insert(QStringLiteral("PULSE_SERVER"), pulse_->address());
    for (const char* variable : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"}) {
        env.remove(QString::fromLatin1(variable));
    }
    env.insert(QStringLiteral("LANG"), QStringLiteral("C"));
    for (QProcess* process : {&windowManager_, &orca_}) {
        process->setProcessEnvironment(env);
    }

    if (!start(windowManager_, QStringLiteral("openbox"),
               {QStringLiteral("--config-file"), QStringLiteral("/dev/null")})) {
        return;
    }
    // The log is a terminal, which Python writes line by line; a file it would write in blocks,
    // an utterance perhaps long after it was spoken.
    logMaster_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (logMaster_ < 0 || ::grantpt(logMaster_) != 0 || ::unlockpt(logMaster_) != 0) {
        failure_ = QStringLiteral("no terminal for Orca's log");
        return;
    }
    const char* slaveName = ::ptsname(logMaster_);
    const QByteArray slavePath = slaveName != nullptr ? QByteArray(slaveName) : QByteArray();
    // Kept open here too, so that the terminal lives while Orca opens and closes its end.
    logSlave_ = ::open(slavePath.constData(), O_RDWR | O_NOCTTY);
    termios raw{};
    if (logSlave_ < 0 || ::tcgetattr(logSlave_, &raw) != 0) {
        failure_ = QStringLiteral("no terminal for Orca's log");
        return;
    }
    ::cfmakeraw(&raw);
    ::tcsetattr(logSlave_, TCSANOW, &raw);
    ::fcntl(logMaster_, F_SETFL, ::fcntl(logMaster_, F_GETFL) | O_NONBLOCK);
    logReady_ = std::make_unique<QSocketNotifier>(logMaster_, QSocketNotifier::Read);
    QObject::connect(logReady_.get(), &QSocketNotifier::activated, logReady_.get(),
                     [this] { readLog(); });

    if (!start(orca_, QStringLiteral("orca"),
               {QStringLiteral("--user-prefs"), dir_.filePath(QStringLiteral("prefs")),
                QStringLiteral("--debug-file"), QFile::decodeName(slavePath)})) {
        return;
    }
    const QDeadlineTimer patience(kStartPatienceMs);
    while (!utterances_.contains(QStringLiteral("Screen reader on.")) && !patience.hasExpired() &&
           orca_.state() == QProcess::Running) {
        handleEventsFor(kStepMs);
    }
    if (!utterances_.contains(QStringLiteral("Screen reader on."))) {
        QFile output(dir_.filePath(QStringLiteral("orca.out")));
        if (orca_.state() == QProcess::NotRunning && output.open(QIODevice::ReadOnly) &&
            output.readAll().contains("Another screen reader process is already running")) {
            whyNot_ =
                QStringLiteral("Orca runs already for this user, and it runs only once a user");
            return;
        }
        failure_ =
            QStringLiteral("Orca did not start speaking; its output is in ") + output.fileName();
        dir_.setAutoRemove(false);
        return;
    }
    // Orca switched accessibility on; the program joins the bus from its event loop.
    if (!waitFor([] { return QAccessible::isActive(); })) {
        failure_ = QStringLiteral("the program did not join the accessibility bus");
    }
}

OrcaSession::~OrcaSession() {
    // Orca first, while its speech and sound are still there to take its last words.
    for (QProcess* process : {&orca_, &windowManager_}) {
        if (process->state() != QProcess::NotRunning) {
            process->terminate();
            if (!process->waitForFinished(kQuitPatienceMs)) {
                process->kill();
                process->waitForFinished();
            }
        }
    }
    // Orca's speech client started speech-dispatcher, which would stay a while for other clients.
    QFile pidFile(dir_.filePath(QStringLiteral("run/speech-dispatcher/pid/speech-dispatcher.pid")));
    if (pidFile.open(QIODevice::ReadOnly)) {
        const pid_t pid = pidFile.readAll().trimmed().toInt();
        if (pid > 0 && ::kill(pid, SIGTERM) == 0) {
            const QDeadlineTimer patience(kQuitPatienceMs);
            while (::kill(pid, 0) == 0 && !patience.hasExpired()) {
                QThread::msleep(kStepMs);
            }
            ::kill(pid, SIGKILL);
        }
    }
    logReady_.reset();
    for (const int fd : {logMaster_, logSlave_}) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
}

bool OrcaSession::start(QProcess& process, const QString& program, const QStringList& arguments) {
    const QString output = dir_.filePath(program + QStringLiteral(".out"));
    process.setStandardOutputFile(output);
    process.setStandardErrorFile(output, QIODevice::Append);
    process.start(program, arguments);
    if (!process.waitForStarted()) {
        failure_ = program + QStringLiteral(" did not start: ") + process.errorString();
        return false;
    }
    return true;
}

void OrcaSession::readLog() {
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(logMaster_, buffer, sizeof buffer);
        if (got <= 0) {
            break;  // nothing more for now (EAGAIN), or Orca has closed its end
        }
        pending_.append(buffer, got);
    }
    qsizetype end = 0;
    while ((end = pending_.indexOf('\n')) >= 0) {
        const QByteArray line = pending_.left(end);
        pending_.remove(0, end + 1);
        if (line.contains(kUtterance)) {
            utterances_.append(utteranceOf(line));
        }
    }
}

bool OrcaSession::waitFor(const std::function<bool()>& done) {
    const QDeadlineTimer patience(kPatienceMs);
    do {
        if (logMaster_ >= 0) {
            readLog();
        }
        if (done()) {
            return true;
        }
        handleEventsFor(kStepMs);
    } while (!patience.hasExpired());
    return false;
}

void OrcaSession::forget() {
    readLog();
    forgotten_ = utterances_.size();
}

QStringList OrcaSession::said() {
    readLog();
    return utterances_.mid(forgotten_);
}

bool OrcaSession::hears(const QString& text) {
    return waitFor([&] {
        const QStringList now = said();
        return std::any_of(now.cbegin(), now.cend(),
                           [&](const QString& s) { return same(s, text); });
    });
}

QStringList OrcaSession::saysWithin(int ms) {
    readLog();
    const qsizetype from = utterances_.size();
    handleEventsFor(ms);
    readLog();
    return utterances_.mid(from);
}

void OrcaSession::waitUntilQuiet() {
    const QDeadlineTimer patience(kPatienceMs);
    while (!saysWithin(kQuietMs).isEmpty() && !patience.hasExpired()) {
    }
}

void OrcaSession::press(const QString& keys) {
    QProcess::execute(QStringLiteral("xdotool"),
                      QStringList{QStringLiteral("key")} + keys.split(QLatin1Char(' ')));
}

}  // namespace tunelet::testing
