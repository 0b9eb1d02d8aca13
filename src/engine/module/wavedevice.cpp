#include "engine/module/wavedevice.h"

#include "engine/filetexts.h"
#include "engine/messages.h"
#include "engine/module/readahead.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>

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
// More than this is not a loudspeaker layout (7.1 is eight) but a header gone wrong or a
// multitrack session, which a player cannot mix sensibly.
constexpr int kMaxChannels = 8;
constexpr float kHalfPower = 0.70710678F;  // -3 dB

// The usual fold-down of a channel at this place: front sides straight through, centres, the LFE
// and the surrounds 3 dB down on their side or on both. Nothing for a place that is not a
// loudspeaker's (ambisonics, none given).
std::optional<std::array<float, 2>> foldOf(int place) {
    constexpr float kQuarter = 0.38268343F;        // sin 22.5°: half way to the centre
    constexpr float kThreeQuarters = 0.92387953F;  // cos 22.5°
    switch (place) {
        case SF_CHANNEL_MAP_LEFT:
        case SF_CHANNEL_MAP_FRONT_LEFT:
            return std::array{1.0F, 0.0F};
        case SF_CHANNEL_MAP_RIGHT:
        case SF_CHANNEL_MAP_FRONT_RIGHT:
            return std::array{0.0F, 1.0F};
        case SF_CHANNEL_MAP_MONO:
        case SF_CHANNEL_MAP_CENTER:
        case SF_CHANNEL_MAP_FRONT_CENTER:
        case SF_CHANNEL_MAP_LFE:
        case SF_CHANNEL_MAP_TOP_CENTER:
        case SF_CHANNEL_MAP_TOP_FRONT_CENTER:
            return std::array{kHalfPower, kHalfPower};
        case SF_CHANNEL_MAP_FRONT_LEFT_OF_CENTER:
            return std::array{kThreeQuarters, kQuarter};
        case SF_CHANNEL_MAP_FRONT_RIGHT_OF_CENTER:
            return std::array{kQuarter, kThreeQuarters};
        case SF_CHANNEL_MAP_REAR_LEFT:
        case SF_CHANNEL_MAP_SIDE_LEFT:
        case SF_CHANNEL_MAP_TOP_FRONT_LEFT:
        case SF_CHANNEL_MAP_TOP_REAR_LEFT:
            return std::array{kHalfPower, 0.0F};
        case SF_CHANNEL_MAP_REAR_RIGHT:
        case SF_CHANNEL_MAP_SIDE_RIGHT:
        case SF_CHANNEL_MAP_TOP_FRONT_RIGHT:
        case SF_CHANNEL_MAP_TOP_REAR_RIGHT:
            return std::array{0.0F, kHalfPower};
        case SF_CHANNEL_MAP_REAR_CENTER:
        case SF_CHANNEL_MAP_TOP_REAR_CENTER:
            return std::array{0.5F, 0.5F};
        default:
            return std::nullopt;
    }
}

// How more than two channels fold down to stereo: by the layout the file gives, or else spread
// from left to right with equal-power panning, the total power kept.
ReadAhead::Downmix downmixOf(SNDFILE* file, int channels) {
    ReadAhead::Downmix mix(static_cast<std::size_t>(channels));
    if (channels <= kStereo) {
        return mix;
    }
    std::array<int, kMaxChannels> places{};
    if (sf_command(file, SFC_GET_CHANNEL_MAP_INFO, places.data(),
                   static_cast<int>(sizeof(int)) * channels) == SF_TRUE) {
        bool known = true;
        for (int ch = 0; ch < channels && known; ++ch) {
            const auto fold = foldOf(places[ch]);
            known = fold.has_value();
            mix[ch] = fold.value_or(std::array{0.0F, 0.0F});
        }
        if (known) {
            return mix;
        }
    }
    const double scale = std::sqrt(static_cast<double>(kStereo) / channels);
    for (int ch = 0; ch < channels; ++ch) {
        const double angle = std::numbers::pi / 2 * ch / (channels - 1);
        mix[ch] = {static_cast<float>(std::cos(angle) * scale),
                   static_cast<float>(std::sin(angle) * scale)};
    }
    return mix;
}

// The file's RIFF INFO (or its format's like) as libsndfile read it with the header: the bytes the
// file holds, each string whole; libsndfile 1.2 drops a string of 2047 bytes or more, and keeps
// 32 strings at most.
FileTexts textsOf(SNDFILE* file) {
    const auto field = [file](int kind) {
        const char* text = sf_get_string(file, kind);
        return text != nullptr ? QByteArray(text) : QByteArray();
    };
    TextFields fields;
    fields.title = field(SF_STR_TITLE);
    fields.artist = field(SF_STR_ARTIST);
    fields.copyright = field(SF_STR_COPYRIGHT);
    return decodeFields(fields);
}
}  // namespace

WaveDevice::WaveDevice(platform::FileDescriptor file, int outputRateHz) {
    SF_INFO info{};
    SNDFILE* handle = sf_open_fd(file.get(), SFM_READ, &info, SF_FALSE);
    if (handle == nullptr) {
        messages::fail(messages::kNotPlayable);
    }
    // Compared in frames: for a stream that leaves its length unsaid (a FLAC file may) libsndfile
    // gives the largest count there is, which overflows in milliseconds.
    if (info.frames <= 0 || info.channels <= 0 || info.samplerate < kMinRateHz ||
        info.samplerate > kMaxRateHz ||
        info.frames > kMaxLengthMs * info.samplerate / kMsPerSecond) {
        sf_close(handle);
        messages::fail(messages::kNotPlayable);
    }
    if (info.channels > kMaxChannels) {
        sf_close(handle);
        messages::fail(messages::kTooManyChannels);
    }
    lengthMs_ = static_cast<int>(info.frames * kMsPerSecond / info.samplerate);
    texts_ = std::make_shared<const FileTexts>(textsOf(handle));
    endFrame_ = info.frames * outputRateHz / info.samplerate;
    readAhead_ = std::make_shared<ReadAhead>(std::move(file), handle, info.channels,
                                             downmixOf(handle, info.channels), info.samplerate,
                                             outputRateHz);
    readAhead_->start();
}

WaveDevice::~WaveDevice() {
    readAhead_->abandon();
}

void WaveDevice::seek(std::int64_t frame) {
    trouble_ = Trouble::none;
    readAhead_->seek(std::clamp<std::int64_t>(frame, 0, endFrame_));
}

int WaveDevice::render(float* out, int frameCount) {
    bool atEnd = false;
    const int got = readAhead_->read(out, frameCount, atEnd);
    std::fill(out + kStereo * got, out + kStereo * frameCount, 0.0F);
    if (got < frameCount) {
        // The file gave less than its header promised (cut short while it played): the play ends
        // where the file does. Otherwise the reader is behind and the position waits for it, unless
        // its read has not answered for as long as an open may take.
        if (atEnd) {
            trouble_ = Trouble::endedEarly;
        } else if (readAhead_->stalled()) {
            trouble_ = Trouble::noAnswer;
        }
    }
    return got;
}

void WaveDevice::renderIdle(float* out, int frameCount) {
    readAhead_->dropStale();
    std::fill(out, out + kStereo * frameCount, 0.0F);
}

void WaveDevice::waitReady(int frameCount) {
    readAhead_->waitFor(frameCount);
}

}  // namespace tunelet::media
