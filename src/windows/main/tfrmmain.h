#pragma once

#include "tracklist/tracklist.h"
#include "transport/transport.h"

#include <QByteArray>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTimer;

namespace tunelet {

namespace platform {
class Dialogs;
class DirectoryCache;
}  // namespace platform
namespace media {
class AudioOutput;
class MediaPlayer;
}  // namespace media

class Announcer;
class StatusBar;
class TrackBar;
class TfrmSetup;
class TfrmAbout;
class VolumeWindow;
class LyricsWindow;

// What the main window needs from outside; tests supply their own.
struct MainWindowServices {
    platform::Dialogs* dialogs = nullptr;
    QByteArray programDir;    // the program file's folder, ending in "/"
    QByteArray setupIniPath;  // beside the program, or in the user's config folder
    std::unique_ptr<media::AudioOutput> audioOutput;
    // Starts the desktop's mixer; false when there is none to start.
    std::function<bool()> startVolumeControl;
    std::function<void(int ms)> sleepMs;  // the pause at the end of Find
    // The SoundFont given for this run (--soundfont) and TUNELET_SOUNDFONT's; empty when not.
    QByteArray soundFontOption;
    QByteArray soundFontVariable;
};

// The main window: the track list, the transport and command buttons, the status bar and the
// pop-up menu. It owns all program state and the transport model; every command is one of its
// handlers, and after each one it publishes what the transport shows into the model. Other
// windows come in through the public API below: they run its handlers behind the error guard,
// apply the indicator rules and read and set the stored settings. Callers from outside read and
// drive the transport model, never the window. The controls are private: each one's object name
// is its name here.
class TfrmMain : public QWidget {
    Q_OBJECT

  public:
    // Where the window opens when setup.ini holds no place of its own.
    static constexpr int kDesignLeft = 181;
    static constexpr int kDesignTop = 110;

    explicit TfrmMain(MainWindowServices services, QWidget* parent = nullptr);
    ~TfrmMain() override;
    TfrmMain(const TfrmMain&) = delete;
    TfrmMain& operator=(const TfrmMain&) = delete;

    // The other two windows, created after this one; the main window sizes them when first shown.
    void setSecondaryWindows(TfrmSetup* setup, TfrmAbout* about);
    // The lyrics window of the pop-up menu, created after those.
    void setLyricsWindow(LyricsWindow* lyrics) { lyricsWindow_ = lyrics; }

    // What plays and what the user can do with it, as this window last showed it; the intents
    // that callers from outside send there run this window's handlers.
    [[nodiscard]] Transport& transport() { return transport_; }
    [[nodiscard]] const Transport& transport() const { return transport_; }
    // The list behind the drop-down, for reading.
    [[nodiscard]] const TrackList& trackList() const { return trackList_; }
    // What the windows tell screen readers whatever has the focus. The Setup window speaks
    // through it too: Orca puts a dialog's name before a notification in the dialog.
    [[nodiscard]] Announcer* announcer() const { return announcer_; }

    // Files from outside the window: the command line, a second start, a drop.
    enum class FirstPlays { Always, WhenNothingPlays };
    // Lists each regular MIDI or WAV file (by its name) as Open lists one, in the order given,
    // without storing DIR; leaves out anything else, saying in one message which were not found
    // and in another how many others were left out. Then the first of them plays. Last, for each
    // SoundFont among them, asks whether to play MIDI with it. Runs behind the error guard.
    void openFiles(const QList<QByteArray>& paths, FirstPlays when);
    // Files given at start: opened at the first idle moment in place of the start-up search.
    void openFilesAtStart(const QList<QByteArray>& paths);

    // Running commands. A handler run this way is guarded as a control's event is: what escapes
    // it shows the error box and the program goes on. Afterwards the transport model signals what
    // the command changed. A caller that is not a control passes no sender.
    using Handler = void (TfrmMain::*)(QObject* Sender);
    void run(Handler handler, QObject* sender = nullptr);
    void runGuarded(const std::function<void()>& command);
    // Moves the position bar as the user does, which seeks there and plays on; nothing happens
    // while the bar is disabled.
    void movePositionBar(int positionMs);

