#pragma once

// For the tests that start the program as a process of its own, from a copy in a folder.

#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcessEnvironment>
#include <QString>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>

namespace tunelet::testing {

// A guard against a hang, not a measure: the machine may be busy with other builds.
inline constexpr int kPatienceMs = 60000;

// Whether condition comes to hold within the patience; looked at every 20 ms.
inline bool eventually(const std::function<bool()>& condition) {
    const QDeadlineTimer patience(kPatienceMs);
    while (!condition()) {
        if (patience.hasExpired()) {
            return false;
        }
        QThread::msleep(20);
    }
    return true;
}

// Copies program into folder as "tunelet" with the audio module beside it, as an unpacked copy
// has them: a copy run from there keeps its setup.ini beside it too.
inline void copyProgram(const QString& program, const QString& module, const QString& folder) {
    const QString copy = folder + QStringLiteral("/tunelet");
    ASSERT_TRUE(QFile::copy(program, copy));
    ASSERT_TRUE(QFile::copy(module, folder + QStringLiteral("/libtunelet_audio.so")));
    QFile(copy).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// What a started copy runs with: Qt's offscreen platform and no display, its home folder, and
// the session bus at busAddress (one that leads nowhere for none).
inline QProcessEnvironment programEnvironment(const QString& home, const QByteArray& busAddress) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromUtf8(busAddress));
    env.remove(QStringLiteral("DISPLAY"));
    return env;
}

}  // namespace tunelet::testing
