#include "benchwindow.h"

#include "engine/audiooutput.h"
#include "engine/manualclockoutput.h"
#include "support/mainseam.h"

#include <QFile>

namespace tunelet::bench {

BenchWindow::BenchWindow(Audio audio) {
    MainWindowServices services;
    services.dialogs = &dialogs;
    services.programDir = QFile::encodeName(programDir_.path()) + '/';
    services.setupIniPath = services.programDir + "setup.ini";
    services.audioOutput = audio == Audio::System ? media::makeSystemAudioOutput()
                                                  : std::make_unique<media::ManualClockOutput>();
    services.startVolumeControl = [] { return true; };
    services.sleepMs = [](int) {};
    main_ = std::make_unique<TfrmMain>(std::move(services));
    Seam::setStartupSearchPending(*main_,
                                  false);  // no search of the whole system volume at start-up
}

BenchWindow::~BenchWindow() = default;

}  // namespace tunelet::bench
