#pragma once

namespace tunelet {

// Program entry: creates the three windows in order and runs the event loop. Returns 0.
int runApplication(int argc, char** argv);

}  // namespace tunelet
