// The program as a real process: ended by signals while it plays, and handing its files to a
// copy already running over a private session bus. Audio goes to SDL's disk driver, whose file
// shows from outside that a copy plays.
#include "appid.h"
#include "platform/inifile.h"
#include "support/media_fixtures.h"
#include "support/privatebus.h"
#include "support/programcopy.h"
#include "support/pulseserver.h"
#include "support/testmounts.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <utility>

#include <sys/stat.h>

namespace tunelet {
namespace {

using testing::eventually;
using testing::kPatienceMs;

// Float samples of SDL's disk output that are not silence.
bool holdsSound(const QString& rawAudio) {
    QFile file(rawAudio);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray bytes = file.readAll();
    const auto* samples = reinterpret_cast<const float*>(bytes.constData());
    for (qsizetype i = 0; i < bytes.size() / qsizetype(sizeof(float)); ++i) {
        if (std::abs(samples[i]) > 0.01F) {
            return true;
        }
    }
    return false;
}

// The program and its audio module copied into a folder of their own, as an unpacked copy:
// setup.ini lands beside it.
class ProgramCopy : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(testing::copyProgram(
            QStringLiteral(TUNELET_PROGRAM), QStringLiteral(TUNELET_AUDIO_MODULE), dir.path()));
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("music")));
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("home")));
        const int frames = 44100 * 4;
        std::vector<float> tone(static_cast<size_t>(2 * frames));
        for (size_t i = 0; i < tone.size(); ++i) {
            const size_t frame = i / 2;  // both channels of a frame alike
            tone[i] = 0.3F * std::sin(static_cast<float>(frame) * 0.05F);
        }
        testing::writeWav(dir.filePath(QStringLiteral("music/tone.wav")), 44100, 2, tone);
    }
    QString program() const { return dir.filePath(QStringLiteral("tunelet")); }
    QString audioOf(const QString& name) const {
        return dir.filePath(name + QStringLiteral(".raw"));
    }

    // Started in folder with the given arguments; its audio goes to <name>.raw.
    // extra replaces or adds variables of the program's environment.
    std::unique_ptr<QProcess> start(
        const QString& name, const QStringList& arguments, const QByteArray& busAddress,
        const QString& folder = QStringLiteral("music"), const QProcessEnvironment& extra = {},
        QProcess::ProcessChannelMode channels = QProcess::ForwardedErrorChannel) {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env =
            testing::programEnvironment(dir.filePath(QStringLiteral("home")), busAddress);
        env.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("disk"));
        env.insert(QStringLiteral("SDL_DISKAUDIOFILE"), audioOf(name));
        env.insert(extra);
        process->setProcessEnvironment(env);
        process->setWorkingDirectory(dir.filePath(folder));
        process->setProcessChannelMode(channels);
        process->start(program(), arguments);
        EXPECT_TRUE(process->waitForStarted(kPatienceMs));
        return process;
    }
    static void endWith(QProcess& process, int signalNumber) {
        ASSERT_EQ(::kill(static_cast<pid_t>(process.processId()), signalNumber), 0);
        ASSERT_TRUE(process.waitForFinished(kPatienceMs));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 0);
    }
    QByteArray setting(const char* key) {
        platform::IniFile ini(QFile::encodeName(dir.filePath(QStringLiteral("setup.ini"))));
        return ini.ReadString("SETUP", key, "<missing>");
    }

    QTemporaryDir dir;
};

TEST_F(ProgramCopy, SignalsCloseTheWindowAsExitDoesWhilePlaying) {
    for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signalNumber);
        QFile::remove(dir.filePath(QStringLiteral("setup.ini")));
        const QString name = QStringLiteral("signal%1").arg(signalNumber);
        // No session bus either: that is no error.
        const auto process =
            start(name, {QStringLiteral("tone.wav")}, "unix:path=/nonexistent/bus");
        ASSERT_TRUE(eventually([&] { return holdsSound(audioOf(name)); }))
            << "the file given on the command line plays";
        endWith(*process, signalNumber);
        EXPECT_EQ(setting("TOP"), "110");
        EXPECT_EQ(setting("LEFT"), "181");
    }
}

