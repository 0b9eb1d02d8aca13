// Playing, stopping, seeking and stepping tracks, and what happens when a track ends.
#include "windows/main/tfrmmain.h"

#include "engine/mediaplayer.h"
#include "platform/text.h"
#include "windows/common/announcer.h"
#include "windows/common/statusbar.h"
#include "windows/common/trackbar.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace tunelet {

namespace {

QString playingText(const QString& displayName) {
    //: %1 is the track's display name.
    return TfrmMain::tr(" %1 を再生中････").arg(displayName);
}

QString pausedText(const QString& displayName) {
    //: %1 is the track's display name.
    return TfrmMain::tr(" %1 を一時停止中").arg(displayName);
}

}  // namespace

void TfrmMain::StartTrack() {
    paused_ = false;  // every start plays its track from the beginning
    const TrackList::Entry& entry = trackList_.Read(intNowIndex);
    strNowName = entry.fileName;
    const QString displayName = cboFileName->itemText(intNowIndex);
    const QString playing = playingText(displayName);
    sbInfo->setPanelText(0, playing);
    tkbPosition->setToolTip(playing);
    strNowPath = entry.directory;
    const QString folder = platform::decodeName(strNowPath);
    txtFilePath->setText(folder);
    txtFilePath->setToolTip(folder);
    mpPlayer->setFileName(strNowPath + '/' + strNowName);
    try {
        mpPlayer->open();
        intPlayLength = mpPlayer->length();
    } catch (...) {
        // The open released what played before: the playing text just shown is no longer true.
        showStopped();
        throw;
    }
    nowTrack_ = {displayName, mpPlayer->fileName(), intPlayLength, nowTrack_.start + 1,
                 mpPlayer->texts()};
    tkbPosition->setMax(intPlayLength);
    mpPlayer->play();
    intPlayState = 1;
    tmrTime->start();
}

void TfrmMain::cmdPlayClick(QObject* /*Sender*/) {
    intNowIndex = trackList_.Selected();
    if (!trackList_.contains(intNowIndex)) {
        return;  // nothing selected: there is nothing to play
    }
    enableBackNext();
    tkbPosition->setEnabled(true);
    StartTrack();
}

void TfrmMain::enableBackNext() {
    cmdBack->setEnabled(intNowIndex != 0);
    cmdNext->setEnabled(intNowIndex != intFileCount() - 1);
}

void TfrmMain::cmdStopClick(QObject* /*Sender*/) {
    if (intPlayState != 1) {
        return;
    }
    if (mpPlayer->isOpen()) {
        mpPlayer->stop();
    }
    showStopped();
}

void TfrmMain::showStopped() {
    tmrTime->stop();
    tkbPosition->setPosition(0);
    tkbPosition->setToolTip(QString());
    intPlayState = 0;
    paused_ = false;
    sbInfo->setPanelText(0, QString());
    tkbPosition->setEnabled(false);
    publishUnlessRunning();
}

void TfrmMain::pauseTrack(QObject* /*Sender*/) {
    if (!playsTrack() || paused_) {
        return;
    }
    mpPlayer->pause();
    if (!mpPlayer->isPaused()) {
        return;  // it had just played to its end: the notice is on its way
    }
    paused_ = true;
    // Nothing moves until the play goes on: the bar stays where the track is held.
    tmrTime->stop();
    tkbPosition->setPosition(mpPlayer->position());
    const QString paused = pausedText(nowTrack_.displayName);
    sbInfo->setPanelText(0, paused);
    tkbPosition->setToolTip(paused);
    announcer_->say(paused);  // asked for from the desktop, perhaps by a key: heard as it is shown
}

void TfrmMain::resumeTrack(QObject* /*Sender*/) {
    if (!paused_) {
        return;
    }
    paused_ = false;
    const int heldMs = mpPlayer->position();
    mpPlayer->resume();
    if (mpPlayer->position() != heldMs) {
        transport_.tellSeek(mpPlayer->position());  // held at the end, it starts over
    }
    const QString playing = playingText(nowTrack_.displayName);
    sbInfo->setPanelText(0, playing);
    tkbPosition->setToolTip(playing);
    announcer_->say(playing);
    tmrTime->start();
}

void TfrmMain::tmrTimeTimer(QObject* /*Sender*/) {
    if (!mpPlayer->isOpen()) {
        tmrTime->stop();  // an open failed: there is no position to follow
        return;
    }
    // No caption flash: a desktop cannot invert a title bar, and an attention request on every
    // tick becomes a stream of notifications. The playing state reaches the desktop otherwise.
    tkbPosition->setPosition(mpPlayer->position());
}

void TfrmMain::tkbPositionChange(QObject* /*Sender*/) {
    if (paused_) {
        // A paused track stays paused: the seek moves where it is held.
        mpPlayer->setPosition(tkbPosition->value());
        transport_.tellSeek(mpPlayer->position());
        return;
    }
    seekAndPlay(tkbPosition->value());
}

void TfrmMain::seekAndPlay(int positionMs) {
    mpPlayer->setPosition(positionMs);
    mpPlayer->play();
    // Where it plays from: a seek to the very end starts over.
    transport_.tellSeek(mpPlayer->position());
}

void TfrmMain::cmdNextClick(QObject* /*Sender*/) {
    stepTrack(+1);
}

void TfrmMain::cmdBackClick(QObject* /*Sender*/) {
    stepTrack(-1);
}

void TfrmMain::stepTrack(int step) {
    // A step out of the list (possible once the list changed under the buttons) does nothing.
    if (!trackList_.contains(intNowIndex + step)) {
        return;
    }
    intNowIndex = intNowIndex + step;
    enableBackNext();
    tkbPosition->setEnabled(true);
    trackList_.Select(intNowIndex);
    cboFileName->setToolTip(cboFileName->itemText(intNowIndex));
    StartTrack();
}

void TfrmMain::prepareSelected() {
    const int index = trackList_.Selected();
    if (trackList_.contains(index)) {
        mpPlayer->prepare(trackList_.FullPath(index));
    }
}

void TfrmMain::mpPlayerNotify(QObject* /*Sender*/) {
    // Only a play that ran to the end counts; notices of plays cut short find another position.
    // While paused, the notice is of a play cut by a seek (perhaps to the very end): the track
    // waits to be played on.
    if (paused_ || !mpPlayer->isOpen() || mpPlayer->position() != intPlayLength) {
        return;
    }
    if (intRepeat == 1) {
        seekAndPlay(0);
        // The same track starts again: told as any start is, though the window shows no change.
        announcer_->say(sbInfo->panelText(0));
        return;
    }
    if (intContinue != 1) {
        showStopped();
        announcePlayEnded();
        return;
    }
    intNowIndex = intNowIndex + 1;
    if (intNowIndex != intFileCount() && trackList_.contains(intNowIndex)) {
        enableBackNext();
        trackList_.Select(intNowIndex);
        cboFileName->setToolTip(cboFileName->itemText(intNowIndex));
        StartTrack();
        return;
    }
    // The end of the list: back to the top, stopped, unless the whole list repeats.
    showStopped();
    selectFirstEntry(false);
    if (intAllRepeat == 1) {
        cmdPlayClick(nullptr);
    } else {
        announcePlayEnded();
    }
}

void TfrmMain::announcePlayEnded() {
    // The status line empties when play ends by itself; a screen reader is told in words.
    announcer_->say(tr("再生が終わりました"));
}

}  // namespace tunelet
