#include "platform/fileops.h"
#include "support/ordinaryuser.h"

#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <map>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tunelet::platform {
namespace {

using Result = FileOpResult;

// Lets a failed check print "Changed" instead of a number. The switch has no default, so a
// compiler can warn when a result is added; "?" is left for a value outside the enumerators.
const char* nameOf(Result r) {
    switch (r) {
        case Result::Done:
            return "Done";
        case Result::Missing:
            return "Missing";
        case Result::Changed:
            return "Changed";
        case Result::Denied:
            return "Denied";
        case Result::Failed:
            return "Failed";
    }
    return "?";
}

// A small tree of real files in a temporary folder: m/music/three.mid is the listed file and
// m/precious/three.mid the one a swapped folder would lead to.
class Tree {
  public:
    // Both folders hold a three.mid with different content, so acting through the wrong folder
    // shows in a snapshot. The checks sit in void helpers because ASSERT macros cannot be used in
    // a constructor.
    Tree() {
        dir("music");
        dir("precious");
        file("music/three.mid", "listed");
        file("precious/three.mid", "precious");
    }
    // This body runs before root is destroyed and removes the tree. Where a case moved a folder
    // away, chmod just fails.
    ~Tree() {
        // Folders a case made unreadable must not stop the clean-up.
        for (const QByteArray& d : {path("music"), path("precious")}) {
            ::chmod(d.constData(), 0755);
        }
    }
    Tree(const Tree&) = delete;
    Tree& operator=(const Tree&) = delete;

    [[nodiscard]] QByteArray path(const QByteArray& rel) const {
        return QFile::encodeName(root.path()) + '/' + rel;
    }
    void dir(const QByteArray& rel) const { ASSERT_EQ(::mkdir(path(rel).constData(), 0755), 0); }
    void file(const QByteArray& rel, const QByteArray& content) const {
        const int fd = ::open(path(rel).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0) << rel.constData();
        ASSERT_EQ(::write(fd, content.constData(), static_cast<size_t>(content.size())),
                  content.size());
        ::close(fd);
    }
    void link(const QByteArray& rel, const QByteArray& target) const {
        ASSERT_EQ(::symlink(target.constData(), path(rel).constData()), 0);
    }
    void move(const QByteArray& from, const QByteArray& to) const {
        ASSERT_EQ(::rename(path(from).constData(), path(to).constData()), 0);
    }
    void remove(const QByteArray& rel) const { ASSERT_EQ(::unlink(path(rel).constData()), 0); }

    // Every entry with what it holds: a file's content, a link's target, "<dir>".
    [[nodiscard]] std::map<QByteArray, QByteArray> snapshot() const {
        // Links are recorded by their target and not followed, so a folder that a link leads to is
        // not listed a second time under the link's name.
        std::map<QByteArray, QByteArray> entries;
        QDirIterator it(root.path(),
                        QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QByteArray p = QFile::encodeName(it.next());
            struct stat st {};
            ::lstat(p.constData(), &st);
            QByteArray value = "<dir>";
            if (S_ISLNK(st.st_mode)) {
                // readlink writes no end mark and returns the length, so the buffer is cut to it.
                QByteArray target(PATH_MAX, '\0');
                target.truncate(::readlink(p.constData(), target.data(), PATH_MAX));
                value = "-> " + target;
            } else if (S_ISREG(st.st_mode)) {
                QFile f(QFile::decodeName(p));
                value = f.open(QIODevice::ReadOnly) ? f.readAll() : "<unreadable>";
            }
            // path("") ends in a slash, so what is left is a relative key such as
            // "music/three.mid".
            entries[p.mid(path("").size())] = value;
        }
        return entries;
    }

