#pragma once

#include <array>
#include <cstdint>

namespace tunelet::media {

struct MidiEvent;

// Which preset each channel plays, as the file's own messages decide: the GM, GM2, GS or XG
// reset it sent last says how bank selects are read and which parts are drum parts. A drum part
// plays the kit of its program in the drum bank; a reset, or a message that says so, makes it
// melodic again.
//
// - No reset (plain files): channel 10 is the drum part; bank select MSB chooses the bank.
// - GM System On: bank selects are ignored.
// - GM2 System On: bank MSB 120 makes a drum part, 121 a melodic one (LSB the bank).
// - GS Reset: bank MSB chooses the bank; "use for rhythm part" makes any part a drum part.
// - XG System On: bank MSB 127 makes a drum part, 126 an SFX kit; otherwise LSB is the bank.
// The GS rhythm part message is taken in every mode. Bank selects apply at the next program
// change, as MIDI says.
class MidiParts {
  public:
    static constexpr int kChannels = 16;
    static constexpr int kDrumBank = 128;

    struct Selection {
        bool drum = false;
        int bank = 0;  // kDrumBank for a drum part
        int program = 0;
        bool operator==(const Selection&) const = default;
    };

    MidiParts() { reset(Mode::Plain); }

    // Takes one event of the file; returns the channels (bit n for channel n) whose selection it
    // changed. Resets return every channel.
    std::uint16_t apply(const MidiEvent& event);
    [[nodiscard]] const Selection& selection(int channel) const { return selection_.at(channel); }

  private:
    enum class Mode { Plain, Gm, Gm2, Gs, Xg };
    struct Part {
        int bankMsb = 0;
        int bankLsb = 0;
        int program = 0;
        bool drum = false;
    };

    void reset(Mode mode);
    bool select(int channel);

    Mode mode_ = Mode::Plain;
    std::array<Part, kChannels> parts_{};
    std::array<Selection, kChannels> selection_{};
};

}  // namespace tunelet::media
