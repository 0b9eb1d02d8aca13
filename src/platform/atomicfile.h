#pragma once

#include <QByteArray>

#include <functional>

namespace tunelet::platform {

// The largest file read here: setup.ini is a few hundred bytes, and a larger file is none we
// wrote, nor one to hold in memory.
inline constexpr qsizetype kMaxSmallFileBytes = 1024 * 1024;

// What a read of a small file found.
struct FileContent {
    enum class Status {
        Missing,   // no file by that name (nor behind a dangling link): reads as empty
        Read,      // a regular file, read whole
        Unusable,  // a folder, FIFO, device or socket, a file that could not be read, or one
                   // larger than kMaxSmallFileBytes
    };
    Status status = Status::Missing;
    QByteArray data;
};

// Reads path, following links, only when it is a regular file: a FIFO or device in its place is
// never opened, so a read neither waits nor runs on without end.
FileContent readRegularFile(const QByteArray& path);

// Whether a file that a link in the settings file's place leads to may be replaced, given its
// content: a link may point anywhere, and only a file of the kind the caller writes is its to
// replace.
using LinkedTargetFits = std::function<bool(const QByteArray& content)>;

// One read-modify-write of a file that several running copies share. Links are followed to the
// file they name, which is replaced (the links stay links), but only when that is a regular file
// of the running user's own whose content linkedTargetFits (none: any content); any other target,
// a missing one included, is refused. While update runs and the new content is written, an
// advisory lock on a hidden file beside it (".<name>.lock") keeps other writers waiting, so that
// no copy writes over what another has just written; a lock held longer than about a second
// fails the write. update gets the current content ("" for a missing file). The new file appears
// whole by one rename; a write killed part-way leaves neither a damaged file nor a stray copy.
// False, with the file untouched and no lock file made beside it, when it is not a regular file,
// has no write permission bit (whoever runs the program, root too), cannot be read or cannot be
// replaced.
[[nodiscard]] bool updateFileAtomically(const QByteArray& path,
                                        const std::function<QByteArray(const QByteArray&)>& update,
                                        const LinkedTargetFits& linkedTargetFits = {});

}  // namespace tunelet::platform
