#pragma once

#include <functional>

namespace tunelet {

class TfrmMain;

// Program entry: creates the three windows in order and runs the event loop. Returns 0.
// afterShow lets a measurement watch the main window; the program itself passes nothing.
int runApplication(int argc, char** argv, const std::function<void(TfrmMain&)>& afterShow = {});

}  // namespace tunelet
