#include "platform/programdir.h"

#include <QCoreApplication>
#include <QFile>

#include <climits>

#include <unistd.h>

namespace tunelet::platform {

QByteArray programDir() {
    // The link's own bytes: the folder's name need not be valid text.
    QByteArray exe(PATH_MAX, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", exe.data(), static_cast<size_t>(exe.size()));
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
    dir.truncate(static_cast<qsizetype>(qstrlen(dir.constData())));
    return dir;
}

}  // namespace tunelet::platform
