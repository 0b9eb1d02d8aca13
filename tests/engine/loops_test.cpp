// Game music's loops: each kind of mark, the length that covers the passes and the fade, the
// fade heard, the notice at the end, seeks into a later pass, and the bounds.
#include "engine/limiter.h"
#include "engine/manualclockoutput.h"
#include "engine/mediaplayer.h"
#include "support/manualplayertest.h"
#include "support/media_fixtures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace tunelet::media {
namespace {

using testing::frameAt;
using testing::midiFile;
using testing::MidiTrack;
using testing::peak;

// At the default 120 BPM, 960 ticks are a second.
constexpr std::uint32_t kSecond = 960;

std::vector<std::uint8_t> meta(std::uint8_t type, const QByteArray& text) {
    std::vector<std::uint8_t> bytes{0xFF, type, static_cast<std::uint8_t>(text.size())};
    for (const char c : text) {
        bytes.push_back(static_cast<std::uint8_t>(c));
    }
    return bytes;
}
std::vector<std::uint8_t> marker(const QByteArray& text) {
    return meta(0x06, text);
}
std::vector<std::uint8_t> text(const QByteArray& text) {
    return meta(0x01, text);
}

// Four seconds: an intro with a note at 0.5 s; from 1 s, where loops start, half a second of
// silence, then notes at 1.5, 2.0 and 2.5 s; from 3 s, where explicit loop ends stand, a note
// that only a straight play reaches. The marks come in a track of their own, as `marks` writes
// them.
QByteArray song(const std::function<void(MidiTrack&)>& marks) {
    MidiTrack notes;
    notes.program(0, 0, 0).noteOn(kSecond / 2, 0, 69).noteOff(kSecond * 2 / 5, 0, 69);
    notes.noteOn(kSecond * 3 / 5, 0, 69);  // 1.5 s
    for (int i = 0; i < 2; ++i) {
        notes.noteOff(kSecond * 2 / 5, 0, 69).noteOn(kSecond / 10, 0, 69);
    }
    notes.noteOff(kSecond * 2 / 5, 0, 69);                               // 2.9 s
    notes.noteOn(kSecond / 10, 0, 69).noteOff(kSecond * 9 / 10, 0, 69);  // 3.0 to 3.9 s
    notes.endOfTrack(kSecond / 10);                                      // 4 s
    MidiTrack markTrack;
    marks(markTrack);
    return midiFile(480, {notes.chunk(), markTrack.endOfTrack(0).chunk()});
}

struct MarkCase {
    const char* name;
    std::function<void(MidiTrack&)> marks;
    int loopEndMs;  // where the loop goes back to its start at 1 s
};

const std::vector<MarkCase>& markCases() {
    static const std::vector<MarkCase> cases{
        {"controller 111", [](MidiTrack& t) { t.controller(kSecond, 0, 111, 0); }, 4000},
        {"controller 111 of any value on any channel",
         [](MidiTrack& t) { t.controller(kSecond, 13, 111, 127); }, 4000},
        {"markers loopStart and loopEnd",
         [](MidiTrack& t) {
             t.event(kSecond, marker("loopStart")).event(2 * kSecond, marker("loopEnd"));
         },
         3000},
        {"text events in other letter case",
         [](MidiTrack& t) {
             t.event(kSecond, text("LOOPSTART")).event(2 * kSecond, text("LoopEnd"));
         },
         3000},
        {"markers [ and ]",
         [](MidiTrack& t) { t.event(kSecond, marker("[")).event(2 * kSecond, marker("]")); }, 3000},
        {"a start mark alone", [](MidiTrack& t) { t.event(kSecond, marker("loopStart")); }, 4000},
    };
    return cases;
}

constexpr int kIntroMs = 1000;
constexpr int kFadeMs = 8000;

class LoopTest : public testing::ManualPlayerTest {
  protected:
    void SetUp() override {
        ManualPlayerTest::SetUp();
        // A square wave that stops as its note does: what sounds is what the file plays now.
        player_->setSoundFont(write(QStringLiteral("square.sf2"), testing::squareSoundFont(0.3)));
    }

