// The program's own way to the audio libraries: none of them is mapped until the first open,
// which loads the module and plays through it.
#include "engine/audiooutput.h"
#include "engine/manualclockoutput.h"
#include "engine/mediaplayer.h"
#include "support/media_fixtures.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace tunelet::media {
namespace {

using testing::frameAt;
using testing::midiFile;
using testing::MidiTrack;
using testing::peak;

constexpr int kRateHz = ManualClockOutput::kDefaultRateHz;

bool mapped(const std::string& name) {
    std::ifstream maps("/proc/self/maps");
    const std::string text{std::istreambuf_iterator<char>(maps), std::istreambuf_iterator<char>()};
    EXPECT_FALSE(text.empty());
    return text.find(name) != std::string::npos;
}

// One test, so that nothing has opened a file before it looks.
TEST(AudioModuleTest, FirstOpenLoadsTheModuleAndPlaysThroughIt) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_FALSE(mapped("libtunelet_audio.so"));
    ASSERT_FALSE(mapped("libfluidsynth"));
    ASSERT_FALSE(mapped("libSDL2"));

    // Neither a player, nor the system output, nor the choice of a SoundFont at start load
    // anything before a file is opened.
    const std::unique_ptr<AudioOutput> system = makeSystemAudioOutput();
    auto output = std::make_unique<ManualClockOutput>();
    ManualClockOutput* clock = output.get();
    MediaPlayer player(std::move(output));
    player.setSoundFont(QByteArray());
    EXPECT_FALSE(mapped("libtunelet_audio.so"));
    EXPECT_FALSE(mapped("libfluidsynth"));

    testing::writeWav(dir.filePath(QStringLiteral("a.wav")), kRateHz, 1,
                      std::vector<float>(4410, 0.5F));
    player.setFileName(QFile::encodeName(dir.filePath(QStringLiteral("a.wav"))));
    player.open();
    EXPECT_TRUE(mapped("libtunelet_audio.so"));
    EXPECT_TRUE(mapped("libfluidsynth"));
    EXPECT_TRUE(mapped("libSDL2"));
    EXPECT_EQ(player.length(), 100);
    player.play();
    clock->advance(100);
    EXPECT_NEAR(peak(clock->samples(), 0, frameAt(100)), 0.5F, 0.01F);

    // A note from 0 to 500 ms.
    testing::writeBytes(
        dir.filePath(QStringLiteral("a.mid")),
        midiFile(480, {MidiTrack().noteOn(0, 0, 60, 110).noteOff(480, 0, 60).chunk()}));
    player.setFileName(QFile::encodeName(dir.filePath(QStringLiteral("a.mid"))));
    player.open();
    clock->clearSamples();
    player.play();
    clock->advance(400);
    EXPECT_GT(peak(clock->samples(), frameAt(100), frameAt(400)), 0.01F);
}

}  // namespace
}  // namespace tunelet::media
