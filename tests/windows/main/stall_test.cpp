// A track or a SoundFont on a file system that stops answering (a network or FUSE mount gone
// quiet): Play gives up after a bound with a message of its own, the window goes on, and nothing
// holds up the program's end. A small FUSE file system of the test's own serves files whose reads
// wait until the test lets them go.
#define FUSE_USE_VERSION 31
#include "engine/manualclockoutput.h"
#include "engine/messages.h"
#include "engine/soundfontfile.h"
#include "support/media_fixtures.h"
#include "support/programcopy.h"
#include "support/sanitizers.h"
#include "support/windowfixture.h"
#include "windows/common/trackbar.h"

#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <fuse.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include <csignal>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tunelet {
namespace {

using testing::ScriptedDialogs;
using testing::Windows;
using Kind = ScriptedDialogs::Kind;

constexpr auto kFileName = "stall.wav";
constexpr auto kSoundFontName = "stall.sf2";
constexpr off_t kFileBytes = 1 << 20;

// Serves "/stall.wav" and "/stall.sf2": their attributes answer at once, their reads wait until
// release().
class StallingFs {
  public:
    explicit StallingFs(const QByteArray& mountPoint) : mountPoint_(mountPoint) {
        if (::access("/dev/fuse", R_OK | W_OK) != 0 || ::geteuid() != 0) {
            return;  // mounting needs root here (no fusermount3 set-uid helper in use)
        }
        static fuse_operations ops = makeOps();
        char arg0[] = "stallfs";
        char* argv[] = {arg0, nullptr};
        args_ = FUSE_ARGS_INIT(1, argv);
        fuse_ = fuse_new(&args_, &ops, sizeof ops, this);
        if (fuse_ == nullptr) {
            return;
        }
        if (fuse_mount(fuse_, mountPoint_.constData()) != 0) {
            fuse_destroy(fuse_);
            fuse_ = nullptr;
            return;
        }
        loop_ = std::thread([this] { fuse_loop_mt(fuse_, 0); });
    }
    ~StallingFs() {
        if (fuse_ != nullptr) {
            release();
            // Taken off by the kernel, the mount's connection ends and the loop's threads learn it
            // from their own reads of the device, and end the loop; only then may the library
            // close that device, which they would otherwise still be reading.
            ::umount2(mountPoint_.constData(), MNT_DETACH);
            loop_.join();
            fuse_unmount(fuse_);  // off the tree already: it closes the device
            fuse_destroy(fuse_);
        }
        // The library replaces the arguments with copies of its own while it parses them.
        fuse_opt_free_args(&args_);
    }
    StallingFs(const StallingFs&) = delete;
    StallingFs& operator=(const StallingFs&) = delete;

    [[nodiscard]] bool available() const { return fuse_ != nullptr; }
    // Reads asked for so far, answered or not.
    [[nodiscard]] int reads() const { return reads_.load(); }
    void release() {
        const std::lock_guard lock(mutex_);
        released_ = true;
        wake_.notify_all();
    }

  private:
    static StallingFs& self() {
        return *static_cast<StallingFs*>(fuse_get_context()->private_data);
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
            if (std::strcmp(path + 1, kFileName) == 0 ||
                std::strcmp(path + 1, kSoundFontName) == 0) {
                st->st_mode = S_IFREG | 0644;
                st->st_nlink = 1;
                st->st_size = kFileBytes;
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
            return 0;
        };
        ops.open = [](const char*, fuse_file_info*) -> int { return 0; };
        ops.read = [](const char*, char*, size_t, off_t, fuse_file_info*) -> int {
            StallingFs& fs = self();
            fs.reads_.fetch_add(1);
            std::unique_lock lock(fs.mutex_);
            fs.wake_.wait(lock, [&fs] { return fs.released_; });
            return -EIO;
        };
        return ops;
    }

    QByteArray mountPoint_;
    fuse_args args_{};
    fuse* fuse_ = nullptr;
    std::thread loop_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool released_ = false;
    std::atomic<int> reads_ = 0;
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

}  // namespace
}  // namespace tunelet
