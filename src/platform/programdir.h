#pragma once

#include <QByteArray>

namespace tunelet::platform {

// The folder of the running program file, ending in "/".
QByteArray programDir();

// The current folder, as bytes.
QByteArray currentDir();

}  // namespace tunelet::platform