    // The stored settings. A play mode is on only when its setting is exactly 1.
    enum class Mode { Continue, Repeat, AllRepeat };
    [[nodiscard]] int mode(Mode which) const;
    [[nodiscard]] int fileType() const { return intFileType; }
    [[nodiscard]] int autoFind() const { return intAutoFind; }
    [[nodiscard]] int autoPlay() const { return intAutoPlay; }
    [[nodiscard]] int front() const { return intFront; }
    void setFileType(int value) { intFileType = value; }
    void setAutoFind(int value) { intAutoFind = value; }
    void setAutoPlay(int value) { intAutoPlay = value; }
    void setFront(int value) { intFront = value; }
    [[nodiscard]] QByteArray findDrive() const { return strFindDrive; }
    void setFindDrive(const QByteArray& mountPoint) { strFindDrive = mountPoint; }
    // The SoundFont MIDI files play with: the one given for this run, else TUNELET_SOUNDFONT's,
    // else SOUNDFONT of setup.ini, else (empty) the system's. Known once the window was shown;
    // a SoundFont taken since replaces it once loaded.
    [[nodiscard]] const QByteArray& soundFont() const { return soundFont_; }
    // Starts loading that SoundFont in the background, so that the first MIDI play need not wait.
    void preloadSoundFont();
    // Writes the keys into setup.ini in the order given; a refused write throws at its key.
    void storeSettings(std::initializer_list<std::pair<const char*, int>> keys);
    // The volume of all that plays, in percent of full (linear amplitude), stored as VOLUME.
    static constexpr int kFullVolume = 100;
    [[nodiscard]] int volume() const { return volumePercent_; }
    // Sets it (taken within 0 to kFullVolume) and stores it.
    void setVolume(int percent);
    // Sets it without storing it, while the user moves a slider: setVolume follows at the end.
    void hearVolume(int percent);

    // The indicator rules, one function each.
    // A mode's flag and setting together, 0 or 1, and its menu item's check mark with them.
    void setMode(Mode which, int value);
    // Continuous play off forces repeat-all off and disables its item; only continuous play
    // turned on enables the item again.
    void allRepeatFollowsContinue(bool continueOn);
    void showContinuePanel();  // status panel 1: "C" while continuous play is on
    void showRepeatPanel();    // status panel 2: "R", "A" or empty
    // Nothing plays: the play state 0, the timer off, the position bar at 0, disabled and without
    // its hint, status panel 0 empty. After every stop, and after a failure that leaves nothing
    // playing, so that the window never says a track plays when none does.
    void showStopped();

    // The tests' way to the few inner values the API above does not show (the raw play state, the
    // list position of the track, a mode's flag, the last deletion, the pending start-up search).
    // Defined only in tests/support/mainseam.h; the program never uses it.
    class TestSeam;

