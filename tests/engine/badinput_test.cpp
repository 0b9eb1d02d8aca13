#include "engine/manualclockoutput.h"
#include "engine/mediaplayer.h"
#include "engine/messages.h"
#include "platform/error.h"
#include "support/manualplayertest.h"
#include "support/media_fixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sndfile.h>

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <functional>

namespace tunelet::media {
namespace {

using testing::midiFile;
using testing::MidiTrack;

// Makes the input in dir and returns its path.
using Maker = std::function<QByteArray(const QDir& dir)>;

QByteArray bytesAt(const QDir& dir, const QByteArray& bytes) {
    testing::writeBytes(dir.filePath(QStringLiteral("input")), bytes);
    return QFile::encodeName(dir.filePath(QStringLiteral("input")));
}

QByteArray goodMidi() {
    return midiFile(480,
                    {MidiTrack().noteOn(0, 0, 60).noteOff(480, 0, 60).endOfTrack(480).chunk()});
}

QByteArray wavBytes(const QDir& dir, int frames) {
    testing::writeWav(dir.filePath(QStringLiteral("w.wav")), 44100, 1,
                      std::vector<float>(frames, 0.5F));
    QFile file(dir.filePath(QStringLiteral("w.wav")));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void putLittleEndian32(QByteArray& bytes, int at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFFU);
    }
}

// A short 16-bit mono WAV whose header claims another rate.
QByteArray wavAtRate(const QDir& dir, std::uint32_t rateHz) {
    QByteArray bytes = wavBytes(dir, 1600);
    putLittleEndian32(bytes, 24, rateHz);      // sample rate
    putLittleEndian32(bytes, 28, rateHz * 2);  // byte rate
    return bytes;
}

// A FLAC file whose header leaves its length unsaid, as a stream's encoder may write it: libsndfile
// then counts the largest number of frames there is.
QByteArray flacOfUnknownLength(const QDir& dir) {
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("input")));
    SF_INFO info{};
    info.samplerate = 8000;
    info.channels = 1;
    info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.constData(), SFM_WRITE, &info);
    if (file == nullptr) {
        return {};
    }
    const std::vector<float> samples(800, 0.25F);
    sf_writef_float(file, samples.data(), static_cast<sf_count_t>(samples.size()));
    sf_close(file);
    QFile flac(dir.filePath(QStringLiteral("input")));
    QByteArray bytes = flac.open(QIODevice::ReadOnly) ? flac.readAll() : QByteArray();
    // The stream information block comes first; its 36-bit sample count ends at byte 25.
    if (bytes.size() < 26 || !bytes.startsWith("fLaC")) {
        return {};
    }
    bytes[21] = static_cast<char>(bytes[21] & 0xF0);
    bytes.replace(22, 4, QByteArray(4, '\0'));
    return bytesAt(dir, bytes);
}

struct BadInput {
    const char* name;
    Maker make;
    const char* error;  // nullptr: must open and play safely to its end
};

class BadInputTest : public testing::ManualPlayerTest,
                     public ::testing::WithParamInterface<BadInput> {};

TEST_P(BadInputTest, GivesAClearErrorOrASafePlay) {
    const QByteArray path = GetParam().make(QDir(dir_.path()));
    if (GetParam().error != nullptr) {
        try {
            open(path);
            FAIL() << "opened";
        } catch (const Error& error) {
            EXPECT_EQ(error.message(), messages::text(GetParam().error));
        }
        EXPECT_FALSE(player_->isOpen());
        return;
    }
    open(path);
    const int lengthMs = player_->length();
    ASSERT_LT(lengthMs, 10000);
    player_->play();
    clock_->advance(lengthMs + 50);
    EXPECT_EQ(notices(), 1);
    EXPECT_EQ(player_->position(), lengthMs);
}

const char* const kNotPlayable = messages::kNotPlayable;
const char* const kNotRegular = messages::kNotRegularFile;

