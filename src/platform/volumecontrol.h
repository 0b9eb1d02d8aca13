#pragma once

#include <QProcessEnvironment>

namespace tunelet::platform {

// Starts the desktop's volume control, detached, without a shell and with the environment given.
// False when no such program could be started.
bool startVolumeControl(const QProcessEnvironment& environment);

}  // namespace tunelet::platform
