#pragma once

#include "platform/fileidentity.h"

#include <QByteArray>

namespace tunelet::platform {

// How a delete or rename of a listed file ended.
enum class FileOpResult {
    Done,
    Missing,  // the name stands for nothing now
    Changed,  // the name stands for another file than the one listed: nothing was touched
    Denied,   // the system refused for want of permission
    Failed,   // any other refusal: a folder, the new name taken or not a name of this folder...
};

// The identity of what path names now, without following a link; unknown when nothing is there.
FileIdentity IdentityOf(const QByteArray& path);

// Removes the file `name` in `directory` outright, but only while that name still stands for the
// listed file: the folder is opened once and the check and the removal both go through it, so
// that neither a folder swapped for a link nor a file swapped for another redirects the removal.
// A folder is never removed. An entry listed without a file behind it (unknown identity) is never
// acted on.
FileOpResult DeleteListedFile(const QByteArray& directory, const QByteArray& name,
                              FileIdentity identity);

// Renames `from` to `to` within `directory` under the same rule, never replacing another file: a
// new name that is taken, also by another program at the same moment, fails. `to` must name an
// entry of this same folder: a "/" in it, ".", ".." or the empty name fail.
FileOpResult RenameListedFile(const QByteArray& directory, const QByteArray& from,
                              const QByteArray& to, FileIdentity identity);

}  // namespace tunelet::platform