INSTANTIATE_TEST_SUITE_P(
    Cases, BadInputTest,
    ::testing::Values(
        BadInput{"Missing",
                 [](const QDir& dir) {
                     return QFile::encodeName(dir.filePath(QStringLiteral("nothing.mid")));
                 },
                 messages::kFileNotFound},
        BadInput{"RemovedAfterListing",
                 [](const QDir& dir) {
                     QByteArray path = bytesAt(dir, goodMidi());
                     QFile::remove(dir.filePath(QStringLiteral("input")));
                     return path;
                 },
                 messages::kFileNotFound},
        BadInput{"Folder", [](const QDir& dir) { return QFile::encodeName(dir.path()); },
                 kNotRegular},
        BadInput{"Fifo",
                 [](const QDir& dir) {
                     QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("fifo.mid")));
                     ::mkfifo(path.constData(), 0600);
                     return path;
                 },
                 kNotRegular},
        BadInput{"DeviceFile", [](const QDir&) { return QByteArray("/dev/zero"); }, kNotRegular},
        BadInput{"Empty", [](const QDir& dir) { return bytesAt(dir, {}); }, kNotPlayable},
        BadInput{"Text", [](const QDir& dir) { return bytesAt(dir, "not music at all\n"); },
                 kNotPlayable},
        BadInput{"BadWavHeader",
                 [](const QDir& dir) {
                     return bytesAt(dir, QByteArray("RIFF\x24\0\0\0WAVEfmt \x10\0\0\0", 20) +
                                             QByteArray(16, '\xff'));
                 },
                 kNotPlayable},
        BadInput{"WavWithNoFrames", [](const QDir& dir) { return bytesAt(dir, wavBytes(dir, 0)); },
                 kNotPlayable},
        BadInput{"WavAtOneHertz", [](const QDir& dir) { return bytesAt(dir, wavAtRate(dir, 1)); },
                 kNotPlayable},
        BadInput{"WavAtAMegahertz",
                 [](const QDir& dir) { return bytesAt(dir, wavAtRate(dir, 1000000)); },
                 kNotPlayable},
        BadInput{"WavClaims65535Channels",
                 [](const QDir& dir) {
                     QByteArray bytes = wavBytes(dir, 4410);
                     bytes[22] = '\xff';  // channels
                     bytes[23] = '\xff';
                     return bytesAt(dir, bytes);
                 },
                 kNotPlayable},  // libsndfile refuses more than 1024 before reading any
        BadInput{"WavOfNineChannels",
                 [](const QDir& dir) {
                     testing::writeWav(dir.filePath(QStringLiteral("nine.wav")), 44100, 9,
                                       std::vector<float>(9 * 441, 0.1F));
                     return QFile::encodeName(dir.filePath(QStringLiteral("nine.wav")));
                 },
                 messages::kTooManyChannels},
        BadInput{"WavClaimsAHugeLength",
                 [](const QDir& dir) {
                     QByteArray bytes = wavBytes(dir, 4410);
                     putLittleEndian32(bytes, 4, 0xFFFFFFF0U);   // RIFF size
                     putLittleEndian32(bytes, 40, 0xFFFFFF00U);  // data size
                     return bytesAt(dir, bytes);
                 },
                 nullptr},
        BadInput{"WavCutShort",
                 [](const QDir& dir) { return bytesAt(dir, wavBytes(dir, 4410).left(2000)); },
                 nullptr},
        BadInput{"FlacOfUnknownLength", flacOfUnknownLength, kNotPlayable},
        BadInput{"MidiWithoutTracks",
                 [](const QDir& dir) { return bytesAt(dir, midiFile(480, {})); }, kNotPlayable},
        BadInput{"MidiCutInsideAnEvent",
                 [](const QDir& dir) { return bytesAt(dir, goodMidi().chopped(5)); }, nullptr},
        BadInput{"MidiChunkLengthPastTheEnd",
                 [](const QDir& dir) {
                     return bytesAt(
                         dir,
                         midiFile(
                             480,
                             {MidiTrack().noteOn(0, 0, 60).noteOff(480, 0, 60).chunk(1000000)}));
                 },
                 nullptr},
        BadInput{"MidiRunningStatusWithoutStatus",
                 [](const QDir& dir) {
                     return bytesAt(dir, midiFile(480, {MidiTrack().event(10, {60, 100}).chunk()}));
                 },
                 nullptr},
        BadInput{"MidiDeltaTooLong",
                 [](const QDir& dir) {
                     return bytesAt(dir,
                                    midiFile(480, {MidiTrack()
                                                       .noteOn(0, 0, 60)
                                                       .event(0, {0xFF, 0xFF, 0xFF, 0xFF, 0x7F})
                                                       .chunk()}));
                 },
                 nullptr},
        BadInput{"MidiAbsurdDeltas",
                 [](const QDir& dir) {
                     MidiTrack track;
                     for (int i = 0; i < 8; ++i) {
                         track.noteOn(0x0FFFFFFF, 0, 60);
                     }
                     return bytesAt(dir, midiFile(480, {track.chunk()}));
                 },
                 kNotPlayable},
        BadInput{
            "MidiTempoZero",
            [](const QDir& dir) {
                return bytesAt(
                    dir,
                    midiFile(
                        480,
                        {MidiTrack().tempo(0, 0).noteOn(0, 0, 60).noteOff(4800, 0, 60).chunk()}));
            },
            nullptr},
        BadInput{"RiffWithoutData",
                 [](const QDir& dir) { return bytesAt(dir, QByteArray("RIFF\x04\0\0\0RMID", 12)); },
                 kNotPlayable}),
    [](const auto& param) { return std::string(param.param.name); });

