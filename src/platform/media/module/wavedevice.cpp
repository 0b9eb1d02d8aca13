#include "platform/media/module/wavedevice.h"

#include "platform/media/messages.h"
#include "platform/media/module/readahead.h"

#include <algorithm>

namespace tunelet::media {

namespace {
constexpr std::int64_t kMsPerSecond = 1000;
// Longer than this is a broken header, not a recording; it also keeps milliseconds in an int.
constexpr std::int64_t kMaxLengthMs = 24LL * 60 * 60 * 1000;
// The rates a sound card can be asked for; a header claiming another is broken, and converting
// from it would cost the resampler memory in proportion.
constexpr int kMinRateHz = 1000;
constexpr int kMaxRateHz = 768000;
constexpr int kStereo = 2;
}  // namespace

WaveDevice::WaveDevice(UniqueFd file, int outputRateHz) {
    SF_INFO info{};
    SNDFILE* handle = sf_open_fd(file.get(), SFM_READ, &info, SF_FALSE);
    if (handle == nullptr) {
        messages::fail(messages::kNotPlayable);
    }
    if (info.frames <= 0 || info.channels <= 0 || info.samplerate < kMinRateHz ||
        info.samplerate > kMaxRateHz ||
        info.frames * kMsPerSecond / info.samplerate > kMaxLengthMs) {
        sf_close(handle);
        messages::fail(messages::kNotPlayable);
    }
    lengthMs_ = static_cast<int>(info.frames * kMsPerSecond / info.samplerate);
    endFrame_ = info.frames * outputRateHz / info.samplerate;
    readAhead_ = std::make_shared<ReadAhead>(std::move(file), handle, info.channels,
                                             info.samplerate, outputRateHz);
    readAhead_->start();
}

WaveDevice::~WaveDevice() {
    readAhead_->abandon();
}

void WaveDevice::seek(std::int64_t frame) {
    readAhead_->seek(std::clamp<std::int64_t>(frame, 0, endFrame_));
}

int WaveDevice::render(float* out, int frameCount) {
    bool atEnd = false;
    const int got = readAhead_->read(out, frameCount, atEnd);
    std::fill(out + kStereo * got, out + kStereo * frameCount, 0.0F);
    // The file gave less than its header promised (cut short, or removed): silence, and time
    // goes on. Otherwise the reader is behind, and the position waits for it.
    return atEnd ? frameCount : got;
}

void WaveDevice::renderIdle(float* out, int frameCount) {
    readAhead_->dropStale();
    std::fill(out, out + kStereo * frameCount, 0.0F);
}

void WaveDevice::waitReady(int frameCount) {
    readAhead_->waitFor(frameCount);
}

}  // namespace tunelet::media
