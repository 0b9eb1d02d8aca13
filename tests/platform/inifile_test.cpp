#include "platform/inifile.h"
#include "platform/error.h"

#include "support/ordinaryuser.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tunelet::platform {
namespace {

class IniFileTest : public ::testing::Test {
  protected:
    QByteArray path() const { return QFile::encodeName(dir.filePath(QStringLiteral("setup.ini"))); }
    void write(const QByteArray& content) const {
        QFile f(dir.filePath(QStringLiteral("setup.ini")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(content), content.size());
    }
    QByteArray read() const {
        QFile f(dir.filePath(QStringLiteral("setup.ini")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    QByteArray get(const char* key) {
        IniFile ini(path());
        return ini.ReadString("SETUP", key, "<default>");
    }
    // Files beside setup.ini but for the lock file every writer leaves.
    QStringList otherFiles() const {
        QStringList names =
            QDir(dir.path())
                .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
        names.removeAll(QStringLiteral("setup.ini"));
        names.removeAll(QStringLiteral(".setup.ini.lock"));
        return names;
    }
    mode_t typeOf(const QByteArray& p) const {
        struct stat st {};
        return ::lstat(p.constData(), &st) == 0 ? (st.st_mode & S_IFMT) : 0;
    }

    QTemporaryDir dir;
};

TEST_F(IniFileTest, ReadsLikeTheProfileService) {
    struct Case {
        const char* name;
        QByteArray content;
        const char* key;
        QByteArray expected;
    };
    // The two byte arrays with a NUL carry their length, 15 and 16, because a plain literal would
    // end at the first NUL. A key that is present but empty reads as empty, not as the default.
    const Case cases[] = {
        {"missing section", "[OTHER]\nTOP=5\n", "TOP", "<default>"},
        {"plain", "[SETUP]\nTOP=5\nLEFT=7\n", "LEFT", "7"},
        {"CRLF", "[SETUP]\r\nTOP=5\r\nLEFT=7\r\n", "TOP", "5"},
        {"letter case", "[setup]\nTop=5\n", "TOP", "5"},
        {"blanks", "  [ SETUP ]  \n  TOP  =  5  \n", "TOP", "5"},
        {"first duplicate", "[SETUP]\nTOP=1\nTOP=2\n", "TOP", "1"},
        {"key in another section", "[A]\nTOP=1\n[SETUP]\nLEFT=2\n", "TOP", "<default>"},
        {"empty value", "[SETUP]\nDIR=\n", "DIR", ""},
        {"no final line end", "[SETUP]\nTOP=9", "TOP", "9"},
        {"value with =", "[SETUP]\nDIR=/a=b/\n", "DIR", "/a=b/"},
        {"binary garbage", QByteArray("\x00\xff[SETUP\x01]\n\xfe=\x00\n", 15), "TOP", "<default>"},
        {"NUL inside a value", QByteArray("[SETUP]\nDIR=a\0b\n", 16), "DIR", QByteArray("a\0b", 3)},
        {"empty file", "", "TOP", "<default>"},
    };
    for (const Case& c : cases) {
        write(c.content);
        EXPECT_EQ(get(c.key), c.expected) << c.name;
    }
}

TEST_F(IniFileTest, MissingFileReadsAsDefault) {
    EXPECT_EQ(get("TOP"), "<default>");
}

TEST_F(IniFileTest, LongValuesAreCutAndFilesUpToAMebibyteRead) {
    // The value is longer than kMaxValueBytes: reading it gives its first bytes up to that limit,
    // not the default.
    write("[SETUP]\nDIR=" + QByteArray(5000, 'x') + "\n");
    EXPECT_EQ(get("DIR"), QByteArray(IniFile::kMaxValueBytes, 'x'));

    const QByteArray tail = "[SETUP]\nTOP=42\n";
    QByteArray big = "[NOISE]\n";
    // Each line has 105 bytes, so the loop stops with 96 to 200 bytes still to fill, which leaves
    // room for one last line of fitting length.
    while (big.size() + tail.size() < 1024 * 1024 - 200) {
        big += "KEY=" + QByteArray(100, 'n') + "\n";
    }
    // The 5 bytes taken off are "KEY=" and the line feed. The file is then exactly 1,048,576 bytes
    // long, the largest that is still read, and TOP stands at its very end.
    big += "KEY=" + QByteArray(1024 * 1024 - big.size() - tail.size() - 5, 'n') + "\n";
    ASSERT_EQ(big.size() + tail.size(), 1024 * 1024);
    write(big + tail);
    EXPECT_EQ(get("TOP"), "42");
}

TEST_F(IniFileTest, AFileOverAMebibyteIsNeitherReadNorReplaced) {
    // No settings file we wrote: 2 MiB of lines, the keys at the end.
    QByteArray big = "[NOISE]\n";
    while (big.size() < 2 * 1024 * 1024) {
        big += "KEY=" + QByteArray(100, 'n') + "\n";
    }
    big += "[SETUP]\nTOP=42\n";
    write(big);
    EXPECT_EQ(get("TOP"), "<default>");
    try {
        IniFile(path()).WriteString("SETUP", "LEFT", "5");
        ADD_FAILURE() << "the write went through";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Unable to write to ") + QFile::decodeName(path()));
    }
    EXPECT_EQ(read(), big);
}

TEST_F(IniFileTest, ALockHeldByAnotherProcessRefusesTheWriteAfterAWhile) {
    write("[SETUP]\nTOP=1\n");
    IniFile(path()).WriteString("SETUP", "LEFT", "2");  // makes the lock file
    const QString lock = dir.filePath(QStringLiteral(".setup.ini.lock"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(lock).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600U) << "only its owner can open it, and so hold it";

    // Another process holds the lock and does not let go.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        const int fd = ::open(QFile::encodeName(lock).constData(), O_RDONLY);
        const bool locked = fd >= 0 && ::flock(fd, LOCK_EX) == 0;
        const char byte = locked ? '1' : '0';
        (void)::write(ready[1], &byte, 1);
        ::pause();
        ::_exit(0);
    }
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ASSERT_EQ(byte, '1');
    bool refused = false;
    try {
        IniFile(path()).WriteString("SETUP", "TOP", "3");
    } catch (const Error& e) {
        refused = e.message() == QStringLiteral("Unable to write to ") + QFile::decodeName(path());
    }
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    EXPECT_TRUE(refused);
    EXPECT_EQ(read(), "[SETUP]\nTOP=1\nLEFT=2\n");
    // Let go, the lock serves again.
    IniFile(path()).WriteString("SETUP", "TOP", "3");
    EXPECT_EQ(read(), "[SETUP]\nTOP=3\nLEFT=2\n");
}

TEST_F(IniFileTest, NoLockFileIsMadeBesideWhatIsNoRegularFile) {
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("other")));
    const QByteArray fifo = QFile::encodeName(dir.filePath(QStringLiteral("other/fifo")));
    ASSERT_EQ(::mkfifo(fifo.constData(), 0644), 0);
    struct Case {
        const char* name;
        QByteArray target;  // what setup.ini links to
        QString lockBeside;
    };
    // The lock belongs beside the file the link points to, so each case names the place where a
    // lock for its target would appear.
    const Case cases[] = {
        {"a FIFO", fifo, dir.filePath(QStringLiteral("other/.fifo.lock"))},
        {"a folder", QFile::encodeName(dir.filePath(QStringLiteral("other"))),
         dir.filePath(QStringLiteral(".other.lock"))},
        {"a device", "/dev/null", QStringLiteral("/dev/.null.lock")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Takes away the link of the round before, not its target; symlink fails if the name
        // exists.
        QFile::remove(dir.filePath(QStringLiteral("setup.ini")));
        ASSERT_EQ(::symlink(c.target.constData(), path().constData()), 0);
        EXPECT_THROW(IniFile(path()).WriteString("SETUP", "TOP", "1"), Error);
        EXPECT_FALSE(QFileInfo::exists(c.lockBeside));
    }
}

TEST_F(IniFileTest, WritesKeepEveryOtherLineByteForByte) {
    const QByteArray before =
        "; comment\r\n[Other]\r\nx = 1\r\n\r\n[Setup]\r\n top = 5 "
        "\r\nunknown=\xff\xfe\r\n\r\n[Last]\r\ny=2";
    write(before);
    IniFile ini(path());
    ini.WriteString("SETUP", "TOP", "77");
    ini.WriteString("SETUP", "LEFT", "-3");
    EXPECT_EQ(read(),
              "; comment\r\n[Other]\r\nx = 1\r\n\r\n[Setup]\r\nTOP=77\r\nunknown=\xff\xfe\r\n"
              "LEFT=-3\r\n\r\n[Last]\r\ny=2");
    EXPECT_TRUE(otherFiles().isEmpty()) << otherFiles().join(u',').toStdString();
}

TEST_F(IniFileTest, WriteCreatesFileAndSection) {
    IniFile(path()).WriteString("SETUP", "TOP", "1");
    EXPECT_EQ(read(), "[SETUP]\nTOP=1\n");
    // A last line without an end must get one first, or the new header would be joined to "z=1".
    // The same holds below for a file that is just "[SETUP]".
    write("[A]\nz=1");
    IniFile(path()).WriteString("SETUP", "DIR", "/x/");
    EXPECT_EQ(read(), "[A]\nz=1\n[SETUP]\nDIR=/x/\n");
    write("[SETUP]");
    IniFile(path()).WriteString("SETUP", "TOP", "2");
    EXPECT_EQ(read(), "[SETUP]\nTOP=2\n");
}

TEST_F(IniFileTest, ACarriageReturnTheFileEndsInEndsItsLastLine) {
    // The line end added after it completes a CR LF, in a file of either line end, whether the
    // key goes into that section or a new one: the value reads as before.
    struct Case {
        QByteArray before;
        QByteArray after;
        const char* section;
    };
    // In the first case "LEFT=2\r" gets a line feed and so ends in CR LF, while the new line ends
    // in a plain line feed like the rest of the file. The second file uses CR LF, so its new line
    // does too.
    const Case cases[] = {
        {"[SETUP]\nLEFT=2\r", "[SETUP]\nLEFT=2\r\nTOP=1\n", "SETUP"},
        {"[SETUP]\r\nLEFT=2\r", "[SETUP]\r\nLEFT=2\r\nTOP=1\r\n", "SETUP"},
        {"[A]\nLEFT=2\r", "[A]\nLEFT=2\r\n[SETUP]\nTOP=1\n", "A"},
        {"[A]\r\nLEFT=2\r", "[A]\r\nLEFT=2\r\n[SETUP]\r\nTOP=1\r\n", "A"},
    };
    for (const Case& c : cases) {
        write(c.before);
        EXPECT_EQ(IniFile(path()).ReadString(c.section, "LEFT", {}), "2") << c.before.constData();
        IniFile(path()).WriteString("SETUP", "TOP", "1");
        EXPECT_EQ(read(), c.after);
        EXPECT_EQ(IniFile(path()).ReadString(c.section, "LEFT", {}), "2") << c.before.constData();
    }
}

TEST_F(IniFileTest, WriteReplacesTheFirstOfDuplicates) {
    write("[SETUP]\nTOP=1\nTOP=2\n");
    // Reading takes the first of two equal keys, so changing the second would leave the old value
    // in force. The key is found whatever its letter case and written as the caller spells it.
    IniFile(path()).WriteString("SETUP", "top", "3");
    EXPECT_EQ(read(), "[SETUP]\ntop=3\nTOP=2\n");
    EXPECT_EQ(get("TOP"), "3");
}

TEST_F(IniFileTest, RefusedWriteSaysSoAndLeavesTheFileWhole) {
    // A folder that is really a file refuses every write, whoever runs the test.
    QFile blocker(dir.filePath(QStringLiteral("notafolder")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QByteArray impossible =
        QFile::encodeName(dir.filePath(QStringLiteral("notafolder"))) + "/setup.ini";
    try {
        IniFile(impossible).WriteString("SETUP", "TOP", "1");
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("Unable to write to ") + QFile::decodeName(impossible));
    }
}

// What stands in the place of setup.ini, or what is written to it, must not hurt the file, the
// settings or the program.
TEST_F(IniFileTest, WritesThatCouldHurtAreRefusedOrGoWhereTheLinkPoints) {
    const QByteArray base = "[SETUP]\nTOP=1\nDIR=/old/\n";
    struct Case {
        const char* name;
        std::function<void()> prepare;
        QByteArray value;     // written to DIR
        bool refused;         // the write raises "Unable to write to"
        QByteArray dirAfter;  // DIR as read back through setup.ini
        std::function<void()> check;
        QStringList others;  // what else the folder holds afterwards
    };
    const Case cases[] = {
        {"line feed in a value",
         [&] { write(base); },
         "/a\nFAUTO=1\nPAUTO=1\nFRONT=1\nJUNK=/",
         false,
         "/old/",
         [&] { EXPECT_EQ(read(), base); },
         {}},
        {"carriage return in a value",
         [&] { write(base); },
         "/a\rFAUTO=1/",
         false,
         "/old/",
         [&] { EXPECT_EQ(read(), base); },
         {}},
        {"NUL in a value",
         [&] { write(base); },
         QByteArray("/a\0b/", 5),
         false,
         "/old/",
         [&] { EXPECT_EQ(read(), base); },
         {}},
        {"link",
         [&] {
             ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("real")));
             QFile f(dir.filePath(QStringLiteral("real/target.ini")));
             ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(base) == base.size());
             f.close();
             ASSERT_EQ(::symlink("real/target.ini", path().constData()), 0);
         },
         "/new/",
         false,
         "/new/",
         [&] {
             EXPECT_EQ(typeOf(path()), S_IFLNK);
             QFile f(dir.filePath(QStringLiteral("real/target.ini")));
             ASSERT_TRUE(f.open(QIODevice::ReadOnly));
             EXPECT_EQ(f.readAll(), "[SETUP]\nTOP=1\nDIR=/new/\n");
             EXPECT_EQ(
                 QDir(dir.filePath(QStringLiteral("real"))).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{QStringLiteral(".target.ini.lock"), QStringLiteral("target.ini")}));
         },
         {QStringLiteral("real")}},
        {"dangling link",
         [&] { ASSERT_EQ(::symlink("made.ini", path().constData()), 0); },
         "/new/",
         true,
         "<default>",
         [&] {
             EXPECT_EQ(typeOf(path()), S_IFLNK);
             EXPECT_EQ(typeOf(QFile::encodeName(dir.filePath(QStringLiteral("made.ini")))), 0);
         },
         {}},
        {"FIFO",
         [&] { ASSERT_EQ(::mkfifo(path().constData(), 0644), 0); },
         "/new/",
         true,
         "<default>",
         [&] { EXPECT_EQ(typeOf(path()), S_IFIFO); },
         {}},
        {"device",
         [&] {
             // Only root makes device nodes; anyone can link to one.
             if (::mknod(path().constData(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
                 ASSERT_EQ(::symlink("/dev/null", path().constData()), 0);
             }
         },
         "/new/",
         true,
         "<default>",
         [&] {
             struct stat st {};
             ASSERT_EQ(::stat(path().constData(), &st), 0);
             EXPECT_TRUE(S_ISCHR(st.st_mode));
         },
         {}},
        {"folder",
         [&] { ASSERT_EQ(::mkdir(path().constData(), 0755), 0); },
         "/new/",
         true,
         "<default>",
         [&] { EXPECT_EQ(typeOf(path()), S_IFDIR); },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(dir.path()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(dir.path()));
        c.prepare();
        bool refused = false;
        try {
            IniFile(path()).WriteString("SETUP", "DIR", c.value);
        } catch (const Error& e) {
            refused =
                e.message() == QStringLiteral("Unable to write to ") + QFile::decodeName(path());
        }
        EXPECT_EQ(refused, c.refused);
        EXPECT_EQ(get("DIR"), c.dirAfter);
        EXPECT_EQ(get("FAUTO"), "<default>");
        c.check();
        EXPECT_EQ(otherFiles(), c.others);
    }
}

class LinkedIniFileTest : public IniFileTest {
  protected:
    // setup.ini becomes a link to other/target.ini, which holds content.
    void linkTo(const QByteArray& content) {
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("other")));
        QFile f(target());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(content) == content.size());
        f.close();
        ASSERT_EQ(::symlink("other/target.ini", path().constData()), 0);
    }
    QString target() const { return dir.filePath(QStringLiteral("other/target.ini")); }
    QByteArray targetContent() const {
        QFile f(target());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // A refused write says so, leaves the target as it was and makes no lock file beside it.
    void expectRefused(const QByteArray& content) {
        try {
            IniFile(path()).WriteString("SETUP", "TOP", "1");
            ADD_FAILURE() << "the write went through";
        } catch (const Error& e) {
            EXPECT_EQ(e.message(),
                      QStringLiteral("Unable to write to ") + QFile::decodeName(path()));
        }
        EXPECT_EQ(targetContent(), content);
        EXPECT_EQ(typeOf(path()), S_IFLNK);
        EXPECT_EQ(QDir(dir.filePath(QStringLiteral("other")))
                      .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("target.ini")});
    }
};

TEST_F(LinkedIniFileTest, ALinkLeadsOnlyToAnEmptyOrIniFile) {
    struct Case {
        const char* name;
        QByteArray content;
        bool refused;
    };
    const Case cases[] = {
        {"empty", "", false},
        {"an INI file", "; mine\n[Other]\nx = 1\n\n[SETUP]\nLEFT=2\n", false},
        {"a list of accounts", "root:x:0:0:root:/root:/bin/bash\nnobody:x:65534:65534::/:\n", true},
        {"a script", "#!/bin/sh\n[ -x /bin/true ] && exec /bin/true\n", true},
        {"keys outside any section", "PATH=/usr/bin\nHOME=/root\n", true},
        {"a NUL byte", QByteArray("[SETUP]\nTOP=\0\n", 13), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(dir.path()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(dir.path()));
        linkTo(c.content);
        if (c.refused) {
            expectRefused(c.content);
        } else {
            IniFile(path()).WriteString("SETUP", "TOP", "1");
            EXPECT_EQ(typeOf(path()), S_IFLNK);
            EXPECT_EQ(IniFile(path()).ReadString("SETUP", "TOP", {}), "1");
            EXPECT_TRUE(targetContent().startsWith(c.content));
        }
    }
}

TEST_F(LinkedIniFileTest, ALinkToAnotherUsersFileIsRefused) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root can give a file to another user here";
    }
    const QByteArray content = "[SETUP]\nTOP=5\n";
    linkTo(content);
    ASSERT_EQ(::chown(QFile::encodeName(target()).constData(), 65534, 65534), 0);
    expectRefused(content);
}