    // Handlers. Each takes the control that raised it, or null when called by another handler.
    void FormCreate(QObject* Sender);
    void FormShow(QObject* Sender);
    void FormActivate(QObject* Sender);
    void FormClose(QObject* Sender);
    void AppIdle(QObject* Sender);
    void cmdExitClick(QObject* Sender);
    void cboFileNameChange(QObject* Sender);
    void cmdFindClick(QObject* Sender);
    void cmdOpenClick(QObject* Sender);
    void cmdClearClick(QObject* Sender);
    void cmdPlayClick(QObject* Sender);
    void cmdStopClick(QObject* Sender);
    void tmrTimeTimer(QObject* Sender);
    void tkbPositionChange(QObject* Sender);
    void cmdNextClick(QObject* Sender);
    void cmdBackClick(QObject* Sender);
    void mpPlayerNotify(QObject* Sender);
    void cmdContinueClick(QObject* Sender);
    void cmdAllRepeatClick(QObject* Sender);
    void cmdRepeatClick(QObject* Sender);
    void cmdVolumeClick(QObject* Sender);
    void cmdDeleteClick(QObject* Sender);
    void cmdChangeNameClick(QObject* Sender);
    void cmdSetupClick(QObject* Sender);
    void cmdLyricsClick(QObject* Sender);
    // Pause comes from the desktop and the media keys: it holds the track that plays where it
    // is, with status panel 0 saying so, until resumeTrack plays it on. Play, Next, Back, Stop and
    // the end of the track's play do what they do, and end the pause.
    void pauseTrack(QObject* Sender);
    void resumeTrack(QObject* Sender);
    // Ours: a MIDI file's loop played twice, or not at all; the selected track exported.
    void cmdLoopsClick(QObject* Sender);
    void cmdExportClick(QObject* Sender);

    // The first showing runs FormShow before the native window exists, so that the stored place
    // is taken as the frame's: the window manager's frame is not known until then.
    void setVisible(bool visible) override;

  protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    void buildControls();
    void buildPopupMenu();
    // The drop-down's list, built with the first entry: an empty list is never shown.
    void buildFileList();
    // The transport glyphs: Qt's own, or the style's (from the desktop's icon theme, if any).
    void showGlyphs(bool askStyle);
    // Gives every control its name as its object name.
    void nameControls();
    void connectHandlers();
    // The keys the window takes whatever control has the focus.
    void connectKeys();
    // Tells the transport model what it shows now; it signals what changed.
    void publishChanges();
    // The same after a change made through the API outside any command (the Setup window's).
    void publishUnlessRunning();
    // Where a mode keeps its flag, its setting and its menu item.
    struct ModeFields {
        int TfrmMain::*flag;
        int TfrmMain::*setting;
        QAction* TfrmMain::*item;
    };
    static ModeFields modeFields(Mode which);
    // The start-up read's exception to setMode: the setting keeps what setup.ini holds, and the
    // flag and the check mark are on only when it is 1.
    void takeStoredMode(Mode which);
    // What repeats, set by the menu's mode commands as clicks on them would, each deciding by its
    // flag, in one command: repeat one off or on first, then continuous play on where the whole
    // list is to repeat (its item is enabled with it), then repeat all. Nothing runs that is as
    // wanted already.
    void setLoop(Loop wanted);
    [[nodiscard]] bool holdsTrack() const;
    // A track plays: after a failed open the play state can stay 1 with nothing loaded.
    [[nodiscard]] bool playsTrack() const;
    // Back and Next enabled for intNowIndex: Back unless it is the first entry, Next unless it is
    // the last.
    void enableBackNext();
    // The entries in the list.
    [[nodiscard]] int intFileCount() const { return trackList_.count(); }

    void readSettings();
    void writeSetting(const char* key, int value);
    void writeSetting(const char* key, const QByteArray& value);
    void applyStayOnTop();
    void StartTrack();
    // Tells screen readers that play has ended by itself, with nothing after it.
    void announcePlayEnded();
    // The player reads the selected MIDI file ahead, so that Play starts it at once.
    void prepareSelected();
    // Entry 0 selected and its folder in the path field and the field's tool tip; playsNext:
    // entry 0 is also the track that plays next, read ahead.
    void selectFirstEntry(bool playsNext);
    // After a Find: a box naming the folders it left out because they did not answer, if any.
    void tellUnanswered(const std::vector<QByteArray>& folders);
    void stepTrack(int step);
    void seekAndPlay(int positionMs);
    // Lists one chosen path as Open does: notes its folder for the next Open, appends it,
    // enables the commands a list needs, selects entry 0 (not necessarily this one) and shows
    // entry 0's folder. Storing DIR is the caller's.
    void appendOpened(const QByteArray& path);
    void listAndPlay(const QList<QByteArray>& paths, FirstPlays when);
    // Asks whether MIDI files are to play with the SoundFont at path; Yes has it loaded, and
    // stored as SOUNDFONT once it is in use.
    void offerSoundFont(const QByteArray& path);
    void soundFontTaken(const QByteArray& path);
    [[nodiscard]] QByteArray setupIniPath() const;
    // Shows the window to the user: out of the task bar, in front, with the focus.
    void raiseWindow();

