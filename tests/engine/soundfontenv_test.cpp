// Runs twice (set where the test is added): with TUNELET_SOUNDFONT naming a file that does not
// exist, and with it set but empty.
#include "engine/manualclockoutput.h"
#include "engine/mediaplayer.h"
#include "engine/messages.h"
#include "engine/soundfontfile.h"
#include "platform/error.h"
#include "support/manualplayertest.h"
#include "support/media_fixtures.h"

#include <gtest/gtest.h>

namespace tunelet::media {
namespace {

using testing::frameAt;
using testing::midiFile;
using testing::MidiTrack;
using testing::peak;

using SoundFontEnvironment = testing::ManualPlayerTest;

TEST_F(SoundFontEnvironment, ABadPathGivesTheSoundFontMessageIsReadOnceAndWavStillPlays) {
    const QByteArray named = qgetenv("TUNELET_SOUNDFONT");
    if (named.isEmpty()) {
        GTEST_SKIP() << "the variable names no file in this run";
    }
    // The message names the file, and says why it cannot be used.
    const QString bad = soundFontFailure(named, messages::kFileNotFound);
    const auto openMidi = [this] {
        try {
            open(write(QStringLiteral("a.mid"),
                       midiFile(480, {MidiTrack().noteOn(0, 0, 60).noteOff(480, 0, 60).chunk()})));
            return QString();
        } catch (const Error& error) {
            return error.message();
        }
    };
    EXPECT_EQ(openMidi(), bad);
    EXPECT_FALSE(player_->isOpen());

    open(writeWav(QStringLiteral("a.wav"), clock_->sampleRateHz(), 1,
                  std::vector<float>(4410, 0.5F)));
    player_->play();
    clock_->advance(100);
    EXPECT_GT(peak(clock_->samples(), 0, frameAt(100)), 0.4F);

    // Read again, the variable would now give the system's SoundFont.
    qunsetenv("TUNELET_SOUNDFONT");
    EXPECT_EQ(openMidi(), bad);
}

TEST_F(SoundFontEnvironment, SetButEmptyNamesNoSoundFont) {
    if (qEnvironmentVariableIsEmpty("TUNELET_SOUNDFONT") !=
        qEnvironmentVariableIsSet("TUNELET_SOUNDFONT")) {
        GTEST_SKIP() << "the variable is not set empty in this run";
    }
    // The system's SoundFont, not one named "".
    open(write(QStringLiteral("a.mid"),
               midiFile(480, {MidiTrack().noteOn(0, 0, 60).noteOff(480, 0, 60).chunk()})));
    player_->play();
    clock_->advance(300);
    EXPECT_GT(peak(clock_->samples(), 0, frameAt(300)), 1e-3F);
}

}  // namespace
}  // namespace tunelet::media
