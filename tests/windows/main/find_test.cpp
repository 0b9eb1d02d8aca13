#include "platform/fileops.h"
#include "search/dirsearch.h"
#include "support/media_fixtures.h"
#include "support/testmounts.h"
#include "support/windowfixture.h"
#include "windows/common/statusbar.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace tunelet {
namespace {

using testing::ScriptedDialogs;
using testing::Windows;

const QString kNotFound = QStringLiteral("見つけることが出来ませんでした");
const QString kPreparing = QStringLiteral(" 準備中････");

QString found(int n) {
    return QStringLiteral(" %1 個のﾌｧｲﾙを見つけました。").arg(n);
}

// A marker that stands among the panel's texts, so one list comparison checks both the wording and
// where the waits fall.
QString pause(int ms) {
    return QStringLiteral("<pause %1>").arg(ms);
}

// Folders and files under a temporary root; paths are relative to it.
class Tree {
  public:
    Tree() : root_(QFile::encodeName(dir_.path())) {}
    ~Tree() {
        // Read-only folders would keep their contents from an unprivileged clean-up.
        for (const QByteArray& path : readOnly_) {
            ::chmod(path.constData(), 0755);
        }
    }
    Tree(const Tree&) = delete;
    Tree& operator=(const Tree&) = delete;

    [[nodiscard]] const QByteArray& root() const { return root_; }
    [[nodiscard]] QByteArray path(const QByteArray& rel) const { return root_ + '/' + rel; }

    // Makes one level, so parents come first. The mode is set afterwards by chmod, because the
    // umask would cut bits from one given to mkdir. A failed ASSERT leaves this helper but does
    // not stop the calling test.
    void folder(const QByteArray& rel, mode_t mode = 0755) {
        ASSERT_EQ(::mkdir(path(rel).constData(), 0755), 0) << rel.constData();
        setMode(rel, mode);
    }
    void file(const QByteArray& rel, mode_t mode = 0644) {
        // O_EXCL makes a name used twice in one tree an error instead of a silent reuse.
        const int fd = ::open(path(rel).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0) << rel.constData();
        ::close(fd);
        setMode(rel, mode);
    }
    void fifo(const QByteArray& rel) { ASSERT_EQ(::mkfifo(path(rel).constData(), 0644), 0); }
    // The target is stored as given; a relative one would be resolved from the link's own folder,
    // so the tests pass absolute paths.
    void link(const QByteArray& rel, const QByteArray& target) {
        ASSERT_EQ(::symlink(target.constData(), path(rel).constData()), 0);
    }

    // The path relative to the root, or the whole path when it lies elsewhere.
    [[nodiscard]] QByteArray rel(const QByteArray& full) const {
        // The slash is part of the prefix: with root "/tmp/a", a path such as "/tmp/ab/x.mid" is
        // not taken for one inside it.
        return full.startsWith(root_ + '/') ? full.mid(root_.size() + 1) : full;
    }

    // Also called on its own for a folder that has to be filled before it becomes read-only.
    void setMode(const QByteArray& rel, mode_t mode) {
        ASSERT_EQ(::chmod(path(rel).constData(), mode), 0);
        // The owner's write bit decides: 0444 and 0555 are noted for the destructor, 0644 and 0755
        // are not.
        if ((mode & S_IWUSR) == 0) {
            readOnly_.append(path(rel));
        }
    }

