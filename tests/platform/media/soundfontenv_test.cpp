// Runs twice (set where the test is added): with TUNELET_SOUNDFONT naming a file that does not
// exist, and with it set but empty.
#include "platform/error.h"
#include "platform/media/manualclockoutput.h"
#include "platform/media/mediaplayer.h"
#include "platform/media/messages.h"
#include "platform/media/soundfontfile.h"
#include "support/media_fixtures.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tunelet::media {
namespace {

using testing::frameAt;
using testing::midiFile;
using testing::MidiTrack;
using testing::peak;

TEST(SoundFontEnvironment, ABadPathGivesTheSoundFontMessageIsReadOnceAndWavStillPlays) {
    const QByteArray named = qgetenv("TUNELET_SOUNDFONT");
    if (named.isEmpty()) {
        GTEST_SKIP() << "the variable names no file in this run";
    }
    // The message names the file, and says why it cannot be used.
    const QString bad = soundFontFailure(named, messages::kFileNotFound);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto output = std::make_unique<ManualClockOutput>();
    ManualClockOutput* clock = output.get();
    MediaPlayer player(std::move(output));
    const auto openMidi = [&] {
        testing::writeBytes(
            dir.filePath("a.mid"),
            midiFile(480, {MidiTrack().noteOn(0, 0, 60).noteOff(480, 0, 60).chunk()}));
        player.setFileName(QFile::encodeName(dir.filePath("a.mid")));
        try {
            player.open();
            return QString();
        } catch (const Error& error) {
            return error.message();
        }
    };
    EXPECT_EQ(openMidi(), bad);
    EXPECT_FALSE(player.isOpen());

    testing::writeWav(dir.filePath("a.wav"), clock->sampleRateHz(), 1,
                      std::vector<float>(4410, 0.5F));
    player.setFileName(QFile::encodeName(dir.filePath("a.wav")));
    player.open();
    player.play();
    clock->advance(100);
    EXPECT_GT(peak(clock->samples(), 0, frameAt(100)), 0.4F);

    // Read again, the variable would now give the system's SoundFont.
    qunsetenv("TUNELET_SOUNDFONT");
    EXPECT_EQ(openMidi(), bad);
}

TEST(SoundFontEnvironment, SetButEmptyNamesNoSoundFont) {
    if (qEnvironmentVariableIsEmpty("TUNELET_SOUNDFONT") !=
        qEnvironmentVariableIsSet("TUNELET_SOUNDFONT")) {
        GTEST_SKIP() << "the variable is not set empty in this run";
    }
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto output = std::make_unique<ManualClockOutput>();
    ManualClockOutput* clock = output.get();
    MediaPlayer player(std::move(output));
    testing::writeBytes(dir.filePath("a.mid"),
                        midiFile(480, {MidiTrack().noteOn(0, 0, 60).noteOff(480, 0, 60).chunk()}));
    player.setFileName(QFile::encodeName(dir.filePath("a.mid")));
    player.open();  // the system's SoundFont, not one named ""
    player.play();
    clock->advance(300);
    EXPECT_GT(peak(clock->samples(), 0, frameAt(300)), 1e-3F);
}

}  // namespace
}  // namespace tunelet::media