// What the desktop's mixer shows: a stream of Tunelet's, with its icon, playing music.
TEST_F(ProgramCopy, TheSoundServerSeesTuneletsStreamAsMusic) {
    const testing::PulseServer pulse;
    if (!pulse.running()) {
        GTEST_SKIP() << pulse.whyNot().toStdString();
    }
    QProcessEnvironment toPulse;
    toPulse.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("pulseaudio"));
    toPulse.insert(QStringLiteral("PULSE_SERVER"), pulse.address());
    const auto process = start(QStringLiteral("pulse"), {QStringLiteral("tone.wav")},
                               "unix:path=/nonexistent/bus", QStringLiteral("music"), toPulse);
    QByteArray streams;
    EXPECT_TRUE(eventually([&] {
        streams = pulse.pactl({QStringLiteral("list"), QStringLiteral("sink-inputs")});
        return streams.contains("media.role");
    })) << "the file given on the command line plays on the server";
    EXPECT_TRUE(streams.contains("application.name = \"Tunelet\"")) << streams.toStdString();
    EXPECT_TRUE(streams.contains("application.icon_name = \"" + QByteArray(kAppId) + '"'))
        << streams.toStdString();
    EXPECT_TRUE(streams.contains("media.role = \"music\"")) << streams.toStdString();
    endWith(*process, SIGTERM);
}

// Answered before Qt starts: on the X11 platform with no display to reach, a copy that opened a
// window (or asked Qt for anything) would fail instead of answering.
TEST_F(ProgramCopy, HelpVersionAndAnUnknownOptionAnswerWithoutAWindow) {
    struct Case {
        QStringList arguments;
        int exitCode;
        QString out;  // what stdout holds, in part
        QString err;  // what stderr holds, in part
    };
    const QList<Case> cases{
        {{QStringLiteral("--help")}, 0, QStringLiteral("--soundfont"), {}},
        {{QStringLiteral("tone.wav"), QStringLiteral("-h")}, 0, QStringLiteral("--version"), {}},
        {{QStringLiteral("--version")}, 0, QStringLiteral("Tunelet 1.5\n"), {}},
        {{QStringLiteral("--bogus"), QStringLiteral("--help")}, 2, {}, QStringLiteral("--bogus")},
        {{QStringLiteral("-x.wav")}, 2, {}, QStringLiteral("-x.wav")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.insert(QStringLiteral("HOME"), dir.filePath(QStringLiteral("home")));
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(dir.filePath(QStringLiteral("music")));
        process.start(program(), c.arguments);
        ASSERT_TRUE(process.waitForFinished(kPatienceMs));
        const QString out = QString::fromUtf8(process.readAllStandardOutput());
        const QString err = QString::fromUtf8(process.readAllStandardError());
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), c.exitCode) << err.toStdString();
        if (c.exitCode == 0) {
            EXPECT_TRUE(out.contains(c.out)) << out.toStdString();
            EXPECT_TRUE(err.isEmpty()) << err.toStdString();
        } else {
            EXPECT_TRUE(out.isEmpty()) << out.toStdString();
            EXPECT_TRUE(err.contains(c.err)) << err.toStdString();
            EXPECT_LE(err.count(QLatin1Char('\n')), 2) << "a short error";
        }
    }
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("setup.ini"))));
}

