#include "platform/playablefile.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <initializer_list>

namespace tunelet::platform {

namespace {
// The name has more than the extension in front of it.
bool endsWithOneOf(const QByteArray& path, std::initializer_list<const char*> extensions) {
    const QByteArray name = path.mid(path.lastIndexOf('/') + 1).toLower();
    return std::ranges::any_of(extensions, [&name](const char* extension) {
        const QByteArray tail(extension);
        return name.size() > tail.size() && name.endsWith(tail);
    });
}
}  // namespace

bool isMidiOrWavFile(const QByteArray& path) {
    if (path.contains('\0')) {
        return false;  // a dropped address can carry one; the system would read a shorter name
    }
    if (!endsWithOneOf(path, {".mid", ".midi", ".kar", ".rmi", ".wav"})) {
        return false;
    }
    struct stat info {};
    return ::stat(path.constData(), &info) == 0 && S_ISREG(info.st_mode);
}

bool isMissing(const QByteArray& path) {
    struct stat info {};
    return !path.isEmpty() && !path.contains('\0') && ::stat(path.constData(), &info) != 0 &&
           (errno == ENOENT || errno == ENOTDIR);
}

bool hasSoundFontName(const QByteArray& path) {
    return !path.contains('\0') && endsWithOneOf(path, {".sf2", ".sf3", ".dls"});
}

}  // namespace tunelet::platform
