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
// shows, and at the end the most message boxes ever open at once.
int runProgram(const char* program) {
    const QByteArray track = qgetenv("TUNELET_TEST_TRACK");
    int mostBoxes = 0;
    char* argv[] = {const_cast<char*>(program), nullptr};
    int argc = 1;
    const int status = runApplication(argc, argv, [&track, &mostBoxes](TfrmMain& frmMain) {
        frmMain.openFiles({track}, TfrmMain::FirstPlays::Always);
        QTimer::singleShot(0, &frmMain, [&frmMain] { frmMain.run(&TfrmMain::cmdDeleteClick); });
        auto* watch = new QTimer(&frmMain);
        QObject::connect(watch, &QTimer::timeout, [&mostBoxes, told = false]() mutable {
            int open = 0;
            for (QWidget* w : QApplication::topLevelWidgets()) {
                open += qobject_cast<QMessageBox*>(w) != nullptr && w->isVisible() ? 1 : 0;
            }
            mostBoxes = std::max(mostBoxes, open);
            if (open > 0 && !std::exchange(told, true)) {
                std::printf("asking\n");
                std::fflush(stdout);
            }
        });
        watch->start(5);
    });
    std::printf("most-boxes %d\n", mostBoxes);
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
