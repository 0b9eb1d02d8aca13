#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariantMap>

namespace tunelet {

class Transport;

namespace mpris {

class MprisPlayer;

// Shows the player to the desktop as an MPRIS 2 media player: the panel's media widget, the media
// keys and the lock screen see what plays and drive it, through the transport model. Owns the
// object /org/mpris/MediaPlayer2 with its two interfaces, and the bus name; both leave the bus
// with it. Commands from the bus are the model's intents: they run as the window's own controls
// do, and only while those are enabled.
class MprisService : public QObject {
    Q_OBJECT
  public:
    static constexpr auto kObjectPath = "/org/mpris/MediaPlayer2";
    static constexpr auto kServiceName = "org.mpris.MediaPlayer2.tunelet";

    MprisService(Transport& transport, QDBusConnection bus);
    ~MprisService() override;
    MprisService(const MprisService&) = delete;
    MprisService& operator=(const MprisService&) = delete;

    // Puts the player on the bus under kServiceName, or kServiceName.instance<pid> when another
    // player holds that. False, with nothing left on the bus, when there is no bus or no name.
    bool start();
    [[nodiscard]] const QString& serviceName() const { return serviceName_; }

    [[nodiscard]] Transport& transport() { return transport_; }

  private:
    // Sends PropertiesChanged for what changed since the last time.
    void publish();

    Transport& transport_;
    QDBusConnection bus_;
    MprisPlayer* player_ = nullptr;
    QString serviceName_;
    QVariantMap sent_;
};

}  // namespace mpris
}  // namespace tunelet
