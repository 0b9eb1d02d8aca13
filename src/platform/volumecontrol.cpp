#include "platform/volumecontrol.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

namespace tunelet::platform {

bool startVolumeControl(const QProcessEnvironment& environment) {
    struct Candidate {
        const char* program;
        QStringList arguments;
    };
    const Candidate candidates[] = {
        {"pavucontrol", {}},
        {"pavucontrol-qt", {}},
        {"gnome-control-center", {QStringLiteral("sound")}},
        // Plasma's audio settings; Plasma 5 names the program systemsettings5 in some releases.
        {"systemsettings", {QStringLiteral("kcm_pulseaudio")}},
        {"systemsettings5", {QStringLiteral("kcm_pulseaudio")}},
        {"kmix", {}},
    };
    for (const Candidate& c : candidates) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(c.program));
        if (path.isEmpty()) {
            continue;
        }
        QProcess process;
        process.setProgram(path);
        process.setArguments(c.arguments);
        process.setProcessEnvironment(environment);
        if (process.startDetached()) {
            return true;
        }
    }
    return false;
}

}  // namespace tunelet::platform
