#pragma once

#include <QByteArray>
#include <QDBusContext>
#include <QList>
#include <QObject>

#include <functional>

namespace tunelet {

class CallQueue;

// Files started with while a copy runs go to that copy over the session bus: the running copy
// serves io.github.tunelet.Tunelet, and a second start calls its Open with the files' full paths
// as byte arrays (file names need not be text). No session bus is no error: every start then
// keeps its files.
class FileHandOver : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "io.github.tunelet.Tunelet")

  public:
    static constexpr auto kService = "io.github.tunelet.Tunelet";
    static constexpr auto kPath = "/io/github/tunelet/Tunelet";
    static constexpr auto kInterface = "io.github.tunelet.Tunelet";

    using Receiver = std::function<void(const QList<QByteArray>& paths)>;

    // receiver takes the files handed over, on the UI thread, after the caller has its answer,
    // one call after another through calls.
    FileHandOver(Receiver receiver, CallQueue& calls, QObject* parent = nullptr);

    // Serves the name on the session bus; a later copy waits in the bus's queue for it and takes
    // over when this one ends. False when there is no session bus.
    bool serve();

    // A second start: true when the running copy has the files, or will take them once it is
    // done with a long command; false when no copy serves them.
    static bool handToRunningCopy(const QList<QByteArray>& paths);

  public slots:
    // Absolute paths only: a caller's own folder means nothing here.
    Q_SCRIPTABLE void Open(const QList<QByteArray>& paths);

  private:
    Receiver receiver_;
    CallQueue& calls_;
};

}  // namespace tunelet
