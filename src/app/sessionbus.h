#pragma once

#include <QDBusConnection>

namespace tunelet {

// The session bus as the program serves on it (the file hand-over and the media controls), made
// to take any single message the bus delivers. libdbus stops reading a connection while the
// messages read but not yet let go of pass a bound (63 MiB by default), and reads on once enough
// are let go of. QtDBus lets go of a call on the window's thread, where it delivered it, and from
// there Qt cannot take reading up again (it warns that socket notifiers cannot be enabled from
// another thread): one call over the bound left the connection deaf for good. The bound here is
// above any single message and any handful of them; only a flood of that many bytes waiting
// behind a window held by a long command would still reach it.
QDBusConnection sessionBus();

}  // namespace tunelet
