#include "engine/engine.h"

#include "engine/audiobackend.h"
#include "engine/audiooutput.h"
#include "engine/device.h"
#include "engine/finalmix.h"
#include "engine/mediafile.h"
#include "engine/messages.h"
#include "platform/error.h"

#include <algorithm>
#include <utility>

namespace tunelet::media {

namespace {
constexpr std::int64_t kMsPerSecond = 1000;
int preparationRate(const AudioOutput* output) {
    return output != nullptr && output->sampleRateHz() > 0 ? output->sampleRateHz() : kOutputRateHz;
}
}  // namespace

Engine::Engine(std::unique_ptr<AudioOutput> output, std::function<void()> postNotice)
    : postNotice_(std::move(postNotice)),
      relay_(postNotice_, [this] { suspendIfIdle(); }),
      output_(std::move(output)) {}

Engine::~Engine() {
    // The output goes first, so the audio thread is done with every device before they go.
    const std::lock_guard lock(outputMutex_);
    output_.reset();
}

bool Engine::startOutput() {
    const std::lock_guard lock(outputMutex_);
    return output_ && output_->start(*this);
}

void Engine::suspendIfIdle() {
    const std::lock_guard lock(outputMutex_);
    if (!output_) {
        return;
    }
    {
        const std::lock_guard mailbox(mailboxMutex_);
        if (mailbox_.seq != idleSeq_.load(std::memory_order_acquire)) {
            return;  // a command came since: it may want to be heard
        }
    }
    output_->suspend();
}

void Engine::notice() {
    if (std::this_thread::get_id() == ownerThread_) {
        postNotice_();
    } else {
        relay_.raise();
    }
}

template <typename Change>
std::uint64_t Engine::post(Change change) {
    const std::lock_guard lock(mailboxMutex_);
    ++mailbox_.seq;
    change(mailbox_);
    return mailbox_.seq;
}

bool Engine::cutPlay() {
    return activePlay_.exchange(0) != 0;
}

void Engine::requireOpen() const {
    if (!current_) {
        messages::fail(messages::kNoDeviceOpen);
    }
}

void Engine::collectRetired() {
    const std::uint64_t taken = takenSeq_.load(std::memory_order_acquire);
    std::erase_if(retired_, [taken](const auto& entry) { return entry.first <= taken; });
}

std::unique_ptr<Device> Engine::createDevice(const QByteArray& path) {
    // The file's first reads happen off this (the UI) thread, with a bound.
    MediaFile file = MediaFile::openAnswering(path);
    // Loaded ahead of the output, so that a missing module is told as such and not as a
    // missing sound device.
    AudioBackend& backend = this->backend();
    if (!startOutput()) {
        messages::fail(messages::kNoSoundDevice);
    }
    const int rateHz = output_->sampleRateHz();
    if (!mix_) {
        // Before any device is handed over: nothing is rendered unlimited.
        mix_ = std::make_unique<FinalMix>(rateHz);
        outputMix_.store(mix_.get(), std::memory_order_release);
    }
    if (file.isMidi()) {
        return backend.openMidi(file, rateHz, loops_);
    }
    return backend.openWave(file.takeDescriptor(), rateHz);
}

void Engine::open(const QByteArray& path) {
    if (close()) {
        notice();
    }
    // Reading, parsing and decoding the header happen here; the audio thread goes on meanwhile.
    std::unique_ptr<Device> device = createDevice(path);
    Device* raw = device.get();
    post([raw](Desired& d) {
        d.deviceSeq = d.seq;
        d.device = raw;
        d.playing = false;
        d.paused = false;
    });
    paused_ = false;
    current_ = std::move(device);
    // The output may have been suspended since createDevice() started it; the audio thread must
    // take the device for the synth to be made ready for it.
    (void)startOutput();
    sampleRateHz_ = output_->sampleRateHz();
    heldFrame_ = 0;
    heldUntilSeq_ = kNever;
}

bool Engine::close() {
    const bool cut = cutPlay();
    if (current_) {
        const std::uint64_t seq = post([](Desired& d) {
            d.deviceSeq = d.seq;
            d.device = nullptr;
            d.playing = false;
            d.paused = false;
        });
        retired_.emplace_back(seq, std::move(current_));
    }
    paused_ = false;
    heldFrame_.reset();
    collectRetired();
    return cut;
}

int Engine::lengthMs() const {
    requireOpen();
    return current_->lengthMs();
}

std::shared_ptr<const FileTexts> Engine::texts() const {
    return current_ ? current_->texts() : nullptr;
}

std::int64_t Engine::positionFrame() const {
    if (heldFrame_ && takenSeq_.load(std::memory_order_acquire) < heldUntilSeq_) {
        return *heldFrame_;
    }
    return publishedFrame_.load(std::memory_order_acquire);
}

int Engine::positionMs() const {
    if (!current_) {
        return 0;
    }
    const std::int64_t frame = positionFrame();
    if (frame >= current_->endFrame()) {
        return current_->lengthMs();
    }
    // Rounded to nearest: a frame count cut down from a whole number of ms reads back as that.
    const std::int64_t ms = (frame * kMsPerSecond + sampleRateHz_ / 2) / sampleRateHz_;
    return static_cast<int>(std::min<std::int64_t>(ms, current_->lengthMs()));
}

void Engine::play() {
    requireOpen();
    collectRetired();
    const std::uint64_t id = ++playCount_;
    const bool cut = activePlay_.exchange(id) != 0;
    // Played to the end, a play starts over; the audio thread checks again, as it may have got
    // there since.
    const bool rewind = positionFrame() >= current_->endFrame();
    const std::uint64_t seq = post([rewind, id](Desired& d) {
        if (rewind) {
            d.seekSeq = d.seq;
            d.seekFrame = 0;
        }
        d.playSeq = d.seq;
        d.playId = id;
        d.playing = true;
        d.paused = false;
    });
    paused_ = false;
    if (rewind) {
        heldFrame_ = 0;
    }
    heldUntilSeq_ = seq;
    if (cut) {
        notice();
    }
    if (!startOutput() && cutPlay()) {
        notice();  // the device is gone: nothing will end this play, so it is answered here
    }
}

void Engine::stop() {
    requireOpen();
    collectRetired();
    if (!cutPlay()) {
        return;
    }
    // The position stays where the play was cut, whatever the audio thread renders meanwhile.
    heldFrame_ = positionFrame();
    heldUntilSeq_ = kNever;
    post([](Desired& d) {
        d.releaseSeq = d.seq;
        d.playing = false;
        d.paused = false;
    });
    paused_ = false;
    notice();
}

void Engine::seek(int positionMs) {
    requireOpen();
    collectRetired();
    const bool cut = cutPlay();
    const std::int64_t ms = std::clamp(positionMs, 0, current_->lengthMs());
    // Rounded up, so that the position read back is the one asked for.
    const std::int64_t frame =
        std::min((ms * sampleRateHz_ + kMsPerSecond - 1) / kMsPerSecond, current_->endFrame());
    post([frame](Desired& d) {
        d.seekSeq = d.seq;
        d.seekFrame = frame;
        d.playing = false;
        d.paused = false;
    });
    paused_ = false;
    heldFrame_ = frame;
    heldUntilSeq_ = kNever;
    if (cut) {
        notice();
    }
}

void Engine::pause() {
    requireOpen();
    collectRetired();
    if (paused_ || activePlay_.load() == 0) {
        return;
    }
    paused_ = true;
    // The position stays where the pause came, whatever the fade out plays meanwhile: the few
    // frames of the fade count from the resume on.
    heldFrame_ = positionFrame();
    heldUntilSeq_ = kNever;
    post([](Desired& d) { d.paused = true; });
}

void Engine::resume() {
    requireOpen();
    // A seek since, or the end reached just before the pause, left no play to hold.
    if (!isPaused()) {
        play();
        return;
    }
    collectRetired();
    paused_ = false;
    heldFrame_ = positionFrame();
    heldUntilSeq_ = post([](Desired& d) { d.paused = false; });
    // Held long enough, the output was suspended.
    if (!startOutput() && cutPlay()) {
        notice();
    }
}

bool Engine::isPaused() const {
    return paused_ && activePlay_.load() != 0;
}

void Engine::setVolume(double linear) {
    volume_.store(static_cast<float>(std::clamp(linear, 0.0, 1.0)), std::memory_order_relaxed);
}

void Engine::preloadSoundFont() {
    try {
        backend().preloadSoundFont(preparationRate(output_.get()));
    } catch (const Error&) {
        // Only a head start: the open that needs the module tells the user it is missing.
    }
}

AudioBackend& Engine::backend() {
    AudioBackend& backend = audioBackend();
    if (chosenSoundFont_) {
        backend.chooseSoundFont(*std::exchange(chosenSoundFont_, std::nullopt));
    }
    return backend;
}

void Engine::chooseSoundFont(const QByteArray& path) {
    // Told the module when it is first needed: loading it costs the start of the program the
    // dozens of libraries it brings.
    chosenSoundFont_ = path;
}

void Engine::changeSoundFont(const QByteArray& path,
                             const std::function<void(const std::optional<QString>&)>& done) {
    try {
        backend().changeSoundFont(path, preparationRate(output_.get()), done);
    } catch (const Error& e) {
        done(e.message());
    }
}

void Engine::prepare(const QByteArray& path) {
    try {
        backend().prepareMidi(path, preparationRate(output_.get()));
    } catch (const Error&) {
        // Only a head start, as above.
    }
}

void Engine::takeCommands() {
    std::unique_lock lock(mailboxMutex_, std::try_to_lock);
    if (!lock.owns_lock()) {
        return;  // the owner is posting: its commands come at the next block
    }
    const Desired d = mailbox_;
    lock.unlock();
    if (d.seq == taken_.seq) {
        return;
    }
    // A stop of a play held silent must stay silent: what was sounding is cut, not let ring out.
    const bool heldSilent = holding_ && fade_ == 0;
    if (d.deviceSeq != taken_.deviceSeq) {
        if (playingDevice_ != nullptr) {
            playingDevice_->leave();
        }
        playingDevice_ = d.device;
        if (playingDevice_ != nullptr) {
            playingDevice_->attach();
        }
        frame_ = 0;
        playing_ = false;
    }
    // A command given before the device it was meant for was replaced is void.
    const auto fresh = [&d](std::uint64_t was, std::uint64_t now) {
        return now != was && now > d.deviceSeq;
    };
    if (playingDevice_ != nullptr) {
        if (fresh(taken_.seekSeq, d.seekSeq)) {
            playingDevice_->seek(d.seekFrame);
            frame_ = d.seekFrame;
            playing_ = false;
        }
        if (fresh(taken_.releaseSeq, d.releaseSeq) && playing_) {
            if (heldSilent) {
                playingDevice_->seek(frame_);
            } else {
                playingDevice_->release();
            }
            playing_ = false;
        }
        if (fresh(taken_.playSeq, d.playSeq) && d.playing) {
            if (frame_ >= playingDevice_->endFrame()) {
                playingDevice_->seek(0);
                frame_ = 0;
            }
            playing_ = true;
            fade_ = kFadeFrames;
            renderingId_ = d.playId;
        } else if (!d.playing) {
            playing_ = false;
        }
    }
    holding_ = playing_ && d.paused;
    if (!playing_) {
        fade_ = kFadeFrames;
    }
    taken_ = d;
    publishedFrame_.store(frame_, std::memory_order_release);
    takenSeq_.store(d.seq, std::memory_order_release);
}

void Engine::render(float* out, int frameCount) noexcept {
    takeCommands();
    renderTaken(out, frameCount);
    finish(out, frameCount);
}

void Engine::finish(float* out, int frameCount) {
    const bool quiet = !playing_ || (holding_ && fade_ == 0);
    const bool silent =
        quiet && std::all_of(out, out + 2 * frameCount, [](float s) { return s == 0.0F; });
    applyVolume(out, frameCount);
    silentFrames_ = silent ? silentFrames_ + frameCount : 0;
    FinalMix* mix = outputMix_.load(std::memory_order_acquire);
    if (mix != nullptr) {
        mix->process(out, frameCount);
    }
    // Idle once what still rings has rung out and the limiter's delay holds nothing more.
    const int delay = mix != nullptr ? mix->latencyFrames() : 0;
    if (silentFrames_ > delay && idleToldSeq_ != taken_.seq) {
        idleToldSeq_ = taken_.seq;
        idleSeq_.store(taken_.seq, std::memory_order_release);
        relay_.raiseIdle();
    }
}

void Engine::renderSettled(float* out, int frameCount) noexcept {
    takeCommands();
    if (playingDevice_ != nullptr) {
        playingDevice_->waitReady(frameCount);
    }
    renderTaken(out, frameCount);
    finish(out, frameCount);
}

void Engine::renderTaken(float* out, int frameCount) {
    Device* device = playingDevice_;
    if (device == nullptr) {
        std::fill(out, out + 2 * frameCount, 0.0F);
        return;
    }
    bool ended = false;
    int done = 0;
    if (playing_) {
        std::int64_t left = device->endFrame() - frame_;
        if (holding_) {
            // What is left of the fade, short of the end: the play is to end after a resume.
            left = std::min<std::int64_t>(left - 1, fade_);
        }
        done = static_cast<int>(std::clamp<std::int64_t>(left, 0, frameCount));
        frame_ += device->render(out, done);
        fade(out, done);
        const Device::Trouble trouble = device->trouble();
        if (trouble == Device::Trouble::endedEarly) {
            frame_ = device->endFrame();  // an end like any other, for whoever waits for one
        }
        if (frame_ >= device->endFrame() || trouble == Device::Trouble::noAnswer) {
            playing_ = false;
            std::uint64_t expected = renderingId_;
            // Fails when the owner cut this play meanwhile: its notice is already on its way.
            ended = activePlay_.compare_exchange_strong(expected, 0);
            if (ended && trouble == Device::Trouble::noAnswer) {
                noAnswer_.store(true, std::memory_order_release);
            }
        }
    }
    if (holding_) {
        // Held: the device is left as it is, for the resume to go on from.
        if (done < frameCount) {
            fade_ = 0;
        }
        std::fill(out + 2 * done, out + 2 * frameCount, 0.0F);
    } else {
        device->renderIdle(out + 2 * done, frameCount - done);
    }
    publishedFrame_.store(frame_, std::memory_order_release);
    if (ended) {
        notice();
    }
}

void Engine::fade(float* out, int frameCount) {
    if (!holding_ && fade_ == kFadeFrames) {
        return;  // as nearly always: the file as it is
    }
    for (int i = 0; i < frameCount; ++i) {
        fade_ = holding_ ? std::max(fade_ - 1, 0) : std::min(fade_ + 1, kFadeFrames);
        const float gain = static_cast<float>(fade_) / kFadeFrames;
        out[2 * i] *= gain;
        out[2 * i + 1] *= gain;
    }
}

void Engine::applyVolume(float* out, int frameCount) {
    const float wanted = volume_.load(std::memory_order_relaxed);
    if (wanted == 1.0F && heardVolume_ == 1.0F) {
        return;
    }
    const float from = heardVolume_;
    for (int i = 0; i < frameCount; ++i) {
        const float gain =
            from + (wanted - from) * static_cast<float>(i + 1) / static_cast<float>(frameCount);
        out[2 * i] *= gain;
        out[2 * i + 1] *= gain;
    }
    heardVolume_ = wanted;
}

}  // namespace tunelet::media
