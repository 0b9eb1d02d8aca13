#pragma once

#include <QProcessEnvironment>

namespace tunelet::platform {

// Starts the desktop's volume control, detached, without a shell and with the environment given.
// Nothing is reported when no such program can be started.
void startVolumeControl(const QProcessEnvironment& environment);

}  // namespace tunelet::platform
