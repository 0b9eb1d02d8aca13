// Find over a volume one of whose folders stops answering (a network or FUSE disk gone quiet in
// one place): the folder is left out after a bound and said to be, the rest is found, and a
// signal meanwhile still ends the program at once. A small FUSE file system of the test's own
// serves the volume.
#include "platform/patience.h"
#include "support/fusemount.h"
#include "support/media_fixtures.h"
#include "support/programcopy.h"
#include "support/sanitizers.h"
#include "support/windowfixture.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <mutex>

#include <sys/stat.h>
#include <unistd.h>

namespace tunelet {
namespace {

using testing::ScriptedDialogs;
using testing::Windows;
using Kind = ScriptedDialogs::Kind;

// "/a/a.wav", "/stuck/" and "/b/b.wav": every attribute answers at once, and so does every
// listing but that of "/stuck", which waits until release(). A reader that is killed meanwhile
// (its program ends) is let go, as the kernel asks of a file system before the program can end.
class StuckFolderFs {
  public:
    explicit StuckFolderFs(const QByteArray& mountPoint) : mount_(mountPoint, ops(), this) {}
    ~StuckFolderFs() { release(); }
    StuckFolderFs(const StuckFolderFs&) = delete;
    StuckFolderFs& operator=(const StuckFolderFs&) = delete;

    [[nodiscard]] bool available() const { return mount_.available(); }
    // Listings of "/stuck" asked for so far.
    [[nodiscard]] int stuckListings() const { return stuckListings_.load(); }
    void release() {
        const std::lock_guard lock(mutex_);
        released_ = true;
        wake_.notify_all();
    }

  private:
    static StuckFolderFs& self() {
        return *static_cast<StuckFolderFs*>(testing::FuseMount::privateData());
    }
    static bool isFolder(const char* path) {
        return std::strcmp(path, "/") == 0 || std::strcmp(path, "/a") == 0 ||
               std::strcmp(path, "/b") == 0 || std::strcmp(path, "/stuck") == 0;
    }

