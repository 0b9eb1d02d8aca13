#include "platform/playablefile.h"

#include <sys/stat.h>

namespace tunelet::platform {

bool isMidiOrWavFile(const QByteArray& path) {
    if (path.contains('\0')) {
        return false;  // a dropped address can carry one; the system would read a shorter name
    }
    const QByteArray name = path.mid(path.lastIndexOf('/') + 1);
    const QByteArray extension = name.right(4).toLower();
    if (name.size() <= 4 || (extension != ".mid" && extension != ".wav")) {
        return false;
    }
    struct stat info {};
    return ::stat(path.constData(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace tunelet::platform
