#include "engine/messages.h"

#include "platform/error.h"

#include <QCoreApplication>

#include <cerrno>

namespace tunelet::media::messages {

const char* openFailure(int error) {
    switch (error) {
        case EACCES:
        case EPERM:
            return kNoPermission;
        case ENOENT:
        case ENOTDIR:
            return kFileNotFound;
        default:
            return kCannotRead;
    }
}

QString text(const char* message) {
    return QCoreApplication::translate(kContext, message);
}

void fail(const char* message) {
    throw Error(text(message));
}

}  // namespace tunelet::media::messages
