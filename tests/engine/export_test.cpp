// Exporting a song to a sound file as it plays: what the file holds, read back with libsndfile,
// against what the manual clock plays of the same file; where it ends; a file in the way; a
// cancelled export.
#include "engine/device.h"
#include "engine/exportrun.h"
#include "engine/limiter.h"
#include "engine/manualclockoutput.h"
#include "engine/mediaplayer.h"
#include "engine/messages.h"
#include "platform/text.h"
#include "support/manualplayertest.h"
#include "support/media_fixtures.h"
#include "support/programcopy.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sndfile.h>

#include <chrono>
#include <cmath>
#include <numbers>

namespace tunelet::media {
namespace {

using testing::frameAt;
using testing::midiFile;
using testing::MidiTrack;
using testing::peak;

constexpr int kRateHz = ManualClockOutput::kDefaultRateHz;
const int kLatency = Limiter(kRateHz).latencyFrames();
constexpr float kSilence = 1.0F / 65536;
// What 16 bits keep of a sample, as libsndfile writes and reads them back.
constexpr float kSixteenBits = 1.5F / 32768;

// Three seconds of chords with the reverb full, which rings on after the end.
QByteArray song() {
    MidiTrack track;
    track.program(0, 0, 48).controller(0, 0, 91, 127);
    for (int i = 0; i < 3; ++i) {
        track.noteOn(0, 0, 60 + 2 * i).noteOn(0, 0, 67 + 2 * i).noteOff(960, 0, 60 + 2 * i);
        track.noteOff(0, 0, 67 + 2 * i);
    }
    return midiFile(480, {track.chunk()});
}

// The song with its last two seconds as a loop (controller 111 at 1 s).
QByteArray loopedSong() {
    MidiTrack marks;
    marks.controller(960, 1, 111, 0);
    MidiTrack notes;
    notes.program(0, 0, 0).noteOn(0, 0, 60).noteOff(960, 0, 60).noteOn(0, 0, 64);
    notes.noteOff(960, 0, 64).noteOn(0, 0, 67).noteOff(960, 0, 67);
    return midiFile(480, {notes.chunk(), marks.chunk()});
}

std::vector<float> tone(int rateHz, int frames) {
    std::vector<float> stereo(2 * static_cast<std::size_t>(frames));
    for (std::size_t i = 0; i < stereo.size(); ++i) {
        const std::size_t frame = i / 2;  // both channels of a frame alike
        stereo[i] = 0.4F * static_cast<float>(std::sin(2 * std::numbers::pi * 330 *
                                                       static_cast<double>(frame) / rateHz));
    }
    return stereo;
}

struct ReadBack {
    SF_INFO info{};
    std::vector<float> samples;
};

ReadBack readBack(const QString& path) {
    ReadBack back;
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &back.info);
    if (file == nullptr) {
        ADD_FAILURE() << "cannot read " << path.toStdString() << ": " << sf_strerror(nullptr);
        return back;
    }
    back.samples.resize(static_cast<std::size_t>(back.info.frames * back.info.channels));
    sf_readf_float(file, back.samples.data(), back.info.frames);
    sf_close(file);
    return back;
}

// Every file in the folder, hidden ones too.
QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

class ExportTest : public testing::ManualPlayerTest {
  protected:
    void SetUp() override {
        ManualPlayerTest::SetUp();
        ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("out")));
    }
    QString out(const QString& name) const { return dir_.filePath(QStringLiteral("out/") + name); }

    std::vector<ExportRun::Status> exportAll(std::vector<ExportJob> jobs, int loops = 0) {
        ExportRun::Options options;
        options.loops = loops;
        options.threads = 2;
        ExportRun run(std::move(jobs), options);
        EXPECT_TRUE(run.waitFinished(std::chrono::milliseconds(testing::kPatienceMs)));
        std::vector<ExportRun::Status> statuses;
        for (std::size_t i = 0; i < run.size(); ++i) {
            statuses.push_back(run.status(i));
        }
        return statuses;
    }

    // What the player plays of the file from its start, its length and as much again as may ring
    // after it; the limiter's look-ahead left out.
    std::vector<float> played(const QByteArray& file, int loops, int* lengthMs) {
        player_->setLoops(loops);
        open(file);
        *lengthMs = player_->length();
        clock_->clearSamples();
        player_->play();
        clock_->advance(*lengthMs + kRingOutMs + 100);
        const std::vector<float>& heard = clock_->samples();
        return {heard.begin() + 2 * kLatency, heard.end()};
    }
};

