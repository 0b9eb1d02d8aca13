#include "platform/text.h"
#include "support/windowfixture.h"

#include <QComboBox>
#include <QFile>
#include <QPushButton>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <set>

#include <gtest/gtest.h>

namespace tunelet {
namespace {

using testing::Windows;

QByteArrayList runFind(Windows& w, const QByteArray& root, int fileType) {
    w.main().setFindDrive(root);
    w.main().setFileType(fileType);
    w.ui().cmdFind->click();
    const TrackList& list = w.main().trackList();
    QByteArrayList paths;
    for (int i = 0; i < list.count(); ++i) {
        paths << list.FullPath(i);
    }
    return paths;
}

// A chain of nested folders "d", made and removed by descriptor: most of it lies beyond the
// length of path the system accepts.
class Chain {
  public:
    // Levels count from 1, the first "d" under the root. Just one folder is held open at a time,
    // and names are resolved against it, so no long path is ever passed to the system.
    Chain(const QByteArray& root, int levels, const std::set<int>& filesAt)
        : root_(root), levels_(levels) {
        int fd = ::open(root.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        for (int level = 1; level <= levels && fd >= 0; ++level) {
            ::mkdirat(fd, "d", 0755);
            // A failed mkdirat shows up here: the open gives -1, the loop ends and complete_ stays
            // false.
            const int next = ::openat(fd, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ::close(fd);
            fd = next;
            if (fd >= 0 && filesAt.contains(level)) {
                ::close(::openat(fd, "x.mid", O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
            }
        }
        complete_ = fd >= 0;
        ::close(fd);
    }
    // Goes down as far as folders exist and counts them, so a chain that was cut short is removed
    // as well.
    ~Chain() {
        int fd = ::open(root_.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        int depth = 0;
        for (; depth < levels_; ++depth) {
            const int next = ::openat(fd, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (next < 0) {
                break;
            }
            ::close(fd);
            fd = next;
        }
        // Here fd is the folder at level depth. Its file goes first, then the parent is opened
        // through ".." and the emptied "d" is removed from there. At levels without a file the
        // first unlinkat fails, which does no harm.
        for (; depth > 0; --depth) {
            ::unlinkat(fd, "x.mid", 0);
            const int up = ::openat(fd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ::close(fd);
            fd = up;
            ::unlinkat(fd, "d", AT_REMOVEDIR);
        }
        ::close(fd);
    }
    Chain(const Chain&) = delete;
    Chain& operator=(const Chain&) = delete;

    [[nodiscard]] bool complete() const { return complete_; }
    // Each level adds two bytes and the file name six, so level 1500 gives the root's length plus
    // 3006.
    [[nodiscard]] QByteArray fileAt(int level) const {
        QByteArray path = root_;
        for (int i = 0; i < level; ++i) {
            path += "/d";
        }
        return path + "/x.mid";
    }

  private:
    QByteArray root_;
    int levels_;
    bool complete_ = false;
};

TEST(FindNames, ADeepTreeIsListedAsFarAsPathsReach) {
    QTemporaryDir dir;
    const QByteArray root = QFile::encodeName(dir.path());
    // With a root under 500 bytes the path at level 1500 is at most 3505 bytes, within Linux's
    // limit of 4096, while level 2500 needs more than 5000.
    ASSERT_LT(root.size(), 500);
    const Chain chain(root, 3000, {1, 500, 1500, 2500, 3000});
    ASSERT_TRUE(chain.complete());
    Windows w;
    w.show();
    // Paths of 2,500 levels and more are longer than the system opens.
    EXPECT_EQ(runFind(w, root, 0),
              QByteArrayList({chain.fileAt(1), chain.fileAt(500), chain.fileAt(1500)}));
    EXPECT_EQ(w.main().trackList().count(), 3);
}

// Names in bytes that are not UTF-8 stay in the file system until removed here: QTemporaryDir
// cannot name them.
class Removed {
  public:
    explicit Removed(QByteArray path) : path_(std::move(path)) {}
    // remove() takes a file or an empty folder, so the guard of a folder has to outlive the guards
    // of the files in it.
    ~Removed() { ::remove(path_.constData()); }
    Removed(const Removed&) = delete;
    Removed& operator=(const Removed&) = delete;

  private:
    QByteArray path_;
};

TEST(FindNames, AnyBytesMakeOneEntryShownDecoded) {
    QTemporaryDir dir;
    const QByteArray root = QFile::encodeName(dir.path());
    const QByteArray sjisFolder = root + "/\x8b\xc8";           // 曲
    const QByteArray sjisFile("\x83\x65\x83\x58\x83\x67.mid");  // テスト.mid
    ASSERT_EQ(::mkdir(sjisFolder.constData(), 0755), 0);
    const Removed folderGuard(sjisFolder);
    const std::map<QByteArray, QString> shown = {
        {root + "/曲名.mid", QStringLiteral("曲名")},
        {root + "/a\nb.mid", QStringLiteral("a\nb")},
        {sjisFolder + '/' + sjisFile, QStringLiteral("テスト")},
    };
    std::vector<std::unique_ptr<Removed>> fileGuards;
    for (const auto& [path, text] : shown) {
        ASSERT_EQ(::close(::open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644)), 0);
        fileGuards.push_back(std::make_unique<Removed>(path));
    }

    Windows w;
    w.show();
    QByteArrayList paths = runFind(w, root, 1);
    TfrmMain& m = w.main();
    const testing::MainControls& ui = w.ui();
    const TrackList& list = m.trackList();
    ASSERT_EQ(list.count(), 3);
    EXPECT_EQ(ui.cboFileName->count(), 3);
    for (int i = 0; i < list.count(); ++i) {
        const TrackList::Entry e = list.Read(i);
        SCOPED_TRACE(e.fileName.toHex().toStdString());
        ASSERT_TRUE(shown.contains(list.FullPath(i)));
        EXPECT_EQ(ui.cboFileName->itemText(i), shown.at(list.FullPath(i)));
        EXPECT_EQ(e.displayName(), platform::displayName(e.fileName));
        struct stat st {};
        EXPECT_EQ(::lstat(list.FullPath(i).constData(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
    }
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(std::unique(paths.begin(), paths.end()), paths.end());
}

}  // namespace
}  // namespace tunelet