    QTemporaryDir root;
};

struct Op {
    const char* name;
    std::function<Result(const QByteArray& dir, FileIdentity)> run;
    const char* doneLeaves;  // the entry that the done operation leaves in the listed folder
};

const Op kOps[] = {
    {"delete",
     [](const QByteArray& d, FileIdentity id) { return DeleteListedFile(d, "three.mid", id); },
     nullptr},
    {"rename",
     [](const QByteArray& d, FileIdentity id) {
         return RenameListedFile(d, "three.mid", "four.mid", id);
     },
     "four.mid"},
};

struct IdentityCase {
    const char* name;
    bool listedKnown;                   // false: listed by a typed name that had no file behind it
    QByteArray listedDir;               // the folder as the entry holds it
    std::function<void(Tree&)> change;  // what happens on the disk after listing
    Result expected;
};

// With a known identity, a link in the folder's path is accepted if it leads to the listed file,
// as "via" does, and a different file there gives Changed. Without one there is nothing to
// compare, so a plain file in a real folder is accepted and a link in either place gives Changed.
// A name that is gone gives Missing both ways.
TEST(ListedFileOps, ActOnlyOnTheVeryFileThatWasListed) {
    const IdentityCase cases[] = {
        {"unchanged", true, "music", [](Tree&) {}, Result::Done},
        {"folder swapped for a link to another", true, "music",
         [](Tree& t) {
             t.move("music", "moved");
             t.link("music", t.path("precious"));
         },
         Result::Changed},
        {"folder swapped for another folder", true, "music",
         [](Tree& t) {
             t.move("music", "moved");
             t.move("precious", "music");
         },
         Result::Changed},
        {"file swapped for another", true, "music",
         [](Tree& t) {
             // Written aside and moved in, so the name gets another file; writing to it in place
             // would only change the content of the listed one.
             t.file("other.mid", "other");
             t.move("other.mid", "music/three.mid");
         },
         Result::Changed},
        {"file replaced by a link", true, "music",
         [](Tree& t) {
             t.remove("music/three.mid");
             t.link("music/three.mid", t.path("precious/three.mid"));
         },
         Result::Changed},
        {"file gone", true, "music", [](Tree& t) { t.remove("music/three.mid"); }, Result::Missing},
        {"listed through a folder that was a link already", true, "via",
         [](Tree& t) { t.link("via", "music"); }, Result::Done},
        {"typed name, now a plain file", false, "music", [](Tree&) {}, Result::Done},
        {"typed name, folder now a link", false, "music",
         [](Tree& t) {
             t.move("music", "moved");
             t.link("music", "precious");
         },
         Result::Changed},
        {"typed name, now a link", false, "music",
         [](Tree& t) {
             t.remove("music/three.mid");
             t.link("music/three.mid", "../precious/three.mid");
         },
         Result::Changed},
        {"typed name, still nothing there", false, "music",
         [](Tree& t) { t.remove("music/three.mid"); }, Result::Missing},
    };
    for (const IdentityCase& c : cases) {
        for (const Op& op : kOps) {
            SCOPED_TRACE(std::string(c.name) + ", " + op.name);
            Tree tree;
            const FileIdentity listed =
                c.listedKnown ? IdentityOf(tree.path("music/three.mid")) : FileIdentity{};
            ASSERT_EQ(listed.known(), c.listedKnown);
            c.change(tree);
            // Taken after the change, so the comparison shows the work of the operation alone.
            const auto before = tree.snapshot();
            const Result result = op.run(tree.path(c.listedDir), listed);
            EXPECT_STREQ(nameOf(result), nameOf(c.expected));
            auto after = tree.snapshot();
            if (c.expected != Result::Done) {
                EXPECT_EQ(after, before);
                continue;
            }
            // Only the listed file went, or took the new name: nothing else changed.
            auto expected = before;
            // Holds for the "via" case too, since the snapshot has the file under music and the
            // link as an entry of its own.
            expected.erase("music/three.mid");
            if (op.doneLeaves != nullptr) {
                expected[QByteArray("music/") + op.doneLeaves] = "listed";
            }
            EXPECT_EQ(after, expected);
        }
    }
}

// The listed file is the one whose device, inode and kind are all those recorded: nothing less.
TEST(ListedFileOps, TheSameFileIsTheSameDeviceInodeAndKind) {
    struct Case {
        const char* name;
        std::function<void(FileIdentity&)> recorded;
        Result expected;
    };
    const Case cases[] = {
        {"as listed", [](FileIdentity&) {}, Result::Done},
        {"another kind", [](FileIdentity& id) { id.type = S_IFLNK; }, Result::Changed},
        {"no kind recorded", [](FileIdentity& id) { id.type = 0; }, Result::Changed},
        {"another inode", [](FileIdentity& id) { ++id.inode; }, Result::Changed},
        {"another device", [](FileIdentity& id) { ++id.device; }, Result::Changed},
    };
    for (const Case& c : cases) {
        for (const Op& op : kOps) {
            SCOPED_TRACE(std::string(c.name) + ", " + op.name);
            Tree tree;
            FileIdentity listed = IdentityOf(tree.path("music/three.mid"));
            c.recorded(listed);
            EXPECT_STREQ(nameOf(op.run(tree.path("music"), listed)), nameOf(c.expected));
            EXPECT_EQ(tree.snapshot().count("music/three.mid"),
                      c.expected == Result::Done ? 0U : 1U);
        }
    }
}

TEST(ListedFileOps, PermissionRefusalsAreToldApart) {
    struct Case {
        const char* name;
        mode_t folderMode;
    };
    // 0555: the folder can be read and searched but not changed; 0444: its names can be read
    // but nothing in it reached.
    const Case cases[] = {{"read-only folder", 0555}, {"folder without search permission", 0444}};
    for (const Case& c : cases) {
        for (const Op& op : kOps) {
            SCOPED_TRACE(std::string(c.name) + ", " + op.name);
            Tree tree;
            const FileIdentity listed = IdentityOf(tree.path("music/three.mid"));
            ASSERT_EQ(::chmod(tree.path("music").constData(), c.folderMode), 0);
            Result result = Result::Done;
            {
                // Root is not held back by these modes, so the operation runs as an ordinary user.
                // The identity is taken before this scope and the mode is set back after it.
                const testing::OrdinaryUser user;
                result = op.run(tree.path("music"), listed);
            }
            EXPECT_STREQ(nameOf(result), nameOf(Result::Denied));
            // With 0444 an ordinary user could not look at anything inside the folder, so the
            // snapshot has to wait for this.
            ASSERT_EQ(::chmod(tree.path("music").constData(), 0755), 0);
            EXPECT_EQ(tree.snapshot().count("music/three.mid"), 1U);
        }
    }
}

// A refused name must leave the tree as it was, so "taken.mid" keeps its own content. A NUL inside
// a name is refused as well: a C call would stop at it and use "a".
TEST(ListedFileOps, RenameKeepsToItsFolderAndNeverReplaces) {
    struct Case {
        QByteArray to;
        Result expected;
    };
    const Case cases[] = {
        {"..mid", Result::Done},  // "." typed before ".mid": a name like any other
        {"...", Result::Done},
        {".", Result::Failed},
        {"..", Result::Failed},
        {"", Result::Failed},
        {"../escaped.mid", Result::Failed},
        {"sub/x.mid", Result::Failed},
        {QByteArray("a\0b", 3), Result::Failed},
        {"taken.mid", Result::Failed},
        {"folder", Result::Failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to.toStdString());
        Tree tree;
        tree.file("music/taken.mid", "taken");
        tree.dir("music/folder");
        // Makes "sub/x.mid" a place that can be reached, so a missing folder cannot be the reason
        // for its refusal.
        tree.dir("music/sub");
        const FileIdentity listed = IdentityOf(tree.path("music/three.mid"));
        const auto before = tree.snapshot();
        EXPECT_STREQ(nameOf(RenameListedFile(tree.path("music"), "three.mid", c.to, listed)),
                     nameOf(c.expected));
        auto expected = before;
        if (c.expected == Result::Done) {
            expected.erase("music/three.mid");
            expected["music/" + c.to] = "listed";
        }
        EXPECT_EQ(tree.snapshot(), expected);
    }
}

TEST(ListedFileOps, AFolderIsNeverRemoved) {
    Tree tree;
    tree.dir("music/Folder.mid");
    // The folder is passed with its own identity, so Failed and not Changed is expected: it is
    // refused for being a folder.
    const FileIdentity listed = IdentityOf(tree.path("music/Folder.mid"));
    EXPECT_STREQ(nameOf(DeleteListedFile(tree.path("music"), "Folder.mid", listed)),
                 nameOf(Result::Failed));
    EXPECT_EQ(tree.snapshot().at("music/Folder.mid"), "<dir>");
}

}  // namespace
}  // namespace tunelet::platform
