// What comes out of the engine as a listener hears it: the level of a General MIDI song and the
// peaks of anything, measured as a loudness meter measures them (libebur128); a quiet file left
// untouched; every channel of a surround file heard; a track that sounds the same whatever
// played before it.
#include "engine/audiooutput.h"
#include "engine/device.h"
#include "engine/limiter.h"
#include "engine/manualclockoutput.h"
#include "engine/mediaplayer.h"
#include "platform/error.h"
#include "support/manualplayertest.h"
#include "support/media_fixtures.h"
#include "support/sanitizers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <ebur128.h>
#include <sndfile.h>
#include <unistd.h>

#include <cmath>
#include <numbers>
#include <random>
#include <thread>

namespace tunelet::media {
namespace {

using testing::frameAt;
using testing::midiFile;
using testing::MidiTrack;
using testing::peak;

constexpr int kRateHz = ManualClockOutput::kDefaultRateHz;
const int kLatency = Limiter(kRateHz).latencyFrames();

struct Level {
    double lufs = 0;
    double truePeakDb = 0;
};

Level measure(const std::vector<float>& stereo) {
    ebur128_state* state = ebur128_init(2, kRateHz, EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK);
    ebur128_add_frames_float(state, stereo.data(), stereo.size() / 2);
    Level level;
    ebur128_loudness_global(state, &level.lufs);
    double peak = 0;
    for (unsigned channel = 0; channel < 2; ++channel) {
        double value = 0;
        ebur128_true_peak(state, channel, &value);
        peak = std::max(peak, value);
    }
    level.truePeakDb = 20 * std::log10(peak);
    ebur128_destroy(&state);
    return level;
}

// Twenty seconds of an ordinary arrangement at 120 BPM, as bench/make_song_midi.py writes it:
// drums, bass, piano chords, a string pad, a guitar and a lead, at the velocities and volumes
// such files use.
QByteArray generalMidiSong() {
    constexpr int kQuarter = 480;
    constexpr int kBars = 10;
    MidiTrack drums;
    MidiTrack bass;
    MidiTrack piano;
    MidiTrack strings;
    MidiTrack lead;
    MidiTrack guitar;
    bass.program(0, 1, 33).controller(0, 1, 7, 100);
    piano.program(0, 2, 0).controller(0, 2, 7, 100);
    strings.program(0, 3, 48).controller(0, 3, 7, 90);
    lead.program(0, 4, 56).controller(0, 4, 7, 100);
    guitar.program(0, 5, 25).controller(0, 5, 7, 100);
    const int roots[] = {45, 41, 43, 40};
    const int arpeggio[] = {0, 7, 12, 16};
    const auto chord = [&piano](int root, int velocity) {
        piano.noteOn(0, 2, root + 24, velocity)
            .noteOn(0, 2, root + 28, velocity - 5)
            .noteOn(0, 2, root + 31, velocity - 5)
            .noteOff(2 * kQuarter, 2, root + 24)
            .noteOff(0, 2, root + 28)
            .noteOff(0, 2, root + 31);
    };
    for (int bar = 0; bar < kBars; ++bar) {
        const int root = roots[bar % 4];
        for (int beat = 0; beat < 4; ++beat) {
            const int hit = beat % 2 == 0 ? 36 : 38;
            drums.noteOn(0, 9, hit, 110).noteOn(0, 9, 42, 90);
            drums.noteOff(kQuarter / 2, 9, 42).noteOn(0, 9, 42, 60);
            drums.noteOff(kQuarter / 2, 9, 42).noteOff(0, 9, hit);
            bass.noteOn(0, 1, root, 100).noteOff(kQuarter, 1, root);
        }
        chord(root, 90);
        chord(root, 85);
        strings.noteOn(0, 3, root + 12, 85).noteOn(0, 3, root + 19, 85);
        strings.noteOff(4 * kQuarter, 3, root + 12).noteOff(0, 3, root + 19);
        for (int note = 0; note < 8; ++note) {
            const int key = root + 12 + arpeggio[note % 4];
            guitar.noteOn(0, 5, key, 85).noteOff(kQuarter / 2, 5, key);
        }
        for (int note = 0; note < 8; ++note) {
            const int key = root + 24 + (note * 5 + bar) % 12;
            lead.noteOn(0, 4, key, 100).noteOff(kQuarter / 2, 4, key);
        }
    }
    return midiFile(kQuarter, {drums.chunk(), bass.chunk(), piano.chunk(), strings.chunk(),
                               lead.chunk(), guitar.chunk()});
}

// Everything at once, as loud as MIDI goes: sixteen channels of full chords at velocity 127,
// volume and expression full.
QByteArray loudBurst() {
    MidiTrack track;
    for (int channel = 0; channel < 16; ++channel) {
        track.program(0, channel, (channel * 8) % 128)
            .controller(0, channel, 7, 127)
            .controller(0, channel, 11, 127);
    }
    for (int channel = 0; channel < 16; ++channel) {
        for (int key = 36; key < 96; key += 5) {
            track.noteOn(0, channel, key, 127);
        }
    }
    return midiFile(480, {track.endOfTrack(1920).chunk()});
}

class SoundTest : public testing::ManualPlayerTest {
  protected:
    // Plays the file from its start for extraMs past its length; returns what came out.
    std::vector<float> render(const QByteArray& file, int extraMs = 0) {
        open(file);
        clock_->clearSamples();
        player_->play();
        clock_->advance(player_->length() + extraMs);
        return clock_->samples();
    }
};

TEST_F(SoundTest, AGeneralMidiSongPlaysAtTheLevelOfMusicFiles) {
    const Level level = measure(render(write(QStringLiteral("song.mid"), generalMidiSong())));
    EXPECT_NEAR(level.lufs, -16.0, 2.0);
    EXPECT_LE(level.truePeakDb, Limiter::kCeilingDbtp);
}

TEST_F(SoundTest, NothingComesOutOverTheCeiling) {
    // A full-scale square wave at a low rate overshoots far past full scale when converted to
    // the output's rate; so does a synth at full cry.
    constexpr int kLowRateHz = 11744;
    std::vector<float> square(2 * kLowRateHz);
    for (std::size_t i = 0; i < square.size(); ++i) {
        square[i] = (i / 2) % 40 < 20 ? 1.0F : -1.0F;
    }
    testing::writeWav(dir_.filePath(QStringLiteral("square.wav")), kLowRateHz, 2, square);
    for (const QByteArray& file :
         {path(QStringLiteral("square.wav")), write(QStringLiteral("burst.mid"), loudBurst())}) {
        const std::vector<float> out = render(file, 100);
        EXPECT_LE(measure(out).truePeakDb, Limiter::kCeilingDbtp) << file.constData();
        EXPECT_LT(peak(out, 0, static_cast<std::int64_t>(out.size() / 2)), 1.0F);
        EXPECT_GT(peak(out, 0, static_cast<std::int64_t>(out.size() / 2)), 0.5F) << "not heard";
    }
}

TEST_F(SoundTest, AWavUnderTheCeilingComesOutSampleForSample) {
    std::mt19937 random(5);
    std::uniform_real_distribution<float> value(-0.4F, 0.4F);
    std::vector<float> stereo(2 * 20000);
    for (float& s : stereo) {
        s = value(random);
    }
    testing::writeWav(dir_.filePath(QStringLiteral("quiet.wav")), kRateHz, 2, stereo, true);
    const std::vector<float> out = render(path(QStringLiteral("quiet.wav")), 100);
    // Only later by the limiter's look-ahead.
    ASSERT_GE(out.size(), 2 * kLatency + stereo.size());
    EXPECT_EQ(std::vector<float>(out.begin(), out.begin() + 2 * kLatency),
              std::vector<float>(2 * kLatency, 0.0F));
    EXPECT_EQ(
        std::vector<float>(out.begin() + 2 * kLatency, out.begin() + 2 * kLatency + stereo.size()),
        stereo);
}

// The user's volume comes before the limiter: a file too loud for the ceiling at full volume
// comes out untouched but for the volume once that brings it under.
TEST_F(SoundTest, TheVolumeIsAppliedBeforeTheLimiter) {
    std::vector<float> sine(2 * 20000);
    for (std::size_t i = 0; i < sine.size(); ++i) {
        const std::size_t frame = i / 2;  // both channels of a frame alike
        sine[i] = 0.95F * std::sin(2 * std::numbers::pi_v<float> * 440 * static_cast<float>(frame) /
                                   kRateHz);
    }
    testing::writeWav(dir_.filePath(QStringLiteral("loud.wav")), kRateHz, 2, sine, true);
    open(path(QStringLiteral("loud.wav")));
    player_->setVolume(0.5);
    clock_->advance(20);  // the volume glides there over a block, heard here as silence
    clock_->clearSamples();
    player_->play();
    clock_->advance(player_->length() + 100);
    const std::vector<float> half = clock_->samples();
    ASSERT_GE(half.size(), 2 * kLatency + sine.size());
    for (std::size_t i = 0; i < sine.size(); ++i) {
        ASSERT_EQ(half[2 * kLatency + i], 0.5F * sine[i]) << i;
    }

    player_->setVolume(1.0);
    const std::vector<float> full = render(path(QStringLiteral("loud.wav")), 100);
    EXPECT_LT(peak(full, 0, static_cast<std::int64_t>(full.size() / 2)), 0.9F) << "limited";
    EXPECT_GT(peak(full, 0, static_cast<std::int64_t>(full.size() / 2)), 0.85F);
}

TEST_F(SoundTest, ANoteWithAVelocityOver127Sounds) {
    // 90 40 CC, as in real files: read as velocity 127, and the track goes on after it.
    const QByteArray file = midiFile(480, {MidiTrack()
                                               .program(0, 0, 0)
                                               .event(0, {0x90, 0x40, 0xCC})
                                               .noteOff(480, 0, 0x40)
                                               .noteOn(480, 0, 0x43, 100)
                                               .noteOff(480, 0, 0x43)
                                               .chunk()});
    const std::vector<float> out = render(write(QStringLiteral("cc.mid"), file));
    EXPECT_GT(peak(out, 0, frameAt(450)), 0.05F);
    EXPECT_GT(peak(out, frameAt(1000), frameAt(1450)), 0.05F);
}

// A WAV of the given channels with a tone on one channel alone, and optionally the layout.
void writeSurround(const QString& path, int channels, int soundingChannel,
                   const std::vector<int>& layout) {
    SF_INFO info{};
    info.samplerate = kRateHz;
    info.channels = channels;
    info.format = SF_FORMAT_WAVEX | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    std::vector<int> map = layout;
    if (!layout.empty()) {
        // Answers false, yet writes the layout: it is read back below.
        sf_command(file, SFC_SET_CHANNEL_MAP_INFO, map.data(),
                   static_cast<int>(map.size() * sizeof(int)));
    }
    std::vector<float> samples(static_cast<std::size_t>(channels) * kRateHz / 2, 0.0F);
    for (std::size_t frame = 0; frame < samples.size() / channels; ++frame) {
        samples[frame * channels + soundingChannel] =
            0.5F * static_cast<float>(
                       std::sin(2 * std::numbers::pi * 440 * static_cast<double>(frame) / kRateHz));
    }
    sf_writef_float(file, samples.data(), static_cast<sf_count_t>(samples.size() / channels));
    sf_close(file);
    if (!layout.empty()) {
        SF_INFO read{};
        file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &read);
        ASSERT_NE(file, nullptr);
        std::fill(map.begin(), map.end(), 0);
        sf_command(file, SFC_GET_CHANNEL_MAP_INFO, map.data(),
                   static_cast<int>(map.size() * sizeof(int)));
        sf_close(file);
        ASSERT_EQ(map, layout);
    }
}

TEST_F(SoundTest, EveryChannelOfASurroundWavIsHeard) {
    // As libsndfile reads a WAVE_FORMAT_EXTENSIBLE 5.1 layout back.
    const std::vector<int> fivePointOne = {SF_CHANNEL_MAP_LEFT,      SF_CHANNEL_MAP_RIGHT,
                                           SF_CHANNEL_MAP_CENTER,    SF_CHANNEL_MAP_LFE,
                                           SF_CHANNEL_MAP_REAR_LEFT, SF_CHANNEL_MAP_REAR_RIGHT};
    struct Case {
        int channels;
        int sounding;
        std::vector<int> layout;
    };
    // Three channels with no layout: spread left to right; 5.1 and eight channels by place.
    for (const Case& c : {Case{3, 2, {}}, Case{3, 1, {}}, Case{6, 2, fivePointOne},
                          Case{6, 3, fivePointOne}, Case{6, 5, fivePointOne}, Case{8, 7, {}}}) {
        writeSurround(dir_.filePath(QStringLiteral("s.wav")), c.channels, c.sounding, c.layout);
        const std::vector<float> out = render(path(QStringLiteral("s.wav")));
        EXPECT_GT(peak(out, frameAt(100), frameAt(400)), 0.15F)
            << c.channels << " channels, sound on " << c.sounding + 1;
    }
}

TEST_F(SoundTest, ATrackSoundsTheSameWhateverPlayedBeforeIt) {
    // Reverb and chorus full: what they hold from a track must not reach the next.
    const auto song = [](int program, int key, int ticks) {
        return midiFile(480, {MidiTrack()
                                  .program(0, 0, program)
                                  .controller(0, 0, 91, 127)
                                  .controller(0, 0, 93, 127)
                                  .noteOn(0, 0, key, 100)
                                  .noteOn(0, 0, key + 7, 100)
                                  .noteOff(ticks, 0, key)
                                  .noteOff(0, 0, key + 7)
                                  .chunk()});
    };
    const QByteArray track = write(QStringLiteral("track.mid"), song(0, 60, 480));
    const QByteArray before[] = {write(QStringLiteral("a.mid"), song(48, 48, 1920)),
                                 write(QStringLiteral("b.mid"), song(19, 72, 960))};
    std::vector<std::vector<float>> renders;
    for (const QByteArray& first : before) {
        render(first, kRingOutMs + 500);  // rung out
        renders.push_back(render(track, 1000));
    }
    ASSERT_EQ(renders[0].size(), renders[1].size());
    EXPECT_GT(peak(renders[0], 0, frameAt(400)), 0.05F);
    EXPECT_EQ(renders[0], renders[1]);
}

// Context switches, voluntary or not, of every thread of the process but the calling one.
long long otherThreadsSwitches() {
    long long total = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (task.toInt() == ::gettid()) {
            continue;
        }
        QFile status(tasks.filePath(task + QStringLiteral("/status")));
        if (!status.open(QIODevice::ReadOnly)) {
            continue;  // ended meanwhile
        }
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("voluntary_ctxt_switches:") ||
                line.startsWith("nonvoluntary_ctxt_switches:")) {
                total += line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
            }
        }
    }
    return total;
}

