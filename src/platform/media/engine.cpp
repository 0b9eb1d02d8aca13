#include "platform/media/engine.h"

#include "platform/error.h"
#include "platform/media/audiobackend.h"
#include "platform/media/audiooutput.h"
#include "platform/media/device.h"
#include "platform/media/mediafile.h"
#include "platform/media/messages.h"
#include "platform/media/midifile.h"

#include <algorithm>

namespace tunelet::media {

namespace {
constexpr std::int64_t kMsPerSecond = 1000;
// The rate the synth is prepared at ahead of any output; the system output always runs at it.
constexpr int kPreloadRateHz = 44100;

[[noreturn]] void fail(const char* message) {
    throw Error(QString::fromUtf8(message));
}
}  // namespace

Engine::Engine(std::unique_ptr<AudioOutput> output, std::function<void()> postNotice)
    : postNotice_(std::move(postNotice)), relay_(postNotice_), output_(std::move(output)) {}

Engine::~Engine() {
    // The output goes first, so the audio thread is done with device_ before it is destroyed.
    output_.reset();
}

void Engine::notice() {
    if (std::this_thread::get_id() == ownerThread_) {
        postNotice_();
    } else {
        relay_.raise();
    }
}

bool Engine::endPlayLocked() {
    if (!playing_) {
        return false;
    }
    playing_ = false;
    return true;
}

void Engine::requireOpenLocked() const {
    if (!device_) {
        fail(messages::kNoDeviceOpen);
    }
}

std::unique_ptr<Device> Engine::createDevice(const QByteArray& path) {
    MediaFile file(path);
    // Loaded ahead of the output, so that a missing module is told as such and not as a
    // missing sound device.
    AudioBackend& backend = audioBackend();
    if (!output_ || !output_->start(*this)) {
        fail(messages::kNoSoundDevice);
    }
    const int rateHz = output_->sampleRateHz();
    if (file.isMidi()) {
        const MidiFile midi = MidiFile::parse(file.readAll());
        return backend.openMidi(midi, rateHz);
    }
    return backend.openWave(file.takeDescriptor(), rateHz);
}

void Engine::open(const QByteArray& path) {
    if (close()) {
        notice();
    }
    // Parsing, decoding and SoundFont loading happen without the lock: the audio thread goes on.
    std::unique_ptr<Device> device = createDevice(path);
    const std::lock_guard lock(mutex_);
    device_ = std::move(device);
    sampleRateHz_ = output_->sampleRateHz();
    frame_ = 0;
    playing_ = false;
}

bool Engine::close() {
    std::unique_ptr<Device> old;
    bool cut = false;
    {
        const std::lock_guard lock(mutex_);
        cut = endPlayLocked();
        old = std::move(device_);
        frame_ = 0;
    }
    return cut;  // old is destroyed here, outside the lock
}

bool Engine::isOpen() const {
    const std::lock_guard lock(mutex_);
    return device_ != nullptr;
}

int Engine::lengthMs() const {
    const std::lock_guard lock(mutex_);
    requireOpenLocked();
    return device_->lengthMs();
}

void Engine::play() {
    bool cut = false;
    {
        const std::lock_guard lock(mutex_);
        requireOpenLocked();
        cut = endPlayLocked();
        if (frame_ >= device_->endFrame()) {
            frame_ = 0;
            device_->seek(0);
        }
        playing_ = true;
    }
    if (cut) {
        notice();
    }
}

void Engine::stop() {
    bool cut = false;
    {
        const std::lock_guard lock(mutex_);
        requireOpenLocked();
        cut = endPlayLocked();
        if (cut) {
            device_->release();
        }
    }
    if (cut) {
        notice();
    }
}

int Engine::positionMs() const {
    const std::lock_guard lock(mutex_);
    if (!device_) {
        return 0;
    }
    if (frame_ >= device_->endFrame()) {
        return device_->lengthMs();
    }
    // Rounded to nearest: a frame count cut down from a whole number of ms reads back as that.
    const std::int64_t ms = (frame_ * kMsPerSecond + sampleRateHz_ / 2) / sampleRateHz_;
    return static_cast<int>(std::min<std::int64_t>(ms, device_->lengthMs()));
}

void Engine::seek(int positionMs) {
    bool cut = false;
    {
        const std::lock_guard lock(mutex_);
        requireOpenLocked();
        cut = endPlayLocked();
        const std::int64_t ms = std::clamp(positionMs, 0, device_->lengthMs());
        // Rounded up, so that the position read back is the one asked for.
        const std::int64_t frame = (ms * sampleRateHz_ + kMsPerSecond - 1) / kMsPerSecond;
        frame_ = std::min(frame, device_->endFrame());
        device_->seek(frame_);
    }
    if (cut) {
        notice();
    }
}

void Engine::preloadSoundFont() {
    try {
        audioBackend().preloadSoundFont(kPreloadRateHz);
    } catch (const Error&) {
        // Only a head start: the open that needs the module tells the user it is missing.
    }
}

void Engine::render(float* out, int frameCount) noexcept {
    bool ended = false;
    {
        const std::lock_guard lock(mutex_);
        int done = 0;
        if (device_ && playing_) {
            done = static_cast<int>(
                std::clamp<std::int64_t>(device_->endFrame() - frame_, 0, frameCount));
            device_->render(out, done);
            frame_ += done;
            if (frame_ >= device_->endFrame()) {
                ended = endPlayLocked();
            }
        }
        if (device_) {
            device_->renderIdle(out + 2 * done, frameCount - done);
        } else {
            std::fill(out, out + 2 * frameCount, 0.0F);
        }
    }
    if (ended) {
        notice();
    }
}

}  // namespace tunelet::media
