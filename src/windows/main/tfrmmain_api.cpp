// The way in for the other windows and desktop callers: guarded commands, the state they read,
// and the signals that tell them what a command changed.
#include "windows/main/tfrmmain.h"

#include "engine/mediaplayer.h"
#include "platform/inifile.h"
#include "platform/strtoint.h"
#include "windows/common/guard.h"
#include "windows/common/trackbar.h"

#include <QPushButton>

#include <utility>

namespace tunelet {

void TfrmMain::run(Handler handler, QObject* sender) {
    runGuarded([this, handler, sender] { (this->*handler)(sender); });
}

void TfrmMain::runGuarded(const std::function<void()>& command) {
    ++commandDepth_;
    guarded(*services_.dialogs, command);
    // A command cut short by an error has changed things all the same.
    guarded(*services_.dialogs, [this] { publishChanges(); });
    if (--commandDepth_ == 0) {
        emit commandsDone();
    }
}

void TfrmMain::publishChanges() {
    // Recorded before any signal goes out: a receiver may run a command of its own.
    const Shown before = std::exchange(published_, Shown{playing(), currentTrack(), controls()});
    if (published_.playing != before.playing) {
        emit playingChanged();
    }
    if (published_.track != before.track) {
        emit currentTrackChanged();
    }
    if (published_.controls != before.controls) {
        emit controlsChanged();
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
        ini.WriteString(kSetupSection, key, platform::IntToStr(value));
    }
}

bool TfrmMain::holdsTrack() const {
    return mpPlayer->isOpen() && intFileCount > 0;
}

std::optional<TfrmMain::Track> TfrmMain::currentTrack() const {
    if (!holdsTrack()) {
        return std::nullopt;
    }
    return nowTrack_;
}

int TfrmMain::positionMs() const {
    // Stopped, the bar stands at 0 and the next play starts from the beginning.
    return playing() ? mpPlayer->position() : 0;
}

bool TfrmMain::playing() const {
    // After a failed open the play state can stay 1 with nothing loaded: nothing plays then.
    return intPlayState == 1 && mpPlayer->isOpen();
}

TfrmMain::Controls TfrmMain::controls() const {
    return {cmdBack->isEnabled(), cmdPlay->isEnabled(), cmdNext->isEnabled(), cmdStop->isEnabled(),
            tkbPosition->isEnabled()};
}

}  // namespace tunelet