TEST_F(IniFileTest, AFileThatCannotBeReadIsNotReplaced) {
    // Replacing it would drop every key that could not be read.
    write("[SETUP]\nTOP=1\nDIR=/kept/\n");
    // The folder lets anyone replace the file, and 0222 lets anyone write it but not read it, so
    // only the failed read can be the reason to refuse.
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
    ASSERT_EQ(::chmod(path().constData(), 0222), 0);
    {
        // Root can read a file whatever its bits say, so the write is made within this object's
        // scope.
        const testing::OrdinaryUser user;
        EXPECT_THROW(IniFile(path()).WriteString("SETUP", "LEFT", "5"), Error);
    }
    // Readable again, or read() would give "<missing>".
    ASSERT_EQ(::chmod(path().constData(), 0644), 0);
    EXPECT_EQ(read(), "[SETUP]\nTOP=1\nDIR=/kept/\n");
}

TEST_F(IniFileTest, ALockFileLeftByAnotherUserStillServes) {
    // As after one start with sudo: the lock file is root's and only readable by others.
    write("[SETUP]\nTOP=1\n");
    // The other user must be able to put a new file into the folder, and to write the old one, for
    // the write to be allowed at all.
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
    ASSERT_EQ(::chmod(path().constData(), 0666), 0);
    const QByteArray lock = QFile::encodeName(dir.filePath(QStringLiteral(".setup.ini.lock")));
    QFile(QFile::decodeName(lock)).open(QIODevice::WriteOnly);
    // Nobody but root can open the lock for writing now. The write below has to manage with
    // opening it for reading, which is enough for flock.
    ASSERT_EQ(::chmod(lock.constData(), 0444), 0);
    {
        const testing::OrdinaryUser user;
        IniFile(path()).WriteString("SETUP", "LEFT", "5");
    }
    EXPECT_EQ(read(), "[SETUP]\nTOP=1\nLEFT=5\n");
}

