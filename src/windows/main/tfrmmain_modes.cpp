// The pop-up menu's play-mode commands, the volume control, and opening the Setup window.
#include "windows/main/tfrmmain.h"

#include "windows/common/statusbar.h"
#include "windows/setup/tfrmsetup.h"

#include <QAction>

namespace tunelet {

void TfrmMain::cmdContinueClick(QObject* /*Sender*/) {
    if (blnContinue == 0) {
        cmdContinue->setChecked(true);
        cmdAllRepeat->setEnabled(true);
        sbInfo->setPanelText(1, tr("C", "status panel: continuous play"));
        blnContinue = 1;
        intContinue = 1;
    } else {
        cmdContinue->setChecked(false);
        cmdAllRepeat->setEnabled(false);
        cmdAllRepeat->setChecked(false);
        intAllRepeat = 0;
        blnAllRepeat = 0;
        sbInfo->setPanelText(1, QString());
        if (intRepeat == 0) {
            sbInfo->setPanelText(2, QString());
        }
        blnContinue = 0;
        intContinue = 0;
    }
    writeSetting("CPLY", intContinue);
}

void TfrmMain::cmdRepeatClick(QObject* /*Sender*/) {
    if (blnRepeat == 0) {
        cmdRepeat->setChecked(true);
        sbInfo->setPanelText(2, tr("R", "status panel: repeat one"));
        blnRepeat = 1;
        intRepeat = 1;
    } else {
        cmdRepeat->setChecked(false);
        sbInfo->setPanelText(2, QString());
        blnRepeat = 0;
        intRepeat = 0;
        if (intAllRepeat == 1) {
            sbInfo->setPanelText(2, tr("A", "status panel: repeat all"));
        }
    }
    writeSetting("RPLY", intRepeat);
}

void TfrmMain::cmdAllRepeatClick(QObject* /*Sender*/) {
    if (blnAllRepeat == 0) {
        cmdAllRepeat->setChecked(true);
        if (intRepeat == 0) {
            sbInfo->setPanelText(2, tr("A", "status panel: repeat all"));
        }
        blnAllRepeat = 1;
        intAllRepeat = 1;
    } else {
        cmdAllRepeat->setChecked(false);
        if (intRepeat == 0) {
            sbInfo->setPanelText(2, QString());
        }
        blnAllRepeat = 0;
        intAllRepeat = 0;
    }
    writeSetting("ARPLY", intAllRepeat);
}

void TfrmMain::cmdVolumeClick(QObject* /*Sender*/) {
    if (services_.startVolumeControl) {
        services_.startVolumeControl();
    }
}

void TfrmMain::cmdSetupClick(QObject* /*Sender*/) {
    if (setupWindow_ != nullptr) {
        setupWindow_->exec();
    }
}

}  // namespace tunelet
