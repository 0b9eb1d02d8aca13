#include "platform/inifile.h"
#include "platform/error.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

#include <sys/resource.h>

namespace tunelet::platform {
namespace {

class IniFileTest : public ::testing::Test {
  protected:
    QByteArray path() const { return QFile::encodeName(dir.filePath("setup.ini")); }
    void write(const QByteArray& content) const {
        QFile f(dir.filePath("setup.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(content), content.size());
    }
    QByteArray read() const {
        QFile f(dir.filePath("setup.ini"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    QByteArray get(const char* key) {
        IniFile ini(path());
        return ini.ReadString("SETUP", key, "<default>");
    }
    QStringList otherFiles() const {
        QStringList names = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        names.removeAll(QStringLiteral("setup.ini"));
        return names;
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

TEST_F(IniFileTest, LongValuesAreCutAndHugeFilesStillRead) {
    write("[SETUP]\nDIR=" + QByteArray(5000, 'x') + "\n");
    EXPECT_EQ(get("DIR"), QByteArray(IniFile::kMaxValueBytes, 'x'));

    QByteArray big = "[NOISE]\n";
    while (big.size() < 10 * 1024 * 1024) {
        big += "KEY=" + QByteArray(100, 'n') + "\n";
    }
    write(big + "[SETUP]\nTOP=42\n");
    EXPECT_EQ(get("TOP"), "42");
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
    EXPECT_TRUE(otherFiles().isEmpty()) << otherFiles().join(',').toStdString();
}

TEST_F(IniFileTest, WriteCreatesFileAndSection) {
    IniFile(path()).WriteString("SETUP", "TOP", "1");
    EXPECT_EQ(read(), "[SETUP]\nTOP=1\n");
    write("[A]\nz=1");
    IniFile(path()).WriteString("SETUP", "DIR", "/x/");
    EXPECT_EQ(read(), "[A]\nz=1\n[SETUP]\nDIR=/x/\n");
    write("[SETUP]");
    IniFile(path()).WriteString("SETUP", "TOP", "2");
    EXPECT_EQ(read(), "[SETUP]\nTOP=2\n");
}

TEST_F(IniFileTest, WriteReplacesTheFirstOfDuplicates) {
    write("[SETUP]\nTOP=1\nTOP=2\n");
    IniFile(path()).WriteString("SETUP", "top", "3");
    EXPECT_EQ(read(), "[SETUP]\ntop=3\nTOP=2\n");
    EXPECT_EQ(get("TOP"), "3");
}

TEST_F(IniFileTest, RefusedWriteSaysSoAndLeavesTheFileWhole) {
    // A folder that is really a file refuses every write, whoever runs the test.
    QFile blocker(dir.filePath("notafolder"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QByteArray impossible = QFile::encodeName(dir.filePath("notafolder")) + "/setup.ini";
    try {
        IniFile(impossible).WriteString("SETUP", "TOP", "1");
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), "Unable to write to " + QFile::decodeName(impossible));
    }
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
    EXPECT_TRUE(otherFiles().isEmpty()) << otherFiles().join(',').toStdString();
}

TEST_F(IniFileTest, ReadOnlyFileIsNotReplaced) {
    if (geteuid() == 0) {
        GTEST_SKIP() << "permission bits do not bind root";
    }
    write("[SETUP]\nTOP=1\n");
    QFile::setPermissions(dir.filePath("setup.ini"), QFile::ReadOwner);
    EXPECT_THROW(IniFile(path()).WriteString("SETUP", "TOP", "2"), Error);
    EXPECT_EQ(read(), "[SETUP]\nTOP=1\n");
}

}  // namespace
}  // namespace tunelet::platform
