#include "engine/module/readahead.h"

#include "engine/messages.h"
#include "platform/patience.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace tunelet::media {

namespace {
constexpr int kStereo = 2;
constexpr int kBytesPerStereoFrame = kStereo * static_cast<int>(sizeof(float));
constexpr int kResamplerPaddingSlots = 2;
constexpr int kFrameBits = 40;
constexpr std::uint64_t kFrameMask = (std::uint64_t{1} << kFrameBits) - 1;
constexpr std::uint32_t kEpochMask = 0xFFFFFF;
constexpr auto kWaiterNap = std::chrono::microseconds(100);

// The steady clock, which has run a while by the time anything plays: 0 stands for no read.
std::int64_t nowNs() noexcept {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
}  // namespace

ReadAhead::ReadAhead(platform::FileDescriptor fd, SNDFILE* file, int channels, Downmix downmix,
                     int sourceRateHz, int outputRateHz)
    : fd_(std::move(fd)),
      file_(file),
      readBuffer_(static_cast<std::size_t>(kSlotFrames) * channels),
      stereoBuffer_(static_cast<std::size_t>(kSlotFrames) * kStereo),
      channels_(channels),
      downmix_(std::move(downmix)),
      sourceRateHz_(sourceRateHz),
      outputRateHz_(outputRateHz),
      ring_(std::make_unique<std::array<Slot, kSlots>>()) {
    if (sourceRateHz_ != outputRateHz_) {
        resampler_.reset(SDL_NewAudioStream(AUDIO_F32SYS, kStereo, sourceRateHz_, AUDIO_F32SYS,
                                            kStereo, outputRateHz_));
        if (!resampler_) {
            messages::fail(messages::kNotPlayable);
        }
    }
}

ReadAhead::~ReadAhead() = default;

void ReadAhead::start() {
    std::thread([self = shared_from_this()] { self->run(); }).detach();
}

void ReadAhead::abandon() {
    abandoned_.store(true, std::memory_order_release);
    ring();
}

void ReadAhead::ring() noexcept {
    // A futex wake when the reader sleeps, nothing at all otherwise: fine on the audio thread.
    bell_.fetch_add(1);
    bell_.notify_one();
}

int ReadAhead::readStereo(float* out, int frameCount) {
    const auto got = static_cast<int>(sf_readf_float(file_.get(), readBuffer_.data(), frameCount));
    for (int i = 0; i < got; ++i) {
        const float* frame = readBuffer_.data() + static_cast<std::ptrdiff_t>(i) * channels_;
        if (channels_ <= kStereo) {
            out[kStereo * i] = frame[0];
            out[kStereo * i + 1] = channels_ > 1 ? frame[1] : frame[0];
            continue;
        }
        float left = 0.0F;
        float right = 0.0F;
        for (int ch = 0; ch < channels_; ++ch) {
            left += frame[ch] * downmix_[ch][0];
            right += frame[ch] * downmix_[ch][1];
        }
        out[kStereo * i] = left;
        out[kStereo * i + 1] = right;
    }
    return std::max(got, 0);
}

int ReadAhead::decode(Slot& slot) {
    if (!resampler_) {
        return readStereo(slot.samples.data(), kSlotFrames);
    }
    SDL_AudioStream* stream = resampler_.get();
    while (!sourceDrained_ &&
           SDL_AudioStreamAvailable(stream) < kSlotFrames * kBytesPerStereoFrame) {
        const int got = readStereo(stereoBuffer_.data(), kSlotFrames);
        if (got == 0) {
            // SDL holds back the last stretch of input for its filter and a flush does not
            // release it; silence after the end pushes it out.
            std::fill(stereoBuffer_.begin(), stereoBuffer_.end(), 0.0F);
            for (int i = 0; i < kResamplerPaddingSlots; ++i) {
                SDL_AudioStreamPut(stream, stereoBuffer_.data(),
                                   kSlotFrames * kBytesPerStereoFrame);
            }
            SDL_AudioStreamFlush(stream);
            sourceDrained_ = true;
        } else {
            SDL_AudioStreamPut(stream, stereoBuffer_.data(), got * kBytesPerStereoFrame);
        }
    }
    const int bytes =
        SDL_AudioStreamGet(stream, slot.samples.data(), kSlotFrames * kBytesPerStereoFrame);
    return std::max(bytes, 0) / kBytesPerStereoFrame;
}

void ReadAhead::run() {
    while (!abandoned_.load(std::memory_order_acquire)) {
        // Read before looking for work: a ring after the look wakes the wait below at once.
        const int bell = bell_.load();
        const std::uint64_t request = request_.load(std::memory_order_acquire);
        const auto epoch = static_cast<std::uint32_t>(request >> kFrameBits);
        if (epoch != readerEpoch_) {
            readerEpoch_ = epoch;
            const auto frame = static_cast<std::int64_t>(request & kFrameMask);
            sf_seek(file_.get(), frame * sourceRateHz_ / outputRateHz_, SEEK_SET);
            if (resampler_) {
                SDL_AudioStreamClear(resampler_.get());
            }
            sourceDrained_ = false;
            readerAtEnd_ = false;
        }
        const std::uint64_t written = written_.load(std::memory_order_relaxed);
        if (readerAtEnd_ || written - read_.load(std::memory_order_acquire) >= kSlots) {
            bell_.wait(bell);
            continue;
        }
        Slot& slot = (*ring_)[written % kSlots];
        slot.epoch = readerEpoch_;
        readingSinceNs_.store(nowNs(), std::memory_order_relaxed);
        slot.frames = decode(slot);
        readingSinceNs_.store(0, std::memory_order_relaxed);
        if (slot.frames == 0) {
            readerAtEnd_ = true;
            endEpoch_.store(readerEpoch_, std::memory_order_release);
            continue;
        }
        written_.store(written + 1, std::memory_order_release);
    }
}

void ReadAhead::seek(std::int64_t frame) {
    epoch_ = (epoch_ + 1) & kEpochMask;
    offsetInSlot_ = 0;
    request_.store(
        (std::uint64_t{epoch_} << kFrameBits) | (static_cast<std::uint64_t>(frame) & kFrameMask),
        std::memory_order_release);
    dropStale();
    ring();
}

void ReadAhead::dropStale() {
    const std::uint64_t written = written_.load(std::memory_order_acquire);
    const std::uint64_t before = read_.load(std::memory_order_relaxed);
    std::uint64_t read = before;
    while (read < written && (*ring_)[read % kSlots].epoch != epoch_) {
        ++read;
        offsetInSlot_ = 0;
    }
    if (read != before) {
        read_.store(read, std::memory_order_release);
        ring();
    }
}

int ReadAhead::read(float* out, int frameCount, bool& atEnd) {
    atEnd = false;
    int copied = 0;
    while (copied < frameCount) {
        dropStale();
        const std::uint64_t read = read_.load(std::memory_order_relaxed);
        if (read == written_.load(std::memory_order_acquire)) {
            // The end of this epoch is told only once its last slot is in: look again after.
            atEnd = endEpoch_.load(std::memory_order_acquire) == epoch_ &&
                    read == written_.load(std::memory_order_acquire);
            break;
        }
        const Slot& slot = (*ring_)[read % kSlots];
        const int frames = std::min(frameCount - copied, slot.frames - offsetInSlot_);
        std::memcpy(out + kStereo * copied, slot.samples.data() + kStereo * offsetInSlot_,
                    static_cast<std::size_t>(frames) * kBytesPerStereoFrame);
        copied += frames;
        offsetInSlot_ += frames;
        if (offsetInSlot_ == slot.frames) {
            offsetInSlot_ = 0;
            read_.store(read + 1, std::memory_order_release);
            ring();
        }
    }
    return copied;
}

int ReadAhead::readable(bool& atEnd) const {
    const std::uint64_t written = written_.load(std::memory_order_acquire);
    int frames = -offsetInSlot_;
    for (std::uint64_t i = read_.load(std::memory_order_relaxed); i < written; ++i) {
        const Slot& slot = (*ring_)[i % kSlots];
        if (slot.epoch == epoch_) {
            frames += slot.frames;
        }
    }
    atEnd = endEpoch_.load(std::memory_order_acquire) == epoch_;
    return frames;
}

bool ReadAhead::stalled() const noexcept {
    const std::int64_t since = readingSinceNs_.load(std::memory_order_relaxed);
    return since != 0 &&
           nowNs() - since >= std::chrono::nanoseconds(platform::kAnswerPatience).count();
}

void ReadAhead::waitFor(int frameCount) {
    for (;;) {
        dropStale();
        bool atEnd = false;
        if (readable(atEnd) >= frameCount || atEnd || stalled()) {
            return;
        }
        std::this_thread::sleep_for(kWaiterNap);
    }
}

}  // namespace tunelet::media
