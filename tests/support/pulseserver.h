#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace tunelet::testing {

// A PulseAudio server of the test's own (pulseaudio -n, no configuration read), with one null
// sink, reached through a socket in a temporary folder: what plays there is heard by nobody, and
// the sink's monitor can be recorded. Clients find it through address().
class PulseServer {
  public:
    PulseServer();
    ~PulseServer();
    PulseServer(const PulseServer&) = delete;
    PulseServer& operator=(const PulseServer&) = delete;

    // Whether it answers; why not otherwise.
    [[nodiscard]] bool running() const { return why_.isEmpty(); }
    [[nodiscard]] const QString& whyNot() const { return why_; }

    // The value of PULSE_SERVER for its clients.
    [[nodiscard]] QString address() const;
    static constexpr auto kSink = "tunelet_test_sink";

    // pactl against this server; its standard output, empty when it failed.
    [[nodiscard]] QByteArray pactl(const QStringList& arguments) const;

  private:
    QTemporaryDir dir_;
    std::unique_ptr<QProcess> server_;
    QString why_;
};

}  // namespace tunelet::testing
