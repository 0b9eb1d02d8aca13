#include "support/pulseserver.h"

#include <QDeadlineTimer>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QThread>

namespace tunelet::testing {

namespace {
// A guard against a hang, not a measure.
constexpr int kPatienceMs = 30000;
}  // namespace

PulseServer::PulseServer() {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
    if (program.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("pactl")).isEmpty()) {
        why_ = QStringLiteral("PulseAudio (pulseaudio, pactl) is not installed");
        return;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Everything it keeps stays in the folder; it looks for no other server or session.
    env.insert(QStringLiteral("HOME"), dir_.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir_.path());
    env.insert(QStringLiteral("PULSE_RUNTIME_PATH"), dir_.filePath(QStringLiteral("runtime")));
    env.insert(QStringLiteral("PULSE_STATE_PATH"), dir_.filePath(QStringLiteral("state")));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    server_ = std::make_unique<QProcess>();
    server_->setProcessEnvironment(env);
    server_->setProcessChannelMode(QProcess::MergedChannels);
    server_->start(program,
                   {QStringLiteral("-n"), QStringLiteral("--daemonize=no"),
                    QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--disable-shm=yes"),
                    QStringLiteral("--use-pid-file=no"), QStringLiteral("--log-target=stderr"),
                    QStringLiteral("-L"),
                    QStringLiteral("module-native-protocol-unix auth-anonymous=1 socket=") +
                        dir_.filePath(QStringLiteral("native")),
                    QStringLiteral("-L"),
                    QStringLiteral("module-null-sink sink_name=") + QLatin1StringView(kSink)});
    if (!server_->waitForStarted(kPatienceMs)) {
        why_ = QStringLiteral("pulseaudio did not start");
        return;
    }
    const QDeadlineTimer patience(kPatienceMs);
    while (pactl({QStringLiteral("info")}).isEmpty()) {
        if (patience.hasExpired() || server_->state() != QProcess::Running) {
            why_ = QStringLiteral("pulseaudio does not answer: ") +
                   QString::fromLocal8Bit(server_->readAll());
            return;
        }
        QThread::msleep(20);
    }
}

PulseServer::~PulseServer() {
    if (server_ && server_->state() == QProcess::Running) {
        server_->terminate();
        if (!server_->waitForFinished(kPatienceMs)) {
            server_->kill();
            server_->waitForFinished(kPatienceMs);
        }
    }
}

QString PulseServer::address() const {
    return QStringLiteral("unix:") + dir_.filePath(QStringLiteral("native"));
}

QByteArray PulseServer::pactl(const QStringList& arguments) const {
    QProcess client;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PULSE_SERVER"), address());
    env.insert(QStringLiteral("HOME"), dir_.path());
    client.setProcessEnvironment(env);
    client.start(QStringLiteral("pactl"), arguments);
    if (!client.waitForFinished(kPatienceMs) || client.exitStatus() != QProcess::NormalExit ||
        client.exitCode() != 0) {
        return {};
    }
    return client.readAllStandardOutput();
}

}  // namespace tunelet::testing
