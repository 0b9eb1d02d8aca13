#pragma once

#include <QByteArray>
#include <QObject>

#include <atomic>
#include <memory>
#include <mutex>

namespace tunelet::media {

class AudioOutput;
class Engine;
struct FileTexts;

// Plays one file at a time on the device its content fits (MIDI sequencer or wave device).
// Times are milliseconds. Every play() is answered by exactly one notify(), delivered on the
// thread that owns this object after the call that caused it has returned. Failures are thrown
// as tunelet::Error with a Japanese message.
//
// The product passes makeSystemAudioOutput(); tests pass a ManualClockOutput and move time with
// its advance(). A play cut short by the destructor is answered from the destructor itself,
// synchronously (nothing can be posted for an object that is going away): disconnect first if
// the receiver must not hear it.
class MediaPlayer : public QObject {
    Q_OBJECT
  public:
    explicit MediaPlayer(std::unique_ptr<AudioOutput> output, QObject* parent = nullptr);
    ~MediaPlayer() override;
    MediaPlayer(const MediaPlayer&) = delete;
    MediaPlayer& operator=(const MediaPlayer&) = delete;

    void setFileName(const QByteArray& path) { fileName_ = path; }
    [[nodiscard]] const QByteArray& fileName() const { return fileName_; }

    // Closes the file open before (cutting its play short), then opens fileName().
    void open();
    // How many times a MIDI file that marks a loop plays it before the pass that fades out, for
    // the files opened from now on; 0 (the start) plays every file straight through. The length
    // covers it all.
    void setLoops(int loops);
    [[nodiscard]] bool isOpen() const;
    [[nodiscard]] int length() const;  // throws "No MCI device open" when nothing is open
    // What the open file says of itself (its title, words...), read with it; null when nothing
    // is open.
    [[nodiscard]] std::shared_ptr<const FileTexts> texts() const;
    void play();                         // rewinds first when position() == length()
    void stop();                         // throws when nothing is open
    [[nodiscard]] int position() const;  // 0 when nothing is open
    void setPosition(
        int positionMs);  // seek; leaves the device stopped; throws when nothing is open
    // Holds the play where it is: the sound stops at once (over a few milliseconds, so that it
    // does not click), the position stays, and the synth keeps what sounds, so that resume() goes
    // on seamlessly. The play is not over: its one notice comes when it ends after a resume, or
    // when a stop, seek, play or open cuts it. Does nothing unless a play runs.
    void pause();
    // Plays on from where pause() held the play, the sound coming back over a few milliseconds;
    // with no play held (a seek cut it since), as play(). Throws when nothing is open.
    void resume();
    [[nodiscard]] bool isPaused() const;
    // The volume of all that plays, linear from 0.0 to 1.0, applied to the mix before the
    // limiter; a change glides there over one block of the output, so that it does not click.
    void setVolume(double linear);

    // Starts loading the General MIDI SoundFont on a background thread, so the first MIDI open
    // does not wait for it. Safe to call more than once.
    void preloadSoundFont();
    // The SoundFont MIDI files play with from now on (empty: TUNELET_SOUNDFONT, else the
    // system's General MIDI SoundFont), loaded when first needed or preloaded. For the start,
    // before anything plays: it is not checked here, and the open that needs it says what is
    // wrong with it.
    void setSoundFont(const QByteArray& path);
    // Loads the SoundFont at path in the background while the one in use goes on: the caller
    // never waits for it. Once it is loaded, MIDI files opened later play with it and
    // soundFontChanged(path) follows; a SoundFont that cannot be used changes nothing and
    // soundFontFailed(path, message naming it) follows. Only the last of several changes asked
    // for in a row is taken up once loaded, but each failure is told.
    void changeSoundFont(const QByteArray& path);
    // Reads the MIDI file at path and loads what it plays with, in the background, so that
    // opening it soon after is quick (a track is selected before it is played). Never throws;
    // other files are left alone.
    void prepare(const QByteArray& path);

  signals:
    void notify();
    // The play ended because its file stopped answering (a disk gone quiet): after its notify(),
    // with the message to show.
    void failed(const QString& message);
    void soundFontChanged(const QByteArray& path);
    void soundFontFailed(const QByteArray& path, const QString& message);

  protected:
    void customEvent(QEvent* event) override;

  private:
    QByteArray fileName_;
    // Each event posted from another thread is counted (release) after it is made and read
    // (acquire) before it is looked at. Qt's queue already orders the two, but through locks a
    // race checker cannot see; this makes the hand-over of the event's memory explicit. Before
    // engine_: its relay thread posts through it.
    std::atomic<unsigned> noticesPosted_ = 0;
    // Where the outcome of a SoundFont change is posted from the loading thread; cleared when
    // the player goes, so that an outcome arriving later is dropped.
    struct SoundFontOutcomes {
        std::mutex mutex;
        MediaPlayer* player = nullptr;
    };
    std::shared_ptr<SoundFontOutcomes> soundFontOutcomes_;
    std::unique_ptr<Engine> engine_;
};

}  // namespace tunelet::media