TEST(QuietWhenStopped, NoThreadWakesOnceATrackHasEnded) {
#ifdef TUNELET_UNDER_TSAN
    GTEST_SKIP() << "ThreadSanitizer's own thread wakes ten times a second";
#endif
    // On the system output, which the tests run on SDL's dummy driver: its thread wakes for
    // every buffer while the device is open, as a sound card's does.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    testing::writeWav(dir.filePath(QStringLiteral("a.wav")), kRateHz, 2,
                      std::vector<float>(2 * 13230, 0.2F));
    testing::writeBytes(dir.filePath(QStringLiteral("a.mid")),
                        midiFile(480, {MidiTrack().noteOn(0, 0, 60).noteOff(240, 0, 60).chunk()}));
    // A MIDI file rings out for three seconds after its end.
    for (const auto& [name, settleMs] : {std::pair("a.wav", 1000), std::pair("a.mid", 4000)}) {
        MediaPlayer player(makeSystemAudioOutput());
        int notices = 0;
        QObject::connect(&player, &MediaPlayer::notify, [&notices] { ++notices; });
        player.setFileName(QFile::encodeName(dir.filePath(QString::fromUtf8(name))));
        try {
            player.open();
        } catch (const Error& error) {
            GTEST_SKIP() << error.what();
        }
        player.play();
        ASSERT_TRUE(QTest::qWaitFor([&notices] { return notices > 0; }, 5000)) << name;
        ASSERT_EQ(player.position(), player.length());
        std::this_thread::sleep_for(std::chrono::milliseconds(settleMs));
        const long long before = otherThreadsSwitches();
        std::this_thread::sleep_for(std::chrono::seconds(2));
        EXPECT_LE(otherThreadsSwitches() - before, 2) << name;

        // And the next play sounds as before.
        player.play();
        EXPECT_TRUE(QTest::qWaitFor([&notices] { return notices > 1; }, 5000)) << name;
    }
}

