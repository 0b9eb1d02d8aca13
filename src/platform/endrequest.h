#pragma once

namespace tunelet::platform {

// The program was asked to end from outside (SIGTERM, SIGINT, SIGHUP). Set from the signal
// handler, read by long commands that keep the UI thread, so that they stop at their next step
// and let the event loop end the program.
void requestEnd() noexcept;  // async-signal-safe
[[nodiscard]] bool endRequested() noexcept;

}  // namespace tunelet::platform