  private:
    // Declared before root_, which is initialised from its path. It is also destroyed after the
    // body of ~Tree has run, when the folders can be written again.
    QTemporaryDir dir_;
    QByteArray root_;
    QList<QByteArray> readOnly_;
};

// A folder outside the tree, holding "out.mid", for links and mounts to lead to.
QByteArray folderElsewhere(const QTemporaryDir& dir) {
    // Just the path is handed back, so the caller's QTemporaryDir must live as long as the links
    // or mounts that lead here.
    QByteArray path = QFile::encodeName(dir.path());
    EXPECT_EQ(::close(::open((path + "/out.mid").constData(), O_CREAT | O_WRONLY, 0644)), 0);
    return path;
}

// Runs Find over root with the given file type; returns what panel 0 showed, with the pauses
// asked for in between.
QStringList find(Windows& w, const QByteArray& root, int fileType) {
    w.main().setFindDrive(root);
    w.main().setFileType(fileType);
    QStringList steps;
    qsizetype pausesSeen = w.pausesMs.size();
    auto takePauses = [&] {
        for (; pausesSeen < w.pausesMs.size(); ++pausesSeen) {
            steps << pause(w.pausesMs.at(pausesSeen));
        }
    };
    const QMetaObject::Connection c =
        QObject::connect(w.ui().sbInfo, &StatusBar::panelTextSet, [&](int panel, const QString& t) {
            takePauses();
            if (panel == 0) {
                steps << t;
            }
        });
    w.ui().cmdFind->click();
    QObject::disconnect(c);
    takePauses();
    return steps;
}

// Every entry as its path relative to the tree, checking the drop-down shows as many.
QByteArrayList entries(TfrmMain& m, const Tree& tree) {
    const TrackList& list = m.trackList();
    EXPECT_EQ(testing::control<QComboBox>(m, "cboFileName")->count(), list.count());
    QByteArrayList out;
    for (int i = 0; i < list.count(); ++i) {
        out << tree.rel(list.FullPath(i));
    }
    return out;
}

TEST(FindCommand, CountsThisRunsFindsThenPausesAndClearsThePanel) {
    struct Case {
        int fileType;
        QStringList counts;
    };
    const Case cases[] = {
        {0, {found(1), found(2), found(3), found(4), found(5)}},
        {1, {found(1), found(2), found(3)}},
        {2, {found(1), found(2)}},
    };
    Tree tree;
    tree.folder("s");
    tree.folder("s/t");
    for (const char* f : {"a.mid", "x.wav", "s/b.MID", "s/y.WAV", "s/t/c.mid"}) {
        tree.file(f);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fileType);
        Windows w;
        w.show();
        const QStringList steps = find(w, tree.root(), c.fileType);
        EXPECT_EQ(steps, QStringList({kPreparing}) + c.counts +
                             QStringList({pause(1000), QStringLiteral("")}));
        EXPECT_EQ(w.panel(0), QStringLiteral(""));
    }
}

TEST(FindCommand, PassesFollowTheFileTypeAndMatchExtensionsInAnyCase) {
    struct Case {
        int fileType;
        QByteArrayList expected;
    };
    const QByteArrayList midi = {"r.mid", "s/A.MID", "s/t/b.Mid"};
    const QByteArrayList wav = {"r.WAV", "s/a.wav", "s/t/f.mid/g.wav"};
    // For both kinds the whole tree is walked for MIDI files and then again for WAV files, hence
    // midi + wav and not a mix by folder. The values 7 and -3 act like 0.
    const Case cases[] = {
        {1, midi}, {2, wav}, {0, midi + wav}, {7, midi + wav}, {-3, midi + wav},
    };
    Tree tree;
    // One subfolder a level, so the order is known; "f.mid" is a folder, not a file.
    for (const char* f : {"s", "s/t", "s/t/f.mid"}) {
        tree.folder(f);
    }
    for (const QByteArray& f : midi + wav) {
        tree.file(f);
    }
    // Near misses: a longer extension, one that is not last, a name without a dot. "s/.mid.wav"
    // does end in ".wav", but its leading dot makes it a hidden file.
    for (const char* f : {"x.midi", "x.mid.txt", "mid", "wav", "x.wave", "s/x.txt", "s/.mid.wav"}) {
        tree.file(f);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fileType);
        Windows w;
        w.show();
        find(w, tree.root(), c.fileType);
        EXPECT_EQ(entries(w.main(), tree), c.expected);
        // Both expected lists begin with a file in the root, so this holds for each type.
        EXPECT_EQ(w.main().trackList().Read(0).directory, tree.root());
    }
}

// The folders below dir in the order the search gives them, each before its subfolders.
void preOrder(const QByteArray& dir, QByteArrayList& out) {
    // The children are gathered and the search closed before going deeper, so one search is open
    // at a time however deep the tree is.
    QByteArrayList children;
    platform::SearchRec rec;
    for (int r = platform::FindFirst(dir + "/*.*", platform::faDirectory, rec); r == 0;
         r = platform::FindNext(rec)) {
        // Without the tests for "." and ".." the recursion would be led back into the same
        // folders.
        if (rec.name() != "." && rec.name() != ".." && rec.attrIs(platform::faDirectory)) {
            children << dir + '/' + rec.name();
        }
    }
    platform::FindClose(rec);
    for (const QByteArray& child : children) {
        out << child;
        preOrder(child, out);
    }
}

