// GS, XG and GM2 drum parts as files use them, told apart by what they render.
#include "engine/manualclockoutput.h"
#include "engine/mediaplayer.h"
#include "support/media_fixtures.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace tunelet::media {
namespace {

using testing::midiFile;
using testing::MidiTrack;

constexpr int kPart11 = 10;  // MIDI channel 11, counted from 0
constexpr int kRenderMs = 1500;

using Bytes = std::vector<std::uint8_t>;
const Bytes kGsReset = {0xF0, 0x0A, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7};
// "Use for rhythm part" for part 11 (block 1A): map 2, and off.
const Bytes kPart11Drums = {0xF0, 0x0A, 0x41, 0x10, 0x42, 0x12, 0x40, 0x1A, 0x15, 0x02, 0x0F, 0xF7};
const Bytes kPart11Melodic = {0xF0, 0x0A, 0x41, 0x10, 0x42, 0x12,
                              0x40, 0x1A, 0x15, 0x00, 0x11, 0xF7};
const Bytes kXgOn = {0xF0, 0x08, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7};
const Bytes kGm2On = {0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x03, 0xF7};

// Bank select MSB and a program change on part 11 (or channel 10).
Bytes bankMsb(int value, int channel = kPart11) {
    return {static_cast<std::uint8_t>(0xB0 | channel), 0x00, static_cast<std::uint8_t>(value)};
}
Bytes program0(int channel = kPart11) {
    return {static_cast<std::uint8_t>(0xC0 | channel), 0x00};
}

// Set-up messages at tick 0, then kick, snare and hats on one channel from 100 ms.
QByteArray pattern(int channel, const std::vector<Bytes>& setup) {
    MidiTrack track;
    for (const Bytes& message : setup) {
        track.event(0, message);
    }
    std::uint32_t delta = 96;  // 100 ms at 480 ticks per quarter and 120 BPM
    for (const int key : {36, 42, 38, 42, 36, 36, 38, 46}) {
        track.noteOn(delta, channel, key, 110).noteOff(120, channel, key);
        delta = 0;
    }
    return midiFile(480, {track.endOfTrack(480).chunk()});
}

class DrumPartsTest : public ::testing::Test {
  protected:
    std::vector<float> render(const QByteArray& file) {
        testing::writeBytes(dir_.filePath(QStringLiteral("song.mid")), file);
        auto output = std::make_unique<ManualClockOutput>();
        ManualClockOutput* clock = output.get();
        MediaPlayer player(std::move(output));
        player.setFileName(QFile::encodeName(dir_.filePath(QStringLiteral("song.mid"))));
        player.open();
        player.play();
        clock->advance(kRenderMs);
        return clock->samples();
    }
    QTemporaryDir dir_;
};

float largestDifference(const std::vector<float>& a, const std::vector<float>& b) {
    float largest = 0.0F;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        largest = std::max(largest, std::abs(a[i] - b[i]));
    }
    return a.size() == b.size() ? largest : 1.0F;
}

TEST_F(DrumPartsTest, AnyPartAFileMakesADrumPartPlaysTheKitAndAResetMakesItMelodicAgain) {
    const std::vector<float> channel10 = render(pattern(9, {}));
    const std::vector<float> melodic11 = render(pattern(kPart11, {}));
    ASSERT_GT(testing::peak(channel10, 0, channel10.size() / 2), 0.05F);
    ASSERT_GT(largestDifference(channel10, melodic11), 0.05F) << "the kit and the piano differ";

    const struct {
        const char* name;
        QByteArray file;
        bool drums;
    } cases[] = {
        {"GS rhythm part", pattern(kPart11, {kGsReset, kPart11Drums}), true},
        {"GS rhythm part without a reset", pattern(kPart11, {kPart11Drums}), true},
        {"XG bank 127", pattern(kPart11, {kXgOn, bankMsb(127), program0()}), true},
        {"XG SFX kit", pattern(kPart11, {kXgOn, bankMsb(126), program0()}), true},
        {"GM2 bank 120", pattern(kPart11, {kGm2On, bankMsb(120), program0()}), true},
        {"GS rhythm part, then off", pattern(kPart11, {kGsReset, kPart11Drums, kPart11Melodic}),
         false},
        {"GS rhythm part, then a reset", pattern(kPart11, {kGsReset, kPart11Drums, kGsReset}),
         false},
        {"XG bank 127, then XG System On",
         pattern(kPart11, {kXgOn, bankMsb(127), program0(), kXgOn}), false},
        {"bank 127 without XG System On", pattern(kPart11, {bankMsb(127), program0()}), false},
        {"XG bank 0 on channel 10", pattern(9, {kXgOn, bankMsb(0, 9), program0(9)}), false},
    };
    // The synth's chorus runs on between renders, so the same file never renders quite the
    // same twice; alike is far nearer the one than the other.
    for (const auto& c : cases) {
        const std::vector<float> out = render(c.file);
        const float toExpected = largestDifference(out, c.drums ? channel10 : melodic11);
        const float toOther = largestDifference(out, c.drums ? melodic11 : channel10);
        EXPECT_LT(5 * toExpected, toOther) << c.name;
    }
}

}  // namespace
}  // namespace tunelet::media