// Root reads every file whatever its mode; while this lives, the calling thread is refused as a
// user would be (capabilities belong to each thread).
class AsAUser {
  public:
    AsAUser() {
        syscall(SYS_capget, &header_, saved_.data());
        auto reduced = saved_;
        reduced[0].effective &= ~((1U << CAP_DAC_OVERRIDE) | (1U << CAP_DAC_READ_SEARCH));
        syscall(SYS_capset, &header_, reduced.data());
    }
    ~AsAUser() { syscall(SYS_capset, &header_, saved_.data()); }
    AsAUser(const AsAUser&) = delete;
    AsAUser& operator=(const AsAUser&) = delete;

  private:
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    std::array<__user_cap_data_struct, 2> saved_{};
};

TEST(BadInput, APermissionRefusalIsToldAsSuchAndAMissingFileAsMissing) {
    QTemporaryDir temporary;
    ASSERT_TRUE(temporary.isValid());
    const QDir dir(temporary.path());
    ASSERT_TRUE(dir.mkdir(QStringLiteral("closed")));
    testing::writeBytes(dir.filePath(QStringLiteral("closed/a.mid")), goodMidi());
    testing::writeBytes(dir.filePath(QStringLiteral("unreadable.mid")), goodMidi());
    const auto path = [&dir](const char* name) {
        return QFile::encodeName(dir.filePath(QString::fromUtf8(name)));
    };
    ASSERT_EQ(::chmod(path("closed").constData(), 0644), 0);  // listed, but not searched
    ASSERT_EQ(::chmod(path("unreadable.mid").constData(), 0200), 0);
    const struct {
        const char* name;
        const char* message;
    } cases[] = {{"closed/a.mid", messages::kNoPermission},
                 {"unreadable.mid", messages::kNoPermission},
                 {"missing.mid", messages::kFileNotFound}};
    MediaPlayer player(std::make_unique<ManualClockOutput>());
    for (const auto& c : cases) {
        player.setFileName(path(c.name));
        const AsAUser user;
        try {
            player.open();
            ADD_FAILURE() << c.name << " opened";
        } catch (const Error& error) {
            EXPECT_EQ(error.message(), messages::text(c.message)) << c.name;
        }
    }
    ::chmod(path("closed").constData(), 0755);
}

}  // namespace
}  // namespace tunelet::media
