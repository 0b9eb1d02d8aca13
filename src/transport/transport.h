#pragma once

#include "transport/callqueue.h"
#include "transport/transportstate.h"

#include <QByteArray>
#include <QList>
#include <QObject>

#include <chrono>
#include <functional>
#include <optional>

namespace tunelet {

namespace media {
class MediaPlayer;
}

// The transport as the main window last showed it: what plays, where, whether it plays, the
// volume, the play modes, the list's count and selection and which controls are enabled. The
// desktop's media controls, the window and the screen reader read this one state and follow it by
// the change signals. The window is its only writer: it runs the commands and publishes after
// each one. Callers from outside the window drive the player through the intents, which wait in
// the call queue until no command or box of the window runs, then ask the window to run the
// handler a click runs, and only while that control is enabled. Owns the call queue.
class Transport : public QObject {
    Q_OBJECT

  public:
    explicit Transport(QObject* parent = nullptr);

    // What the window showed after its last command.
    [[nodiscard]] const TransportState& state() const { return state_; }
    [[nodiscard]] PlayStatus status() const { return state_.status; }
    [[nodiscard]] bool playing() const { return state_.status == PlayStatus::Playing; }
    [[nodiscard]] bool paused() const { return state_.status == PlayStatus::Paused; }
    [[nodiscard]] const std::optional<Track>& track() const { return state_.track; }
    [[nodiscard]] double volume() const { return state_.volume; }
    [[nodiscard]] PlayModes modes() const { return state_.modes; }
    [[nodiscard]] Loop loop() const { return loopOf(state_.modes); }
    [[nodiscard]] int count() const { return state_.count; }
    [[nodiscard]] int selected() const { return state_.selected; }
    [[nodiscard]] TransportControls controls() const { return state_.controls; }
    // Seeking is possible while the bar is enabled over a track the player holds: after a failed
    // open the bar stays enabled with nothing to seek in.
    [[nodiscard]] bool seekable() const { return state_.controls.position && state_.track; }
    // Where the track is now, read from the player as it plays or where it holds; 0 while
    // stopped, where the next play starts.
    [[nodiscard]] int positionMs() const;

    // The window's side. It names the player the position is read from, publishes its state
    // after each command (the signals below go out only for what changed), tells of each seek,
    // and brackets every command it runs.
    void setPlayer(const media::MediaPlayer* player) { player_ = player; }
    void publish(const TransportState& now);
    void tellSeek(int positionMs) { emit seeked(positionMs); }
    void beginCommand() { ++commandDepth_; }
    void endCommand();
    // A command is running, perhaps waiting in a box for its user; commandsDone() follows the
    // end of the last one.
    [[nodiscard]] bool runningCommand() const { return commandDepth_ > 0; }

    // Intents. Each is queued and checks what it needs when it runs, not when it came: the
    // window may have moved on in between. False when the queue refused it.
    // Plays on a paused track; else starts the selected track unless one plays (never restarts
    // it, as the window's Play does).
    bool play();
    bool pause();      // holds a track that plays where it is
    bool playPause();  // pauses a track that plays, else plays
    bool stop();
    bool next();
    bool previous();
    // Moves the playing track by offset; past its end the next track plays, where there is one.
    bool seekBy(std::chrono::microseconds offset);
    // Moves the track that start names to position; a call meant for a track gone since, or for
    // a place outside the track, does nothing.
    bool setPosition(int start, std::chrono::microseconds position);
    // Lists the files as the window lists files from outside, the first of them playing at once;
    // Raise::First shows the window to the user before.
    enum class Raise { No, First };
    bool openFiles(const QList<QByteArray>& paths, Raise raise = Raise::No);
    bool raise();
    // Sets the play modes to what repeats, as the pop-up menu's items do.
    bool setLoop(Loop wanted);
    // Sets the volume, linear from 0.0 to 1.0; a value outside is taken as the nearest end, one
    // that is not a number does nothing. Several in a row while the first waits are one.
    bool setVolume(double linear);
    // Ends the program: by ending when it is set (not queued behind a box: ending never waits for
    // the user, but still after the caller has its answer), else by the window's Exit.
    void quit();
    void setEnding(std::function<void()> ending) { ending_ = std::move(ending); }

  signals:
    void statusChanged();
    void trackChanged();
    void volumeChanged();
    void modesChanged();
    void listChanged();  // the count or the selection
    void controlsChanged();
    // A seek moved the playing track; positionMs is where it plays on from.
    void seeked(int positionMs);
    void commandsDone();

    // What the intents ask of the window, each the run of one handler.
    void playRequested();
    void pauseRequested();
    void resumeRequested();
    void stopRequested();
    void nextRequested();
    void previousRequested();
    void positionRequested(int positionMs);  // moves the position bar as the user does
    void filesRequested(const QList<QByteArray>& paths);
    void raiseRequested();
    void exitRequested();
    void loopRequested(tunelet::Loop wanted);  // runs the menu's mode items as needed
    void volumeRequested(double linear);       // within 0.0 to 1.0

  private:
    // Queues work with the bytes of data it holds.
    bool later(std::function<void()> work, std::size_t bytes = 0);
    // Emits request while control is enabled.
    void press(bool TransportControls::*control, void (Transport::*request)());

    TransportState state_;
    const media::MediaPlayer* player_ = nullptr;
    int commandDepth_ = 0;  // commands running, one inside another's box
    std::function<void()> ending_;
    std::optional<double> wantedVolume_;  // while its call waits in the queue
    CallQueue calls_{*this};
};

}  // namespace tunelet
