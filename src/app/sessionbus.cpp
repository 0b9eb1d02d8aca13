#include "app/sessionbus.h"

#include <dbus/dbus.h>

namespace tunelet {

namespace {

// The bus forwards no message larger than 128 MiB, the protocol's limit; eight of them may wait
// for the window at once.
constexpr long kMaxUnreleasedBytes = 8L * 128 * 1024 * 1024;

}  // namespace

QDBusConnection sessionBus() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (auto* connection = static_cast<DBusConnection*>(bus.internalPointer())) {
        dbus_connection_set_max_received_size(connection, kMaxUnreleasedBytes);
    }
    return bus;
}

}  // namespace tunelet
