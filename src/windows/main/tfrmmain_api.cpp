// The way in for the other windows: guarded commands, and what the window publishes into the
// transport model after each one.
#include "windows/main/tfrmmain.h"

#include "engine/mediaplayer.h"
#include "platform/inifile.h"
#include "platform/strtoint.h"
#include "windows/common/guard.h"
#include "windows/common/trackbar.h"
#include "windows/main/setupkeys.h"

#include <QPushButton>

namespace tunelet {

void TfrmMain::run(Handler handler, QObject* sender) {
    runGuarded([this, handler, sender] { (this->*handler)(sender); });
}

void TfrmMain::runGuarded(const std::function<void()>& command) {
    transport_.beginCommand();
    guarded(*services_.dialogs, command);
    // A command cut short by an error has changed things all the same.
    guarded(*services_.dialogs, [this] { publishChanges(); });
    transport_.endCommand();
}

void TfrmMain::publishChanges() {
    TransportState now;
    now.status = !playsTrack() ? PlayStatus::Stopped
                 : paused_     ? PlayStatus::Paused
                               : PlayStatus::Playing;
    if (holdsTrack()) {
        now.track = nowTrack_;
    }
    now.volume = static_cast<double>(volumePercent_) / kFullVolume;
    now.modes = {intContinue == 1, intRepeat == 1, intAllRepeat == 1};
    now.count = intFileCount();
    now.selected = trackList_.Selected();
    now.controls = {cmdBack->isEnabled(), cmdPlay->isEnabled(), cmdNext->isEnabled(),
                    cmdStop->isEnabled(), tkbPosition->isEnabled()};
    transport_.publish(now);
}

void TfrmMain::publishUnlessRunning() {
    if (!transport_.runningCommand()) {
        publishChanges();
    }
}

void TfrmMain::movePositionBar(int positionMs) {
    if (!tkbPosition->isEnabled()) {
        return;
    }
    tkbPosition->setPosition(positionMs);
    run(&TfrmMain::tkbPositionChange, tkbPosition);
}

void TfrmMain::storeSettings(std::initializer_list<std::pair<const char*, int>> keys) {
    platform::IniFile ini(setupIniPath());
    for (const auto& [key, value] : keys) {
        ini.WriteString(setupkeys::kSection, key, platform::IntToStr(value));
    }
}

bool TfrmMain::holdsTrack() const {
    return mpPlayer->isOpen() && intFileCount() > 0;
}

bool TfrmMain::playsTrack() const {
    return intPlayState == 1 && mpPlayer->isOpen();
}

}  // namespace tunelet
