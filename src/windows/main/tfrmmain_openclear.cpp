// Adding one file through the open dialog, emptying the list, and picking an entry.
#include "windows/main/tfrmmain.h"

#include "platform/dialogs.h"
#include "platform/fileops.h"
#include "platform/media/mediaplayer.h"
#include "platform/text.h"
#include "windows/common/statusbar.h"
#include "windows/common/trackbar.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace tunelet {

namespace {

struct SplitPath {
    QByteArray directory;
    QByteArray fileName;
};

// The folder keeps its final "/" only where dropping it would change the folder: the root, or
// a slash that follows another.
SplitPath splitPath(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0) {
        return {QByteArray(), path};
    }
    const bool keepSlash = slash == 0 || path[slash - 1] == '/';
    return {path.left(keepSlash ? slash + 1 : slash), path.mid(slash + 1)};
}

}  // namespace

QString TfrmMain::topDirectory() const {
    return trackList_.contains(0) ? platform::decodeName(trackList_.Read(0).directory) : QString();
}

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
    writeSetting("DIR", strOpenDir);
}

void TfrmMain::appendOpened(const QByteArray& path) {
    const SplitPath split = splitPath(path);
    strOpenDir = split.directory + '/';
    trackList_.Append(platform::displayName(split.fileName), split.fileName, split.directory,
                      platform::IdentityOf(path));
    cboFileName->setToolTip(cboFileName->itemText(0));
    for (QAction* item : {cmdDelete, cmdChangeName}) {
        item->setEnabled(true);
    }
    for (QPushButton* button : {cmdPlay, cmdStop, cmdClear}) {
        button->setEnabled(true);
    }
    intFileCount = intFileCount + 1;
    trackList_.Select(0);
    intNowIndex = trackList_.Selected();
    prepareSelected();
    const QString top = topDirectory();
    txtFilePath->setText(top);
    txtFilePath->setToolTip(top);
    cboFileName->setEnabled(true);
}

void TfrmMain::cmdClearClick(QObject* /*Sender*/) {
    if (intPlayState == 1) {
        if (mpPlayer->isOpen()) {
            mpPlayer->stop();
        }
        intPlayState = 0;
    }
    trackList_.Empty();
    cboFileName->setEnabled(false);
    intFileCount = 0;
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
}

}  // namespace tunelet
