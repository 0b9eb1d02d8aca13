#pragma once

#include <functional>

namespace tunelet {

class TfrmMain;

// Program entry: creates the three windows in order and runs the event loop. Returns the exit
// status: 0 once the event loop ends, or once the files went to a running copy, or after --help or
// --version; 1 when their text could not be written out; 2 for a command line in error. afterShow
// lets a measurement watch the main window; the program itself passes nothing.
int runApplication(int argc, char** argv, const std::function<void(TfrmMain&)>& afterShow = {});

}  // namespace tunelet
