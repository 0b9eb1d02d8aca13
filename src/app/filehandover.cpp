#include "app/filehandover.h"

#include "appid.h"
#include "transport/transport.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QtGlobal>

namespace tunelet {

namespace {

// A running copy busy with a long command (a search of a large volume) answers late; its queue
// keeps the call, so the second start need not wait for the answer.
constexpr int kCallTimeoutMs = 5000;

bool isAbsolutePath(const QByteArray& path) {
    return path.startsWith('/') && !path.contains('\0');
}

}  // namespace

FileHandOver::FileHandOver(Transport& transport, QObject* parent)
    : QObject(parent), transport_(transport) {
    qDBusRegisterMetaType<QList<QByteArray>>();
}

bool FileHandOver::serve() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() ||
        !bus.registerObject(QString::fromLatin1(kAppObjectPath), QString::fromLatin1(kAppId), this,
                            QDBusConnection::ExportScriptableSlots)) {
        return false;
    }
    QDBusConnectionInterface* busDriver = bus.interface();
    return busDriver != nullptr &&
           busDriver
               ->registerService(QString::fromLatin1(kAppId),
                                 QDBusConnectionInterface::QueueService,
                                 QDBusConnectionInterface::DontAllowReplacement)
               .isValid();
}

bool FileHandOver::handToRunningCopy(const QList<QByteArray>& paths) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return false;
    }
    qDBusRegisterMetaType<QList<QByteArray>>();
    QDBusMessage call = QDBusMessage::createMethodCall(
        QString::fromLatin1(kAppId), QString::fromLatin1(kAppObjectPath),
        QString::fromLatin1(kAppId), QStringLiteral("Open"));
    call.setAutoStartService(false);
    call << QVariant::fromValue(paths);
    const QDBusMessage reply = bus.call(call, QDBus::Block, kCallTimeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage) {
        return true;
    }
    const QDBusError::ErrorType error = QDBusError(reply).type();
    return error == QDBusError::NoReply || error == QDBusError::Timeout;
}

void FileHandOver::Open(const QList<QByteArray>& paths) {
    for (const QByteArray& path : paths) {
        if (!isAbsolutePath(path)) {
            sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("Paths must be absolute"));
            return;
        }
    }
    // Answered first: the files may bring up boxes that wait for the user.
    const bool queued = transport_.openFiles(paths, Transport::Raise::First);
    if (!queued) {
        sendErrorReply(QDBusError::LimitsExceeded, QStringLiteral("Too many calls waiting"));
    }
}

}  // namespace tunelet