TEST_F(ExportTest, TheFileHoldsWhatPlaysInEachFormatEndingWhereItFallsSilent) {
    const QByteArray midi = write(QStringLiteral("song.mid"), song());
    const QByteArray looped = write(QStringLiteral("loop.mid"), loopedSong());
    const QByteArray wav = writeWav(QStringLiteral("tone.wav"), 48000, 2, tone(48000, 72000));
    struct Case {
        const char* name;
        QByteArray source;
        int loops;
    };
    struct Format {
        SoundFormat format;
        int libraryFormat;
    };
    for (const Case& c : {Case{"MIDI", midi, 0}, Case{"MIDI, looped twice", looped, 2},
                          Case{"WAV at 48 kHz", wav, 0}}) {
        int lengthMs = 0;
        const std::vector<float> reference = played(c.source, c.loops, &lengthMs);
        const std::int64_t length = frameAt(lengthMs);
        for (const Format f : {Format{SoundFormat::Flac, SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
                               Format{SoundFormat::Wav, SF_FORMAT_WAV | SF_FORMAT_PCM_16},
                               Format{SoundFormat::Ogg, SF_FORMAT_OGG | SF_FORMAT_VORBIS}}) {
            const QString target =
                out(QStringLiteral("x.") + QString::fromLatin1(extensionOf(f.format)));
            SCOPED_TRACE(std::string(c.name) + " to " + target.toStdString());
            const auto statuses =
                exportAll({{c.source, QFile::encodeName(target), f.format}}, c.loops);
            ASSERT_EQ(statuses[0].state, ExportRun::State::Written)
                << statuses[0].error.toStdString();
            const ReadBack back = readBack(target);
            QFile::remove(target);
            EXPECT_EQ(back.info.format, f.libraryFormat);
            EXPECT_EQ(back.info.samplerate, kRateHz);
            ASSERT_EQ(back.info.channels, 2);
            // The track's length, then what rings after it until it falls silent: a faded loop
            // and a WAV nothing, the MIDI file's reverb some of the ring-out.
            const std::int64_t frames = back.info.frames;
            if (c.loops > 0 || c.source == wav) {
                EXPECT_NEAR(static_cast<double>(frames), static_cast<double>(length), 1);
            } else {
                EXPECT_GT(frames, length + frameAt(100));
                EXPECT_LT(frames, length + frameAt(kRingOutMs));
            }
            EXPECT_LT(peak(reference, frames, frames + frameAt(kRingOutMs)), kSilence)
                << "sound left out";
            if (f.format == SoundFormat::Ogg) {
                // Lossy: the waveform kept, its level within a tenth of a decibel.
                EXPECT_GT(testing::likeness(back.samples, reference), 0.98);
                continue;
            }
            float largest = 0;
            for (std::size_t i = 0; i < back.samples.size(); ++i) {
                largest = std::max(largest, std::abs(back.samples[i] - reference[i]));
            }
            EXPECT_LE(largest, kSixteenBits);
            EXPECT_GT(peak(back.samples, 0, frames), 0.05F);
        }
    }
}

TEST_F(ExportTest, TheSongsTitleArtistAndCopyrightGoWithIt) {
    // A karaoke file's "@T" lines name the song and its singer; its copyright event, the rest.
    MidiTrack track;
    const auto text = [&track](std::uint8_t type, const QByteArray& utf8) {
        std::vector<std::uint8_t> bytes{0xFF, type, static_cast<std::uint8_t>(utf8.size())};
        for (const char c : utf8) {
            bytes.push_back(static_cast<std::uint8_t>(c));
        }
        track.event(0, bytes);
    };
    text(0x01, "@KMIDI KARAOKE FILE");
    text(0x01, QStringLiteral("@T夜明けの歌").toUtf8());
    text(0x01, QStringLiteral("@T歌: 山田花子").toUtf8());
    text(0x02, "(C) 2024 Tunelet");
    track.noteOn(0, 0, 60).noteOff(480, 0, 60);
    const QByteArray midi = write(QStringLiteral("song.kar"), midiFile(480, {track.chunk()}));
    // A WAV's own RIFF INFO.
    const QString wav = dir_.filePath(QStringLiteral("tone.wav"));
    {
        SF_INFO info{};
        info.samplerate = kRateHz;
        info.channels = 2;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        SNDFILE* file = sf_open(QFile::encodeName(wav).constData(), SFM_WRITE, &info);
        ASSERT_NE(file, nullptr);
        sf_set_string(file, SF_STR_TITLE, "Tone");
        sf_set_string(file, SF_STR_ARTIST, "Sine");
        sf_set_string(file, SF_STR_COPYRIGHT, "Public domain");
        const std::vector<float> samples = tone(kRateHz, 4410);
        sf_writef_float(file, samples.data(), 4410);
        sf_close(file);
    }
    struct Case {
        QByteArray source;
        QString title, artist, copyright;
    };
    for (const Case& c : {Case{midi, QStringLiteral("夜明けの歌"), QStringLiteral("歌: 山田花子"),
                               QStringLiteral("(C) 2024 Tunelet")},
                          Case{QFile::encodeName(wav), QStringLiteral("Tone"),
                               QStringLiteral("Sine"), QStringLiteral("Public domain")}}) {
        for (const SoundFormat format : {SoundFormat::Flac, SoundFormat::Wav, SoundFormat::Ogg}) {
            const QString target =
                out(QStringLiteral("tagged.") + QString::fromLatin1(extensionOf(format)));
            SCOPED_TRACE(target.toStdString() + " from " + c.source.toStdString());
            ASSERT_EQ(exportAll({{c.source, QFile::encodeName(target), format}})[0].state,
                      ExportRun::State::Written);
            SF_INFO info{};
            SNDFILE* file = sf_open(QFile::encodeName(target).constData(), SFM_READ, &info);
            ASSERT_NE(file, nullptr);
            const auto tag = [file](int kind) {
                const char* value = sf_get_string(file, kind);
                return value != nullptr ? QString::fromUtf8(value) : QString();
            };
            EXPECT_EQ(tag(SF_STR_TITLE), c.title);
            EXPECT_EQ(tag(SF_STR_ARTIST), c.artist);
            EXPECT_EQ(tag(SF_STR_COPYRIGHT), c.copyright);
            sf_close(file);
            QFile::remove(target);
        }
    }
}

TEST_F(ExportTest, AFileInTheWayIsNeverReplaced) {
    const QByteArray midi = write(QStringLiteral("song.mid"), song());
    const QString taken = out(QStringLiteral("taken.flac"));
    testing::writeBytes(taken, "keep me");
    const QString link = out(QStringLiteral("link.flac"));
    ASSERT_TRUE(QFile::link(out(QStringLiteral("nowhere")), link));
    const auto statuses = exportAll({{midi, QFile::encodeName(taken), SoundFormat::Flac},
                                     {midi, QFile::encodeName(link), SoundFormat::Flac}});
    for (std::size_t i = 0; i < statuses.size(); ++i) {
        const QString target = i == 0 ? taken : link;
        EXPECT_EQ(statuses[i].state, ExportRun::State::Failed);
        EXPECT_EQ(statuses[i].error, messages::text(messages::kTargetExists)
                                         .arg(platform::decodeName(QFile::encodeName(target))));
    }
    QFile kept(taken);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "keep me");
    EXPECT_EQ(QFile::symLinkTarget(link), out(QStringLiteral("nowhere")));
    EXPECT_EQ(filesIn(dir_.filePath(QStringLiteral("out"))),
              (QStringList{QStringLiteral("link.flac"), QStringLiteral("taken.flac")}));
}

