#include "platform/volumecontrol.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

namespace tunelet::platform {

void startVolumeControl() {
    struct Candidate {
        const char* program;
        QStringList arguments;
    };
    const Candidate candidates[] = {
        {"pavucontrol", {}},
        {"pavucontrol-qt", {}},
        {"gnome-control-center", {QStringLiteral("sound")}},
        {"kmix", {}},
    };
    for (const Candidate& c : candidates) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(c.program));
        if (!path.isEmpty() && QProcess::startDetached(path, c.arguments)) {
            return;
        }
    }
}

}  // namespace tunelet::platform
