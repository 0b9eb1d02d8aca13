// A track or a SoundFont on a file system that stops answering (a network or FUSE mount gone
// quiet): Play gives up after a bound with a message of its own, the window goes on, and nothing
// holds up the program's end. A small FUSE file system of the test's own serves files whose reads
// wait until the test lets them go.
#include "engine/manualclockoutput.h"
#include "engine/messages.h"
#include "engine/soundfontfile.h"
#include "platform/patience.h"
#include "support/fusemount.h"
#include "support/media_fixtures.h"
#include "support/programcopy.h"
#include "support/sanitizers.h"
#include "support/windowfixture.h"
#include "transport/transport.h"
#include "windows/common/trackbar.h"

#include <QAction>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include <csignal>

#include <sys/stat.h>
#include <unistd.h>

namespace tunelet {
namespace {

using testing::ScriptedDialogs;
using testing::Windows;
using Kind = ScriptedDialogs::Kind;

constexpr auto kFileName = "stall.wav";
constexpr auto kSoundFontName = "stall.sf2";
constexpr auto kPartlyName = "partly.wav";
constexpr off_t kFileBytes = 1 << 20;
// How much of "partly.wav" answers before its reads wait too.
constexpr off_t kAnsweredBytes = 64 * 1024;

// Serves "/stall.wav" and "/stall.sf2", whose attributes answer at once and whose reads wait until
// release(), and "/partly.wav", whose first kAnsweredBytes of partly (given) answer and the rest
// wait; its reads reach the file system as the reader makes them.
class StallingFs {
  public:
    explicit StallingFs(const QByteArray& mountPoint, QByteArray partly = {})
        : partly_(std::move(partly)), mount_(mountPoint, ops(), this) {}
    ~StallingFs() { release(); }
    StallingFs(const StallingFs&) = delete;
    StallingFs& operator=(const StallingFs&) = delete;

    [[nodiscard]] bool available() const { return mount_.available(); }
    // Reads asked for so far, answered or not.
    [[nodiscard]] int reads() const { return reads_.load(); }
    void release() {
        const std::lock_guard lock(mutex_);
        released_ = true;
        wake_.notify_all();
    }

  private:
    static StallingFs& self() {
        return *static_cast<StallingFs*>(testing::FuseMount::privateData());
    }

    static const fuse_operations& ops() {
        static const fuse_operations made = makeOps();
        return made;
    }
    static fuse_operations makeOps() {
        fuse_operations ops{};
        ops.getattr = [](const char* path, struct stat* st, fuse_file_info*) -> int {
            std::memset(st, 0, sizeof *st);
            if (std::strcmp(path, "/") == 0) {
                st->st_mode = S_IFDIR | 0755;
                st->st_nlink = 2;
                return 0;
            }
            const bool partly = std::strcmp(path + 1, kPartlyName) == 0;
            if (partly || std::strcmp(path + 1, kFileName) == 0 ||
                std::strcmp(path + 1, kSoundFontName) == 0) {
                st->st_mode = S_IFREG | 0644;
                st->st_nlink = 1;
                st->st_size = partly ? self().partly_.size() : kFileBytes;
                return 0;
            }
            return -ENOENT;
        };
        ops.readdir = [](const char* path, void* buf, fuse_fill_dir_t fill, off_t, fuse_file_info*,
                         fuse_readdir_flags) -> int {
            if (std::strcmp(path, "/") != 0) {
                return -ENOENT;
            }
            fill(buf, ".", nullptr, 0, fuse_fill_dir_flags{});
            fill(buf, "..", nullptr, 0, fuse_fill_dir_flags{});
            fill(buf, kFileName, nullptr, 0, fuse_fill_dir_flags{});
            fill(buf, kSoundFontName, nullptr, 0, fuse_fill_dir_flags{});
            fill(buf, kPartlyName, nullptr, 0, fuse_fill_dir_flags{});
            return 0;
        };
        ops.open = [](const char* path, fuse_file_info* fi) -> int {
            // The kernel's read-ahead would ask for more than answers at once. Only there: a read
            // the program has sent holds up its end until it is answered.
            fi->direct_io = std::strcmp(path + 1, kPartlyName) == 0 ? 1 : 0;
            return 0;
        };
        ops.read = [](const char* path, char* buf, size_t size, off_t offset,
                      fuse_file_info*) -> int {
            StallingFs& fs = self();
            fs.reads_.fetch_add(1);
            if (std::strcmp(path + 1, kPartlyName) == 0 && offset < kAnsweredBytes) {
                const auto n = static_cast<qsizetype>(
                    std::min<off_t>({static_cast<off_t>(size), kAnsweredBytes - offset,
                                     std::max<off_t>(fs.partly_.size() - offset, 0)}));
                std::memcpy(buf, fs.partly_.constData() + offset, static_cast<size_t>(n));
                return static_cast<int>(n);
            }
            std::unique_lock lock(fs.mutex_);
            fs.wake_.wait(lock, [&fs] { return fs.released_; });
            return -EIO;
        };
        return ops;
    }

