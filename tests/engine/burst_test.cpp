// A burst of events due at one moment: it sounds late, but whole and in order, and the position
// can be read from another thread all the while.
#include "engine/manualclockoutput.h"
#include "engine/mediaplayer.h"
#include "support/manualplayertest.h"
#include "support/media_fixtures.h"

#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace tunelet::media {
namespace {

using testing::frameAt;
using testing::midiFile;
using testing::MidiTrack;
using testing::peak;

constexpr float kAudible = 1e-3F;
constexpr int kOrgan = 19;  // sounds as long as the key is held: a lost note-off would show
constexpr int kPairs = 20000;

// At tick 0: organs on channels 1-9, then kPairs note-on/off pairs on them, then one note on
// channel 11 held until 2 s. The file ends at 4 s.
QByteArray burst() {
    MidiTrack track;
    for (int channel = 0; channel < 9; ++channel) {
        track.program(0, channel, kOrgan);
    }
    track.program(0, 10, kOrgan);
    for (int i = 0; i < kPairs; ++i) {
        const int channel = i % 9;
        const int key = 36 + (i * 7) % 60;
        track.noteOn(0, channel, key, 90).noteOff(0, channel, key);
    }
    // 120 BPM, 480 ticks per quarter: 960 ticks per second.
    track.noteOn(0, 10, 72, 100).noteOff(1920, 10, 72).endOfTrack(1920);
    return midiFile(480, {track.chunk()});
}

using Burst = testing::ManualPlayerTest;

TEST_F(Burst, EveryNoteSoundsInOrderAndThePositionIsReadAtOnceMeanwhile) {
    open(write(QStringLiteral("burst.mid"), burst()));
    ASSERT_EQ(player_->length(), 4000);
    player_->play();

    // The clock runs on a thread of its own, as SDL's would; this one reads as the window does.
    std::atomic<bool> rendered = false;
    std::thread audio([&] {
        clock_->advance(4000);
        rendered = true;
    });
    using Clock = std::chrono::steady_clock;
    Clock::duration longestRead{};
    int reads = 0;
    int lastPosition = 0;
    bool inOrder = true;
    while (!rendered) {
        const auto before = Clock::now();
        const int position = player_->position();
        longestRead = std::max(longestRead, Clock::now() - before);
        inOrder = inOrder && position >= lastPosition;
        lastPosition = position;
        ++reads;
    }
    audio.join();
    // Generous: a read that waited for the burst to be sent would take seconds.
    EXPECT_LT(longestRead, std::chrono::milliseconds(100)) << reads << " reads";
    EXPECT_TRUE(inOrder);
    EXPECT_EQ(player_->position(), 4000);
    // Posted from the clock's thread, through the relay.
    EXPECT_TRUE(QTest::qWaitFor([this] { return notices_ == 1; }, 5000));
    QTest::qWait(50);
    EXPECT_EQ(notices_, 1);

    const auto& out = clock_->samples();
    // The last note of the burst comes after all the others, late, and sounds until its end.
    EXPECT_GT(peak(out, frameAt(1500), frameAt(2000)), kAudible);
    // Every note-off got through: nothing held sounds once the last note is released.
    EXPECT_LT(peak(out, frameAt(3500), frameAt(4000)), kAudible);
}

}  // namespace
}  // namespace tunelet::media
