#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>

namespace tunelet::testing {

// A session bus of the test's own, for tests that start the program as a process.
class PrivateBus {
  public:
    PrivateBus() {
        daemon_.start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--session"), QStringLiteral("--nofork"),
                       QStringLiteral("--print-address=1")});
        if (daemon_.waitForStarted(kPatienceMs) && daemon_.waitForReadyRead(kPatienceMs)) {
            address_ = daemon_.readLine().trimmed();
        }
    }
    ~PrivateBus() {
        daemon_.terminate();
        daemon_.waitForFinished(kPatienceMs);
    }
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    [[nodiscard]] const QByteArray& address() const { return address_; }
    // The bus daemon's process, for a test that freezes it.
    [[nodiscard]] qint64 processId() const { return daemon_.processId(); }

  private:
    static constexpr int kPatienceMs = 60000;  // a guard against a hang, not a measure
    QProcess daemon_;
    QByteArray address_;
};

}  // namespace tunelet::testing