    const QByteArray partly_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool released_ = false;
    std::atomic<int> reads_ = 0;
    testing::FuseMount mount_;  // last: its threads use the members above
};

// Descriptors of this process open on files under folder.
int descriptorsUnder(const QString& folder) {
    int count = 0;
    for (const QFileInfo& fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System)) {
        if (fd.symLinkTarget().startsWith(folder + QLatin1Char('/'))) {
            ++count;
        }
    }
    return count;
}

// The window goes on after a stuck open: the WAV listed first plays, and its position moves.
void expectFirstTrackPlays(Windows& w) {
    TfrmMain& m = w.main();
    const testing::MainControls& ui = w.ui();
    ui.cboFileName->setCurrentIndex(0);
    ui.cmdPlay->click();
    EXPECT_TRUE(m.transport().playing());
    w.clock().advance(200);
    w.processEvents();
    EXPECT_EQ(m.transport().positionMs(), 200);
}

TEST(StallingDisk, PlayGivesUpWithAMessageAndTheWindowGoesOn) {
    QTemporaryDir dir;
    const QString mount = dir.filePath(QStringLiteral("mnt"));
    ASSERT_TRUE(QDir().mkpath(mount));
    const QString stalled = mount + QLatin1Char('/') + QLatin1String(kFileName);
    const QString good = dir.filePath(QStringLiteral("good.wav"));
    testing::writeWavMs(good, 2000);
    Windows w;
    w.show();
    TfrmMain& m = w.main();
    const testing::MainControls& ui = w.ui();
    {
        StallingFs fs(QFile::encodeName(mount));
        if (!fs.available()) {
            GTEST_SKIP() << "cannot mount a FUSE file system here";
        }
        w.dialogs.openAnswers = {QFile::encodeName(good), QFile::encodeName(stalled)};
        ui.cmdOpen->click();
        ui.cmdOpen->click();
        ui.cboFileName->setCurrentIndex(0);
        ui.cmdPlay->click();
        ASSERT_TRUE(m.transport().playing());

        // The reads of the stalled file do not answer: Play returns with the engine's message.
        ui.cboFileName->setCurrentIndex(1);
        w.dialogs.take();
        ui.cmdPlay->click();
        EXPECT_EQ(w.dialogs.texts(Kind::Error),
                  QStringList{QStringLiteral("ファイルが応答しません.")});
        EXPECT_FALSE(m.transport().playing());
        EXPECT_EQ(w.panel(0), QStringLiteral(""));
        EXPECT_FALSE(ui.tkbPosition->isEnabled());

        // The window goes on: another track plays, while the reader is still stuck.
        expectFirstTrackPlays(w);
        // The file system answers at last (with an error); the stuck reader ends on its own.
        fs.release();
        const QDeadlineTimer patience(60000);
        while (descriptorsUnder(mount) > 0 && !patience.hasExpired()) {
            QThread::msleep(10);
        }
        EXPECT_EQ(descriptorsUnder(mount), 0) << "the abandoned reader closes the file";
    }
    ui.cmdStop->click();
    EXPECT_FALSE(m.transport().playing());
}

// The disk stops answering in the middle of a track, on the system's output (real time): what
// was read plays, then the play is over after the patience an open has, and the window, the bar
// and what the desktop hears say so.
TEST(StallingDisk, AWavWhoseReadsStallMidPlayStopsWithAMessage) {
    QTemporaryDir dir;
    const QString mount = dir.filePath(QStringLiteral("mnt"));
    ASSERT_TRUE(QDir().mkpath(mount));
    const QString source = dir.filePath(QStringLiteral("source.wav"));
    testing::writeWavMs(source, 10000);
    QFile sourceFile(source);
    ASSERT_TRUE(sourceFile.open(QIODevice::ReadOnly));
    StallingFs fs(QFile::encodeName(mount), sourceFile.readAll());
    if (!fs.available()) {
        GTEST_SKIP() << "cannot mount a FUSE file system here";
    }
    Windows w(Windows::Audio::System);
    w.show();
    TfrmMain& m = w.main();
    const testing::MainControls& ui = w.ui();
    w.open(QFile::encodeName(mount + QLatin1Char('/') + QLatin1StringView(kPartlyName)));
    QSignalSpy statusChanges(&m.transport(), &Transport::statusChanged);
    QElapsedTimer sincePlay;
    sincePlay.start();
    ui.cmdPlay->click();
    ASSERT_TRUE(m.transport().playing());
    ASSERT_TRUE(testing::eventually([&] {
        w.processEvents();
        return !w.dialogs.texts(Kind::Error).isEmpty();
    }));
    EXPECT_GE(sincePlay.elapsed(), platform::kAnswerPatience.count()) << "not before the patience";
    EXPECT_EQ(w.dialogs.texts(Kind::Error), QStringList{QStringLiteral("ファイルが応答しません.")});
    EXPECT_FALSE(m.transport().playing());
    EXPECT_EQ(m.transport().positionMs(), 0);
    EXPECT_EQ(w.panel(0), QStringLiteral(""));
    EXPECT_FALSE(ui.tkbPosition->isEnabled());
    EXPECT_EQ(ui.tkbPosition->value(), 0);
    // Playing, then stopped: what the desktop's media controls are told.
    EXPECT_EQ(statusChanges.count(), 2);
    fs.release();
}

TEST(StallingDisk, ASoundFontThatDoesNotAnswerHoldsUpNeitherTheWindowNorAnotherChoice) {
    QTemporaryDir dir;
    const QString mount = dir.filePath(QStringLiteral("mnt"));
    ASSERT_TRUE(QDir().mkpath(mount));
    const QByteArray stalled =
        QFile::encodeName(mount + QLatin1Char('/') + QLatin1StringView(kSoundFontName));
    StallingFs fs(QFile::encodeName(mount));
    if (!fs.available()) {
        GTEST_SKIP() << "cannot mount a FUSE file system here";
    }
    const QString song = dir.filePath(QStringLiteral("song.mid"));
    testing::writeBytes(
        song, testing::midiFile(
                  480, {testing::MidiTrack().noteOn(0, 0, 69).noteOff(960, 0, 69).chunk()}));
    const QString square = dir.filePath(QStringLiteral("square.sf2"));
    testing::writeBytes(square, testing::squareSoundFont());
    Windows w(Windows::Audio::ManualClock,
              [&stalled](MainWindowServices& s) { s.soundFontOption = stalled; });
    w.show();
    TfrmMain& m = w.main();
    const testing::MainControls& ui = w.ui();
    const QByteArray good = w.listWav(dir.path(), QStringLiteral("good.wav"), 2000);
    w.open(QFile::encodeName(song));

    // The open waits as long as a file's first reads may, and tells which SoundFont it was.
    ui.cboFileName->setCurrentIndex(1);
    w.dialogs.take();
    ui.cmdPlay->click();
    EXPECT_GT(fs.reads(), 0);
    EXPECT_EQ(w.dialogs.texts(Kind::Error),
              QStringList{media::soundFontFailure(stalled, media::messages::kNoAnswer) +
                          QStringLiteral(".")});
    EXPECT_FALSE(m.transport().playing());
    EXPECT_EQ(w.panel(0), QStringLiteral(""));

    // The window goes on: a WAV plays.
    expectFirstTrackPlays(w);
    ui.cmdStop->click();

    // Another SoundFont is taken while the first is still stuck, and the song plays with it.
    w.dialogs.yesNoAnswers = {true};
    m.openFiles({QFile::encodeName(square)}, TfrmMain::FirstPlays::WhenNothingPlays);
    ASSERT_TRUE(testing::eventually([&] {
        w.processEvents();
        return w.readIni().contains("SOUNDFONT=" + QFile::encodeName(square));
    }));
    ui.cboFileName->setCurrentIndex(1);
    w.dialogs.take();
    ui.cmdPlay->click();
    EXPECT_TRUE(w.dialogs.texts(Kind::Error).isEmpty());
    ASSERT_TRUE(m.transport().playing());
    const std::size_t from = w.clock().samples().size();
    w.clock().advance(300);
    EXPECT_GT(testing::peak(w.clock().samples(), static_cast<std::int64_t>(from / 2),
                            static_cast<std::int64_t>(w.clock().samples().size() / 2)),
              1e-3F);
    ui.cmdStop->click();
}

TEST(StallingDisk, ASignalEndsTheProgramWhileItsSoundFontDoesNotAnswer) {
#ifdef TUNELET_UNDER_TSAN
    // The program built so reports Qt's own threads, which are built without the sanitizer.
    GTEST_SKIP() << "the program under ThreadSanitizer";
#endif
    QTemporaryDir dir;
    const QString mount = dir.filePath(QStringLiteral("mnt"));
    ASSERT_TRUE(QDir().mkpath(mount));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("home")));
    StallingFs fs(QFile::encodeName(mount));
    if (!fs.available()) {
        GTEST_SKIP() << "cannot mount a FUSE file system here";
    }
    ASSERT_NO_FATAL_FAILURE(testing::copyProgram(QStringLiteral(TUNELET_PROGRAM),
                                                 QStringLiteral(TUNELET_AUDIO_MODULE), dir.path()));
    testing::writeBytes(
        dir.filePath(QStringLiteral("song.mid")),
        testing::midiFile(480,
                          {testing::MidiTrack().noteOn(0, 0, 60).noteOff(480, 0, 60).chunk()}));
    QProcess program;
    QProcessEnvironment environment =
        testing::programEnvironment(dir.filePath(QStringLiteral("home")), "unix:path=/none");
    // LeakSanitizer's check at the end stops every thread first, and waits forever for the one
    // whose read the kernel holds.
    environment.insert(
        QStringLiteral("ASAN_OPTIONS"),
        environment.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(dir.path());
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The song plays at once, through a SoundFont whose reads never answer.
    program.start(
        dir.filePath(QStringLiteral("tunelet")),
        {QStringLiteral("--soundfont"),
         mount + QLatin1Char('/') + QLatin1StringView(kSoundFontName), QStringLiteral("song.mid")});
    ASSERT_TRUE(program.waitForStarted(testing::kPatienceMs));
    ASSERT_TRUE(testing::eventually([&fs] { return fs.reads() > 0; }));
    // Past the open's patience: the box that says so is up, and the load is still stuck.
    QThread::msleep(1500);
    ASSERT_EQ(program.state(), QProcess::Running);
    QElapsedTimer ending;
    ending.start();
    ASSERT_EQ(::kill(static_cast<pid_t>(program.processId()), SIGTERM), 0);
    ASSERT_TRUE(program.waitForFinished(testing::kPatienceMs));
    EXPECT_LT(ending.elapsed(), 2000) << "the end waits for no SoundFont";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
}

