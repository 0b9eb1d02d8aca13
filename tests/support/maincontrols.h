#pragma once

#include <QObject>
#include <QString>

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTimer;

namespace tunelet {

class StatusBar;
class TfrmMain;
class TrackBar;
namespace media {
class MediaPlayer;
}

namespace testing {

// The child of window named name, as a user's tools find a control: by its object name. A name
// that is not there, or not of that kind, ends the test program: the test itself is wrong.
template <class T>
T* control(const QObject& window, const char* name) {
    T* found = window.findChild<T*>(QString::fromLatin1(name));
    if (found == nullptr) {
        qFatal("no control %s of the kind asked for", name);
    }
    return found;
}

// The main window's controls, each found by its object name, which is also its name here.
struct MainControls {
    explicit MainControls(const TfrmMain& window);

    QLabel* Label1;
    QLabel* Label2;
    QComboBox* cboFileName;
    QLineEdit* txtFilePath;
    TrackBar* tkbPosition;
    QFrame* pnlCommand;
    QPushButton* cmdBack;
    QPushButton* cmdPlay;
    QPushButton* cmdNext;
    QPushButton* cmdStop;
    QPushButton* cmdFind;
    QPushButton* cmdOpen;
    QPushButton* cmdClear;
    QPushButton* cmdSetup;
    QPushButton* cmdExit;
    StatusBar* sbInfo;
    media::MediaPlayer* mpPlayer;
    QTimer* tmrTime;
    QMenu* PopupMenu1;
    QAction* cmdContinue;
    QAction* cmdAllRepeat;
    QAction* cmdRepeat;
    QAction* cmdLoops;
    QAction* N3;
    QAction* cmdChangeName;
    QAction* cmdDelete;
    QAction* cmdExport;
    QAction* N1;
    QAction* cmdLyrics;
    QAction* N4;
    QAction* cmdSetup2;
    QAction* cmdVolume;
    QAction* N2;
    QAction* cmdExit2;
};

}  // namespace testing
}  // namespace tunelet
