#include "engine/module/midiscore.h"

#include "engine/midifile.h"
#include "engine/module/loopplan.h"

#include <algorithm>

namespace tunelet::media {

namespace {
constexpr int kBankSelectMsb = 0;
constexpr int kBankSelectLsb = 32;
constexpr std::uint16_t kAllChannels = 0xFFFF;
}  // namespace

MidiScore::MidiScore(const MidiFile& file, const LoadedSoundFont& font)
    : sysex_(file.sysexMessages()),
      fileLengthMs_(file.lengthMs()),
      loop_(file.loop()),
      sampleRateHz_(font.sampleRateHz()),
      texts_(file.texts()) {
    const auto toFrame = [this](double ms) { return frameAtMs(ms, sampleRateHz_); };
    events_.reserve(file.events().size() + MidiParts::kChannels);
    MidiParts parts;
    // Every channel is told its preset first: FluidSynth's own power-on choice need not be the
    // one resolved here.
    selectAll(0, parts, kAllChannels, font);
    for (const MidiEvent& e : file.events()) {
        const std::int64_t frame = toFrame(e.timeMs);
        const std::uint16_t changed = parts.apply(e);
        if (e.status == MidiFile::kSysexStatus) {
            switch (static_cast<SysexKind>(e.data1)) {
                case SysexKind::GmOn:
                case SysexKind::Gm2On:
                case SysexKind::GsReset:
                case SysexKind::XgOn:
                    events_.push_back({frame, kReset, 0, 0, 0});
                    break;
                case SysexKind::MasterVolume:
                    events_.push_back({frame, kVolume, 0, 0, e.value});
                    break;
                case SysexKind::Tuning:
                    events_.push_back({frame, kTuning, 0, 0, e.value});
                    break;
                case SysexKind::RhythmPart:
                    break;
            }
            selectAll(frame, parts, changed, font);
            continue;
        }
        const int kind = e.status & 0xF0;
        if (kind == 0xB0 && (e.data1 == kBankSelectMsb || e.data1 == kBankSelectLsb)) {
            continue;  // read by MidiParts: the synth is told presets, not banks
        }
        if (kind == 0xC0) {
            selectAll(frame, parts, changed, font);
            continue;
        }
        events_.push_back({frame, e.status, e.data1, e.data2, 0});
    }
}

void MidiScore::selectAll(std::int64_t frame, const MidiParts& parts, std::uint16_t channels,
                          const LoadedSoundFont& font) {
    for (int channel = 0; channel < MidiParts::kChannels; ++channel) {
        if ((channels & (1U << channel)) == 0) {
            continue;
        }
        const MidiParts::Selection& selection = parts.selection(channel);
        const LoadedSoundFont::Preset preset = font.resolve(selection);
        auto it = std::find(presets_.begin(), presets_.end(), preset);
        if (it == presets_.end()) {
            it = presets_.insert(presets_.end(), preset);
        }
        events_.push_back({frame, static_cast<std::uint8_t>(0xC0 | channel),
                           static_cast<std::uint8_t>(selection.drum ? 1 : 0), 0,
                           static_cast<std::uint32_t>(it - presets_.begin())});
    }
}

}  // namespace tunelet::media