// A WAV cut short while it plays (truncate(1) on a file being played): it ends where its data
// does, with the notice any end brings, and continuous play goes on to the next track.
TEST(ChangingFile, AWavCutShortWhileItPlaysEndsWhereItsDataEnds) {
    QTemporaryDir dir;
    Windows w;
    w.show();
    TfrmMain& m = w.main();
    const testing::MainControls& ui = w.ui();
    constexpr int kLengthMs = 10000;
    const QByteArray cut = w.listWav(dir.path(), QStringLiteral("cut.wav"), kLengthMs);
    w.listWav(dir.path(), QStringLiteral("next.wav"), 2000);
    ui.cmdContinue->trigger();
    ui.cboFileName->setCurrentIndex(0);
    ui.cmdPlay->click();
    w.advance(500);

    // 3 s are left of the 10 the header still claims.
    constexpr std::int64_t kFrameBytes = 2 * 2;
    const std::int64_t header =
        QFileInfo(QFile::decodeName(cut)).size() - testing::frameAt(kLengthMs) * kFrameBytes;
    ASSERT_EQ(::truncate(cut.constData(), header + testing::frameAt(3000) * kFrameBytes), 0);
    w.advance(2000);
    EXPECT_EQ(ui.cboFileName->currentIndex(), 0);
    EXPECT_EQ(m.transport().positionMs(), 2500);
    EXPECT_TRUE(m.transport().playing());
    w.advance(600);
    EXPECT_EQ(ui.cboFileName->currentIndex(), 1) << "the next track plays once the data ended";
    EXPECT_TRUE(m.transport().playing());
    EXPECT_TRUE(w.dialogs.texts(Kind::Error).isEmpty());
}

}  // namespace
}  // namespace tunelet
