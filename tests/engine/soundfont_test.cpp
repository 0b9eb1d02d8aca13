// The SoundFont a user names: checked before FluidSynth reads it, loaded in the background, and
// never taking the place of the one in use unless it loads.
#include "engine/manualclockoutput.h"
#include "engine/mediaplayer.h"
#include "engine/messages.h"
#include "engine/soundfontfile.h"
#include "platform/error.h"
#include "support/media_fixtures.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <vector>

namespace tunelet::media {
namespace {

using testing::midiFile;
using testing::MidiTrack;

constexpr qint64 kTwoGigabytes = 2LL * 1024 * 1024 * 1024;
constexpr int kPatienceMs = 60000;

class SoundFontTest : public ::testing::Test {
  protected:
    QByteArray write(const QString& name, const QByteArray& bytes) {
        testing::writeBytes(dir.filePath(name), bytes);
        return at(name);
    }
    QByteArray at(const QString& name) const { return QFile::encodeName(dir.filePath(name)); }
    // A file of size bytes that holds only head: the rest is a hole, costing no disk.
    QByteArray sparse(const QString& name, const QByteArray& head, qint64 size) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(head);
        EXPECT_TRUE(file.resize(size));
        return at(name);
    }
    // Every way a file can fail to be a SoundFont, with what the user is told.
    std::vector<std::pair<QByteArray, const char*>> unusable() {
        const QByteArray good = testing::squareSoundFont();
        QByteArray riffOf2GB = "RIFF" + QByteArray(4, '\0') + "sfbk";
        const auto riffSize = static_cast<quint32>(kTwoGigabytes - 8);
        for (int i = 0; i < 4; ++i) {
            riffOf2GB[4 + i] = static_cast<char>((riffSize >> (8 * i)) & 0xFFU);
        }
        QByteArray longer = good;  // a RIFF size that claims more than the file holds
        longer[4] = static_cast<char>(static_cast<unsigned char>(longer[4]) + 2);
        EXPECT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.sf2")));
        return {
            {at(QStringLiteral("missing.sf2")), messages::kFileNotFound},
            {at(QStringLiteral("folder.sf2")), messages::kNotAFile},
            {write(QStringLiteral("empty.sf2"), QByteArray()), messages::kEmptyFile},
            {write(QStringLiteral("text.sf2"), "not a SoundFont at all"), messages::kNotSoundFont},
            {write(QStringLiteral("wave.sf3"), QByteArray("RIFF\x24\0\0\0WAVEfmt ", 16)),
             messages::kNotSoundFont},
            {write(QStringLiteral("cut.sf2"), good.left(good.size() / 2)),
             messages::kTruncatedFile},
            {write(QStringLiteral("claims.sf2"), longer), messages::kTruncatedFile},
            {write(QStringLiteral("trailing.sf2"), good + "junk"), messages::kDamagedSoundFont},
            {sparse(QStringLiteral("zeros.sf2"), QByteArray(), kTwoGigabytes),
             messages::kNotSoundFont},
            {sparse(QStringLiteral("huge.sf2"), riffOf2GB, kTwoGigabytes),
             messages::kDamagedSoundFont},
            {sparse(QStringLiteral("huge.dls"), riffOf2GB.left(8) + "DLS ", kTwoGigabytes),
             messages::kDamagedSoundFont},
        };
    }

    QTemporaryDir dir;
};

TEST_F(SoundFontTest, TheHeaderCheckNamesTheFileAndWhyWhateverItsSize) {
    for (const auto& [path, reason] : unusable()) {
        if (path.endsWith(".dls")) {
            continue;  // the inside of a DLS is left to the library that reads it
        }
        try {
            checkSoundFontFile(path);
            ADD_FAILURE() << path.constData() << " passed";
        } catch (const Error& e) {
            EXPECT_EQ(e.message(), soundFontFailure(path, reason)) << path.constData();
            EXPECT_TRUE(e.message().contains(QFile::decodeName(path)));
        }
    }
    EXPECT_NO_THROW(
        checkSoundFontFile(write(QStringLiteral("square.sf2"), testing::squareSoundFont())));
}

// Plays a note on program 0 for 500 ms and returns what was heard.
// The loudness of what was heard, as its root mean square: a SoundFont's fingerprint here, where
// the rest of a render may carry a little of the one before.
double rms(const std::vector<float>& samples) {
    double sum = 0;
    for (const float s : samples) {
        sum += static_cast<double>(s) * s;
    }
    return samples.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(samples.size()));
}

