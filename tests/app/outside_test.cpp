// The program as its neighbours on the desktop meet it: a flood of calls on the session bus while
// a box waits for its user, and a logout (SIGTERM) or the desktop's Quit while the delete question
// is open and setup.ini cannot be written. The program runs as a process of its own: this test's
// executable, copied into a folder with the audio module, started with --program, runs the real
// application and opens the delete question over a playing track by itself.
#include "app/application.h"
#include "appid.h"
#include "mpris/mprisservice.h"
#include "support/media_fixtures.h"
#include "support/privatebus.h"
#include "support/programcopy.h"
#include "windows/main/tfrmmain.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace tunelet {
namespace {

constexpr int kFloodCalls = 3000;

// --- The program side ------------------------------------------------------------------------

// Lists and plays TUNELET_TEST_TRACK, then asks to delete it; prints "asking" once the question
// shows, and at the end the most message boxes ever open at once and the longest the window's
// event loop was held while the question was open.
int runProgram(const char* program) {
    const QByteArray track = qgetenv("TUNELET_TEST_TRACK");
    int mostBoxes = 0;
    qint64 longestHeldMs = 0;
    char* argv[] = {const_cast<char*>(program), nullptr};
    int argc = 1;
    const int status =
        runApplication(argc, argv, [&track, &mostBoxes, &longestHeldMs](TfrmMain& frmMain) {
            frmMain.openFiles({track}, TfrmMain::FirstPlays::Always);
            QTimer::singleShot(0, &frmMain, [&frmMain] { frmMain.run(&TfrmMain::cmdDeleteClick); });
            auto* watch = new QTimer(&frmMain);
            QObject::connect(
                watch, &QTimer::timeout,
                [&mostBoxes, &longestHeldMs, since = QElapsedTimer()]() mutable {
                    int open = 0;
                    for (QWidget* w : QApplication::topLevelWidgets()) {
                        open += qobject_cast<QMessageBox*>(w) != nullptr && w->isVisible() ? 1 : 0;
                    }
                    mostBoxes = std::max(mostBoxes, open);
                    if (open == 0) {
                        return;
                    }
                    if (!since.isValid()) {
                        since.start();
                        std::printf("asking\n");
                        std::fflush(stdout);
                        return;
                    }
                    longestHeldMs = std::max(longestHeldMs, since.restart());
                });
            watch->start(5);
        });
    std::printf("most-boxes %d\nlongest-held-ms %lld\n", mostBoxes,
                static_cast<long long>(longestHeldMs));
    std::fflush(stdout);
    return status;
}

// --- The test side ---------------------------------------------------------------------------

using testing::eventually;
using testing::kPatienceMs;
using testing::PrivateBus;

class Outside : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(testing::copyProgram(QCoreApplication::applicationFilePath(),
                                                     QStringLiteral(TUNELET_AUDIO_MODULE),
                                                     dir.path()));
        testing::writeWavMs(track(), 30000);
        // A folder where setup.ini should be: read as missing, every write refused.
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("setup.ini")));
    }
    QString program() const { return dir.filePath(QStringLiteral("tunelet")); }
    QString track() const { return dir.filePath(QStringLiteral("Song.wav")); }

    void start(const QByteArray& busAddress) {
        QProcessEnvironment env = testing::programEnvironment(dir.path(), busAddress);
        env.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
        env.insert(QStringLiteral("TUNELET_TEST_TRACK"), track());
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(dir.path());
        process.start(program(), {QStringLiteral("--program")});
        ASSERT_TRUE(process.waitForStarted(kPatienceMs));
        ASSERT_TRUE(eventually([this] {
            process.waitForReadyRead(20);
            out += process.readAllStandardOutput();
            return out.contains("asking\n");
        })) << "the delete question shows";
    }
    void expectEndedWithoutDeleting() {
        ASSERT_TRUE(process.waitForFinished(kPatienceMs)) << "the program ends";
        out += process.readAllStandardOutput();
        const QByteArray err = process.readAllStandardError();
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 0);
        EXPECT_TRUE(QFile::exists(track())) << "the question was not taken as Yes";
        // The exit's write could not go to a box nobody answers: it went to standard error.
        EXPECT_TRUE(err.contains("Unable to write to " +
                                 QFile::encodeName(dir.filePath(QStringLiteral("setup.ini")))))
            << err.toStdString();
        EXPECT_TRUE(out.contains("most-boxes 1\n")) << out.toStdString();
    }
    // What the program printed at its end.
    qint64 longestHeldMs() const {
        const qsizetype at = out.indexOf("longest-held-ms ");
        return at < 0 ? -1 : out.mid(at + 16).split('\n').value(0).toLongLong();
    }
    static bool owned(const QDBusConnection& bus, const char* name) {
        return bus.interface()->isServiceRegistered(QString::fromLatin1(name)).value();
    }

    QTemporaryDir dir;
    QProcess process;
    QByteArray out;
};