// The help in the desktop's language, as Qt reads it from the locale's variables.
TEST_F(ProgramCopy, HelpSpeaksTheLocalesLanguage) {
    const struct {
        QStringList variables;
        const char* says;
    } cases[] = {
        {{QStringLiteral("LANG=ja_JP.UTF-8")}, "使い方: tunelet"},
        {{QStringLiteral("LANG=C")}, "使い方: tunelet"},
        {{}, "使い方: tunelet"},
        {{QStringLiteral("LANG=en_US.UTF-8")}, "Usage: tunelet"},
        {{QStringLiteral("LANG=de_DE.UTF-8")}, "Usage: tunelet"},
        {{QStringLiteral("LANG=en_US.UTF-8"), QStringLiteral("LANGUAGE=ja")}, "使い方: tunelet"},
        {{QStringLiteral("LANG=ja_JP.UTF-8"), QStringLiteral("LC_ALL=en_US.UTF-8")},
         "Usage: tunelet"},
        {{QStringLiteral("LANG=en_US.UTF-8"), QStringLiteral("LC_MESSAGES=ja_JP.UTF-8")},
         "使い方: tunelet"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.variables.join(QLatin1Char(' ')).toStdString());
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
            env.remove(QString::fromLatin1(name));
        }
        for (const QString& variable : c.variables) {
            env.insert(variable.section(QLatin1Char('='), 0, 0),
                       variable.section(QLatin1Char('='), 1));
        }
        process.setProcessEnvironment(env);
        process.start(program(), {QStringLiteral("--help")});
        ASSERT_TRUE(process.waitForFinished(kPatienceMs));
        EXPECT_EQ(process.exitCode(), 0);
        EXPECT_TRUE(QString::fromUtf8(process.readAllStandardOutput())
                        .startsWith(QString::fromUtf8(c.says)));
    }
}

TEST_F(ProgramCopy, AfterTwoDashesAFileMayBeginWithADash) {
    ASSERT_TRUE(QFile::copy(dir.filePath(QStringLiteral("music/tone.wav")),
                            dir.filePath(QStringLiteral("music/-x.wav"))));
    const QString name = QStringLiteral("dashed");
    const auto process =
        start(name, {QStringLiteral("--"), QStringLiteral("-x.wav")}, "unix:path=/nonexistent/bus");
    ASSERT_TRUE(eventually([&] { return holdsSound(audioOf(name)); }))
        << "the file named after -- plays";
    endWith(*process, SIGTERM);
}

// Folders only, fanout to a level, levels deep below root: many to walk, quick to make.
void makeFolders(const QByteArray& root, int fanout, int levels) {
    if (levels == 0) {
        return;
    }
    for (int i = 0; i < fanout; ++i) {
        const QByteArray folder = root + '/' + QByteArray::number(i);
        ASSERT_EQ(::mkdir(folder.constData(), 0755), 0) << folder.constData();
        makeFolders(folder, fanout, levels - 1);
    }
}

// How many folders makeFolders makes: fanout + fanout^2 + ... + fanout^levels.
constexpr int foldersMade(int fanout, int levels) {
    return levels == 0 ? 0 : fanout * (1 + foldersMade(fanout, levels - 1));
}

// How many of the folders makeFolders made below root have been read since: on a mount with
// relatime, as a tmpfs is by default, the first read after a change moves a folder's access time
// past its modification time.
int foldersRead(const QByteArray& root, int fanout, int levels) {
    int read = 0;
    for (int i = 0; levels > 0 && i < fanout; ++i) {
        const QByteArray folder = root + '/' + QByteArray::number(i);
        struct stat st {};
        if (::stat(folder.constData(), &st) == 0 &&
            std::pair(st.st_atim.tv_sec, st.st_atim.tv_nsec) >
                std::pair(st.st_mtim.tv_sec, st.st_mtim.tv_nsec)) {
            ++read;
        }
        read += foldersRead(folder, fanout, levels - 1);
    }
    return read;
}

// Whether the process has a folder or file under folder open.
bool opensUnder(const QProcess& process, const QString& folder) {
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(process.processId()));
    return std::ranges::any_of(fds.entryInfoList(QDir::System), [&](const QFileInfo& fd) {
        return fd.symLinkTarget().startsWith(folder + QLatin1Char('/'));
    });
}

