#include "support/atspibus.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDeadlineTimer>

namespace tunelet::testing {

namespace {

constexpr auto kRegistry = "org.a11y.atspi.Registry";
constexpr auto kAccessible = "org.a11y.atspi.Accessible";
constexpr auto kObjectPrefix = "/org/a11y/atspi/accessible/";
constexpr uint kLabelledBy = 2;  // ATSPI_RELATION_LABELLED_BY
constexpr int kPatienceMs = 10000;

// Points at the events of the living AtSpiBus and is null when there is none, so a signal that
// arrives late is dropped. One AtSpiBus at a time.
QList<AtSpiBus::Event>* recorded = nullptr;

// Takes the program's object events as they arrive.
class Recorder : public QObject {
    Q_OBJECT
  public slots:
    void take(const QDBusMessage& message) {
        if (recorded == nullptr) {
            return;
        }
        const QVariantList args = message.arguments();
        AtSpiBus::Event event{
            message.path(), message.member(), args.value(0).toString(), {}, args.value(1).toInt()};
        const QVariant data = args.value(3);
        event.text = data.canConvert<QDBusVariant>()
                         ? data.value<QDBusVariant>().variant().toString()
                         : data.toString();
        recorded->append(event);
    }
};

Recorder recorder;

// Blocks until the reply comes. A failure comes back as an error message, so callers that need the
// answer must check its type.
QDBusMessage sessionCall(const QString& interface, const QString& method,
                         const QVariantList& args) {
    QDBusMessage m = QDBusMessage::createMethodCall(
        QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"), interface, method);
    m.setArguments(args);
    return QDBusConnection::sessionBus().call(m);
}

}  // namespace

AtSpiBus::AtSpiBus() : bus_(QString()) {
    recorded = &events;
    // Makes the program's bridge to the bus, which waits for accessibility to be switched on.
    QAccessible::isActive();
    const QString status = QStringLiteral("org.a11y.Status");
    for (const char* what : {"IsEnabled", "ScreenReaderEnabled"}) {
        sessionCall(QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"),
                    {status, QString::fromLatin1(what), QVariant::fromValue(QDBusVariant(true))});
    }
    const QDBusMessage address =
        sessionCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"), {});
    if (address.type() != QDBusMessage::ReplyMessage) {
        return;
    }
    bus_ = QDBusConnection::connectToBus(address.arguments().value(0).toString(),
                                         QStringLiteral("tunelet-test-screen-reader"));
    if (!bus_.isConnected()) {
        return;
    }
    bus_.connect(QString(), QString(), QStringLiteral("org.a11y.atspi.Event.Object"), QString(),
                 &recorder, SLOT(take(QDBusMessage)));
    for (const char* event :
         {"object:text-changed", "object:property-change", "object:state-changed"}) {
        QDBusMessage m = QDBusMessage::createMethodCall(
            QString::fromLatin1(kRegistry), QStringLiteral("/org/a11y/atspi/registry"),
            QString::fromLatin1(kRegistry), QStringLiteral("RegisterEvent"));
        m.setArguments({QString::fromLatin1(event)});
        bus_.call(m);
    }
    // The program joins on its own, from its event loop: it shows as a child of the desktop.
    const QDeadlineTimer patience(kPatienceMs);
    while (!patience.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QDBusMessage m = QDBusMessage::createMethodCall(
            QString::fromLatin1(kRegistry), QStringLiteral("/org/a11y/atspi/accessible/root"),
            QString::fromLatin1(kAccessible), QStringLiteral("GetChildren"));
        const QDBusMessage reply = bus_.call(m);
        const QDBusArgument children = reply.arguments().value(0).value<QDBusArgument>();
        if (reply.type() != QDBusMessage::ReplyMessage || !QAccessible::isActive()) {
            continue;
        }
        children.beginArray();
        while (!children.atEnd()) {
            QString service;
            QDBusObjectPath root;
            children.beginStructure();
            children >> service >> root;
            children.endStructure();
            program_ = service;
        }
        children.endArray();
        if (!program_.isEmpty()) {
            connected_ = true;
            return;
        }
    }
}

AtSpiBus::~AtSpiBus() {
    // Cleared before disconnecting, so nothing is appended to a list about to be destroyed.
    recorded = nullptr;
    if (bus_.isConnected()) {
        QDBusConnection::disconnectFromBus(bus_.name());
    }
}

// Looks through events already recorded before handling new ones, and removes none. An event from
// an earlier action can therefore match: clear events first when only a new one should count.
bool AtSpiBus::waitFor(const std::function<bool(const Event&)>& wanted) {
    const QDeadlineTimer patience(kPatienceMs);
    do {
        for (const Event& e : events) {
            if (wanted(e)) {
                return true;
            }
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    } while (!patience.hasExpired());
    return false;
}

// Builds the path from the id Qt gives the interface in this process, which works because the test
// and the program are the same process. The object must have an accessible interface.
QString AtSpiBus::path(QObject* object) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(object);
    return QString::fromLatin1(kObjectPrefix) + QString::number(QAccessible::uniqueId(iface));
}

// Returns the first value of the reply, or an empty QVariant if the call fails, so the text
// readers below then give an empty string.
QVariant AtSpiBus::call(QObject* object, const QString& interface, const QString& method,
                        const QVariantList& args) {
    QDBusMessage m = QDBusMessage::createMethodCall(program_, path(object), interface, method);
    m.setArguments(args);
    // The program answers from this very thread: its events go on being handled meanwhile.
    const QDBusMessage reply = bus_.call(m, QDBus::BlockWithGui);
    return reply.type() == QDBusMessage::ReplyMessage ? reply.arguments().value(0) : QVariant();
}

QVariant AtSpiBus::property(QObject* object, const QString& name) {
    const QVariant value = call(object, QStringLiteral("org.freedesktop.DBus.Properties"),
                                QStringLiteral("Get"), {QString::fromLatin1(kAccessible), name});
    // Get returns its value inside a D-Bus variant, so one more layer comes off here.
    return value.value<QDBusVariant>().variant();
}

QString AtSpiBus::roleName(QObject* object) {
    return call(object, QString::fromLatin1(kAccessible), QStringLiteral("GetRoleName")).toString();
}

QString AtSpiBus::name(QObject* object) {
    return property(object, QStringLiteral("Name")).toString();
}

QString AtSpiBus::description(QObject* object) {
    return property(object, QStringLiteral("Description")).toString();
}

QString AtSpiBus::text(QObject* object) {
    return call(object, QStringLiteral("org.a11y.atspi.Text"), QStringLiteral("GetText"), {0, -1})
        .toString();
}

QStringList AtSpiBus::interfaces(QObject* object) {
    return call(object, QString::fromLatin1(kAccessible), QStringLiteral("GetInterfaces"))
        .toStringList();
}

// The reply is an array of relations, each a type number and an array of targets, and each target
// a bus name and a path. The reader only moves forward, so targets of other relation types are
// read too and then ignored. Results can be compared with path() of the expected label.
QStringList AtSpiBus::labelledBy(QObject* object) {
    const QDBusArgument relations =
        call(object, QString::fromLatin1(kAccessible), QStringLiteral("GetRelationSet"))
            .value<QDBusArgument>();
    QStringList labels;
    relations.beginArray();
    while (!relations.atEnd()) {
        uint type = 0;
        relations.beginStructure();
        relations >> type;
        relations.beginArray();
        while (!relations.atEnd()) {
            QString service;
            QDBusObjectPath target;
            relations.beginStructure();
            relations >> service >> target;
            relations.endStructure();
            if (type == kLabelledBy) {
                labels << target.path();
            }
        }
        relations.endArray();
        relations.endStructure();
    }
    relations.endArray();
    return labels;
}

}  // namespace tunelet::testing

#include "atspibus.moc"