TEST_F(IniFileTest, TwoWritersAtTheSameMomentKeepEachOthersKeys) {
    write("[SETUP]\nTOP=1\n");
    int start[2];
    ASSERT_EQ(::pipe(start), 0);
    constexpr int kWrites = 100;
    pid_t writers[2] = {};
    for (int w = 0; w < 2; ++w) {
        writers[w] = ::fork();
        ASSERT_GE(writers[w], 0);
        if (writers[w] == 0) {
            ::close(start[1]);
            char go = 0;
            if (::read(start[0], &go, 1) < 0) {  // both start when the pipe closes
                ::_exit(3);
            }
            try {
                for (int i = 0; i < kWrites; ++i) {
                    IniFile(path()).WriteString(
                        "SETUP", "W" + QByteArray::number(w) + "_" + QByteArray::number(i), "1");
                }
            } catch (...) {
                ::_exit(2);
            }
            ::_exit(0);
        }
    }
    ::close(start[0]);
    ::close(start[1]);
    for (const pid_t writer : writers) {
        int status = 0;
        ASSERT_EQ(::waitpid(writer, &status, 0), writer);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    IniFile ini(path());
    int kept = 0;
    for (int w = 0; w < 2; ++w) {
        for (int i = 0; i < kWrites; ++i) {
            if (ini.ReadString("SETUP", "W" + QByteArray::number(w) + "_" + QByteArray::number(i),
                               "") == "1") {
                ++kept;
            }
        }
    }
    EXPECT_EQ(kept, 2 * kWrites);
    EXPECT_EQ(get("TOP"), "1");
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral(".setup.ini.lock"))));
    EXPECT_TRUE(otherFiles().isEmpty()) << otherFiles().join(u',').toStdString();
}