// A logout while Find walks a large volume: the walk stops at the next folder, and the program
// ends within the second it promises, as on Exit.
TEST_F(ProgramCopy, ASignalDuringAFindEndsTheProgramWithinASecond) {
    // Find searches the home folder's volume: here a tmpfs of its own.
    testing::TestMounts mounts(QFile::encodeName(dir.path()));
    if (!mounts.available()) {
        GTEST_SKIP() << mounts.whyNot().toStdString();
    }
    const QString home = dir.filePath(QStringLiteral("home"));
    ASSERT_TRUE(mounts.tmpfs(QFile::encodeName(home)));
    const QString tree = home + QStringLiteral("/tree");
    ASSERT_TRUE(QDir().mkpath(tree));
    // 8 + 64 + ... + 8^6: some 300,000 folders, a walk of seconds.
    constexpr int kFanout = 8;
    constexpr int kLevels = 6;
    ASSERT_NO_FATAL_FAILURE(makeFolders(QFile::encodeName(tree), kFanout, kLevels));
    testing::writeBytes(dir.filePath(QStringLiteral("setup.ini")),
                        "[SETUP]\nTOP=110\nLEFT=181\nFTYPE=0\nCPLY=0\nRPLY=0\nARPLY=0\nDIR=/\n"
                        "FAUTO=1\nPAUTO=0\nFRONT=0\n");

    const auto process = start(QStringLiteral("find"), {}, "unix:path=/nonexistent/bus");
    ASSERT_TRUE(eventually([&] { return opensUnder(*process, tree); }))
        << "the Find at start-up walks the tree";
    QElapsedTimer sinceSignal;
    sinceSignal.start();
    endWith(*process, SIGTERM);
    // The bound the program promises, not a measure: ending takes a small part of it here, the
    // rest of the walk, were the request passed over, seconds.
    EXPECT_LE(sinceSignal.elapsed(), 1000);
    // However fast the machine: a walk that went on would have read every folder before the end.
    EXPECT_LT(foldersRead(QFile::encodeName(tree), kFanout, kLevels),
              foldersMade(kFanout, kLevels) / 2)
        << "the walk stopped at the signal";
}

using testing::PrivateBus;

