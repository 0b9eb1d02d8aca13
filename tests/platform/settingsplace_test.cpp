/*
 * Checks where setup.ini is looked for, how an installed copy is recognised, and how its settings
 * folder comes to be. The first test feeds hand-made places to setupIniPath, with paths that need
 * not exist. The fixture tests use real files under a temporary directory, which holds the
 * program, config and home folders. There, a marker file decides whether a copy counts as
 * installed, and prepareSettingsFolder must have run before the new setup.ini is read.
 */
#include "platform/settingsplace.h"
#include "platform/programdir.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace tunelet::platform {
namespace {

TEST(SettingsPlaceTest, BesideTheProgramUnlessInstalled) {
    // Places are filled by position: program folder, installed flag, XDG config folder, home. An
    // empty or relative XDG value falls back to .config under the home, so "cfg" with "/home/u/"
    // gives "/home/u/.config/tunelet/setup.ini". The slash variants check that joining never
    // doubles a slash.
    const struct {
        const char* name;
        SettingsPlaces places;
        const char* path;
    } cases[] = {
        {"own folder", {"/opt/t/", false, "/x/cfg", "/home/u"}, "/opt/t/setup.ini"},
        {"installed", {"/usr/bin/", true, "/x/cfg", "/home/u"}, "/x/cfg/tunelet/setup.ini"},
        {"installed, slash", {"/usr/bin/", true, "/x/cfg/", "/home/u"}, "/x/cfg/tunelet/setup.ini"},
        {"installed, no XDG",
         {"/usr/bin/", true, "", "/home/u"},
         "/home/u/.config/tunelet/setup.ini"},
        {"installed, relative XDG",
         {"/usr/bin/", true, "cfg", "/home/u/"},
         "/home/u/.config/tunelet/setup.ini"},
        {"installed, home is root", {"/usr/bin/", true, "", "/"}, "/.config/tunelet/setup.ini"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(setupIniPath(c.places), c.path);
    }
}

class SettingsFolderTest : public ::testing::Test {
  protected:
    QByteArray at(const QString& relative) const {
        return QFile::encodeName(dir.filePath(relative));
    }
    // Opening with WriteOnly truncates, so a second write replaces the file. The folder must
    // already exist. A failed ASSERT leaves only this helper, and the calling test goes on.
    static void write(const QByteArray& path, const QByteArray& content) {
        QFile file(QFile::decodeName(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(content), content.size());
    }
    // The marker text tells a file that cannot be opened from one that is empty.
    static QByteArray read(const QByteArray& path) {
        QFile file(QFile::decodeName(path));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    // Only names the folders, without creating them. The program folder ends in a slash because
    // file names are appended to it directly.
    [[nodiscard]] SettingsPlaces installedPlaces() const {
        return {at(QStringLiteral("bin")) + '/', true, at(QStringLiteral("cfg")),
                at(QStringLiteral("home"))};
    }

    QTemporaryDir dir;
};

TEST_F(SettingsFolderTest, TheInstallMarkerDecides) {
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("bin")));
    const QByteArray program = at(QStringLiteral("bin")) + '/';
    EXPECT_FALSE(isInstalledCopy(program));

    const QByteArray library = installedLibraryDir(program);
    EXPECT_TRUE(library.startsWith(program)) << library.constData();
    EXPECT_TRUE(QDir::cleanPath(QFile::decodeName(library)).endsWith(QStringLiteral("/tunelet")));
    const QByteArray marker = library + "installed";
    // Creates the library folder too; the rmdir below removes just the last level, leaving a place
    // for the marker file.
    ASSERT_TRUE(QDir().mkpath(QFile::decodeName(marker)));
    EXPECT_FALSE(isInstalledCopy(program)) << "a folder is no marker";
    ASSERT_TRUE(QDir().rmdir(QFile::decodeName(marker)));
    write(marker, "x");
    EXPECT_TRUE(isInstalledCopy(program));

    // The tests run from the build tree: beside the program, as any copy in its own folder.
    const SettingsPlaces here = currentSettingsPlaces();
    EXPECT_FALSE(here.installed);
    EXPECT_EQ(setupIniPath(here), programDir() + "setup.ini");
}

TEST_F(SettingsFolderTest, AnInstalledCopyMakesItsPrivateFolder) {
    const SettingsPlaces places = installedPlaces();
    prepareSettingsFolder(places);
    struct stat info {};
    const QByteArray folder = at(QStringLiteral("cfg/tunelet"));
    ASSERT_EQ(::stat(folder.constData(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    // The mask drops the file type bits, leaving the permissions: everything for the owner,
    // nothing for group or others.
    EXPECT_EQ(info.st_mode & 0777, 0700U);
    EXPECT_FALSE(QFile::exists(QFile::decodeName(setupIniPath(places))));

    // A copy run from its own folder makes nothing.
    SettingsPlaces own = places;
    own.installed = false;
    // A name not used before, so the folder made above cannot hide a wrongly created one.
    own.xdgConfigHome = at(QStringLiteral("other"));
    prepareSettingsFolder(own);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("other"))));
}

TEST_F(SettingsFolderTest, SettingsBesideTheProgramAreCarriedOverOnce) {
    const SettingsPlaces places = installedPlaces();
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("bin")));
    // The comment line and CRLF endings would show up any rewriting: the copy has to match byte
    // for byte.
    const QByteArray old = "; mine\r\n[SETUP]\r\nTOP=5\r\nLEFT=6\r\nCPLY=1\r\n";
    write(places.programDir + "setup.ini", old);

    prepareSettingsFolder(places);
    EXPECT_EQ(read(setupIniPath(places)), old);
    EXPECT_EQ(read(places.programDir + "setup.ini"), old) << "the old file stays as it was";

    // Once the config folder has its own, it is never replaced.
    write(setupIniPath(places), "[SETUP]\nTOP=1\n");
    prepareSettingsFolder(places);
    EXPECT_EQ(read(setupIniPath(places)), "[SETUP]\nTOP=1\n");
}

}  // namespace
}  // namespace tunelet::platform
