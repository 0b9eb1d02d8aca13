#pragma once

#include <QDBusConnection>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QObject;

namespace tunelet::testing {

// This program as a screen reader sees it over the desktop's accessibility bus (AT-SPI): turns
// accessibility on as a screen reader does (org.a11y.Status on the session bus, which starts the
// bus launcher), asks the registry for the events a screen reader listens to, records them, and
// reads the program's objects. Needs a session bus with the at-spi2-core services, and a Qt
// platform that speaks AT-SPI.
class AtSpiBus {
  public:
    AtSpiBus();
    ~AtSpiBus();
    AtSpiBus(const AtSpiBus&) = delete;
    AtSpiBus& operator=(const AtSpiBus&) = delete;

    // Whether the program has joined the accessibility bus and the listener with it.
    [[nodiscard]] bool connected() const { return connected_; }

    struct Event {
        QString path;     // the object it came from
        QString member;   // "TextChanged", "PropertyChange", "StateChanged", ...
        QString detail;   // "insert", "delete", "accessible-name", "showing", ...
        QString text;     // what was inserted or deleted, the new name, ...
        int detail1 = 0;  // where text changed; 1 for a state set, 0 for one cleared
    };
    QList<Event> events;
    // Handles the program's events until one matching wanted has come, or some seconds passed.
    bool waitFor(const std::function<bool(const Event&)>& wanted);

    // An object's path on the bus, as the program names it.
    [[nodiscard]] static QString path(QObject* object);
    [[nodiscard]] QString roleName(QObject* object);
    [[nodiscard]] QString name(QObject* object);
    [[nodiscard]] QString description(QObject* object);
    // Its whole text, through the text interface.
    [[nodiscard]] QString text(QObject* object);
    // The interfaces it offers: "org.a11y.atspi.Value", ...
    [[nodiscard]] QStringList interfaces(QObject* object);
    // The paths of the objects that label it.
    [[nodiscard]] QStringList labelledBy(QObject* object);

  private:
    QVariant call(QObject* object, const QString& interface, const QString& method,
                  const QVariantList& args = {});
    QVariant property(QObject* object, const QString& name);

    QDBusConnection bus_;
    QString program_;  // the program's name on the accessibility bus
    bool connected_ = false;
};

}  // namespace tunelet::testing
