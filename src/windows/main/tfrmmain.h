#pragma once

#include "tracklist/tracklist.h"

#include <QByteArray>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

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

class StatusBar;
class TrackBar;
class TfrmSetup;
class TfrmAbout;
struct TfrmMainTestAccess;

// What the main window needs from outside; tests supply their own.
struct MainWindowServices {
    platform::Dialogs* dialogs = nullptr;
    QByteArray programDir;    // the program file's folder, ending in "/"
    QByteArray setupIniPath;  // beside the program, or in the user's config folder
    std::unique_ptr<media::AudioOutput> audioOutput;
    std::function<void()> startVolumeControl;
    std::function<void(int ms)> sleepMs;  // the pause at the end of Find
};

// The main window: the track list, the transport and command buttons, the status bar and the
// pop-up menu. It owns all program state; every command is one of its handlers.
class TfrmMain : public QWidget {
    Q_OBJECT
    friend class TfrmSetup;
    friend class TfrmAbout;
    friend struct TfrmMainTestAccess;

  public:
    static constexpr int kDesignLeft = 181;
    static constexpr int kDesignTop = 110;
    static constexpr auto kSetupSection = "SETUP";  // the one section of setup.ini

    explicit TfrmMain(MainWindowServices services, QWidget* parent = nullptr);
    ~TfrmMain() override;
    TfrmMain(const TfrmMain&) = delete;
    TfrmMain& operator=(const TfrmMain&) = delete;

    // The other two windows, created after this one; the main window sizes them when first shown.
    void setSecondaryWindows(TfrmSetup* setup, TfrmAbout* about);

    // Controls, named as the form names them.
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
    QAction* N3 = nullptr;
    QAction* cmdChangeName = nullptr;
    QAction* cmdDelete = nullptr;
    QAction* N1 = nullptr;
    QAction* cmdSetup2 = nullptr;
    QAction* cmdVolume = nullptr;
    QAction* N2 = nullptr;
    QAction* cmdExit2 = nullptr;

    // The open dialog's settings; the dialog itself is shown through the dialogs service.
    struct OpenDialog {
        QByteArray InitialDir;
        QString Filter;
    } opdFileOpen;

    [[nodiscard]] TrackList& trackList() { return trackList_; }

    // Files from outside the window: the command line, a second start, a drop.
    enum class FirstPlays { Always, WhenNothingPlays };
    // Lists each regular .mid or .wav file as Open lists one, in the order given, without storing
    // DIR; leaves out anything else, saying how many in one message. Then the first of them
    // plays. Runs behind the error guard.
    void openFiles(const QList<QByteArray>& paths, FirstPlays when);
    // Files given at start: opened at the first idle moment in place of the start-up search.
    void openFilesAtStart(const QList<QByteArray>& paths);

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

  protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    void buildControls();
    void buildPopupMenu();
    void connectHandlers();
    // Runs a handler behind the error guard.
    template <class Handler>
    void run(Handler handler, QObject* sender);

    void readSettings();
    void writeSetting(const QByteArray& key, int value);
    void writeSetting(const QByteArray& key, const QByteArray& value);
    void applyStayOnTop();
    void StartTrack();
    // The folder listings come from cache, which serves this Find's later passes too.
    void GetDirList(platform::DirectoryCache& cache, QList<QByteArray>& list,
                    const QByteArray& directory);
    void stopAtTrackEnd();
    // The player reads the selected MIDI file ahead, so that Play starts it at once.
    void prepareSelected();
    void stepTrack(int step);
    // Steps 2 to 10 of Open for one chosen path.
    void appendOpened(const QByteArray& path);
    void listAndPlay(const QList<QByteArray>& paths, FirstPlays when);
    [[nodiscard]] QByteArray setupIniPath() const;
    // The folder of entry 0 as the path field shows it; empty when the list is.
    [[nodiscard]] QString topDirectory() const;

    MainWindowServices services_;
    TrackList trackList_;
    TfrmSetup* setupWindow_ = nullptr;
    TfrmAbout* aboutWindow_ = nullptr;
    bool idleAttached_ = false;
    bool shownOnce_ = false;
    std::optional<QList<QByteArray>> startFiles_;

    // Program state: numbers start at 0, texts empty.
    QByteArray strNowName;
    QByteArray strNowPath;
    QByteArray strDelName;
    QByteArray strDelPath;
    QByteArray strOpenDir;
    QByteArray strFindDrive;
    int intFileCount = 0;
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
