#pragma once

#include <QByteArray>

namespace tunelet::platform {

// A regular file, after symbolic links, whose name ends in ".mid" or ".wav" in any letter case:
// what may be listed when files come from outside the program.
bool isMidiOrWavFile(const QByteArray& path);

}  // namespace tunelet::platform
