#pragma once

#include "support/maincontrols.h"
#include "support/mainseam.h"
#include "support/scripteddialogs.h"
#include "windows/about/tfrmabout.h"
#include "windows/lyrics/lyricswindow.h"
#include "windows/main/tfrmmain.h"
#include "windows/setup/tfrmsetup.h"

#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace tunelet::media {
class ManualClockOutput;
}

namespace tunelet::testing {

// The list's file names and folders, entry by entry.
QList<QByteArray> fileNamesOf(const TrackList& list);
QList<QByteArray> directoriesOf(const TrackList& list);

// The three windows as the program creates them, with setup.ini in a temporary program folder,
// boxes answered by ScriptedDialogs and audio on a manual clock, or on the system's output
// (SDL's dummy driver in the test runs) where time must pass by itself.
class Windows {
  public:
    enum class Audio { ManualClock, System };
    // adjust changes the services before the windows are made.
    explicit Windows(Audio audio = Audio::ManualClock,
                     const std::function<void(MainWindowServices&)>& adjust = {});
    ~Windows();
    Windows(const Windows&) = delete;
    Windows& operator=(const Windows&) = delete;

    // Shows the main window (running its first-show handler) and lets the idle moment pass.
    // The start-up search would scan this machine's whole system volume, so the idle handler is
    // detached unless a test attaches it again.
    void show();
    void processEvents();

    [[nodiscard]] QByteArray programDir() const;
    [[nodiscard]] QByteArray iniPath() const { return programDir() + "setup.ini"; }
    void writeIni(const QByteArray& content) const;
    [[nodiscard]] QByteArray readIni() const;
    [[nodiscard]] bool iniExists() const;

    [[nodiscard]] QString panel(int index) const;
    // Lists a file through the Open button, as the user does.
    void open(const QByteArray& path);
    // Writes a WAV of lengthMs into folder and lists it through Open; returns its path.
    QByteArray listWav(const QString& folder, const QString& name, int lengthMs);
    // Moves the manual clock on and handles what that brought (the end of a track, say).
    void advance(int ms);

    TfrmMain& main() { return *main_; }
    [[nodiscard]] const MainControls& ui() const { return *ui_; }
    Transport& transport() { return main_->transport(); }
    TfrmSetup& setup() { return *setup_; }
    TfrmAbout& about() { return *about_; }
    LyricsWindow& lyrics() { return *lyrics_; }
    media::ManualClockOutput& clock();  // with the manual clock only

    ScriptedDialogs dialogs;
    int volumeControlStarts = 0;
    bool mixerInstalled = true;  // whether starting the desktop's mixer succeeds
    QList<int> pausesMs;         // the pauses the window asked for, instead of sleeping

  private:
    QTemporaryDir dir_;
    media::ManualClockOutput* clock_ = nullptr;
    std::unique_ptr<TfrmMain> main_;
    std::unique_ptr<MainControls> ui_;
    std::unique_ptr<TfrmSetup> setup_;
    std::unique_ptr<TfrmAbout> about_;
    std::unique_ptr<LyricsWindow> lyrics_;
};

}  // namespace tunelet::testing
