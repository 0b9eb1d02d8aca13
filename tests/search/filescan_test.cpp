#include "search/filescan.h"

#include "platform/endrequest.h"
#include "platform/fileops.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <span>
#include <vector>

namespace tunelet::platform {
namespace {

// Folders and files under a temporary root; paths are relative to it.
class Tree {
  public:
    Tree() : root_(QFile::encodeName(dir_.path())) {}

    [[nodiscard]] const QByteArray& root() const { return root_; }
    void remove() { dir_.remove(); }
    [[nodiscard]] QByteArray path(const QByteArray& rel) const { return root_ + '/' + rel; }

    void folder(const QByteArray& rel) {
        ASSERT_EQ(::mkdir(path(rel).constData(), 0755), 0) << rel.constData();
    }
    void file(const QByteArray& rel) {
        const int fd = ::open(path(rel).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0) << rel.constData();
        ::close(fd);
    }

  private:
    QTemporaryDir dir_;
    QByteArray root_;
};

struct HandedOver {
    std::vector<std::size_t> sizes;
    std::vector<bool> due;
    QByteArrayList paths;  // relative to the root
    std::vector<FileIdentity> identities;
};

HandedOver runPass(FileScan& scan, std::size_t index, FileScan::HandOver handOver,
                   const Tree& tree) {
    HandedOver out;
    scan.pass(index, handOver, [&](std::span<FoundFile> files, bool due) {
        out.sizes.push_back(files.size());
        out.due.push_back(due);
        for (const FoundFile& file : files) {
            const QByteArray full = file.folder + '/' + file.name;
            out.paths << full.mid(tree.root().size() + 1);
            out.identities.push_back(file.identity);
        }
    });
    return out;
}

// One subfolder a level, so that the order the filesystem lists them in does not matter.
class FileScanTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* f : {"s", "s/t", "s/t/f.mid"}) {
            tree_.folder(f);
        }
        for (const char* f : {"r.mid", "r.wav", "s/a.MID", "s/t/b.mid", "s/t/f.mid/g.wav", "x.midi",
                              "s/.hidden.mid"}) {
            tree_.file(f);
        }
        ASSERT_EQ(::symlink(tree_.path("r.mid").constData(), tree_.path("s/link.mid").constData()),
                  0);
    }

    Tree tree_;
};

constexpr FileScan::HandOver kRarely{256, 60 * 60 * 1000};

TEST_F(FileScanTest, WalksTheRootFirstThenEachFolderBeforeItsSubfolders) {
    FileScan scan({"*.mid"});
    scan.walk(tree_.root());
    EXPECT_EQ(scan.folders(), QByteArrayList({tree_.root(), tree_.path("s"), tree_.path("s/t"),
                                              tree_.path("s/t/f.mid")}));
}

TEST_F(FileScanTest, EachPassTakesThePlainFilesItsPatternMatchesInTheWalksOrder) {
    for (const FileScan::Reading reading :
         {FileScan::Reading::cached, FileScan::Reading::eachPass}) {
        SCOPED_TRACE(reading == FileScan::Reading::cached ? "cached" : "each pass");
        FileScan scan({"*.mid", "*.wav"}, reading);
        scan.walk(tree_.root());
        const HandedOver midi = runPass(scan, 0, kRarely, tree_);
        EXPECT_EQ(midi.paths, QByteArrayList({"r.mid", "s/a.MID", "s/t/b.mid"}));
        const HandedOver wav = runPass(scan, 1, kRarely, tree_);
        EXPECT_EQ(wav.paths, QByteArrayList({"r.wav", "s/t/f.mid/g.wav"}));
        // Each file as it was when found, for a later delete or rename to check: the identity
        // a file opened alone is given, its kind included.
        for (qsizetype i = 0; i < midi.paths.size(); ++i) {
            const FileIdentity listed = midi.identities.at(static_cast<std::size_t>(i));
            EXPECT_EQ(listed, IdentityOf(tree_.path(midi.paths.at(i))));
            EXPECT_EQ(listed.type, S_IFREG);
        }
    }
}

TEST_F(FileScanTest, HandsOverFullBatchesThenTheRestAtTheEndOfThePass) {
    FileScan scan({"*.mid"});
    scan.walk(tree_.root());
    const HandedOver out = runPass(scan, 0, {2, kRarely.everyMs}, tree_);
    EXPECT_EQ(out.sizes, (std::vector<std::size_t>{2, 1}));
    EXPECT_EQ(out.due, (std::vector<bool>{false, false}));
}

TEST_F(FileScanTest, OnceTheTimeIsDueEachFileIsHandedOverAsFound) {
    FileScan scan({"*.wav"});
    scan.walk(tree_.root());
    const HandedOver out = runPass(scan, 0, {256, 0}, tree_);
    EXPECT_EQ(out.sizes, (std::vector<std::size_t>{1, 1}));
    EXPECT_EQ(out.due, (std::vector<bool>{true, true}));
}

TEST_F(FileScanTest, NothingFoundHandsOverNothing) {
    FileScan scan({"*.txt"});
    scan.walk(tree_.root());
    EXPECT_TRUE(runPass(scan, 0, kRarely, tree_).sizes.empty());
}

TEST_F(FileScanTest, APassStopsOnceTheProgramIsAskedToEnd) {
    FileScan scan({"*.mid"});
    scan.walk(tree_.root());
    ASSERT_EQ(runPass(scan, 0, kRarely, tree_).paths.size(), 3);
    // The request cannot be taken back: it is made in a child process, whose exit status is the
    // number of files its pass found.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            FileScan late({"*.mid"});
            late.walk(tree_.root());
            requestEnd();
            const auto found = static_cast<int>(runPass(late, 0, kRarely, tree_).paths.size());
            tree_.remove();  // the child made a tree of its own, and ends without destructors
            std::_Exit(found);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace tunelet::platform