TEST_F(Outside, ALogoutEndsTheProgramWithTheDeleteQuestionOpen) {
    start("unix:path=/nonexistent/bus");
    ASSERT_EQ(::kill(static_cast<pid_t>(process.processId()), SIGTERM), 0);
    expectEndedWithoutDeleting();
}

TEST_F(Outside, QuitEndsTheProgramWithTheDeleteQuestionOpen) {
    PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty());
    QDBusConnection test =
        QDBusConnection::connectToBus(QString::fromUtf8(bus.address()), QStringLiteral("quit"));
    start(bus.address());
    ASSERT_TRUE(eventually([&] { return owned(test, mpris::MprisService::kServiceName); }));
    const QDBusMessage reply = test.call(QDBusMessage::createMethodCall(
        QString::fromLatin1(mpris::MprisService::kServiceName),
        QString::fromLatin1(mpris::MprisService::kObjectPath),
        QStringLiteral("org.mpris.MediaPlayer2"), QStringLiteral("Quit")));
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage);
    expectEndedWithoutDeleting();
}

TEST_F(Outside, AFloodOfHandedOverFilesWhileABoxIsOpenWaitsInABoundedQueue) {
    PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty());
    QDBusConnection test =
        QDBusConnection::connectToBus(QString::fromUtf8(bus.address()), QStringLiteral("flood"));
    start(bus.address());
    ASSERT_TRUE(eventually([&] { return owned(test, kAppId); }));
    qDBusRegisterMetaType<QList<QByteArray>>();

    // Each call names a file that does not exist: run, each would show a box of its own.
    int answered = 0;
    int taken = 0;
    int refused = 0;
    QEventLoop loop;
    for (int i = 0; i < kFloodCalls; ++i) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QString::fromLatin1(kAppId), QString::fromLatin1(kAppObjectPath),
            QString::fromLatin1(kAppId), QStringLiteral("Open"));
        call << QVariant::fromValue(
            QList<QByteArray>{"/nonexistent/" + QByteArray::number(i) + ".wav"});
        auto* watcher = new QDBusPendingCallWatcher(test.asyncCall(call, kPatienceMs), &loop);
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &loop, [&, watcher] {
            const QDBusMessage reply = watcher->reply();
            if (reply.type() == QDBusMessage::ReplyMessage) {
                ++taken;
            } else if (reply.errorName() ==
                       QStringLiteral("org.freedesktop.DBus.Error.LimitsExceeded")) {
                ++refused;
            }
            if (++answered == kFloodCalls) {
                loop.quit();
            }
            watcher->deleteLater();
        });
    }
    QTimer::singleShot(kPatienceMs, &loop, &QEventLoop::quit);
    loop.exec();
    ASSERT_EQ(answered, kFloodCalls);
    // The calls wait behind the question, as many as the queue holds; the rest are refused.
    EXPECT_EQ(taken, 64);
    EXPECT_EQ(refused, kFloodCalls - 64);
    EXPECT_EQ(process.state(), QProcess::Running);

    ASSERT_EQ(::kill(static_cast<pid_t>(process.processId()), SIGTERM), 0);
    expectEndedWithoutDeleting();
}

// A bus that no longer answers (its daemon frozen) holds up no end: nothing on the way out waits
// for it.
TEST_F(Outside, ALogoutEndsTheProgramWhenTheBusDoesNotAnswer) {
    PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty());
    QDBusConnection test =
        QDBusConnection::connectToBus(QString::fromUtf8(bus.address()), QStringLiteral("frozen"));
    start(bus.address());
    ASSERT_TRUE(eventually([&] { return owned(test, mpris::MprisService::kServiceName); }));
    const auto daemon = static_cast<pid_t>(bus.processId());
    ASSERT_EQ(::kill(daemon, SIGSTOP), 0);
    QElapsedTimer sinceSignal;
    sinceSignal.start();
    ASSERT_EQ(::kill(static_cast<pid_t>(process.processId()), SIGTERM), 0);
    expectEndedWithoutDeleting();
    EXPECT_LE(sinceSignal.elapsed(), 1000);
    ASSERT_EQ(::kill(daemon, SIGCONT), 0);
}