TEST(FindCommand, WalksTheRootThenEachFolderBeforeItsSubfolders) {
    Tree tree;
    const QByteArrayList folders = {"p",    "q",    "r",    "s",      "p/p1",     "p/p2",
                                    "p/p3", "q/q1", "q/q2", "p/p1/x", "p/p1/x/y", "p/p2/z"};
    tree.file("root.mid");
    for (const QByteArray& f : folders) {
        tree.folder(f);
        tree.file(f + "/in.mid");
    }
    QByteArrayList expected = {tree.root()};
    preOrder(tree.root(), expected);
    ASSERT_EQ(expected.size(), folders.size() + 1);

    Windows w;
    w.show();
    find(w, tree.root(), 1);
    const TrackList& list = w.main().trackList();
    EXPECT_EQ(testing::directoriesOf(list), expected);
    // Each entry remembers the very file it was listed for, for a later delete or rename.
    for (int i = 0; i < list.count(); ++i) {
        EXPECT_EQ(list.Read(i).identity, platform::IdentityOf(list.FullPath(i)));
    }
}

TEST(FindCommand, TakesOnlyPlainFoldersAndPlainFiles) {
    Tree tree;
    QTemporaryDir elsewhere;
    const QByteArray outside = folderElsewhere(elsewhere);
    tree.file("ok.mid");
    tree.file(".hidden.mid");
    tree.file("ro.mid", 0444);
    tree.fifo("fifo.mid");
    tree.link("flink.mid", tree.path("ok.mid"));
    tree.link("dlink", outside);
    tree.folder(".h");
    tree.file(".h/in.mid");
    tree.folder("plain");
    tree.file("plain/in.mid");
    tree.folder("plain/deeper");
    tree.file("plain/deeper/in.mid");
    tree.folder("plain/.h2");
    tree.file("plain/.h2/in.mid");
    tree.folder("ro");
    tree.file("ro/in.mid");
    tree.folder("ro/sub");
    tree.file("ro/sub/in.mid");
    // Comes last, since an ordinary user can add nothing to the folder once it is read-only.
    tree.setMode("ro", 0555);

    // The attribute sets behind the choice; a read-only folder is 17 even for root.
    const std::pair<QByteArray, int> attributes[] = {
        {"ok.mid", 32}, {"ro.mid", 33}, {".hidden.mid", 34}, {"fifo.mid", 4}, {"flink.mid", 1028},
        {"plain", 16},  {"ro", 17},     {".h", 18},          {"dlink", 1028},
    };
    // From 32 for a plain file and 16 for a plain folder, read-only adds 1 and hidden adds 2. Both
    // links give 1028, whether they lead to a file or a folder.
    for (const auto& [name, attr] : attributes) {
        platform::SearchRec rec;
        ASSERT_EQ(platform::FindFirst(tree.path(name), platform::faAnyFile, rec), 0) << name.data();
        EXPECT_EQ(rec.attr(), attr) << name.data();
        platform::FindClose(rec);
    }

    Windows w;
    w.show();
    find(w, tree.root(), 0);
    // Only the values 32 and 16 get through. A folder that is passed over takes its whole branch
    // along: "ro/sub" is plain in itself, yet its file is not listed.
    EXPECT_EQ(entries(w.main(), tree),
              QByteArrayList({"ok.mid", "plain/in.mid", "plain/deeper/in.mid"}));
}

