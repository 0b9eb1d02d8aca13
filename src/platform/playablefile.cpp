#include "platform/playablefile.h"

#include <sys/stat.h>

#include <initializer_list>

namespace tunelet::platform {

namespace {
// The name has more than the extension in front of it.
bool endsWithOneOf(const QByteArray& path, std::initializer_list<const char*> extensions) {
    const QByteArray name = path.mid(path.lastIndexOf('/') + 1).toLower();
    for (const char* extension : extensions) {
        const QByteArray tail(extension);
        if (name.size() > tail.size() && name.endsWith(tail)) {
            return true;
        }
    }
    return false;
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

bool hasSoundFontName(const QByteArray& path) {
    return !path.contains('\0') && endsWithOneOf(path, {".sf2", ".sf3", ".dls"});
}

}  // namespace tunelet::platform
