// Adding one file through the open dialog, emptying the list, and picking an entry.
#include "windows/main/tfrmmain.h"

#include "engine/mediaplayer.h"
#include "platform/dialogs.h"
#include "platform/fileops.h"
#include "platform/text.h"
#include "search/dirsearch.h"
#include "windows/common/statusbar.h"
#include "windows/common/trackbar.h"
#include "windows/main/setupkeys.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace tunelet {

// With playsNext, intNowIndex follows the selection and the player prepares that entry. At the end
// of a list mpPlayerNotify passes false, which leaves intNowIndex alone until cmdPlayClick sets it
// from the selection. Find may call this with an empty list; prepareSelected then does nothing.
void TfrmMain::selectFirstEntry(bool playsNext) {
    trackList_.Select(0);
    if (playsNext) {
        intNowIndex = trackList_.Selected();
        prepareSelected();
    }
    const QString top = trackList_.topDirectory();
    txtFilePath->setText(top);
    txtFilePath->setToolTip(top);
}

// Picking an entry neither starts it nor moves intNowIndex, so a playing track goes on and Next
// and Back still count from it until Play is pressed.
void TfrmMain::cboFileNameChange(QObject* /*Sender*/) {
    const int index = trackList_.Selected();
    if (trackList_.contains(index)) {
        cboFileName->setToolTip(cboFileName->itemText(index));
    }
    prepareSelected();
}

void TfrmMain::cmdOpenClick(QObject* /*Sender*/) {
    opdFileOpen.InitialDir = strOpenDir;
    const std::optional<QByteArray> chosen =
        services_.dialogs->openFile(opdFileOpen.InitialDir, opdFileOpen.Filter);
    if (!chosen) {
        return;
    }
    appendOpened(*chosen);
    writeSetting(setupkeys::kOpenDir, strOpenDir);
}

void TfrmMain::appendOpened(const QByteArray& path) {
    const platform::SplitPath split = platform::splitPath(path);
    const QByteArray directory = split.directory.toByteArray();
    const QByteArray fileName = split.fileName.toByteArray();
    strOpenDir = directory + '/';
    trackList_.Append(
        {platform::displayName(fileName), fileName, directory, platform::IdentityOf(path)});
    cboFileName->setToolTip(cboFileName->itemText(0));
    for (QAction* item : {cmdDelete, cmdChangeName, cmdExport}) {
        item->setEnabled(true);
    }
    for (QPushButton* button : {cmdPlay, cmdStop, cmdClear}) {
        button->setEnabled(true);
    }
    selectFirstEntry(true);
    cboFileName->setEnabled(true);
}

void TfrmMain::cmdClearClick(QObject* /*Sender*/) {
    if (intPlayState == 1) {
        if (mpPlayer->isOpen()) {
            mpPlayer->stop();
        }
        intPlayState = 0;
        paused_ = false;
    }
    trackList_.Empty();
    cboFileName->setEnabled(false);
    txtFilePath->clear();
    txtFilePath->setToolTip(QString());
    cboFileName->setToolTip(QString());
    tkbPosition->setToolTip(QString());
    tmrTime->stop();
    tkbPosition->setPosition(0);
    tkbPosition->setEnabled(false);
    sbInfo->setPanelText(0, QString());
    for (QPushButton* button : {cmdBack, cmdPlay, cmdNext, cmdStop, cmdClear}) {
        button->setEnabled(false);
    }
    cmdDelete->setEnabled(false);
    cmdChangeName->setEnabled(false);
    cmdExport->setEnabled(false);
}

}  // namespace tunelet