TEST(FindCommand, PassesOverBindMountsOfTheSameFilesystem) {
    Tree tree;
    QTemporaryDir elsewhere;
    const QByteArray outside = folderElsewhere(elsewhere);
    tree.file("song.mid");
    tree.folder("in");
    tree.file("in/a.wav");
    tree.folder("outside");
    const QByteArrayList loops = {"l1", "l2", "l3", "l4", "l5"};
    for (const QByteArray& loop : loops) {
        tree.folder(loop);
    }
    testing::TestMounts mounts(tree.root());
    if (!mounts.available()) {
        GTEST_SKIP() << mounts.whyNot().toStdString();
    }
    ASSERT_TRUE(mounts.bind(outside, tree.path("outside")));
    // Each bind of the whole tree takes the earlier ones along: 32 ways to every file.
    for (const QByteArray& loop : loops) {
        // The ways to a file double with each bind: 2, 4, 8, 16, 32. A walk that entered them
        // would list "song.mid" many times over.
        ASSERT_TRUE(mounts.bind(tree.root(), tree.path(loop), true));
    }
    // Proves that the nested binds are in place; over empty folders the expectation below would
    // hold without testing anything.
    ASSERT_EQ(::access(tree.path("l5/l4/l3/l2/l1/in/a.wav").constData(), F_OK), 0);

    Windows w;
    w.show();
    find(w, tree.root(), 0);
    // "outside/out.mid" is absent too, so a bind mount is passed over even where it repeats
    // nothing of the tree.
    EXPECT_EQ(entries(w.main(), tree), QByteArrayList({"song.mid", "in/a.wav"}));
}

struct Controls {
    // enabled() and the tests fill these by position, so a change of order here has to be made
    // there as well. Controls{} means everything disabled.
    bool combo, play, stop, clear, next, del, rename;
    bool operator==(const Controls&) const = default;
};

Controls enabled(const testing::MainControls& ui) {
    return {ui.cboFileName->isEnabled(),  ui.cmdPlay->isEnabled(), ui.cmdStop->isEnabled(),
            ui.cmdClear->isEnabled(),     ui.cmdNext->isEnabled(), ui.cmdDelete->isEnabled(),
            ui.cmdChangeName->isEnabled()};
}

// GoogleTest finds this by its name and argument type when a comparison fails, so it must stay in
// the namespace of Controls.
void PrintTo(const Controls& c, std::ostream* os) {
    *os << "combo " << c.combo << " play " << c.play << " stop " << c.stop << " clear " << c.clear
        << " next " << c.next << " delete " << c.del << " rename " << c.rename;
}