TEST_F(ExportTest, AFileThatCannotPlayFailsWithTheReasonAndLeavesNothing) {
    const QByteArray bad = write(QStringLiteral("bad.mid"), "MThd but nothing more");
    const auto statuses =
        exportAll({{bad, QFile::encodeName(out(QStringLiteral("bad.wav"))), SoundFormat::Wav},
                   {path(QStringLiteral("missing.mid")),
                    QFile::encodeName(out(QStringLiteral("missing.wav"))), SoundFormat::Wav}});
    EXPECT_EQ(statuses[0].state, ExportRun::State::Failed);
    EXPECT_EQ(statuses[0].error, messages::text(messages::kNotPlayable));
    EXPECT_EQ(statuses[1].error, messages::text(messages::kFileNotFound));
    EXPECT_TRUE(filesIn(dir_.filePath(QStringLiteral("out"))).isEmpty());
}

TEST_F(ExportTest, ACancelledExportLeavesNothing) {
    // Ten minutes of a note: far longer than the time it takes to see it begin.
    MidiTrack track;
    track.noteOn(0, 0, 60).noteOff(480 * 2 * 600, 0, 60);
    const QByteArray midi = write(QStringLiteral("long.mid"), midiFile(480, {track.chunk()}));
    ExportRun run({{midi, QFile::encodeName(out(QStringLiteral("long.ogg"))), SoundFormat::Ogg}},
                  ExportRun::Options{});
    ASSERT_TRUE(testing::eventually([&run] { return run.status(0).fraction > 0.001; }));
    EXPECT_EQ(run.status(0).state, ExportRun::State::Rendering);
    run.cancel();
    ASSERT_TRUE(run.waitFinished(std::chrono::milliseconds(testing::kPatienceMs)));
    EXPECT_EQ(run.status(0).state, ExportRun::State::Cancelled);
    EXPECT_TRUE(filesIn(dir_.filePath(QStringLiteral("out"))).isEmpty());
}

}  // namespace
}  // namespace tunelet::media
