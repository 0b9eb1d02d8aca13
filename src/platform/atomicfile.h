#pragma once

#include <QByteArray>

namespace tunelet::platform {

// Replaces the file at path with data so that a reader sees either the old or the new content,
// never a part: a temporary file in the same folder, flushed to disk, then renamed over path.
// Returns false (and leaves path untouched) when any step fails.
[[nodiscard]] bool writeFileAtomically(const QByteArray& path, const QByteArray& data);

}  // namespace tunelet::platform
