#pragma once

#include <QDialog>
#include <QTimer>

#include <optional>

class QLabel;

namespace tunelet {

namespace platform {
class Dialogs;
}
class LyricLine;
class TfrmMain;

// The lyrics window: the song's title, the line being sung with its sung part marked and the
// line after it, for the track the player holds, at its position; it follows the transport
// model's changes of track, play and position. Not modal and resizable; on top of other
// windows as the Setup and About windows are (exactly when FRONT is 1); opened where it was last
// closed (setup.ini keeps its place and size), the first time on the main window's corner.
//
// It reads no file: the words come with the track, read by the player when it opened it. Shown,
// it wakes when the next syllable is due (not on a timer's ticks) while the track plays; hidden,
// it does nothing.
class LyricsWindow : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kDefaultWidth = 360;
    static constexpr int kDefaultHeight = 150;

    LyricsWindow(TfrmMain& frmMain, platform::Dialogs& dialogs);

    // Shows what the track the player holds sings at its position now, and waits for the next
    // change while it plays.
    void follow();

    // Where the window opens: the place stored, or none for the main window's corner.
    void setStoredPlace(const std::optional<QRect>& frame) { storedPlace_ = frame; }
    // Writes the window's place into setup.ini, if it is shown; a refused write throws.
    void storePlace();

    QLabel* lblTitle = nullptr;
    LyricLine* lblLine = nullptr;
    QLabel* lblNext = nullptr;

    void setVisible(bool visible) override;
    // Closing by the close box or Escape stores the place.
    void done(int result) override;

  private:
    TfrmMain& frmMain_;
    platform::Dialogs& dialogs_;
    std::optional<QRect> storedPlace_;
    QTimer wake_;
    std::optional<int> wokenFor_;  // the time of the syllable the last wait was for
    bool woken_ = false;           // follow() runs for a wait's end
};

}  // namespace tunelet
