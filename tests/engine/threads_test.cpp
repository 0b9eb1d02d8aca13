// The engine's threads at work together: a clock rendering on a thread of its own, as SDL's
// does, while commands come from this one. Built under ThreadSanitizer too, where a race
// anywhere on these paths fails the run.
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

using testing::midiFile;
using testing::MidiTrack;

constexpr int kRateHz = ManualClockOutput::kDefaultRateHz;

// A clock that renders a few milliseconds at a time until stopped.
class AudioThread {
  public:
    explicit AudioThread(ManualClockOutput& clock)
        : thread_([this, &clock] {
              while (!quit_) {
                  clock.advance(5);
                  std::this_thread::sleep_for(std::chrono::milliseconds(1));
              }
          }) {}
    ~AudioThread() {
        quit_ = true;
        thread_.join();
    }
    AudioThread(const AudioThread&) = delete;
    AudioThread& operator=(const AudioThread&) = delete;

  private:
    std::atomic<bool> quit_ = false;
    std::thread thread_;
};

QByteArray burst() {
    MidiTrack track;
    for (int i = 0; i < 3000; ++i) {
        track.noteOn(0, i % 9, 40 + i % 40, 90).noteOff(0, i % 9, 40 + i % 40);
    }
    track.program(240, 0, 40).noteOn(0, 0, 60).noteOff(480, 0, 60).endOfTrack(480);
    return midiFile(480, {track.chunk()});
}

using EngineThreads = testing::ManualPlayerTest;

TEST_F(EngineThreads, CommandsWhileRenderingAnswerEveryPlayOnce) {
    const QByteArray files[] = {
        write(QStringLiteral("burst.mid"), burst()),
        writeWav(QStringLiteral("long.wav"), 22050, 2, std::vector<float>(2 * 22050 * 3, 0.25F)),
        writeWav(QStringLiteral("short.wav"), kRateHz, 1, std::vector<float>(441, 0.5F))};
    clock_->setKeepSamples(false);
    int plays = 0;
    {
        const AudioThread audio(*clock_);
        for (int round = 0; round < 12; ++round) {
            // The next file is read ahead while this one plays; opening closes what plays,
            // mid-read or mid-burst.
            player_->prepare(files[(round + 1) % 3]);
            player_->setFileName(files[round % 3]);
            player_->open();
            player_->play();
            ++plays;
            QTest::qWait(round % 4 * 5);
            (void)player_->position();
            player_->setPosition(player_->length() / 3);  // a seek during the burst
            player_->play();
            ++plays;
            QTest::qWait(10);
            if (round % 2 == 0) {
                player_->stop();
            }
        }
        player_->play();
        ++plays;
        // Let the last play run to its end on the audio thread: its notice comes from there.
        player_->setFileName(files[2]);
        player_->open();
        player_->play();
        ++plays;
        EXPECT_TRUE(QTest::qWaitFor([&] { return notices_ == plays; }, 10000));
    }
    player_.reset();
    EXPECT_EQ(notices(), plays);
}

}  // namespace
}  // namespace tunelet::media