// Held, the player wakes nothing: the device is closed as after a stop, and opened again to play
// on.
TEST(QuietWhenPaused, NoThreadWakesWhileATrackIsHeld) {
#ifdef TUNELET_UNDER_TSAN
    GTEST_SKIP() << "ThreadSanitizer's own thread wakes ten times a second";
#endif
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("a.wav"));
    testing::writeWav(file, kRateHz, 2, std::vector<float>(2 * kRateHz, 0.2F));
    MediaPlayer player(makeSystemAudioOutput());
    int notices = 0;
    QObject::connect(&player, &MediaPlayer::notify, [&notices] { ++notices; });
    player.setFileName(QFile::encodeName(file));
    try {
        player.open();
    } catch (const Error& error) {
        GTEST_SKIP() << error.what();
    }
    player.play();
    QTest::qWait(300);
    player.pause();
    ASSERT_TRUE(player.isPaused());
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    const int heldMs = player.position();
    const long long before = otherThreadsSwitches();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    EXPECT_LE(otherThreadsSwitches() - before, 2);
    EXPECT_EQ(player.position(), heldMs);
    EXPECT_GT(heldMs, 0);
    EXPECT_LT(heldMs, player.length());

    player.resume();
    EXPECT_TRUE(QTest::qWaitFor([&notices] { return notices > 0; }, 5000));
    EXPECT_EQ(player.position(), player.length());
    EXPECT_EQ(notices, 1);
}

}  // namespace
}  // namespace tunelet::media