TEST(FindCommand, LeavesTheFirstEntrySelectedAndTheCommandsThatApply) {
    struct Case {
        const char* name;
        int earlier;  // entries already listed
        int files;    // files in the tree: "f0.mid" in the root, then one in a subfolder
        bool next;
    };
    const Case cases[] = {
        {"one found", 0, 1, false},
        {"two found", 0, 2, true},
        {"one listed before, none found", 1, 0, false},
        {"two listed before, none found", 2, 0, true},
        {"one listed before, one found", 1, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tree tree;
        tree.file("f0.mid");
        if (c.files == 0) {
            ASSERT_EQ(::unlink(tree.path("f0.mid").constData()), 0);
        } else if (c.files == 2) {
            tree.folder("s");
            tree.file("s/f1.wav");
        }
        Windows w;
        w.show();
        TfrmMain& m = w.main();
        const testing::MainControls& ui = w.ui();
        // Listed through Open, as the user lists a file before a Find.
        QTemporaryDir old;
        const QByteArray oldFile = QFile::encodeName(old.filePath(QStringLiteral("old.mid")));
        testing::writeBytes(QFile::decodeName(oldFile), "MThd");
        for (int i = 0; i < c.earlier; ++i) {
            w.open(oldFile);
        }
        find(w, tree.root(), 0);
        EXPECT_EQ(m.trackList().count(), c.earlier + c.files);
        EXPECT_EQ(m.trackList().Selected(), 0);
        EXPECT_EQ(ui.cboFileName->currentIndex(), 0);
        EXPECT_EQ(Seam::nowIndex(m), 0);
        const QString folder = c.earlier > 0 ? old.path() : QFile::decodeName(tree.root());
        EXPECT_EQ(ui.txtFilePath->text(), folder);
        EXPECT_EQ(ui.txtFilePath->toolTip(), folder);
        EXPECT_EQ(ui.cboFileName->toolTip(),
                  c.earlier > 0 ? QStringLiteral("old") : QStringLiteral("f0"));
        EXPECT_EQ(enabled(ui), (Controls{true, true, true, true, c.next, true, true}));
        EXPECT_EQ(w.dialogs.texts(ScriptedDialogs::Kind::Message),
                  c.files == 0 ? QStringList{kNotFound} : QStringList{});
    }
}

TEST(FindCommand, WithNothingListedSaysSoAndEnablesNothing) {
    Tree tree;
    tree.file("song.txt");
    Windows w;
    w.show();
    TfrmMain& m = w.main();
    const testing::MainControls& ui = w.ui();
    ui.txtFilePath->setText(QStringLiteral("before"));
    const QStringList steps = find(w, tree.root(), 0);
    EXPECT_EQ(steps, QStringList({kPreparing, pause(1000), QStringLiteral("")}));
    EXPECT_EQ(m.trackList().count(), 0);
    EXPECT_EQ(Seam::nowIndex(m), -1);
    EXPECT_EQ(ui.txtFilePath->text(), QStringLiteral(""));
    EXPECT_EQ(ui.txtFilePath->toolTip(), QStringLiteral(""));
    EXPECT_EQ(enabled(ui), (Controls{}));
    EXPECT_EQ(w.dialogs.texts(ScriptedDialogs::Kind::Message), QStringList{kNotFound});
}

TEST(FindCommand, NeverDisablesACommand) {
    Tree tree;
    Windows w;
    w.show();
    const testing::MainControls& ui = w.ui();
    for (QWidget* c : std::initializer_list<QWidget*>{ui.cboFileName, ui.cmdPlay, ui.cmdStop,
                                                      ui.cmdClear, ui.cmdNext}) {
        c->setEnabled(true);
    }
    ui.cmdDelete->setEnabled(true);
    ui.cmdChangeName->setEnabled(true);
    const Controls all{true, true, true, true, true, true, true};
    find(w, tree.root(), 0);
    EXPECT_EQ(enabled(ui), all);
    QTemporaryDir old;
    const QByteArray oldFile = QFile::encodeName(old.filePath(QStringLiteral("old.mid")));
    testing::writeBytes(QFile::decodeName(oldFile), "MThd");
    w.open(oldFile);
    find(w, tree.root(), 0);
    EXPECT_EQ(enabled(ui), all);  // one entry, yet Next stays as it was
    EXPECT_EQ(w.dialogs.texts(ScriptedDialogs::Kind::Message), QStringList(2, kNotFound));
}

TEST(FindCommand, ASecondRunAppendsEveryFileAgain) {
    Tree tree;
    tree.file("a.mid");
    tree.folder("s");
    tree.file("s/b.wav");
    Windows w;
    w.show();
    find(w, tree.root(), 0);
    const QStringList second = find(w, tree.root(), 0);
    EXPECT_EQ(second,
              QStringList({kPreparing, found(1), found(2), pause(1000), QStringLiteral("")}));
    EXPECT_EQ(entries(w.main(), tree), QByteArrayList({"a.mid", "s/b.wav", "a.mid", "s/b.wav"}));
    EXPECT_EQ(w.main().trackList().count(), 4);
    EXPECT_EQ(w.pausesMs, QList<int>({1000, 1000}));
    EXPECT_TRUE(w.dialogs.texts(ScriptedDialogs::Kind::Message).isEmpty());
}

TEST(FindCommand, PickingAnEntrySetsOnlyTheDropDownsTooltip) {
    Tree tree;
    tree.file("a.mid");
    tree.folder("s");
    tree.file("s/b.mid");
    Windows w;
    w.show();
    TfrmMain& m = w.main();
    const testing::MainControls& ui = w.ui();
    find(w, tree.root(), 1);
    ASSERT_EQ(ui.cboFileName->toolTip(), QStringLiteral("a"));
    QTest::keyClick(ui.cboFileName, Qt::Key_Down);
    ASSERT_EQ(ui.cboFileName->currentIndex(), 1);
    EXPECT_EQ(ui.cboFileName->toolTip(), QStringLiteral("b"));
    EXPECT_EQ(Seam::nowIndex(m), 0);
    EXPECT_EQ(ui.txtFilePath->text(), QFile::decodeName(tree.root()));
}

}  // namespace
}  // namespace tunelet