    static const fuse_operations& ops() {
        static const fuse_operations made = makeOps();
        return made;
    }
    static fuse_operations makeOps() {
        fuse_operations ops{};
        ops.getattr = [](const char* path, struct stat* st, fuse_file_info*) -> int {
            std::memset(st, 0, sizeof *st);
            if (isFolder(path)) {
                st->st_mode = S_IFDIR | 0755;
                st->st_nlink = 2;
                return 0;
            }
            if (std::strcmp(path, "/a/a.wav") == 0 || std::strcmp(path, "/b/b.wav") == 0) {
                st->st_mode = S_IFREG | 0644;
                st->st_nlink = 1;
                return 0;
            }
            return -ENOENT;
        };
        ops.opendir = [](const char* path, fuse_file_info*) -> int {
            return isFolder(path) ? 0 : -ENOENT;
        };
        ops.readdir = [](const char* path, void* buf, fuse_fill_dir_t fill, off_t, fuse_file_info*,
                         fuse_readdir_flags) -> int {
            const auto add = [&](const char* name) {
                fill(buf, name, nullptr, 0, fuse_fill_dir_flags{});
            };
            add(".");
            add("..");
            if (std::strcmp(path, "/") == 0) {
                add("a");
                add("stuck");
                add("b");
            } else if (std::strcmp(path, "/a") == 0) {
                add("a.wav");
            } else if (std::strcmp(path, "/b") == 0) {
                add("b.wav");
            } else if (std::strcmp(path, "/stuck") == 0) {
                StuckFolderFs& fs = self();
                fs.stuckListings_.fetch_add(1);
                std::unique_lock lock(fs.mutex_);
                while (!fs.wake_.wait_for(lock, std::chrono::milliseconds(10),
                                          [&fs] { return fs.released_; })) {
                    if (fuse_interrupted() != 0) {
                        return -EINTR;
                    }
                }
                return -EIO;
            }
            return 0;
        };
        return ops;
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    bool released_ = false;
    std::atomic<int> stuckListings_ = 0;
    testing::FuseMount mount_;  // last: its threads use the members above
};

TEST(StuckFolder, FindLeavesOutAFolderThatDoesNotAnswerAndSaysSo) {
    QTemporaryDir dir;
    const QString mount = dir.filePath(QStringLiteral("mnt"));
    ASSERT_TRUE(QDir().mkpath(mount));
    StuckFolderFs fs(QFile::encodeName(mount));
    if (!fs.available()) {
        GTEST_SKIP() << "cannot mount a FUSE file system here";
    }
    Windows w;
    w.show();
    TfrmMain& m = w.main();
    const testing::MainControls& ui = w.ui();
    m.setFindDrive(QFile::encodeName(mount));
    m.setFileType(0);
    QElapsedTimer find;
    find.start();
    ui.cmdFind->click();
    EXPECT_GE(find.elapsed(), platform::kAnswerPatience.count()) << "the folder had its patience";
    EXPECT_GT(fs.stuckListings(), 0);

    // The rest is found and listed; the window takes commands again.
    EXPECT_EQ(m.trackList().count(), 2);
    EXPECT_EQ(m.trackList().FullPath(0), QFile::encodeName(mount + QStringLiteral("/a/a.wav")));
    EXPECT_EQ(m.trackList().FullPath(1), QFile::encodeName(mount + QStringLiteral("/b/b.wav")));
    EXPECT_TRUE(ui.cmdPlay->isEnabled());
    EXPECT_EQ(ui.cboFileName->currentIndex(), 0);
    // Found files, so no "not found"; the folder left out is named.
    EXPECT_EQ(
        w.dialogs.texts(Kind::Message),
        QStringList{QStringLiteral("次のフォルダーは応答しなかったため、検索されませんでした:\n") +
                    mount + QStringLiteral("/stuck")});
    fs.release();
}

TEST(StuckFolder, ASignalEndsTheProgramWhileFindWaitsForAFolder) {
#ifdef TUNELET_UNDER_TSAN
    // The program built so reports Qt's own threads, which are built without the sanitizer.
    GTEST_SKIP() << "the program under ThreadSanitizer";
#endif
    QTemporaryDir dir;
    const QString mount = dir.filePath(QStringLiteral("mnt"));
    ASSERT_TRUE(QDir().mkpath(mount));
    StuckFolderFs fs(QFile::encodeName(mount));
    if (!fs.available()) {
        GTEST_SKIP() << "cannot mount a FUSE file system here";
    }
    ASSERT_NO_FATAL_FAILURE(testing::copyProgram(QStringLiteral(TUNELET_PROGRAM),
                                                 QStringLiteral(TUNELET_AUDIO_MODULE), dir.path()));
    // Find at start-up, over the home folder's volume: the file system above.
    testing::writeBytes(dir.filePath(QStringLiteral("setup.ini")),
                        "[SETUP]\nTOP=110\nLEFT=181\nFTYPE=0\nCPLY=0\nRPLY=0\nARPLY=0\nDIR=/\n"
                        "FAUTO=1\nPAUTO=0\nFRONT=0\n");
    QProcess program;
    QProcessEnvironment environment =
        testing::programEnvironment(mount + QStringLiteral("/a"), "unix:path=/none");
    // LeakSanitizer's check at the end stops every thread first, and waits for the one whose
    // listing the kernel holds until the file system lets it go.
    environment.insert(
        QStringLiteral("ASAN_OPTIONS"),
        environment.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(dir.path());
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(dir.filePath(QStringLiteral("tunelet")), {});
    ASSERT_TRUE(program.waitForStarted(testing::kPatienceMs));
    ASSERT_TRUE(testing::eventually([&fs] { return fs.stuckListings() > 0; }))
        << "the Find at start-up reaches the folder";
    QElapsedTimer ending;
    ending.start();
    ASSERT_EQ(::kill(static_cast<pid_t>(program.processId()), SIGTERM), 0);
    ASSERT_TRUE(program.waitForFinished(testing::kPatienceMs));
    // The bound the program promises, not a measure.
    EXPECT_LE(ending.elapsed(), 1000) << "the end waits for no folder";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
}

}  // namespace
}  // namespace tunelet
