#include "mpris/mprisservice.h"

#include "mpris/calls.h"
#include "mpris/mprisplayer.h"
#include "mpris/mprisroot.h"
#include "transport/transport.h"

#include <QCoreApplication>
#include <QDBusMessage>

namespace tunelet::mpris {

MprisService::MprisService(Transport& transport, QDBusConnection bus)
    : transport_(transport), bus_(std::move(bus)) {
    new MprisRoot(*this);
    player_ = new MprisPlayer(*this);
}

MprisService::~MprisService() {
    if (!serviceName_.isEmpty()) {
        // Sent, not awaited: the end of the program waits for no bus. A bus that does not answer
        // still lets go of the name when the connection closes with the program.
        QDBusMessage release = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ReleaseName"));
        release << serviceName_;
        bus_.send(release);
        bus_.unregisterObject(QString::fromLatin1(kObjectPath));
    }
}

bool MprisService::start() {
    if (!bus_.isConnected() || !bus_.registerObject(QString::fromLatin1(kObjectPath), this,
                                                    QDBusConnection::ExportAdaptors)) {
        return false;
    }
    sent_ = player_->signalledProperties();
    const QString name = QString::fromLatin1(kServiceName);
    for (const QString& candidate :
         {name, name + QStringLiteral(".instance") +
                    QString::number(QCoreApplication::applicationPid())}) {
        if (bus_.registerService(candidate)) {
            serviceName_ = candidate;
            break;
        }
    }
    if (serviceName_.isEmpty()) {
        bus_.unregisterObject(QString::fromLatin1(kObjectPath));
        return false;
    }
    for (void (Transport::*change)() :
         {&Transport::statusChanged, &Transport::trackChanged, &Transport::volumeChanged,
          &Transport::modesChanged, &Transport::controlsChanged}) {
        connect(&transport_, change, this, &MprisService::publish);
    }
    connect(&transport_, &Transport::seeked, player_, &MprisPlayer::tellSeek);
    return true;
}

void MprisService::publish() {
    safely([this] {
        const QVariantMap now = player_->signalledProperties();
        QVariantMap changed;
        for (auto it = now.cbegin(); it != now.cend(); ++it) {
            if (sent_.value(it.key()) != it.value()) {
                changed.insert(it.key(), it.value());
            }
        }
        sent_ = now;
        if (changed.isEmpty()) {
            return;
        }
        QDBusMessage signal = QDBusMessage::createSignal(
            QString::fromLatin1(kObjectPath), QStringLiteral("org.freedesktop.DBus.Properties"),
            QStringLiteral("PropertiesChanged"));
        signal << MprisPlayer::interfaceName() << changed << QStringList();
        bus_.send(signal);
    });
}

}  // namespace tunelet::mpris
