#include "app/filehandover.h"
#include "app/sessionbus.h"

#include "appid.h"
#include "transport/transport.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QFile>
#include <QStringList>
#include <QtGlobal>

#include <climits>

namespace tunelet {

namespace {

// How long a second start waits for the running copy to take its files. A copy that is only busy
// (a search of a large volume holds its window) still answers a ping from its bus thread: then
// the call waits in its queue and is taken later.
constexpr int kCallTimeoutMs = 3000;
// The bus itself, and a ping to a copy's own connection, answer at once unless it is frozen.
constexpr int kQuickAnswerMs = 1000;
// A copy may end while a second start waits for it, and another waiting for the name take over:
// the files go to that one then. A bound, since every round may run into a copy that ends.
constexpr int kMaxOwnersTried = 3;

QDBusMessage askBus(const QDBusConnection& bus, const QString& method, const QString& name) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), method);
    call << name;
    return bus.call(call, QDBus::Block, kQuickAnswerMs);
}

// The unique name of the connection that holds name now, or empty when none does.
QString ownerOf(const QDBusConnection& bus, const QString& name) {
    const QDBusMessage reply = askBus(bus, QStringLiteral("GetNameOwner"), name);
    return reply.type() == QDBusMessage::ReplyMessage ? reply.arguments().value(0).toString()
                                                      : QString();
}

bool isConnected(const QDBusConnection& bus, const QString& uniqueName) {
    const QDBusMessage reply = askBus(bus, QStringLiteral("NameHasOwner"), uniqueName);
    return reply.type() != QDBusMessage::ReplyMessage || reply.arguments().value(0).toBool();
}

// libdbus answers a ping itself, on the connection's own thread, whatever the program is doing.
bool answersPing(const QDBusConnection& bus, const QString& uniqueName) {
    QDBusMessage ping = QDBusMessage::createMethodCall(uniqueName, QStringLiteral("/"),
                                                       QStringLiteral("org.freedesktop.DBus.Peer"),
                                                       QStringLiteral("Ping"));
    ping.setAutoStartService(false);
    return bus.call(ping, QDBus::Block, kQuickAnswerMs).type() == QDBusMessage::ReplyMessage;
}

// A name no file can have is refused before it is listed.
bool isAbsolutePath(const QByteArray& path) {
    return path.startsWith('/') && path.size() < PATH_MAX && !path.contains('\0');
}

}  // namespace

FileHandOver::FileHandOver(Transport& transport, QObject* parent)
    : QObject(parent), transport_(transport) {
    qDBusRegisterMetaType<QList<QByteArray>>();
}

bool FileHandOver::serve() {
    QDBusConnection bus = sessionBus();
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

FileHandOver::Outcome FileHandOver::handToRunningCopy(const QList<QByteArray>& paths) {
    QDBusConnection bus = sessionBus();
    if (!bus.isConnected()) {
        return Outcome::NoCopy;
    }
    qDBusRegisterMetaType<QList<QByteArray>>();
    for (int round = 0; round < kMaxOwnersTried; ++round) {
        // Called by its own connection's name: a copy that takes over the name meanwhile has not
        // had the call, and is called in the next round.
        const QString owner = ownerOf(bus, QString::fromLatin1(kAppId));
        if (owner.isEmpty()) {
            return Outcome::NoCopy;
        }
        QDBusMessage call =
            QDBusMessage::createMethodCall(owner, QString::fromLatin1(kAppObjectPath),
                                           QString::fromLatin1(kAppId), QStringLiteral("Open"));
        call.setAutoStartService(false);
        call << QVariant::fromValue(paths);
        const QDBusMessage reply = bus.call(call, QDBus::Block, kCallTimeoutMs);
        if (reply.type() == QDBusMessage::ReplyMessage) {
            return Outcome::Taken;
        }
        const QDBusError::ErrorType error = QDBusError(reply).type();
        if (error != QDBusError::NoReply && error != QDBusError::Timeout &&
            error != QDBusError::ServiceUnknown) {
            return Outcome::NoCopy;  // refused: the files are this start's to play
        }
        if (isConnected(bus, owner)) {
            return answersPing(bus, owner) ? Outcome::Taken : Outcome::NoAnswer;
        }
    }
    return Outcome::NoCopy;
}

QString FileHandOver::noAnswerText(const QList<QByteArray>& paths) {
    QStringList names;
    for (const QByteArray& path : paths) {
        names.append(QFile::decodeName(path));
    }
    return tr("実行中の Tunelet が応答しません。次のファイルは開かれませんでした:\n%1")
        .arg(names.join(QLatin1Char('\n')));
}

void FileHandOver::Open(const QList<QByteArray>& paths) {
    for (const QByteArray& path : paths) {
        if (!isAbsolutePath(path)) {
            sendErrorReply(
                QDBusError::InvalidArgs,
                QStringLiteral("Paths must be absolute and no longer than a path can be"));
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
