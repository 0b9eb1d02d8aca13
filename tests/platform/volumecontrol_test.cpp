#include "platform/volumecontrol.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace tunelet::platform {
namespace {

// Real programs on a PATH of the test's own: each stand-in writes its name and arguments.
TEST(VolumeControlTest, StartsTheFirstVolumeControlFoundOnThePath) {
    const struct {
        QStringList present;
        const char* started;  // its command line
    } cases[] = {
        {{QStringLiteral("kmix"), QStringLiteral("systemsettings"), QStringLiteral("pavucontrol")},
         "pavucontrol"},
        {{QStringLiteral("kmix"), QStringLiteral("pavucontrol-qt")}, "pavucontrol-qt"},
        {{QStringLiteral("kmix"), QStringLiteral("gnome-control-center")},
         "gnome-control-center sound"},
        {{QStringLiteral("kmix"), QStringLiteral("systemsettings")},
         "systemsettings kcm_pulseaudio"},  // a stock Plasma
        {{QStringLiteral("kmix"), QStringLiteral("systemsettings5")},
         "systemsettings5 kcm_pulseaudio"},
        {{QStringLiteral("kmix")}, "kmix"},
    };
    const QByteArray savedPath = qgetenv("PATH");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.started);
        QTemporaryDir bin;
        const QString log = bin.filePath(QStringLiteral("started.log"));
        for (const QString& name : c.present) {
            QFile script(bin.filePath(name));
            ASSERT_TRUE(script.open(QIODevice::WriteOnly));
            // Shell built-ins and full paths only: PATH holds nothing but the stand-ins.
            const QByteArray to = QFile::encodeName(log);
            script.write("#!/bin/sh\necho \"$TUNELET_MARK${0##*/} $*\" > '" + to +
                         ".part' && /bin/mv '" + to + ".part' '" + to + "'\n");
            script.close();
            script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        qputenv("PATH", QFile::encodeName(bin.path()));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TUNELET_MARK"), QStringLiteral("given: "));
        const bool started = startVolumeControl(environment);
        qputenv("PATH", savedPath);
        EXPECT_TRUE(started);
        // Started detached: it reports when it has run.
        const QDeadlineTimer patience(30000);
        while (!QFile::exists(log) && !patience.hasExpired()) {
            QThread::msleep(10);
        }
        QFile written(log);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_EQ(written.readAll().trimmed(), "given: " + QByteArray(c.started))
            << "it runs with the environment it was given";
    }
}

TEST(VolumeControlTest, SaysSoWhenThereIsNoneToStart) {
    const QByteArray savedPath = qgetenv("PATH");
    const QTemporaryDir empty;
    qputenv("PATH", QFile::encodeName(empty.path()));
    const bool started = startVolumeControl(QProcessEnvironment::systemEnvironment());
    qputenv("PATH", savedPath);
    EXPECT_FALSE(started);
}

}  // namespace
}  // namespace tunelet::platform
