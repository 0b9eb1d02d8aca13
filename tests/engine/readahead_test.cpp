// WAV audio is decoded ahead on a thread of its own; what the audio thread plays from it is
// still exactly the file, from wherever a seek or a stop left it.
#include "engine/manualclockoutput.h"
#include "engine/mediaplayer.h"
#include "support/manualplayertest.h"
#include "support/media_fixtures.h"

#include <gtest/gtest.h>

#include <random>

namespace tunelet::media {
namespace {

using testing::frameAt;
using testing::lagged;

constexpr int kRateHz = ManualClockOutput::kDefaultRateHz;

class ReadAheadTest : public testing::ManualPlayerTest {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ManualPlayerTest::SetUp());
        // Three seconds of noise: far more than is read ahead, and no stretch like another.
        std::mt19937 random(11);
        // Under the output limiter's ceiling, which would change louder samples.
        std::uniform_real_distribution<float> value(-0.4F, 0.4F);
        file_.resize(2 * 3 * kRateHz + 2 * 123);
        for (float& s : file_) {
            s = value(random);
        }
        open(writeWav(QStringLiteral("a.wav"), kRateHz, 2, file_, true));
    }
    // The file's frames [from, from + count) as the output should carry them.
    std::vector<float> fileFrames(std::int64_t from, std::int64_t count) const {
        return {file_.begin() + 2 * from, file_.begin() + 2 * (from + count)};
    }
    std::vector<float> rendered(int frames) {
        clock_->clearSamples();
        clock_->advanceFrames(frames);
        return clock_->samples();
    }

    std::vector<float> file_;
};

TEST_F(ReadAheadTest, ASeekPlaysFromTheNewPlaceWithNothingOfTheOldRead) {
    player_->play();
    EXPECT_EQ(rendered(5000), lagged({}, fileFrames(0, 5000)));
    player_->setPosition(2500);  // far beyond what was read ahead of 5000
    player_->play();
    EXPECT_EQ(rendered(3000), lagged(fileFrames(0, 5000), fileFrames(frameAt(2500), 3000)));
    player_->setPosition(100);  // back into what was read before
    player_->play();
    EXPECT_EQ(rendered(3000),
              lagged(fileFrames(frameAt(2500), 3000), fileFrames(frameAt(100), 3000)));
}

TEST_F(ReadAheadTest, AStopIsSilentAndPlayGoesOnWhereItStopped) {
    player_->play();
    rendered(7777);
    player_->stop();
    const std::vector<float> silence(2 * 2000, 0.0F);
    EXPECT_EQ(rendered(2000), lagged(fileFrames(0, 7777), silence));
    player_->play();
    EXPECT_EQ(rendered(2000), lagged(silence, fileFrames(7777, 2000)));
}

TEST_F(ReadAheadTest, PlaysToTheLastFrameAndEndsThere) {
    const auto frames = static_cast<int>(file_.size() / 2);
    player_->play();
    EXPECT_EQ(rendered(frames + 1000), [&] {
        std::vector<float> expected = fileFrames(0, frames);
        expected.resize(2 * (frames + 1000), 0.0F);
        return lagged({}, expected);
    }());
    EXPECT_EQ(player_->position(), player_->length());
    EXPECT_EQ(notices(), 1);
}

}  // namespace
}  // namespace tunelet::media