TEST_F(ProgramCopy, ASecondStartHandsItsFilesToTheRunningCopy) {
    PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty());
    QDBusConnection test =
        QDBusConnection::connectToBus(QString::fromUtf8(bus.address()), QStringLiteral("test"));
    ASSERT_TRUE(test.isConnected());
    const QString service = QString::fromLatin1(kAppId);
    auto queued = [&test, &service] {
        const QDBusMessage reply = test.call(
            QDBusMessage::createMethodCall(
                QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ListQueuedOwners"))
            << service);
        // An error (no owner yet) is no queue.
        return reply.type() == QDBusMessage::ReplyMessage
                   ? reply.arguments().value(0).toStringList().size()
                   : 0;
    };

    // Elsewhere than the second start: the file's name must reach it whole.
    const auto first = start(QStringLiteral("first"), {}, bus.address(), QStringLiteral("home"));
    ASSERT_TRUE(eventually([&] { return queued() == 1; }));

    // What the bus offers, and what a caller must give.
    const QDBusMessage introspection = test.call(QDBusMessage::createMethodCall(
        service, QString::fromLatin1(kAppObjectPath),
        QStringLiteral("org.freedesktop.DBus.Introspectable"), QStringLiteral("Introspect")));
    EXPECT_TRUE(introspection.arguments().value(0).toString().contains(
        QStringLiteral("<arg name=\"paths\" type=\"aay\" direction=\"in\"/>")));
    qDBusRegisterMetaType<QList<QByteArray>>();
    QDBusMessage relative = QDBusMessage::createMethodCall(
        service, QString::fromLatin1(kAppObjectPath), service, QStringLiteral("Open"));
    relative << QVariant::fromValue(QList<QByteArray>{"tone.wav"});
    EXPECT_EQ(test.call(relative).errorName(),
              QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"));

    // A second start with a file, named relative to its own folder: it hands it over and ends.
    const auto second =
        start(QStringLiteral("second"), {QStringLiteral("tone.wav")}, bus.address());
    ASSERT_TRUE(second->waitForFinished(kPatienceMs));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_FALSE(QFile::exists(audioOf(QStringLiteral("second"))));
    EXPECT_TRUE(eventually([&] { return holdsSound(audioOf(QStringLiteral("first"))); }))
        << "the running copy plays the file";

    // A start without files opens a window of its own, and waits its turn for the name.
    const auto third = start(QStringLiteral("third"), {}, bus.address());
    EXPECT_TRUE(eventually([&] { return queued() == 2; }));
    endWith(*third, SIGTERM);
    endWith(*first, SIGTERM);
}

// The program as a desktop's media applet drives it, through a real client of the desktop's
// media controls: pause and play on, the volume, the repeat mode.
TEST_F(ProgramCopy, PlayerctlPausesAndPlaysOnSetsTheVolumeAndTheRepeat) {
    const QString playerctl = QStandardPaths::findExecutable(QStringLiteral("playerctl"));
    if (playerctl.isEmpty()) {
        GTEST_SKIP() << "playerctl is not installed";
    }
    PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty());
    // Long enough not to end while the test works on it.
    testing::writeWav(dir.filePath(QStringLiteral("music/long.wav")), 8000, 2,
                      std::vector<float>(2 * 8000 * 120, 0.3F));
    const auto process =
        start(QStringLiteral("applet"), {QStringLiteral("long.wav")}, bus.address());
    // What playerctl answers, as one line.
    auto ask = [&](const QStringList& arguments) {
        QProcess client;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromUtf8(bus.address()));
        client.setProcessEnvironment(env);
        client.start(playerctl, QStringList{QStringLiteral("--player=tunelet")} + arguments);
        EXPECT_TRUE(client.waitForFinished(kPatienceMs));
        return QString::fromUtf8(client.readAllStandardOutput()).trimmed();
    };
    auto becomes = [&](const QStringList& question, const QString& answer) {
        return eventually([&] { return ask(question) == answer; });
    };
    const QStringList status{QStringLiteral("status")};
    ASSERT_TRUE(becomes(status, QStringLiteral("Playing"))) << "the file given plays";

    ask({QStringLiteral("play-pause")});
    ASSERT_TRUE(becomes(status, QStringLiteral("Paused")));
    const double heldS = ask({QStringLiteral("position")}).toDouble();
    QThread::msleep(500);
    EXPECT_EQ(ask({QStringLiteral("position")}).toDouble(), heldS) << "held where it was";
    EXPECT_GT(heldS, 0.0);
    ask({QStringLiteral("play-pause")});
    ASSERT_TRUE(becomes(status, QStringLiteral("Playing")));
    EXPECT_TRUE(eventually([&] { return ask({QStringLiteral("position")}).toDouble() > heldS; }))
        << "on from there";
    EXPECT_LT(ask({QStringLiteral("position")}).toDouble(), heldS + 60) << "not from the start";

    ask({QStringLiteral("volume"), QStringLiteral("0.5")});
    EXPECT_TRUE(eventually([&] { return ask({QStringLiteral("volume")}).toDouble() == 0.5; }));
    EXPECT_TRUE(eventually([&] { return setting("VOLUME") == "50"; }));

    const struct {
        const char* loop;
        QList<std::pair<const char*, const char*>> stored;
    } loops[] = {
        {"Track", {{"RPLY", "1"}}},
        {"Playlist", {{"RPLY", "0"}, {"CPLY", "1"}, {"ARPLY", "1"}}},
        {"None", {{"RPLY", "0"}, {"CPLY", "1"}, {"ARPLY", "0"}}},
    };
    for (const auto& l : loops) {
        SCOPED_TRACE(l.loop);
        ask({QStringLiteral("loop"), QString::fromLatin1(l.loop)});
        EXPECT_TRUE(becomes({QStringLiteral("loop")}, QString::fromLatin1(l.loop)));
        for (const auto& [key, value] : l.stored) {
            EXPECT_EQ(setting(key), value) << key;
        }
    }
    EXPECT_EQ(ask(status), QStringLiteral("Playing"));
    endWith(*process, SIGTERM);
}