class Listener {
  public:
    explicit Listener(const QTemporaryDir& dir) {
        auto output = std::make_unique<ManualClockOutput>();
        clock_ = output.get();
        player = std::make_unique<MediaPlayer>(std::move(output));
        song_ = QFile::encodeName(dir.filePath(QStringLiteral("note.mid")));
        testing::writeBytes(
            dir.filePath(QStringLiteral("note.mid")),
            midiFile(480,
                     {MidiTrack().program(0, 0, 0).noteOn(0, 0, 69).noteOff(480, 0, 69).chunk()}));
    }
    std::vector<float> listen() {
        player->setFileName(song_);
        player->open();
        const std::size_t from = clock_->samples().size();
        player->play();
        clock_->advance(400);
        return {clock_->samples().begin() + static_cast<std::ptrdiff_t>(from),
                clock_->samples().end()};
    }

    std::unique_ptr<MediaPlayer> player;

  private:
    ManualClockOutput* clock_ = nullptr;
    QByteArray song_;
};

TEST_F(SoundFontTest, ANewSoundFontPlaysFromTheNextOpenAndABrokenOneKeepsIt) {
    Listener ear(dir);
    ear.player->setSoundFont(QByteArray());  // the system's
    const double system = rms(ear.listen());
    ASSERT_GT(system, 1e-3);

    QSignalSpy changed(ear.player.get(), &MediaPlayer::soundFontChanged);
    QSignalSpy failed(ear.player.get(), &MediaPlayer::soundFontFailed);
    // A quiet square wave: a quarter of the system's General MIDI piano or less.
    const QByteArray square = write(QStringLiteral("square.sf2"), testing::squareSoundFont(0.02));
    ear.player->changeSoundFont(square);
    ASSERT_TRUE(changed.wait(kPatienceMs));
    EXPECT_EQ(changed.takeFirst().at(0).toByteArray(), square);
    const double squared = rms(ear.listen());
    EXPECT_GT(squared, 1e-4);
    EXPECT_LT(squared, system / 4);
    const auto isSquare = [squared](double heard) {
        return heard > squared * 0.8 && heard < squared * 1.25;
    };

    // Each broken one is told by name, and the square wave plays on.
    for (const auto& [path, reason] : unusable()) {
        ear.player->changeSoundFont(path);
        ASSERT_TRUE(failed.wait(kPatienceMs)) << path.constData();
        const QList<QVariant> outcome = failed.takeFirst();
        EXPECT_EQ(outcome.at(0).toByteArray(), path);
        EXPECT_EQ(outcome.at(1).toString(), soundFontFailure(path, reason));
        EXPECT_TRUE(isSquare(rms(ear.listen()))) << path.constData();
    }
    EXPECT_TRUE(changed.isEmpty());
}

TEST_F(SoundFontTest, AChosenSoundFontThatCannotBeUsedIsNamedWhenAMidiFileOpens) {
    Listener ear(dir);
    const QByteArray empty = write(QStringLiteral("empty.sf2"), QByteArray());
    ear.player->setSoundFont(empty);
    try {
        ear.listen();
        ADD_FAILURE() << "played without a SoundFont";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), soundFontFailure(empty, messages::kEmptyFile));
    }
    EXPECT_FALSE(ear.player->isOpen());
    // Chosen again at the next start: the system's plays.
    ear.player->setSoundFont(QByteArray());
    EXPECT_GT(rms(ear.listen()), 1e-3);
}

TEST_F(SoundFontTest, AnOutcomeArrivingAfterThePlayerWentIsDropped) {
    auto output = std::make_unique<ManualClockOutput>();
    auto player = std::make_unique<MediaPlayer>(std::move(output));
    player->changeSoundFont(write(QStringLiteral("square.sf2"), testing::squareSoundFont()));
    player.reset();
    // The second player is told of its own change only.
    Listener ear(dir);
    QSignalSpy changed(ear.player.get(), &MediaPlayer::soundFontChanged);
    const QByteArray again = write(QStringLiteral("again.sf2"), testing::squareSoundFont(0.25));
    ear.player->changeSoundFont(again);
    ASSERT_TRUE(changed.wait(kPatienceMs));
    QCoreApplication::processEvents();
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.at(0).at(0).toByteArray(), again);
}

}  // namespace
}  // namespace tunelet::media