TEST_F(IniFileTest, AWriterKilledPartWayLeavesTheFileWholeAndNoCopy) {
    const QByteArray before = "[SETUP]\nTOP=1\nDIR=" + QByteArray(3000, 'd') + "\n";
    write(before);
    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        // The kernel kills the writer once its new copy passes 1000 bytes.
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        const rlimit small{1000, 1000};
        ::setrlimit(RLIMIT_FSIZE, &small);
        std::signal(SIGXFSZ, SIG_DFL);
        try {
            IniFile(path()).WriteString("SETUP", "LEFT", "5");
        } catch (...) {
        }
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(writer, &status, 0), writer);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
    EXPECT_EQ(read(), before);
    EXPECT_TRUE(otherFiles().isEmpty()) << otherFiles().join(u',').toStdString();
}

TEST_F(IniFileTest, WritersKilledAtAnyMomentLeaveNoCopyBehind) {
    // Large enough that most kills land while a copy is being written (yet under the mebibyte
    // past which a file is none of ours).
    QByteArray big = "[SETUP]\nTOP=1\n[NOISE]\n";
    while (big.size() < 1000 * 1024) {
        big += "KEY=" + QByteArray(100, 'n') + "\n";
    }
    write(big);
    for (int round = 0; round < 30; ++round) {
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t writer = ::fork();
        ASSERT_GE(writer, 0);
        if (writer == 0) {
            ::close(ready[0]);
            for (int i = 0;; ++i) {
                if (::write(ready[1], "w", 1) != 1) {
                    ::_exit(3);
                }
                try {
                    IniFile(path()).WriteString("SETUP", "LEFT", QByteArray::number(i));
                } catch (...) {
                    ::_exit(2);
                }
            }
        }
        ::close(ready[1]);
        // Let the writer start round % 4 + 1 writes, then kill it wherever it is.
        char c = 0;
        for (int started = 0; started <= round % 4; ++started) {
            ASSERT_EQ(::read(ready[0], &c, 1), 1);
        }
        ::kill(writer, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(writer, &status, 0), writer);
        ::close(ready[0]);
        EXPECT_EQ(get("TOP"), "1");
        EXPECT_TRUE(read().endsWith("KEY=" + QByteArray(100, 'n') + "\n"));
    }
    // A kill between naming a finished copy and the rename leaves that copy; the next write
    // (at the latest the one when the window closes) takes it away.
    IniFile(path()).WriteString("SETUP", "TOP", "2");
    EXPECT_EQ(get("TOP"), "2");
    EXPECT_TRUE(otherFiles().isEmpty()) << otherFiles().join(u',').toStdString();
}

