#include "engine/module/midiparts.h"

#include "engine/midifile.h"

namespace tunelet::media {

namespace {
constexpr int kDrumChannel = 9;
constexpr int kBankSelectMsb = 0;
constexpr int kBankSelectLsb = 32;
constexpr int kGm2Rhythm = 120;
constexpr int kGm2Melody = 121;
constexpr int kXgSfxKit = 126;
constexpr int kXgDrumKit = 127;
// Where GS SoundFonts keep their SFX kit; XG's SFX kits have no number of their own there.
constexpr int kGsSfxKit = 56;
constexpr std::uint16_t kAllChannels = 0xFFFF;
}  // namespace

void MidiParts::reset(Mode mode) {
    mode_ = mode;
    for (int channel = 0; channel < kChannels; ++channel) {
        const bool drum = channel == kDrumChannel;
        // The banks XG and GM2 give their parts at a reset, so that a program change alone keeps
        // channel 10 a drum part.
        int bankMsb = 0;
        if (mode == Mode::Xg && drum) {
            bankMsb = kXgDrumKit;
        } else if (mode == Mode::Gm2) {
            bankMsb = drum ? kGm2Rhythm : kGm2Melody;
        }
        parts_[channel] = Part{bankMsb, 0, 0, drum};
        select(channel);
    }
}

bool MidiParts::select(int channel) {
    const Part& part = parts_[channel];
    Selection next{part.drum, 0, part.program};
    if (part.drum) {
        next.bank = kDrumBank;
        if (mode_ == Mode::Xg && part.bankMsb == kXgSfxKit) {
            next.program = kGsSfxKit;
        }
    } else {
        switch (mode_) {
            case Mode::Plain:
            case Mode::Gs:
                next.bank = part.bankMsb;
                break;
            case Mode::Gm:
                break;
            case Mode::Gm2:
                next.bank = part.bankMsb == kGm2Melody ? part.bankLsb : 0;
                break;
            case Mode::Xg:
                next.bank = part.bankMsb == 0 ? part.bankLsb : part.bankMsb;
                break;
        }
    }
    const bool changed = next != selection_[channel];
    selection_[channel] = next;
    return changed;
}

std::uint16_t MidiParts::apply(const MidiEvent& event) {
    const auto bit = [](int channel) { return static_cast<std::uint16_t>(1U << channel); };
    if (event.status == MidiFile::kSysexStatus) {
        switch (static_cast<SysexKind>(event.data1)) {
            case SysexKind::GmOn:
                reset(Mode::Gm);
                return kAllChannels;
            case SysexKind::Gm2On:
                reset(Mode::Gm2);
                return kAllChannels;
            case SysexKind::GsReset:
                reset(Mode::Gs);
                return kAllChannels;
            case SysexKind::XgOn:
                reset(Mode::Xg);
                return kAllChannels;
            case SysexKind::RhythmPart: {
                const int channel = event.data2 & 0x0F;
                parts_[channel].drum = event.value != 0;
                return select(channel) ? bit(channel) : 0;
            }
            default:
                return 0;
        }
    }
    const int channel = event.status & 0x0F;
    Part& part = parts_[channel];
    switch (event.status & 0xF0) {
        case 0xB0:
            if (event.data1 == kBankSelectMsb) {
                part.bankMsb = event.data2;
            } else if (event.data1 == kBankSelectLsb) {
                part.bankLsb = event.data2;
            }
            return 0;
        case 0xC0:
            part.program = event.data1;
            if (mode_ == Mode::Xg) {
                part.drum = part.bankMsb == kXgDrumKit || part.bankMsb == kXgSfxKit;
            } else if (mode_ == Mode::Gm2 && part.bankMsb == kGm2Rhythm) {
                part.drum = true;
            } else if (mode_ == Mode::Gm2 && part.bankMsb == kGm2Melody) {
                part.drum = false;
            }
            select(channel);
            // A program change reselects even the same preset: FluidSynth is told every time.
            return bit(channel);
        default:
            return 0;
    }
}

}  // namespace tunelet::media
