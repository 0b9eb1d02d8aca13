#include "engine/midifile.h"
#include "platform/error.h"
#include "support/media_fixtures.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace tunelet::media {
namespace {

using testing::midiFile;
using testing::MidiTrack;
using testing::riffMidi;

QByteArray oneTempo() {
    // 100 BPM at 480 ticks per quarter: 1.25 ms per tick.
    return midiFile(480, {MidiTrack()
                              .tempo(0, 600000)
                              .noteOn(0, 0, 60)
                              .noteOff(960, 0, 60)
                              .endOfTrack(480)
                              .chunk()});
}

struct LengthCase {
    const char* name;
    QByteArray bytes;
    double lengthMs;
};

class MidiFileLength : public ::testing::TestWithParam<LengthCase> {};

TEST_P(MidiFileLength, IsTheTimeOfTheLastEventOfAnyTrack) {
    const MidiFile file = MidiFile::parse(GetParam().bytes);
    EXPECT_DOUBLE_EQ(file.lengthMs(), GetParam().lengthMs);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MidiFileLength,
    ::testing::Values(
        LengthCase{"OneTempo", oneTempo(), 1800.0},
        LengthCase{"DefaultTempo",
                   midiFile(96, {MidiTrack().noteOn(0, 0, 60).noteOff(192, 0, 60).chunk()}),
                   1000.0},
        // A tempo change in a track other than the one that ends last still applies to it.
        LengthCase{"TempoChangesInOtherTracks",
                   midiFile(480, {MidiTrack().tempo(0, 500000).endOfTrack(0).chunk(),
                                  MidiTrack().noteOn(0, 1, 60).endOfTrack(1920).chunk(),
                                  MidiTrack().tempo(960, 250000).endOfTrack(0).chunk()}),
                   1000.0 + 500.0},
        LengthCase{"EndOfTrackCountsAfterTheLastNote",
                   midiFile(480, {MidiTrack().noteOn(0, 0, 60).noteOff(480, 0, 60).chunk(),
                                  MidiTrack().endOfTrack(4800).chunk()}),
                   5000.0},
        LengthCase{
            "FractionalTempoSumsInDouble",
            midiFile(96, {MidiTrack().tempo(0, 333333).tempo(100, 333334).endOfTrack(100).chunk()}),
            100 * 333.333 / 96 + 100 * 333.334 / 96},
        // 25 fps, 40 ticks per frame: one tick per millisecond; tempo events do not apply.
        LengthCase{"SmpteDivision",
                   midiFile(0xE728, {MidiTrack().tempo(0, 1000000).endOfTrack(2500).chunk()}),
                   2500.0},
        LengthCase{"SmpteDropFrame", midiFile(0xE350, {MidiTrack().endOfTrack(2398).chunk()}),
                   2398 * 1000.0 / (29.97 * 80)},
        LengthCase{"RiffWrapped", riffMidi(oneTempo()), 1800.0},
        // Zero microseconds per quarter cannot be timed: the tempo in force stays.
        LengthCase{"TempoZeroIsIgnored",
                   midiFile(480, {MidiTrack()
                                      .tempo(0, 600000)
                                      .noteOn(0, 0, 60)
                                      .tempo(480, 0)
                                      .noteOff(480, 0, 60)
                                      .chunk()}),
                   1200.0}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(MidiFile, KeepsTrackOrderAtEqualTimesAndSortsAcrossTracks) {
    const MidiFile file = MidiFile::parse(
        midiFile(480, {MidiTrack().program(0, 0, 5).noteOn(480, 0, 60).chunk(),
                       MidiTrack().controller(0, 1, 7, 90).noteOn(240, 1, 62).chunk()}));
    const auto& events = file.events();
    ASSERT_EQ(events.size(), 4U);
    EXPECT_EQ(events[0].status, 0xC0);
    EXPECT_EQ(events[1].status, 0xB1);
    EXPECT_EQ(events[2].status, 0x91);
    EXPECT_DOUBLE_EQ(events[2].timeMs, 250.0);
    EXPECT_EQ(events[3].status, 0x90);
    EXPECT_DOUBLE_EQ(events[3].timeMs, 500.0);
}

TEST(MidiFile, MalformedEventEndsItsTrackButKeepsWhatCameBefore) {
    // Running status is fine after a status byte; a data byte before any status is not.
    const QByteArray good = MidiTrack().noteOn(0, 0, 60).event(480, {62, 100}).chunk();
    const QByteArray bad = MidiTrack().event(0, {60, 100}).noteOn(480, 1, 64).chunk();
    const MidiFile file = MidiFile::parse(midiFile(480, {good, bad}));
    ASSERT_EQ(file.events().size(), 2U);
    EXPECT_EQ(file.events()[1].status, 0x90);
    EXPECT_EQ(file.events()[1].data1, 62);
    EXPECT_DOUBLE_EQ(file.lengthMs(), 500.0);
}

TEST(MidiFile, DataBytesOver127AreClampedAndTheTrackGoesOn) {
    // 90 40 CC as in real files, a controller with both bytes bad, running status with a bad
    // second byte, a one-byte message: each keeps its length.
    const MidiFile file = MidiFile::parse(midiFile(480, {MidiTrack()
                                                             .event(0, {0x90, 0x40, 0xCC})
                                                             .event(480, {0xB0, 0x87, 0x90})
                                                             .event(0, {0x07, 0x99})
                                                             .event(0, {0xC1, 0xFE})
                                                             .noteOff(480, 0, 0x40)
                                                             .endOfTrack(480)
                                                             .chunk()}));
    const std::vector<std::array<int, 3>> expected = {
        {0x90, 0x40, 127}, {0xB0, 127, 127}, {0xB0, 0x07, 127}, {0xC1, 127, 0}, {0x80, 0x40, 0x40}};
    ASSERT_EQ(file.events().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const MidiEvent& e = file.events()[i];
        EXPECT_EQ((std::array<int, 3>{e.status, e.data1, e.data2}), expected[i]) << i;
    }
    EXPECT_DOUBLE_EQ(file.events().back().timeMs, 1000.0);
    EXPECT_DOUBLE_EQ(file.lengthMs(), 1500.0);
}

TEST(MidiFile, RejectsWhatCannotBeTimed) {
    const QByteArray track = MidiTrack().endOfTrack(10).chunk();
    for (const QByteArray& bytes :
         {QByteArray(), QByteArray("MThd"), midiFile(480, {}), midiFile(0, {track}),
          midiFile(0xE700, {track}), riffMidi(QByteArray("MThd\0\0", 6)),
          // A delta of 2^28-1 ticks at one tick per frame of 24 fps: months, not music.
          midiFile(0xE801, {MidiTrack().endOfTrack(0x0FFFFFFF).chunk()})}) {
        EXPECT_THROW(MidiFile::parse(bytes), Error) << bytes.toHex().toStdString();
    }
}

}  // namespace
}  // namespace tunelet::media
