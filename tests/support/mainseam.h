#pragma once

#include "windows/main/tfrmmain.h"

#include <QByteArray>

namespace tunelet {

// The main window's inner values that its public API does not show, each by a name saying what it
// is. Tests read everything else through the API (trackList(), mode(), the settings' getters), the
// transport model (what plays, the controls' enabled states) or the controls themselves, found by
// their object names (support/maincontrols.h).
class TfrmMain::TestSeam {
  public:
    // 1 from a start until a stop; unlike playing(), it stays 1 when the player failed to open.
    static int playState(const TfrmMain& m) { return m.intPlayState; }
    // The list position of the track that plays or plays next; it can run one past the end when
    // continuous play finishes, and is -1 after a Find that listed nothing.
    static int nowIndex(const TfrmMain& m) { return m.intNowIndex; }
    // A mode's flag (the bln half), which the menu commands decide by; mode() gives the setting.
    static int modeFlag(const TfrmMain& m, Mode which) { return m.*modeFields(which).flag; }
    // The folder Open starts in, as read from setup.ini or left by the last Open.
    static QByteArray openDir(const TfrmMain& m) { return m.strOpenDir; }
    // The Open dialog's settings as the window holds them between two Opens.
    static const OpenDialog& openDialog(const TfrmMain& m) { return m.opdFileOpen; }

    // What the last Delete took from the list.
    struct Deletion {
        int index = 0;
        QByteArray name;
        QByteArray directory;
    };
    static Deletion lastDeletion(const TfrmMain& m) {
        return {m.intDelIndex, m.strDelName, m.strDelPath};
    }

    // Whether the first idle moment still runs the start-up search (or opens the files given at
    // start). Fixtures turn it off so that no test searches the whole home volume.
    static void setStartupSearchPending(TfrmMain& m, bool pending) { m.idleAttached_ = pending; }

    // The list itself, for the benchmark that fills it with a hundred thousand entries without
    // files behind them; a test lists files as the user does.
    static TrackList& trackList(TfrmMain& m) { return m.trackList_; }
};

using Seam = TfrmMain::TestSeam;

}  // namespace tunelet
