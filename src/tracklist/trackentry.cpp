#include "tracklist/trackentry.h"

#include <stdexcept>
#include <utility>

namespace tunelet {

TrackEntry::TrackEntry(const QByteArray& displayName, QByteArray name, QByteArray folder,
                       platform::FileIdentity listed)
    : fileName(std::move(name)),
      directory(std::move(folder)),
      identity(listed),
      displayLength(displayName.size()) {
    if (!fileName.startsWith(displayName)) {
        throw std::logic_error("a display name is the start of its file name");
    }
}

}  // namespace tunelet
