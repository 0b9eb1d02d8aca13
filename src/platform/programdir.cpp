/*
 * Finds the folders of the process and its user as raw bytes, falling back to another source or
 * "/" instead of reporting an error. The install checks append to the program folder as it stands,
 * so they rely on its trailing slash.
 */
#include "platform/programdir.h"

#include <QCoreApplication>
#include <QFile>

#include <climits>
#include <vector>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tunelet::platform {

QByteArray programDir() {
    // The link's own bytes: the folder's name need not be valid text.
    QByteArray exe(PATH_MAX, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", exe.data(), static_cast<size_t>(exe.size()));
    // readlink cuts a long path silently, so a result that fills the buffer counts as a failure.
    if (n > 0 && n < exe.size()) {
        exe.truncate(n);
    } else {
        exe = QFile::encodeName(QCoreApplication::applicationFilePath());
    }
    return exe.left(exe.lastIndexOf('/') + 1);
}

QByteArray currentDir() {
    QByteArray dir(PATH_MAX, '\0');
    if (::getcwd(dir.data(), static_cast<size_t>(dir.size())) == nullptr) {
        return "/";
    }
    // The buffer is longer than the path, so it is cut at the terminator getcwd wrote.
    dir.truncate(static_cast<qsizetype>(qstrlen(dir.constData())));
    return dir;
}

QByteArray homeDir() {
    QByteArray home = qgetenv("HOME");
    if (home.startsWith('/')) {
        return home;
    }
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    // A user without an entry gives return value 0 and a null found, so both are tested.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 ||
        found == nullptr || found->pw_dir == nullptr) {
        return "/";
    }
    // pw_dir points into buffer; the returned byte array takes a copy before buffer is freed.
    return found->pw_dir;
}

QByteArray installedLibraryDir(const QByteArray& programDir) {
    return programDir + TUNELET_LIBDIR_FROM_BINDIR "/";
}

bool isInstalledCopy(const QByteArray& programDir) {
    struct stat info {};
    const QByteArray marker = installedLibraryDir(programDir) + "installed";
    return ::stat(marker.constData(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace tunelet::platform
