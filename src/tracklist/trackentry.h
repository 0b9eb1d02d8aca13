#pragma once

#include "platform/fileidentity.h"

#include <QByteArray>

namespace tunelet {

// One listed file. Names and folders are bytes, as the file system has them. The display name
// is the file name less its extension, so only its length is kept: a list of a whole volume
// holds hundreds of thousands of these.
struct TrackEntry {
    TrackEntry() = default;
    // displayName must begin fileName, as a name less its extension does.
    TrackEntry(const QByteArray& displayName, QByteArray name, QByteArray folder,
               platform::FileIdentity listed);

    [[nodiscard]] QByteArray displayName() const { return fileName.left(displayLength); }

    QByteArray fileName;
    QByteArray directory;
    // The file the name stood for when it was listed, checked before a delete or rename.
    platform::FileIdentity identity;
    qsizetype displayLength = 0;
};

}  // namespace tunelet
