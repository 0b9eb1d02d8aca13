#pragma once

#include "engine/audiosource.h"
#include "engine/noticerelay.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace tunelet::media {

class AudioBackend;
class AudioOutput;
class Device;
class FinalMix;
struct FileTexts;

// The state machine behind MediaPlayer: which device is open, whether it plays, and where.
//
// Threads: every call but render() comes from the owner's (UI) thread; render() comes from the
// output's (audio) thread. They never wait for each other. The owner hands its commands over as
// a desired state in a mailbox that either side holds only to copy a few words (the audio thread
// does not even wait for it: it tries, and takes the commands at its next block otherwise); the
// audio thread publishes its position in atomics. A device belongs to the audio thread from the
// command that installs it until a later command replaces it has been taken; the owner destroys
// it only then.
//
// Each play is answered by exactly one notice: whoever ends it (the end of the file on the audio
// thread, or stop/seek/play/open/close on the owner's) swaps the play's id out of activePlay_,
// so only one can.
class Engine final : public AudioSource {
  public:
    // postNotice queues the notice to the owner's thread; it is called from any thread.
    Engine(std::unique_ptr<AudioOutput> output, std::function<void()> postNotice);
    ~Engine() override;
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    void open(const QByteArray& path);
    // How many times a MIDI file's loop plays from the next open on (0: straight through).
    void setLoops(int loops) { loops_ = loops; }
    // Closes the open file; returns true when that cut a play short, without posting its notice.
    bool close();
    [[nodiscard]] bool isOpen() const { return current_ != nullptr; }
    [[nodiscard]] int lengthMs() const;
    [[nodiscard]] std::shared_ptr<const FileTexts> texts() const;  // null when nothing is open
    void play();
    void stop();
    [[nodiscard]] int positionMs() const;
    void seek(int positionMs);
    // Holds the play that runs where it is, fading it out over kFadeFrames; the play stays
    // active. resume() plays it on, fading in; with no play held, it is play().
    void pause();
    void resume();
    [[nodiscard]] bool isPaused() const;
    void setVolume(double linear);
    void preloadSoundFont();
    void chooseSoundFont(const QByteArray& path);
    // done is called on another thread, or at once when the audio module cannot be had.
    void changeSoundFont(const QByteArray& path,
                         const std::function<void(const std::optional<QString>&)>& done);
    void prepare(const QByteArray& path);
    // Whether a play has ended since the last call because its file stopped answering (its
    // notice is posted, or on its way).
    [[nodiscard]] bool takeNoAnswer() {
        return noAnswer_.exchange(false, std::memory_order_acquire);
    }

    void render(float* out, int frameCount) noexcept override;
    void renderSettled(float* out, int frameCount) noexcept override;

  private:
    static constexpr std::uint64_t kNever = std::numeric_limits<std::uint64_t>::max();
    // A pause and a resume glide over this many frames (some 6 ms), so that neither clicks.
    static constexpr int kFadeFrames = 256;

    // What the owner wants; each field carries the number of the command that set it last.
    struct Desired {
        std::uint64_t seq = 0;
        std::uint64_t deviceSeq = 0;
        Device* device = nullptr;
        std::uint64_t seekSeq = 0;
        std::int64_t seekFrame = 0;
        std::uint64_t releaseSeq = 0;
        std::uint64_t playSeq = 0;
        std::uint64_t playId = 0;
        bool playing = false;
        bool paused = false;  // a play held where it is
    };

    // Owner's side.
    // The module, loaded on the first call, with the SoundFont chosen before that told to it.
    AudioBackend& backend();
    std::unique_ptr<Device> createDevice(const QByteArray& path);
    template <typename Change>
    std::uint64_t post(Change change);
    bool cutPlay();
    void requireOpen() const;
    [[nodiscard]] std::int64_t positionFrame() const;
    void collectRetired();
    void notice();

    // Audio thread's side.
    void takeCommands();
    void renderTaken(float* out, int frameCount);
    // The gain of a pause or a resume on frames of the file, gliding towards silence or back.
    void fade(float* out, int frameCount);
    // The user's volume on the mix, gliding from the last block's to the one set now.
    void applyVolume(float* out, int frameCount);
    // The final mix (the limiter), then whether the output has fallen idle.
    void finish(float* out, int frameCount);

    // Starts (or restarts) the output; false when no device can be had.
    bool startOutput();
    // On the relay's thread: closes the output if no command came since it fell idle.
    void suspendIfIdle();

    std::function<void()> postNotice_;
    const std::thread::id ownerThread_ = std::this_thread::get_id();

    // Owned by the owner's thread.
    std::unique_ptr<Device> current_;
    std::vector<std::pair<std::uint64_t, std::unique_ptr<Device>>> retired_;
    int sampleRateHz_ = 0;
    std::optional<std::int64_t> heldFrame_;  // what position() reads until heldUntilSeq_ is taken
    std::uint64_t heldUntilSeq_ = kNever;
    std::uint64_t playCount_ = 0;
    bool paused_ = false;                        // pause() was the last of the commands on the play
    std::unique_ptr<FinalMix> mix_;              // made for the output's rate once it has one
    std::optional<QByteArray> chosenSoundFont_;  // not yet told to the module
    int loops_ = 0;

    std::mutex mailboxMutex_;
    Desired mailbox_;

    // Owned by the audio thread.
    Desired taken_;
    Device* playingDevice_ = nullptr;
    std::int64_t frame_ = 0;
    bool playing_ = false;
    bool holding_ = false;      // the play is paused: nothing more of the file once faded out
    int fade_ = kFadeFrames;    // where the fade stands: kFadeFrames is full sound, 0 silence
    float heardVolume_ = 1.0F;  // the volume the last block ended at
    std::uint64_t renderingId_ = 0;

    // Shared.
    std::atomic<std::uint64_t> takenSeq_ = 0;
    std::atomic<std::int64_t> publishedFrame_ = 0;
    std::atomic<std::uint64_t> activePlay_ = 0;
    std::atomic<FinalMix*> outputMix_ = nullptr;
    std::atomic<std::uint64_t> idleSeq_ = kNever;  // the last command taken before falling idle
    std::atomic<float> volume_ = 1.0F;
    std::atomic<bool> noAnswer_ = false;

    // The audio thread's: how long everything it rendered has been silence while not playing,
    // and the command after which it last told the relay so.
    std::int64_t silentFrames_ = 0;
    std::uint64_t idleToldSeq_ = kNever;

    // Held by whoever starts or suspends the output (the owner, the relay).
    std::mutex outputMutex_;

    NoticeRelay relay_;
    // Last, so it is destroyed first: once it is gone nothing calls render() any more.
    std::unique_ptr<AudioOutput> output_;
};

}  // namespace tunelet::media
