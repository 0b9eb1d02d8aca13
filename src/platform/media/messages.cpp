#include "platform/media/messages.h"

#include "platform/error.h"

#include <QCoreApplication>

namespace tunelet::media::messages {

QString text(const char* message) {
    return QCoreApplication::translate(kContext, message);
}

void fail(const char* message) {
    throw Error(text(message));
}

}  // namespace tunelet::media::messages
