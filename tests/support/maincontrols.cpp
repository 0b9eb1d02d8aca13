#include "support/maincontrols.h"

#include "engine/mediaplayer.h"
#include "windows/common/statusbar.h"
#include "windows/common/trackbar.h"
#include "windows/main/tfrmmain.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

namespace tunelet::testing {

MainControls::MainControls(const TfrmMain& w)
    : Label1(control<QLabel>(w, "Label1")),
      Label2(control<QLabel>(w, "Label2")),
      cboFileName(control<QComboBox>(w, "cboFileName")),
      txtFilePath(control<QLineEdit>(w, "txtFilePath")),
      tkbPosition(control<TrackBar>(w, "tkbPosition")),
      pnlCommand(control<QFrame>(w, "pnlCommand")),
      cmdBack(control<QPushButton>(w, "cmdBack")),
      cmdPlay(control<QPushButton>(w, "cmdPlay")),
      cmdNext(control<QPushButton>(w, "cmdNext")),
      cmdStop(control<QPushButton>(w, "cmdStop")),
      cmdFind(control<QPushButton>(w, "cmdFind")),
      cmdOpen(control<QPushButton>(w, "cmdOpen")),
      cmdClear(control<QPushButton>(w, "cmdClear")),
      cmdSetup(control<QPushButton>(w, "cmdSetup")),
      cmdExit(control<QPushButton>(w, "cmdExit")),
      sbInfo(control<StatusBar>(w, "sbInfo")),
      mpPlayer(control<media::MediaPlayer>(w, "mpPlayer")),
      tmrTime(control<QTimer>(w, "tmrTime")),
      PopupMenu1(control<QMenu>(w, "PopupMenu1")),
      cmdContinue(control<QAction>(w, "cmdContinue")),
      cmdAllRepeat(control<QAction>(w, "cmdAllRepeat")),
      cmdRepeat(control<QAction>(w, "cmdRepeat")),
      cmdLoops(control<QAction>(w, "cmdLoops")),
      N3(control<QAction>(w, "N3")),
      cmdChangeName(control<QAction>(w, "cmdChangeName")),
      cmdDelete(control<QAction>(w, "cmdDelete")),
      cmdExport(control<QAction>(w, "cmdExport")),
      N1(control<QAction>(w, "N1")),
      cmdLyrics(control<QAction>(w, "cmdLyrics")),
      N4(control<QAction>(w, "N4")),
      cmdSetup2(control<QAction>(w, "cmdSetup2")),
      cmdVolume(control<QAction>(w, "cmdVolume")),
      N2(control<QAction>(w, "N2")),
      cmdExit2(control<QAction>(w, "cmdExit2")) {}

}  // namespace tunelet::testing
