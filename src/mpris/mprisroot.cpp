/*
 * Answers the bus's questions about the program itself and lets a caller raise or end it. Raise
 * goes through the window's command queue, while Quit prefers the service's own quit function and
 * needs the queue only without one.
 */
#include "mpris/mprisroot.h"

#include "mpris/calls.h"
#include "mpris/mprisservice.h"
#include "windows/main/tfrmmain.h"

namespace tunelet::mpris {

MprisRoot::MprisRoot(MprisService& service) : QDBusAbstractAdaptor(&service), service_(service) {}

QString MprisRoot::identity() const {
    return QStringLiteral("Tunelet");
}

QString MprisRoot::desktopEntry() const {
    return QString::fromLatin1(MprisService::kDesktopEntry);
}

QStringList MprisRoot::supportedUriSchemes() const {
    // The file scheme is offered only when an opener is set, matching OpenUri, which ignores calls
    // without one.
    return service_.openFiles() ? QStringList{QStringLiteral("file")} : QStringList{};
}

QStringList MprisRoot::supportedMimeTypes() const {
    return {QStringLiteral("audio/midi"), QStringLiteral("audio/x-midi"),
            QStringLiteral("audio/x-wav"), QStringLiteral("audio/wav")};
}

void MprisRoot::Raise() {
    later(service_, [](TfrmMain& w) {
        // Clears just the minimized bit, so a maximized window comes back maximized.
        w.setWindowState(w.windowState() & ~Qt::WindowMinimized);
        w.show();
        w.raise();
        w.activateWindow();
    });
}

void MprisRoot::Quit() {
    // Not queued behind a box: ending never waits for the user. Still after the answer.
    safely([this] {
        if (const std::function<void()>& quit = service_.quit()) {
            QMetaObject::invokeMethod(&service_, quit, Qt::QueuedConnection);
            return;
        }
        // With no quit function set, ending takes its turn in the queue like other commands.
        later(service_, [](TfrmMain& w) { w.run(&TfrmMain::cmdExitClick); });
    });
}

}  // namespace tunelet::mpris
