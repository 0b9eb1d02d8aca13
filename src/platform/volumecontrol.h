#pragma once

namespace tunelet::platform {

// Starts the desktop's volume control, detached and without a shell. Nothing is reported when
// no such program can be started.
void startVolumeControl();

}  // namespace tunelet::platform
