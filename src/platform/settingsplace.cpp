/*
 * Chooses the path of setup.ini from a SettingsPlaces value and gets its folder ready. The path
 * functions only compute from that value, while prepareSettingsFolder creates folders and may
 * carry old settings over.
 */
#include "platform/settingsplace.h"

#include "platform/atomicfile.h"
#include "platform/programdir.h"

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

namespace tunelet::platform {

namespace {

QByteArray withSlash(const QByteArray& dir) {
    return dir.endsWith('/') ? dir : dir + '/';
}

bool isRegularFile(const QByteArray& path) {
    struct stat info {};
    // lstat does not follow links, so a symbolic link is not a regular file here.
    return ::lstat(path.constData(), &info) == 0 && S_ISREG(info.st_mode);
}

bool exists(const QByteArray& path) {
    struct stat info {};
    // Any error but ENOENT counts as existing, so a path that cannot be examined is not taken for
    // a free one. A dangling link exists too.
    return ::lstat(path.constData(), &info) == 0 || errno != ENOENT;
}

// mkdir -p, each new folder private to the user.
void makeFolders(const QByteArray& dir) {
    // Starts at index 1 to skip the root slash. "/home/a/.config/tunelet" tries "/home", "/home/a"
    // and "/home/a/.config" here, then the full path below. mkdir fails harmlessly on folders
    // already there.
    for (qsizetype slash = dir.indexOf('/', 1); slash >= 0; slash = dir.indexOf('/', slash + 1)) {
        ::mkdir(dir.left(slash).constData(), 0700);
    }
    ::mkdir(dir.constData(), 0700);
}

}  // namespace

QByteArray userConfigDir(const SettingsPlaces& places) {
    if (places.xdgConfigHome.startsWith('/')) {
        return withSlash(places.xdgConfigHome);
    }
    return withSlash(places.home) + ".config/";
}

QByteArray setupIniPath(const SettingsPlaces& places) {
    if (!places.installed) {
        return places.programDir + "setup.ini";
    }
    return userConfigDir(places) + "tunelet/setup.ini";
}

SettingsPlaces currentSettingsPlaces() {
    SettingsPlaces places;
    places.programDir = programDir();
    // Needs programDir filled in first, as the marker is looked up from it.
    places.installed = isInstalledCopy(places.programDir);
    places.xdgConfigHome = qgetenv("XDG_CONFIG_HOME");
    places.home = homeDir();
    return places;
}

void prepareSettingsFolder(const SettingsPlaces& places) {
    if (!places.installed) {
        return;
    }
    const QByteArray path = setupIniPath(places);
    makeFolders(path.left(path.lastIndexOf('/')));
    const QByteArray besideProgram = places.programDir + "setup.ini";
    // An existing setup.ini is left alone, whatever its kind.
    if (exists(path) || !isRegularFile(besideProgram)) {
        return;
    }
    const FileContent old = readRegularFile(besideProgram);
    if (old.status == FileContent::Status::Read) {
        // What another copy started at the same moment has written by now stays.
        (void)updateFileAtomically(path, [&old](const QByteArray& current) {
            // Tested again because the file may have been written since the check above.
            return current.isEmpty() ? old.data : current;
        });
    }
}

}  // namespace tunelet::platform
