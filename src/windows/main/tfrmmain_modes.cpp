// The play modes with their indicator rules, the pop-up menu's mode commands, the volume and its
// control, and opening the Setup and lyrics windows.
#include "windows/main/tfrmmain.h"

#include "engine/mediaplayer.h"
#include "windows/common/statusbar.h"
#include "windows/lyrics/lyricswindow.h"
#include "windows/main/setupkeys.h"
#include "windows/setup/tfrmsetup.h"
#include "windows/volume/volumewindow.h"

#include <QAction>

#include <algorithm>

namespace tunelet {

TfrmMain::ModeFields TfrmMain::modeFields(Mode which) {
    switch (which) {
        case Mode::Continue:
            return {&TfrmMain::blnContinue, &TfrmMain::intContinue, &TfrmMain::cmdContinue};
        case Mode::Repeat:
            return {&TfrmMain::blnRepeat, &TfrmMain::intRepeat, &TfrmMain::cmdRepeat};
        case Mode::AllRepeat:
            break;
    }
    return {&TfrmMain::blnAllRepeat, &TfrmMain::intAllRepeat, &TfrmMain::cmdAllRepeat};
}

int TfrmMain::mode(Mode which) const {
    return this->*modeFields(which).setting;
}

void TfrmMain::setMode(Mode which, int value) {
    const ModeFields f = modeFields(which);
    this->*f.flag = value;
    this->*f.setting = value;
    (this->*f.item)->setChecked(this->*f.flag != 0);
    publishUnlessRunning();
}

void TfrmMain::takeStoredMode(Mode which) {
    const ModeFields f = modeFields(which);
    this->*f.flag = this->*f.setting == 1 ? 1 : 0;
    (this->*f.item)->setChecked(this->*f.flag != 0);
}

void TfrmMain::allRepeatFollowsContinue(bool continueOn) {
    cmdAllRepeat->setEnabled(continueOn);
    if (!continueOn) {
        setMode(Mode::AllRepeat, 0);
    }
}

void TfrmMain::showContinuePanel() {
    sbInfo->setPanelText(1,
                         intContinue == 1 ? tr("C", "status panel: continuous play") : QString());
}

void TfrmMain::showRepeatPanel() {
    // "A" needs repeat-one exactly off: an odd stored repeat-one value shows neither letter.
    QString letter;
    if (intRepeat == 1) {
        letter = tr("R", "status panel: repeat one");
    } else if (intRepeat == 0 && intAllRepeat == 1) {
        letter = tr("A", "status panel: repeat all");
    }
    sbInfo->setPanelText(2, letter);
}

// The menu commands decide by the flag: any value but 0 means the mode is on.

void TfrmMain::cmdContinueClick(QObject* /*Sender*/) {
    const int on = blnContinue == 0 ? 1 : 0;
    setMode(Mode::Continue, on);
    allRepeatFollowsContinue(on == 1);
    showContinuePanel();
    if (on == 0) {
        showRepeatPanel();  // repeat-all has just gone off with it
    }
    writeSetting(setupkeys::kContinue, intContinue);
}

void TfrmMain::cmdRepeatClick(QObject* /*Sender*/) {
    setMode(Mode::Repeat, blnRepeat == 0 ? 1 : 0);
    showRepeatPanel();
    writeSetting(setupkeys::kRepeat, intRepeat);
}

void TfrmMain::cmdAllRepeatClick(QObject* /*Sender*/) {
    setMode(Mode::AllRepeat, blnAllRepeat == 0 ? 1 : 0);
    showRepeatPanel();
    writeSetting(setupkeys::kAllRepeat, intAllRepeat);
}

// Twice, the loop its makers meant; any number stored by hand plays as many times, and the item
// then turns the loop off.
void TfrmMain::cmdLoopsClick(QObject* /*Sender*/) {
    constexpr int kTwice = 2;
    loops_ = loops_ > 0 ? 0 : kTwice;
    cmdLoops->setChecked(loops_ > 0);
    // From the next track on: the one playing keeps its length.
    mpPlayer->setLoops(loops_);
    writeSetting(setupkeys::kLoops, loops_);
}

void TfrmMain::setLoop(Loop wanted) {
    if ((blnRepeat != 0) != (wanted == Loop::Track)) {
        cmdRepeatClick(nullptr);
    }
    if (wanted == Loop::List && blnContinue == 0) {
        cmdContinueClick(nullptr);
    }
    if (wanted != Loop::Track && (blnAllRepeat != 0) != (wanted == Loop::List)) {
        cmdAllRepeatClick(nullptr);
    }
}

void TfrmMain::cmdVolumeClick(QObject* /*Sender*/) {
    if (services_.startVolumeControl && services_.startVolumeControl()) {
        return;
    }
    // No mixer of the desktop's to start: a slider of ours on the player's own volume.
    if (volumeWindow_ == nullptr) {
        volumeWindow_ = new VolumeWindow(*this);
    }
    volumeWindow_->show();
    volumeWindow_->raise();
    volumeWindow_->activateWindow();
}

void TfrmMain::setVolume(int percent) {
    hearVolume(percent);
    writeSetting(setupkeys::kVolume, volumePercent_);
}

void TfrmMain::hearVolume(int percent) {
    volumePercent_ = std::clamp(percent, 0, kFullVolume);
    mpPlayer->setVolume(static_cast<double>(volumePercent_) / kFullVolume);
    publishUnlessRunning();
}

void TfrmMain::cmdSetupClick(QObject* /*Sender*/) {
    if (setupWindow_ != nullptr) {
        setupWindow_->exec();
    }
}

void TfrmMain::cmdLyricsClick(QObject* /*Sender*/) {
    if (lyricsWindow_ == nullptr) {
        return;
    }
    lyricsWindow_->setWindowState(lyricsWindow_->windowState() & ~Qt::WindowMinimized);
    lyricsWindow_->show();
    lyricsWindow_->raise();
    lyricsWindow_->activateWindow();
}

}  // namespace tunelet
