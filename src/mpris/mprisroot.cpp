#include "mpris/mprisroot.h"

#include "appid.h"
#include "mpris/calls.h"
#include "mpris/mprisservice.h"
#include "transport/transport.h"

namespace tunelet::mpris {

MprisRoot::MprisRoot(MprisService& service) : QDBusAbstractAdaptor(&service), service_(service) {}

QString MprisRoot::identity() const {
    return QStringLiteral("Tunelet");
}

QString MprisRoot::desktopEntry() const {
    return QString::fromLatin1(kAppId);
}

QStringList MprisRoot::supportedUriSchemes() const {
    return {QStringLiteral("file")};
}

QStringList MprisRoot::supportedMimeTypes() const {
    return {QStringLiteral("audio/midi"), QStringLiteral("audio/x-midi"),
            QStringLiteral("audio/x-wav"), QStringLiteral("audio/wav")};
}

void MprisRoot::Raise() {
    safely([this] { (void)service_.transport().raise(); });
}

void MprisRoot::Quit() {
    safely([this] { service_.transport().quit(); });
}

}  // namespace tunelet::mpris
