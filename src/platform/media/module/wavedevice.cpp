#include "platform/media/module/wavedevice.h"

#include "platform/error.h"
#include "platform/media/messages.h"

#include <algorithm>

namespace tunelet::media {

namespace {
constexpr std::int64_t kMsPerSecond = 1000;
constexpr int kChunkFrames = 1024;
constexpr int kResamplerPaddingChunks = 2;
constexpr int kStereo = 2;
constexpr int kBytesPerStereoFrame = kStereo * static_cast<int>(sizeof(float));
// Longer than this is a broken header, not a recording; it also keeps milliseconds in an int.
constexpr std::int64_t kMaxLengthMs = 24LL * 60 * 60 * 1000;

[[noreturn]] void notPlayable() {
    throw Error(QString::fromUtf8(messages::kNotPlayable));
}
}  // namespace

WaveDevice::WaveDevice(UniqueFd file, int outputRateHz)
    : fd_(std::move(file)), outputRateHz_(outputRateHz) {
    SF_INFO info{};
    file_.reset(sf_open_fd(fd_.get(), SFM_READ, &info, SF_FALSE));
    if (!file_) {
        notPlayable();
    }
    if (info.frames <= 0 || info.channels <= 0 || info.samplerate <= 0 ||
        info.frames * kMsPerSecond / info.samplerate > kMaxLengthMs) {
        notPlayable();
    }
    channels_ = info.channels;
    sourceRateHz_ = info.samplerate;
    sourceFrames_ = info.frames;
    lengthMs_ = static_cast<int>(sourceFrames_ * kMsPerSecond / sourceRateHz_);
    endFrame_ = sourceFrames_ * outputRateHz_ / sourceRateHz_;
    readBuffer_.resize(static_cast<std::size_t>(kChunkFrames) * channels_);
    stereoBuffer_.resize(static_cast<std::size_t>(kChunkFrames) * kStereo);
    if (sourceRateHz_ != outputRateHz_) {
        resampler_.reset(SDL_NewAudioStream(AUDIO_F32SYS, kStereo, sourceRateHz_, AUDIO_F32SYS,
                                            kStereo, outputRateHz_));
        if (!resampler_) {
            notPlayable();
        }
    }
}

WaveDevice::~WaveDevice() = default;

int WaveDevice::readStereo(float* out, int frameCount) {
    const auto read = static_cast<int>(sf_readf_float(file_.get(), readBuffer_.data(), frameCount));
    for (int i = 0; i < read; ++i) {
        const float* frame = readBuffer_.data() + static_cast<std::ptrdiff_t>(i) * channels_;
        out[kStereo * i] = frame[0];
        out[kStereo * i + 1] = channels_ > 1 ? frame[1] : frame[0];
    }
    return std::max(read, 0);
}

void WaveDevice::seek(std::int64_t frame) {
    cursor_ = std::clamp<std::int64_t>(frame, 0, endFrame_);
    sf_seek(file_.get(), cursor_ * sourceRateHz_ / outputRateHz_, SEEK_SET);
    if (resampler_) {
        SDL_AudioStreamClear(resampler_.get());
    }
    sourceDrained_ = false;
}

void WaveDevice::render(float* out, int frameCount) {
    frameCount = static_cast<int>(std::min<std::int64_t>(frameCount, endFrame_ - cursor_));
    int done = 0;
    while (done < frameCount) {
        const int want = std::min(kChunkFrames, frameCount - done);
        int got = 0;
        if (!resampler_) {
            got = readStereo(out + kStereo * done, want);
        } else {
            while (!sourceDrained_ &&
                   SDL_AudioStreamAvailable(resampler_.get()) < want * kBytesPerStereoFrame) {
                const int read = readStereo(stereoBuffer_.data(), kChunkFrames);
                if (read == 0) {
                    // SDL holds back the last stretch of input for its filter and a flush
                    // does not release it; silence after the end pushes it out.
                    std::fill(stereoBuffer_.begin(), stereoBuffer_.end(), 0.0F);
                    for (int i = 0; i < kResamplerPaddingChunks; ++i) {
                        SDL_AudioStreamPut(resampler_.get(), stereoBuffer_.data(),
                                           kChunkFrames * kBytesPerStereoFrame);
                    }
                    SDL_AudioStreamFlush(resampler_.get());
                    sourceDrained_ = true;
                } else {
                    SDL_AudioStreamPut(resampler_.get(), stereoBuffer_.data(),
                                       read * kBytesPerStereoFrame);
                }
            }
            const int bytes = SDL_AudioStreamGet(resampler_.get(), out + kStereo * done,
                                                 want * kBytesPerStereoFrame);
            got = std::max(bytes, 0) / kBytesPerStereoFrame;
        }
        if (got == 0) {
            // The file gave less than its header promised (cut short, or removed): silence.
            std::fill(out + kStereo * done, out + kStereo * frameCount, 0.0F);
            break;
        }
        done += got;
    }
    cursor_ += frameCount;
}

void WaveDevice::renderIdle(float* out, int frameCount) {
    std::fill(out, out + kStereo * frameCount, 0.0F);
}

}  // namespace tunelet::media