TEST_F(Outside, LargeHandOversBehindABoxAreHeldWithinTheQueuesBudget) {
    PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty());
    QDBusConnection test =
        QDBusConnection::connectToBus(QString::fromUtf8(bus.address()), QStringLiteral("large"));
    start(bus.address());
    ASSERT_TRUE(eventually([&] { return owned(test, kAppId); }));
    qDBusRegisterMetaType<QList<QByteArray>>();

    // Each call some 10 MB of paths as long as a path may be, twenty in a row.
    constexpr int kCalls = 20;
    QList<QByteArray> paths;
    for (int i = 0; i < 2500; ++i) {
        paths.append("/nonexistent/" + QByteArray::number(i) + '/' + QByteArray(4000, 'x'));
    }
    QList<QDBusPendingCall> calls;
    for (int i = 0; i < kCalls; ++i) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QString::fromLatin1(kAppId), QString::fromLatin1(kAppObjectPath),
            QString::fromLatin1(kAppId), QStringLiteral("Open"));
        call << QVariant::fromValue(paths);
        calls.append(test.asyncCall(call, kPatienceMs));
    }
    int taken = 0;
    for (QDBusPendingCall& call : calls) {
        call.waitForFinished();
        if (call.reply().type() == QDBusMessage::ReplyMessage) {
            ++taken;
        } else {
            EXPECT_EQ(call.reply().errorName(),
                      QStringLiteral("org.freedesktop.DBus.Error.LimitsExceeded"));
        }
    }
    // What waits behind the box stays within the queue's 16 MiB: one such call.
    EXPECT_EQ(taken, 1);
    EXPECT_EQ(process.state(), QProcess::Running);
    ASSERT_EQ(::kill(static_cast<pid_t>(process.processId()), SIGTERM), 0);
    expectEndedWithoutDeleting();
    EXPECT_LT(longestHeldMs(), 250) << out.toStdString();
}

TEST_F(Outside, OneHugeCallLeavesTheBusWorkingAndTheEndQuick) {
    PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty());
    QDBusConnection test =
        QDBusConnection::connectToBus(QString::fromUtf8(bus.address()), QStringLiteral("huge"));
    start(bus.address());
    ASSERT_TRUE(eventually([&] { return owned(test, mpris::MprisService::kServiceName); }));

    // A URI no path can be, as long as a message may nearly be.
    QDBusMessage huge = QDBusMessage::createMethodCall(
        QString::fromLatin1(mpris::MprisService::kServiceName),
        QStringLiteral("/org/mpris/MediaPlayer2"), QStringLiteral("org.mpris.MediaPlayer2.Player"),
        QStringLiteral("OpenUri"));
    huge << QStringLiteral("file:///") + QString(64 * 1024 * 1024, QLatin1Char('a'));
    QDBusPendingCall hugeCall = test.asyncCall(huge, kPatienceMs);
    hugeCall.waitForFinished();
    EXPECT_EQ(hugeCall.reply().type(), QDBusMessage::ReplyMessage)
        << hugeCall.reply().errorMessage().toStdString();

    // The bus goes on: a property is read.
    QDBusMessage get = QDBusMessage::createMethodCall(
        QString::fromLatin1(mpris::MprisService::kServiceName),
        QStringLiteral("/org/mpris/MediaPlayer2"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QStringLiteral("org.mpris.MediaPlayer2") << QStringLiteral("Identity");
    const QDBusMessage identity = test.call(get, QDBus::Block, 5000);
    ASSERT_EQ(identity.type(), QDBusMessage::ReplyMessage) << identity.errorMessage().toStdString();

    QElapsedTimer sinceSignal;
    sinceSignal.start();
    ASSERT_EQ(::kill(static_cast<pid_t>(process.processId()), SIGTERM), 0);
    expectEndedWithoutDeleting();
    EXPECT_LE(sinceSignal.elapsed(), 1000);
    // A bound on what a user would notice, far above what a call needs; the URI is not parsed.
    EXPECT_LT(longestHeldMs(), 250) << out.toStdString();
}

}  // namespace
}  // namespace tunelet

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "--program") == 0) {
        return tunelet::runProgram(argv[0]);
    }
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
