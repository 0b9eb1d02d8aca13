#pragma once

#include <QByteArray>

namespace tunelet::platform {

// Removes the file outright. A folder is never removed. True when the file is gone by this call.
[[nodiscard]] bool DeleteFile(const QByteArray& path);

// Renames a file without ever replacing another: false when the new name is taken, also when
// another program takes it at the same moment.
[[nodiscard]] bool RenameFile(const QByteArray& from, const QByteArray& to);

}  // namespace tunelet::platform