// A running copy that holds the name but answers nothing (stopped, as a debugger or a frozen
// desktop leaves it): the second start does not take the silence for a hand-over.
TEST_F(ProgramCopy, ASecondStartSaysSoWhenTheRunningCopyDoesNotAnswer) {
    PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty());
    QDBusConnection test =
        QDBusConnection::connectToBus(QString::fromUtf8(bus.address()), QStringLiteral("stopped"));
    const auto first = start(QStringLiteral("first"), {}, bus.address(), QStringLiteral("home"));
    ASSERT_TRUE(eventually([&] {
        return test.interface()
            ->isServiceRegistered(QStringLiteral("io.github.tunelet.Tunelet"))
            .value();
    }));
    const auto pid = static_cast<pid_t>(first->processId());
    ASSERT_EQ(::kill(pid, SIGSTOP), 0);

    const auto second = start(QStringLiteral("second"), {QStringLiteral("tone.wav")}, bus.address(),
                              QStringLiteral("music"), {}, QProcess::SeparateChannels);
    ASSERT_TRUE(second->waitForFinished(kPatienceMs));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 1);
    const QByteArray err = second->readAllStandardError();
    EXPECT_TRUE(err.contains(QFile::encodeName(dir.filePath(QStringLiteral("music/tone.wav")))))
        << err.toStdString();
    EXPECT_FALSE(QFile::exists(audioOf(QStringLiteral("second"))));

    ASSERT_EQ(::kill(pid, SIGCONT), 0);
    endWith(*first, SIGTERM);
}

// The running copy ends while a second start waits for its answer: nobody holds the name any
// more, and the second start plays its file in a window of its own.
TEST_F(ProgramCopy, ASecondStartWhoseRunningCopyVanishesOpensItsOwnWindow) {
    PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty());
    QDBusConnection test =
        QDBusConnection::connectToBus(QString::fromUtf8(bus.address()), QStringLiteral("vanished"));
    const QString service = QStringLiteral("io.github.tunelet.Tunelet");
    const auto first = start(QStringLiteral("first"), {}, bus.address(), QStringLiteral("home"));
    ASSERT_TRUE(eventually([&] { return test.interface()->isServiceRegistered(service).value(); }));
    ASSERT_EQ(::kill(static_cast<pid_t>(first->processId()), SIGSTOP), 0);

    const auto second =
        start(QStringLiteral("second"), {QStringLiteral("tone.wav")}, bus.address());
    // Long enough for the second start to be waiting for its answer, most likely; had it not
    // asked yet, it finds nobody holding the name, to the same end.
    QThread::msleep(1000);
    ASSERT_EQ(::kill(static_cast<pid_t>(first->processId()), SIGKILL), 0);
    ASSERT_TRUE(first->waitForFinished(kPatienceMs));

    EXPECT_TRUE(eventually([&] { return holdsSound(audioOf(QStringLiteral("second"))); }))
        << "the second start plays its file itself";
    EXPECT_EQ(second->state(), QProcess::Running);
    EXPECT_TRUE(eventually([&] { return test.interface()->isServiceRegistered(service).value(); }))
        << "and serves the next starts";
    endWith(*second, SIGTERM);
}

}  // namespace
}  // namespace tunelet