    // The controls. Each name is also the widget's object name; the prefix says the kind (cmd a
    // button or menu command, cbo the drop-down, txt a text field, tkb the position bar, sb the
    // status bar, N a menu separator). docs/architecture.md lists them.
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QComboBox* cboFileName = nullptr;
    QLineEdit* txtFilePath = nullptr;
    TrackBar* tkbPosition = nullptr;
    QFrame* pnlCommand = nullptr;
    QPushButton* cmdBack = nullptr;
    QPushButton* cmdPlay = nullptr;
    QPushButton* cmdNext = nullptr;
    QPushButton* cmdStop = nullptr;
    QPushButton* cmdFind = nullptr;
    QPushButton* cmdOpen = nullptr;
    QPushButton* cmdClear = nullptr;
    QPushButton* cmdSetup = nullptr;
    QPushButton* cmdExit = nullptr;
    StatusBar* sbInfo = nullptr;
    media::MediaPlayer* mpPlayer = nullptr;
    QTimer* tmrTime = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* cmdContinue = nullptr;
    QAction* cmdAllRepeat = nullptr;
    QAction* cmdRepeat = nullptr;
    QAction* cmdLoops = nullptr;
    QAction* N3 = nullptr;
    QAction* cmdChangeName = nullptr;
    QAction* cmdDelete = nullptr;
    QAction* cmdExport = nullptr;
    QAction* N1 = nullptr;
    QAction* cmdLyrics = nullptr;  // ours, as N4 is
    QAction* N4 = nullptr;
    QAction* cmdSetup2 = nullptr;
    QAction* cmdVolume = nullptr;
    QAction* N2 = nullptr;
    QAction* cmdExit2 = nullptr;

    // The open dialog's settings; the dialog itself is shown through the dialogs service.
    struct OpenDialog {
        QByteArray InitialDir;
        QString Filter;
    } opdFileOpen;

    MainWindowServices services_;
    Transport transport_;
    TrackList trackList_;
    TfrmSetup* setupWindow_ = nullptr;
    TfrmAbout* aboutWindow_ = nullptr;
    VolumeWindow* volumeWindow_ = nullptr;  // made when first needed; a child of this window
    LyricsWindow* lyricsWindow_ = nullptr;
    Announcer* announcer_ = nullptr;
    bool idleAttached_ = false;
    bool shownOnce_ = false;
    std::optional<QList<QByteArray>> startFiles_;
    Track nowTrack_;  // the last track StartTrack opened
    QByteArray soundFont_;
    int volumePercent_ = kFullVolume;
    bool paused_ = false;  // the track that plays is held; the play state stays 1
    int loops_ = 0;        // LOOPS: how many times a MIDI file's loop plays; 0 or less, not at all

    // Program state: numbers start at 0, texts empty.
    QByteArray strNowName;
    QByteArray strNowPath;
    QByteArray strDelName;
    QByteArray strDelPath;
    QByteArray strOpenDir;
    QByteArray strFindDrive;
    int intNowIndex = 0;
    int intPlayLength = 0;
    int intPlayState = 0;
    int intFileType = 0;
    int blnContinue = 0;
    int intContinue = 0;
    int blnRepeat = 0;
    int intRepeat = 0;
    int intAutoFind = 0;
    int intAutoPlay = 0;
    int intFront = 0;
    int intDelIndex = 0;
    int blnAllRepeat = 0;
    int intAllRepeat = 0;
};

}  // namespace tunelet