    int lengthWith(const QByteArray& bytes, int loops) {
        player_->setLoops(loops);
        open(write(QStringLiteral("song.mid"), bytes));
        return player_->length();
    }

    // Seeks to fromMs and plays for durationMs; the limiter's look-ahead is left out.
    std::vector<float> listen(int fromMs, int durationMs) {
        player_->setPosition(fromMs);
        player_->play();
        clock_->clearSamples();
        clock_->advance(durationMs);
        const std::vector<float>& heard = clock_->samples();
        return {heard.begin() + 2 * kLatency, heard.end()};
    }

    const int kLatency = Limiter(ManualClockOutput::kDefaultRateHz).latencyFrames();
};

TEST_F(LoopTest, EachKindOfMarkPlaysItsLoopAsOftenAsAskedThenTheFade) {
    for (const MarkCase& c : markCases()) {
        const QByteArray bytes = song(c.marks);
        EXPECT_EQ(lengthWith(bytes, 0), 4000) << c.name << ": straight, the file's own length";
        const int body = c.loopEndMs - kIntroMs;
        EXPECT_EQ(lengthWith(bytes, 2), kIntroMs + 2 * body + kFadeMs) << c.name;
        EXPECT_EQ(lengthWith(bytes, 1), kIntroMs + body + kFadeMs) << c.name;
    }
}

TEST_F(LoopTest, AFileWithoutALoopIsNeverChanged) {
    const QByteArray plain = song([](MidiTrack& t) {
        t.controller(kSecond, 0, 110, 0).event(kSecond, marker("loop")).event(0, text("[x]"));
    });
    EXPECT_EQ(lengthWith(plain, 2), 4000);
    player_->play();
    clock_->advance(4000);
    EXPECT_EQ(notices(), 1);
    EXPECT_EQ(player_->position(), 4000);
}

TEST_F(LoopTest, TheSecondPassPlaysTheBodyAgainAndTheLastFadesToSilenceBeforeTheNotice) {
    const QByteArray bytes = song(markCases()[2].marks);  // loop from 1 s to 3 s
    ASSERT_EQ(lengthWith(bytes, 2), 13000);
    player_->play();
    clock_->advance(13000);
    EXPECT_EQ(notices(), 1);
    EXPECT_EQ(player_->position(), 13000);
    const std::vector<float> out = clock_->samples();
    const auto at = [](double seconds) { return frameAt(static_cast<int>(seconds * 1000)); };
    const auto heard = [&](double from, double to) { return peak(out, at(from), at(to)); };
    const float note = heard(0.55, 0.85);
    ASSERT_GT(note, 0.05F);
    // At 3 s the play goes back to the body's silent start; the note of 3 s is never heard.
    EXPECT_LT(heard(3.1, 3.45), note / 100) << "the part after the loop's end was played";
    EXPECT_NEAR(heard(3.55, 3.85), note, note / 20) << "the body's first note, again";
    EXPECT_NEAR(heard(4.55, 4.85), note, note / 20) << "the body's last note, again";
    // The third pass, from 5 s, fades out over 8 s in a straight line: its first note starts at
    // 93 % of full level, the same note three passes later at 18 %, the last at 6 %.
    EXPECT_NEAR(heard(5.55, 5.85) / note, 0.93, 0.02);
    EXPECT_NEAR(heard(11.55, 11.85) / note, 0.18, 0.02);
    EXPECT_NEAR(heard(12.5, 12.85) / note, 0.06, 0.02);
    // Nothing rings after it.
    clock_->clearSamples();
    clock_->advance(500);
    EXPECT_LT(peak(clock_->samples(), frameAt(20), frameAt(500)), 1e-6F);
    EXPECT_EQ(notices(), 1);
}

TEST_F(LoopTest, ASeekIntoALaterPassSoundsAsTheFirstPassAtThatPoint) {
    // The system's General MIDI sound, with its reverb and chorus, and a controller change inside
    // the loop, which a seek chases.
    player_->setSoundFont(QByteArray());
    MidiTrack notes;
    notes.program(0, 0, 48).controller(0, 0, 91, 127).noteOn(0, 0, 60);
    notes.noteOff(kSecond, 0, 60).noteOn(0, 0, 64).controller(kSecond / 2, 0, 7, 60);
    notes.noteOff(kSecond / 2, 0, 64).program(0, 0, 0).noteOn(0, 0, 67).noteOff(kSecond, 0, 67);
    MidiTrack marks;
    marks.controller(kSecond, 1, 111, 0);
    const QByteArray bytes = midiFile(480, {notes.endOfTrack(0).chunk(), marks.chunk()});
    // Intro 1 s, loop 2 s: the second pass is at 3 to 5 s, the third (fading) from 5 s.
    ASSERT_EQ(lengthWith(bytes, 2), 1000 + 2 * 2000 + kFadeMs);
    // At the loop's start, and just before the note of 2 s, which sounds as the program and the
    // volume chased say.
    for (const int intoLoopMs : {0, 950}) {
        const std::vector<float> first = listen(kIntroMs + intoLoopMs, 400);
        const std::vector<float> second = listen(kIntroMs + 2000 + intoLoopMs, 400);
        EXPECT_GT(peak(first, 0, frameAt(350)), 0.01F) << intoLoopMs;
        EXPECT_GT(testing::likeness(first, second), 0.99) << intoLoopMs << " ms into the loop";
    }
}

struct BoundCase {
    const char* name;
    QByteArray bytes;
    int loops;
    int lengthMs;
};

// A day long at 120 BPM and one tick per quarter note: half a second per tick.
QByteArray dayLong(std::uint32_t loopStartTick) {
    constexpr std::uint32_t kDayTicks = 24 * 60 * 60 * 2;
    MidiTrack track;
    track.noteOn(0, 0, 60).controller(loopStartTick, 0, 111, 0).noteOff(0, 0, 60);
    return midiFile(1, {track.endOfTrack(kDayTicks - loopStartTick).chunk()});
}

TEST_F(LoopTest, LoopsStayWithinADayAndNothingStalls) {
    MidiTrack manyMarks;
    for (int i = 0; i < 5000; ++i) {
        manyMarks.controller(i == 0 ? kSecond : 1, 0, 111, 0).event(1, marker("]"));
    }
    const auto marks = [](const std::function<void(MidiTrack&)>& f) { return song(f); };
    const std::vector<BoundCase> cases{
        // Ignored, the end: the loop runs from its start to the end of the song.
        {"an end before the start", marks([](MidiTrack& t) {
             t.event(kSecond / 2, marker("]")).event(kSecond / 2, marker("["));
         }),
         2, 1000 + 2 * 3000 + kFadeMs},
        {"a loop of no length",
         marks([](MidiTrack& t) { t.event(kSecond, marker("[")).event(0, marker("]")); }), 2, 4000},
        {"a loop mark at the end",
         marks([](MidiTrack& t) { t.controller(4 * kSecond, 0, 111, 0); }), 2, 4000},
        // The first start counts, with the first end after it: 1.0 s to 1.0 s and a tick.
        {"10,000 marks", song([&manyMarks](MidiTrack& t) { t = manyMarks; }), 2,
         1000 + 2 * 1 + kFadeMs},
        // As many passes of 3 s as fit after the intro and before the fade: 28,797.
        {"a million loops", song(markCases()[0].marks), 1000000, 24 * 60 * 60 * 1000},
        // Not one pass fits: straight.
        {"a loop in a day-long file", dayLong(2), 2, 24 * 60 * 60 * 1000},
        {"a loop near the end of a day-long file", dayLong(24 * 60 * 60 * 2 - 10), 2,
         24 * 60 * 60 * 1000},
    };
    for (const BoundCase& c : cases) {
        ASSERT_EQ(lengthWith(c.bytes, c.loops), c.lengthMs) << c.name;
        // Its end plays, and is told, as any track's.
        player_->setPosition(c.lengthMs - 300);
        player_->play();
        clock_->advance(500);
        EXPECT_EQ(player_->position(), c.lengthMs) << c.name;
    }
    EXPECT_EQ(notices(), static_cast<int>(cases.size()));
}

}  // namespace
}  // namespace tunelet::media
