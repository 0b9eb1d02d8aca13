#include "search/dirsearch.h"
#include "search/directorycache.h"
#include "search/filestatus.h"
#include "support/testmounts.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <map>
#include <tuple>
#include <vector>

namespace tunelet::platform {
namespace {

struct Found {
    QByteArray name;
    int attr;
};

// The searches a cache is told each folder will get, in order.
std::vector<Search> announce(std::initializer_list<std::pair<const char*, int>> searches) {
    std::vector<Search> out;
    for (const auto& [pattern, mask] : searches) {
        out.push_back({NamePattern(pattern), mask});
    }
    return out;
}

std::vector<Found> search(const QByteArray& pattern, int mask, DirectoryCache* cache = nullptr) {
    std::vector<Found> found;
    SearchRec rec;
    int r =
        cache != nullptr ? FindFirst(*cache, pattern, mask, rec) : FindFirst(pattern, mask, rec);
    for (; r == 0; r = FindNext(rec)) {
        found.push_back({rec.name(), rec.attr()});
    }
    FindClose(rec);
    return found;
}

std::vector<QByteArray> sortedNames(const std::vector<Found>& found) {
    std::vector<QByteArray> names;
    names.reserve(found.size());
    for (const Found& f : found) {
        names.push_back(f.name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

void makeFile(const QByteArray& path, mode_t mode = 0644) {
    const int fd = open(path.constData(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
    ASSERT_GE(fd, 0) << path.constData();
    close(fd);
    ASSERT_EQ(chmod(path.constData(), mode), 0);
}

void makeDir(const QByteArray& path, mode_t mode = 0755) {
    ASSERT_EQ(mkdir(path.constData(), 0700), 0) << path.constData();
    ASSERT_EQ(chmod(path.constData(), mode), 0);
}

class DirSearchTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(tmp_.isValid());
        ASSERT_EQ(chmod(QFile::encodeName(tmp_.path()).constData(), 0755), 0);
        dir_ = QFile::encodeName(tmp_.path()) + "/d";
        makeDir(dir_);
    }
    void TearDown() override {
        // Read-only folders are emptied by root only; make everything removable again.
        chmod((dir_ + "/rodir").constData(), 0755);
    }

    // One entry of every kind the attributes tell apart.
    void makeEveryKind() {
        makeFile(dir_ + "/plain.txt");
        makeFile(dir_ + "/ro.txt", 0444);
        makeFile(dir_ + "/groupwrite.txt", 0464);
        makeFile(dir_ + "/.hidden");
        makeDir(dir_ + "/dir");
        makeDir(dir_ + "/rodir", 0555);
        makeDir(dir_ + "/.hdir");
        ASSERT_EQ(symlink((dir_ + "/dir").constData(), (dir_ + "/dirlink").constData()), 0);
        ASSERT_EQ(symlink("plain.txt", (dir_ + "/filelink").constData()), 0);
        ASSERT_EQ(mkfifo((dir_ + "/fifo").constData(), 0644), 0);
    }

    QTemporaryDir tmp_;
    QByteArray dir_;
};

TEST_F(DirSearchTest, EveryEntryCarriesItsWholeAttributeSet) {
    makeEveryKind();
    const std::map<QByteArray, int> expected = {
        {"plain.txt", faArchive},
        {"ro.txt", faArchive | faReadOnly},
        {"groupwrite.txt", faArchive | faReadOnly},
        {".hidden", faArchive | faHidden},
        {"dir", faDirectory},
        {"rodir", faDirectory | faReadOnly},
        {".hdir", faDirectory | faHidden},
        {"dirlink", faSysFile | faSymLink},
        {"filelink", faSysFile | faSymLink},
        {"fifo", faSysFile},
        {".", faDirectory},
        {"..", faDirectory},
    };
    for (const bool cached : {false, true}) {
        DirectoryCache cache(announce({{"*", faAnyFile}}));
        std::map<QByteArray, int> actual;
        for (const Found& f : search(dir_ + "/*", faAnyFile, cached ? &cache : nullptr)) {
            EXPECT_TRUE(actual.emplace(f.name, f.attr).second) << "twice: " << f.name.constData();
        }
        EXPECT_EQ(actual, expected) << (cached ? "cached" : "uncached");
    }
}

TEST_F(DirSearchTest, AttrIsAgreesWithAttr) {
    makeEveryKind();
    SearchRec rec;
    int count = 0;
    for (int r = FindFirst(dir_ + "/*", faAnyFile, rec); r == 0; r = FindNext(rec), ++count) {
        // attrIs first: it must not depend on attr() having looked the entry up already.
        for (const int set : {faArchive, faDirectory, faArchive | faReadOnly, faSysFile}) {
            EXPECT_EQ(rec.attrIs(set), rec.attr() == set) << rec.name().constData() << " " << set;
        }
    }
    FindClose(rec);
    EXPECT_EQ(count, 12);
}

TEST_F(DirSearchTest, MountPointCarriesTheLinkBit) {
    struct stat root {};
    struct stat proc {};
    if (lstat("/", &root) != 0 || lstat("/proc", &proc) != 0 || root.st_dev == proc.st_dev) {
        GTEST_SKIP() << "/proc is not a separate filesystem here";
    }
    const std::vector<Found> found = search("/proc*", faDirectory);
    ASSERT_EQ(found.size(), 1U);
    EXPECT_EQ(found[0].attr & (faDirectory | faSymLink), faDirectory | faSymLink);
}

TEST_F(DirSearchTest, BindMountOfTheSameFilesystemCarriesTheLinkBit) {
    makeDir(dir_ + "/plain");
    makeDir(dir_ + "/bound");
    makeFile(dir_ + "/plain/song.mid");
    testing::TestMounts mounts(dir_);
    if (!mounts.available()) {
        GTEST_SKIP() << mounts.whyNot().toStdString();
    }
    ASSERT_TRUE(mounts.bind(dir_ + "/plain", dir_ + "/bound"));
    // A file bound over another is a file still: only a folder can lead a walk elsewhere.
    makeFile(dir_ + "/file.mid");
    ASSERT_TRUE(mounts.bind(dir_ + "/plain/song.mid", dir_ + "/file.mid"));
    struct stat plain {};
    struct stat bound {};
    ASSERT_EQ(lstat((dir_ + "/plain").constData(), &plain), 0);
    ASSERT_EQ(lstat((dir_ + "/bound").constData(), &bound), 0);
    ASSERT_EQ(plain.st_dev, bound.st_dev);  // what a device comparison cannot tell apart

    // The folder is a mount point itself now (the test's mounts start there): ".." lies on
    // another mount.
    const std::map<QByteArray, int> expected = {{".", faDirectory},
                                                {"..", faDirectory | faSymLink},
                                                {"plain", faDirectory},
                                                {"bound", faDirectory | faSymLink},
                                                {"file.mid", faArchive}};
    for (const bool cached : {false, true}) {
        DirectoryCache cache(announce({{"*", faDirectory}}));
        std::map<QByteArray, int> actual;
        for (const Found& f : search(dir_ + "/*", faDirectory, cached ? &cache : nullptr)) {
            actual.emplace(f.name, f.attr);
        }
        EXPECT_EQ(actual, expected) << (cached ? "cached" : "uncached");
    }

    // Where statx gives no mount ID, a file handle's tells the two apart just as well.
    std::uint64_t plainId = 0;
    std::uint64_t boundId = 0;
    ASSERT_TRUE(mountIdFromHandle(AT_FDCWD, (dir_ + "/plain").constData(), 0, plainId));
    ASSERT_TRUE(mountIdFromHandle(AT_FDCWD, (dir_ + "/bound").constData(), 0, boundId));
    EXPECT_NE(plainId, boundId);
    FileStatus status;
    ASSERT_TRUE(statusAt(AT_FDCWD, (dir_ + "/bound").constData(), status));
    EXPECT_TRUE(status.mountIdKnown);
    EXPECT_EQ(status.mountId, boundId);
}

TEST_F(DirSearchTest, MaskLeavesOutTheKindsItDoesNotName) {
    makeEveryKind();
    const std::vector<QByteArray> files = {"groupwrite.txt", "plain.txt", "ro.txt"};
    const struct {
        int mask;
        std::vector<QByteArray> extra;
    } cases[] = {
        {0, {}},
        {faReadOnly | faArchive | faVolumeID, {}},
        {faHidden, {".hidden"}},
        {faSysFile, {"dirlink", "fifo", "filelink"}},
        {faDirectory, {".", "..", "dir", "rodir"}},
        {faDirectory | faHidden, {".", "..", ".hdir", ".hidden", "dir", "rodir"}},
        {faAnyFile, {".", "..", ".hdir", ".hidden", "dir", "dirlink", "fifo", "filelink", "rodir"}},
    };
    for (const auto& c : cases) {
        std::vector<QByteArray> expected = files;
        expected.insert(expected.end(), c.extra.begin(), c.extra.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(sortedNames(search(dir_ + "/*", c.mask)), expected) << "mask " << c.mask;
    }
}

TEST_F(DirSearchTest, PatternIgnoresLetterCase) {
    for (const char* name : {"SONG.MID", "song.Mid", "tune.mid", "song.midi", "noext", "a.b.wav"}) {
        makeFile(dir_ + "/" + name);
    }
    const struct {
        const char* pattern;
        std::vector<QByteArray> expected;
    } cases[] = {
        {"*.mid", {"SONG.MID", "song.Mid", "tune.mid"}},
        {"*.WAV", {"a.b.wav"}},
        {"*.*", {"SONG.MID", "a.b.wav", "noext", "song.Mid", "song.midi", "tune.mid"}},
        {"*", {"SONG.MID", "a.b.wav", "noext", "song.Mid", "song.midi", "tune.mid"}},
        {"Song.*", {"SONG.MID", "song.Mid", "song.midi"}},
        {"s?ng.mid", {"SONG.MID", "song.Mid"}},
        {"NoExt.*", {"noext"}},
        {"*o*i*", {"SONG.MID", "song.Mid", "song.midi"}},
        {"*.mi", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sortedNames(search(dir_ + "/" + c.pattern, 0)), c.expected) << c.pattern;
    }
}

TEST_F(DirSearchTest, NamesComeBackByteExact) {
    const QByteArray names[] = {QByteArray("bad\xff\xfe.mid"), QByteArray("new\nline.mid")};
    for (const QByteArray& name : names) {
        makeFile(dir_ + "/" + name);
    }
    for (const bool cached : {false, true}) {
        DirectoryCache cache(announce({{"*.mid", 0}}));
        EXPECT_EQ(sortedNames(search(dir_ + "/*.mid", 0, cached ? &cache : nullptr)),
                  std::vector<QByteArray>(std::begin(names), std::end(names)));
    }
    // QTemporaryDir cannot remove a name that is not in the locale's encoding.
    for (const QByteArray& name : names) {
        EXPECT_EQ(unlink((dir_ + "/" + name).constData()), 0);
    }
}

TEST_F(DirSearchTest, FolderThatCannotBeReadGivesNoEntry) {
    makeFile(dir_ + "/file");
    makeDir(dir_ + "/gone");
    QByteArray tooLong = dir_;
    while (tooLong.size() <= PATH_MAX) {
        tooLong += "/long-folder-name";
    }
    std::vector<QByteArray> folders = {dir_ + "/file", dir_ + "/missing", dir_ + "/gone", tooLong};
    // No helpers: "gone" is read when asked, after its removal, not ahead of it.
    DirectoryCache cache(announce({{"*", faDirectory}, {"*", faAnyFile}}), 0);
    ASSERT_FALSE(search(dir_ + "/*", faDirectory, &cache).empty());  // the walk saw "gone"
    ASSERT_EQ(rmdir((dir_ + "/gone").constData()), 0);
    if (geteuid() != 0) {
        makeDir(dir_ + "/locked", 0);
        folders.push_back(dir_ + "/locked");
    }
    for (const QByteArray& folder : folders) {
        for (DirectoryCache* c : {static_cast<DirectoryCache*>(nullptr), &cache}) {
            SearchRec rec;
            const int r = c != nullptr ? FindFirst(*c, folder + "/*", faAnyFile, rec)
                                       : FindFirst(folder + "/*", faAnyFile, rec);
            EXPECT_NE(r, 0) << folder.left(200).constData();
            EXPECT_NE(FindNext(rec), 0);
            EXPECT_TRUE(rec.name().isEmpty());
            FindClose(rec);
            FindClose(rec);
        }
    }
    chmod((dir_ + "/locked").constData(), 0755);
}

TEST_F(DirSearchTest, NoMatchingEntryIsNotFound) {
    makeFile(dir_ + "/song.txt");
    SearchRec rec;
    EXPECT_EQ(FindFirst(dir_ + "/*.mid", faAnyFile, rec), ENOENT);
    FindClose(rec);
}

TEST_F(DirSearchTest, SubfoldersPastTheDescriptorBudgetAreListedButClosedAsTheFolderIsRead) {
    for (int i = 0; i < 10; ++i) {
        makeDir(dir_ + "/sub" + QByteArray::number(i));
    }
    makeFile(dir_ + "/file.mid");
    const FileDescriptor fd(open(dir_.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(fd.valid());
    FileStatus self;
    ASSERT_TRUE(statusAt(fd.get(), "", self));
    const Search walk{NamePattern("*.*"), faDirectory};
    std::atomic<int> held{1};  // one descriptor of the budget already held elsewhere
    std::vector<DirListing::Subfolder> plain;
    const auto listing = DirListing::read(fd.get(), dir_, self, nullptr,
                                          DirListing::Plan{&walk, {}, false, &held, 4}, plain);
    ASSERT_NE(listing, nullptr);
    EXPECT_EQ(plain.size(), 10U);
    EXPECT_EQ(std::count_if(plain.begin(), plain.end(),
                            [](const DirListing::Subfolder& s) { return s.folder.fd.valid(); }),
              3);
    EXPECT_EQ(held.load(), 4);
    for (const DirListing::Subfolder& sub : plain) {
        EXPECT_EQ(listing->attributes(sub.entry), faDirectory);
        EXPECT_TRUE(listing->nameView(sub.entry).startsWith("sub"));
    }
}

// The Find command's sequence: walk the folders, then search each of them for MIDI files and
// then for WAV files. Records every entry every search returned, in order.
// backwards: each pass takes the folders from the last to the first.
std::vector<std::tuple<QByteArray, QByteArray, int>> findSequence(const QByteArray& root,
                                                                  DirectoryCache* cache,
                                                                  bool backwards = false) {
    std::vector<std::tuple<QByteArray, QByteArray, int>> seen;
    std::vector<QByteArray> folders;
    std::vector<QByteArray> stack{root};
    while (!stack.empty()) {
        const QByteArray dir = stack.back();
        stack.pop_back();
        folders.push_back(dir);
        std::vector<QByteArray> children;
        for (const Found& f : search(dir + "/*.*", faDirectory, cache)) {
            seen.emplace_back(dir, f.name, f.attr);
            if (f.attr == faDirectory && f.name != "." && f.name != "..") {
                children.push_back(dir + "/" + f.name);
            }
        }
        stack.insert(stack.end(), children.rbegin(), children.rend());
    }
    if (backwards) {
        std::reverse(folders.begin(), folders.end());
    }
    for (const char* pattern : {"/*.mid", "/*.wav"}) {
        for (const QByteArray& dir : folders) {
            for (const Found& f : search(dir + pattern, faAnyFile, cache)) {
                seen.emplace_back(dir, f.name, f.attr);
            }
        }
    }
    return seen;
}

TEST_F(DirSearchTest, CachedFindSeesExactlyWhatUncachedSearchesSee) {
    makeEveryKind();
    for (const QByteArray sub : {"/dir/inner", "/rodir2", "/.hdir/deep", "/dir/inner/x"}) {
        makeDir(dir_ + sub);
    }
    for (const QByteArray file : {"/a.MID", "/dir/b.mid", "/dir/inner/c.Wav", "/dir/inner/d.mid",
                                  "/.hdir/e.wav", "/dir/.f.mid", "/rodir2/g.wav", "/h.txt"}) {
        makeFile(dir_ + file);
    }
    makeFile(dir_ + "/dir/ro.mid", 0444);
    ASSERT_EQ(mkfifo((dir_ + "/dir/pipe.wav").constData(), 0644), 0);
    ASSERT_EQ(chmod((dir_ + "/rodir2").constData(), 0555), 0);
    // A folder listed in several buffers of getdents, the last not full.
    makeDir(dir_ + "/many");
    for (int i = 0; i < 1500; ++i) {
        makeFile(dir_ + "/many/" + QByteArray(60, 'n') + QByteArray::number(i) + ".mid");
    }
    // More subfolders in one folder than the cache keeps open at once.
    makeDir(dir_ + "/wide");
    for (int i = 0; i < 300; ++i) {
        makeDir(dir_ + "/wide/" + QByteArray::number(i));
        makeFile(dir_ + "/wide/" + QByteArray::number(i) + "/w.mid");
    }

    const auto announced =
        announce({{"*.*", faDirectory}, {"*.mid", faAnyFile}, {"*.wav", faAnyFile}});
    const auto uncached = findSequence(dir_, nullptr);
    for (const bool backwards : {false, true}) {
        DirectoryCache cache(announced);
        EXPECT_EQ(findSequence(dir_, &cache, backwards), findSequence(dir_, nullptr, backwards))
            << "backwards " << backwards;
        if (!backwards) {
            EXPECT_EQ(cache.size(), 0) << "every folder had its three searches";
        }
    }
    // Sanity: the walk reached the deepest plain folder and the passes found its files.
    EXPECT_NE(std::find(uncached.begin(), uncached.end(),
                        std::make_tuple(dir_ + "/dir/inner", QByteArray("d.mid"), faArchive)),
              uncached.end());
    EXPECT_NE(std::find(uncached.begin(), uncached.end(),
                        std::make_tuple(dir_ + "/dir/inner/x", QByteArray(".."), faDirectory)),
              uncached.end());
    EXPECT_NE(std::find(uncached.begin(), uncached.end(),
                        std::make_tuple(dir_ + "/wide/299", QByteArray("w.mid"), faArchive)),
              uncached.end());
    EXPECT_EQ(std::count_if(uncached.begin(), uncached.end(),
                            [&](const auto& seen) { return std::get<0>(seen) == dir_ + "/many"; }),
              1500 + 1500 + 2);  // the walk's "*.*" search, the MIDI pass, "." and ".."
    chmod((dir_ + "/rodir2").constData(), 0755);
}

// More folders than the helpers read ahead of the walk: they stop at the bound and go on as the
// walk takes folders, and the walk still sees every one as an uncached search does.
TEST_F(DirSearchTest, CachedFindOfMoreFoldersThanAreReadAheadSeesThemAll) {
    for (int i = 0; i < 80; ++i) {
        const QByteArray branch = dir_ + "/b" + QByteArray::number(i);
        makeDir(branch);
        for (int k = 0; k < 80; ++k) {
            makeDir(branch + "/" + QByteArray::number(k));
        }
        makeFile(branch + "/" + QByteArray::number(i % 80) + "/song.mid");
    }
    const auto announced =
        announce({{"*.*", faDirectory}, {"*.mid", faAnyFile}, {"*.wav", faAnyFile}});
    const auto uncached = findSequence(dir_, nullptr);
    ASSERT_GT(uncached.size(), 80U * 80U);
    DirectoryCache cache(announced);
    EXPECT_EQ(findSequence(dir_, &cache), uncached);
    EXPECT_EQ(cache.size(), 0);
}

}  // namespace
}  // namespace tunelet::platform

namespace tunelet::platform {
namespace {

TEST(DirSearchLongPaths, FileWhoseFullPathPassesTheLimitStillShowsItsAttributes) {
    QTemporaryDir tmp;
    QByteArray dir = QFile::encodeName(tmp.path());
    // A folder path just under the limit, so that only the file's own name takes it over.
    while (dir.size() < PATH_MAX - 300) {
        dir += '/' + QByteArray(200, 'd');
        makeDir(dir);
    }
    const QByteArray longName = QByteArray(250, 'r') + ".mid";
    const int fd = open(dir.constData(), O_PATH | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    const int file = openat(fd, longName.constData(), O_CREAT | O_WRONLY, 0444);
    ASSERT_GE(file, 0);
    close(file);
    close(fd);
    for (const bool cached : {false, true}) {
        DirectoryCache cache(announce({{"*.mid", faAnyFile}}));
        const auto found = search(dir + "/*.mid", faAnyFile, cached ? &cache : nullptr);
        ASSERT_EQ(found.size(), 1U);
        EXPECT_EQ(found[0].attr, faArchive | faReadOnly) << "cached " << cached;
    }
    // The temporary folder cannot remove a name past the limit; take it away through the folder.
    const int parent = open(dir.constData(), O_PATH | O_DIRECTORY);
    ASSERT_GE(parent, 0);
    EXPECT_EQ(unlinkat(parent, longName.constData(), 0), 0);
    close(parent);
}

}  // namespace
}  // namespace tunelet::platform