TEST_F(IniFileTest, WriteFailingPartWayLeavesNoTruncatedFile) {
    const QByteArray before = "[SETUP]\nTOP=1\nDIR=" + QByteArray(3000, 'd') + "\n";
    write(before);
    // Files may grow no larger than 1000 bytes: the new file fails part-way through its write.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    EXPECT_THROW(IniFile(path()).WriteString("SETUP", "LEFT", "5"), Error);
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_EQ(read(), before);
    EXPECT_TRUE(otherFiles().isEmpty()) << otherFiles().join(u',').toStdString();
}

TEST_F(IniFileTest, ReadOnlyFileIsNotReplaced) {
    write("[SETUP]\nTOP=1\n");
    // The folder would allow replacing it; the file's own bits say no.
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
    // A rename needs rights on the folder and not on the file it replaces, so the kernel alone
    // would let the write through.
    ASSERT_EQ(::chmod(path().constData(), 0444), 0);
    {
        const testing::OrdinaryUser user;
        EXPECT_THROW(IniFile(path()).WriteString("SETUP", "TOP", "2"), Error);
    }
    EXPECT_EQ(read(), "[SETUP]\nTOP=1\n");
}

TEST_F(IniFileTest, ReadOnlyFileIsNotReplacedByRootEither) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "the test runs as an ordinary user, whom the bits stop anyway";
    }
    // Root may write any file: only the bits tell that the user wants this one left alone.
    write("[SETUP]\nTOP=1\n");
    ASSERT_EQ(::chmod(path().constData(), 0444), 0);
    EXPECT_THROW(IniFile(path()).WriteString("SETUP", "TOP", "2"), Error);
    EXPECT_EQ(read(), "[SETUP]\nTOP=1\n");
    struct stat st {};
    ASSERT_EQ(::stat(path().constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0444U);
}

}  // namespace
}  // namespace tunelet::platform
