#pragma once

#include <QByteArray>
#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>

namespace tunelet {

class CallQueue;
class TfrmMain;

namespace mpris {

class MprisPlayer;

// Shows the main window to the desktop as an MPRIS 2 media player: the panel's media widget,
// the media keys and the lock screen see what plays and drive it. Owns the object
// /org/mpris/MediaPlayer2 with its two interfaces, and the bus name; both leave the bus with it.
// Commands from the bus run as the window's own controls do, and only while those are enabled.
class MprisService : public QObject {
    Q_OBJECT
  public:
    static constexpr auto kObjectPath = "/org/mpris/MediaPlayer2";
    static constexpr auto kServiceName = "org.mpris.MediaPlayer2.tunelet";
    static constexpr auto kDesktopEntry = "io.github.tunelet.Tunelet";

    // Commands from the bus wait their turn in calls, shared with the program's other callers;
    // without it the service keeps a queue of its own.
    MprisService(TfrmMain& window, QDBusConnection bus, CallQueue* calls = nullptr);
    ~MprisService() override;
    MprisService(const MprisService&) = delete;
    MprisService& operator=(const MprisService&) = delete;

    // Puts the player on the bus under kServiceName, or kServiceName.instance<pid> when another
    // player holds that. False, with nothing left on the bus, when there is no bus or no name.
    bool start();
    [[nodiscard]] const QString& serviceName() const { return serviceName_; }

    // Where OpenUri hands the files it is given, run behind the window's error guard; without it
    // the player takes no URIs.
    using OpenFiles = std::function<void(const QList<QByteArray>& paths)>;
    void setOpenFiles(OpenFiles openFiles) { openFiles_ = std::move(openFiles); }
    [[nodiscard]] const OpenFiles& openFiles() const { return openFiles_; }

    // Quit ends the program as a signal does; without it, Quit runs Exit.
    void setQuit(std::function<void()> quit) { quit_ = std::move(quit); }
    [[nodiscard]] const std::function<void()>& quit() const { return quit_; }

    [[nodiscard]] TfrmMain& window() { return window_; }
    [[nodiscard]] CallQueue& calls() { return *calls_; }

  private:
    // Sends PropertiesChanged for what changed since the last time.
    void publish();

    TfrmMain& window_;
    QDBusConnection bus_;
    MprisPlayer* player_ = nullptr;
    QString serviceName_;
    QVariantMap sent_;
    OpenFiles openFiles_;
    std::function<void()> quit_;
    CallQueue* calls_ = nullptr;
};

}  // namespace mpris
}  // namespace tunelet
