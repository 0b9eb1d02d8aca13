#include "engine/mediaplayer.h"
#include "engine/audiooutput.h"
#include "engine/manualclockoutput.h"
#include "engine/messages.h"
#include "platform/error.h"
#include "support/manualplayertest.h"
#include "support/media_fixtures.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <random>

namespace tunelet::media {
namespace {

using testing::frameAt;
using testing::midiFile;
using testing::MidiTrack;
using testing::peak;

constexpr int kRateHz = ManualClockOutput::kDefaultRateHz;
constexpr float kAudible = 1e-3F;

// 120 BPM at 480 ticks per quarter: 480 ticks = 500 ms. A note from 0 to 500 ms, then quiet
// until the end of the track at 3000 ms.
QByteArray shortNote() {
    return midiFile(480, {MidiTrack()
                              .program(0, 0, 0)
                              .noteOn(0, 0, 60, 110)
                              .noteOff(480, 0, 60)
                              .endOfTrack(2400)
                              .chunk()});
}

using MediaPlayerTest = testing::ManualPlayerTest;

void expectError(const std::function<void()>& call, const char* message) {
    try {
        call();
        ADD_FAILURE() << "no error";
    } catch (const Error& error) {
        EXPECT_EQ(error.message(), messages::text(message));
    }
}

TEST_F(MediaPlayerTest, NothingOpen) {
    EXPECT_FALSE(player_->isOpen());
    EXPECT_EQ(player_->position(), 0);
    expectError([this] { (void)player_->length(); }, messages::kNoDeviceOpen);
    expectError([this] { player_->stop(); }, messages::kNoDeviceOpen);
    expectError([this] { player_->setPosition(0); }, messages::kNoDeviceOpen);
    expectError([this] { player_->play(); }, messages::kNoDeviceOpen);
}

TEST_F(MediaPlayerTest, MidiPlaysToExactlyItsLengthWithOneNotice) {
    open(write(QStringLiteral("a.mid"), shortNote()));
    ASSERT_EQ(player_->length(), 3000);
    player_->play();
    clock_->advance(1000);
    EXPECT_EQ(player_->position(), 1000);
    clock_->advance(1999);
    EXPECT_EQ(player_->position(), 2999);
    EXPECT_EQ(notices(), 0);
    clock_->advance(1);
    EXPECT_EQ(notices_, 0) << "the notice is posted, not delivered inside the render";
    EXPECT_EQ(player_->position(), 3000);
    EXPECT_EQ(notices(), 1);
    clock_->advance(500);
    EXPECT_EQ(player_->position(), 3000);
    EXPECT_EQ(notices(), 1);

    // Played to the end, play() starts over.
    player_->play();
    clock_->advance(250);
    EXPECT_EQ(player_->position(), 250);
}

TEST_F(MediaPlayerTest, WavPlaysToExactlyItsLengthWithOneNotice) {
    open(writeWav(QStringLiteral("a.wav"), 8000, 1, std::vector<float>(6004, 0.25F)));  // 750.5 ms
    ASSERT_EQ(player_->length(), 750);
    player_->play();
    clock_->advance(750);
    EXPECT_EQ(player_->position(), 750);
    EXPECT_EQ(notices(), 0);
    clock_->advance(1);
    EXPECT_EQ(player_->position(), 750);
    EXPECT_EQ(notices(), 1);
}

TEST_F(MediaPlayerTest, MidiSoundsWhileTheNoteIsOnAndFallsSilentAfterItsRelease) {
    open(write(QStringLiteral("a.mid"), shortNote()));
    player_->play();
    clock_->advance(3000);
    const auto& out = clock_->samples();
    EXPECT_GT(peak(out, frameAt(50), frameAt(450)), 0.01F);
    EXPECT_LT(peak(out, frameAt(2500), frameAt(3000)), kAudible);
}

struct CutCase {
    const char* name;
    std::function<void(MediaPlayer&, const QByteArray& other)> cut;
};

class NoticeCutShort : public MediaPlayerTest, public ::testing::WithParamInterface<CutCase> {};

TEST_P(NoticeCutShort, AnswersThePlayOnceAfterTheCallReturns) {
    const QByteArray midi = write(QStringLiteral("a.mid"), shortNote());
    const QByteArray wav =
        writeWav(QStringLiteral("b.wav"), kRateHz, 2, std::vector<float>(2 * kRateHz, 0.5F));
    open(midi);
    player_->play();
    clock_->advance(100);
    GetParam().cut(*player_, wav);
    EXPECT_EQ(notices_, 0);
    EXPECT_EQ(notices(), 1);
    clock_->advance(3000);  // nothing that still plays may end and notify again
    EXPECT_EQ(notices(), GetParam().name == std::string("Play") ? 2 : 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NoticeCutShort,
    ::testing::Values(CutCase{"Stop", [](MediaPlayer& p, const QByteArray&) { p.stop(); }},
                      CutCase{"Seek",
                              [](MediaPlayer& p, const QByteArray&) { p.setPosition(2000); }},
                      CutCase{"Play", [](MediaPlayer& p, const QByteArray&) { p.play(); }},
                      CutCase{"Open",
                              [](MediaPlayer& p, const QByteArray& other) {
                                  p.setFileName(other);
                                  p.open();
                              }}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(MediaPlayerTest, StopAndSeekWithoutPlayPostNothingAndKeepThePosition) {
    open(write(QStringLiteral("a.mid"), shortNote()));
    player_->setPosition(1234);
    EXPECT_EQ(player_->position(), 1234);
    clock_->advance(500);
    EXPECT_EQ(player_->position(), 1234) << "a seek leaves the device stopped";
    player_->stop();
    player_->play();
    clock_->advance(100);
    player_->stop();
    clock_->advance(100);
    EXPECT_EQ(player_->position(), 1334);
    EXPECT_TRUE(player_->isOpen());
    EXPECT_EQ(notices(), 1);
    player_->setPosition(99999);
    EXPECT_EQ(player_->position(), 3000);
}

// Held and played on, a MIDI play goes on where it was, sample for sample: the synth was left as
// it was, notes sounding, while nothing came out.
TEST_F(MediaPlayerTest, APausedPlayGoesOnWhereItWasHeldSampleForSample) {
    const QByteArray file =
        write(QStringLiteral("held.mid"), midiFile(480, {MidiTrack()
                                                             .program(0, 0, 0)
                                                             .noteOn(0, 0, 60, 80)
                                                             .noteOn(480, 0, 64, 80)
                                                             .noteOff(960, 0, 60)
                                                             .noteOff(0, 0, 64)
                                                             .endOfTrack(480)
                                                             .chunk()}));
    open(file);
    player_->play();
    clock_->advance(2500);
    const std::vector<float> whole = clock_->samples();
    ASSERT_EQ(notices(), 1);

    open(file);
    notices_ = 0;
    clock_->clearSamples();
    player_->play();
    clock_->advance(400);
    player_->pause();
    EXPECT_TRUE(player_->isPaused());
    clock_->advance(1000);
    EXPECT_EQ(player_->position(), 400) << "held where the pause came";
    const auto& out = clock_->samples();
    EXPECT_GT(peak(out, frameAt(300), frameAt(400)), 0.01F);
    EXPECT_EQ(peak(out, frameAt(450), frameAt(1400)), 0.0F) << "nothing comes out while held";
    EXPECT_EQ(notices(), 0) << "the play is not over";

    player_->resume();
    EXPECT_FALSE(player_->isPaused());
    EXPECT_EQ(player_->position(), 400);
    clock_->advance(1000);
    // On from there, and from the few milliseconds the fade out played.
    EXPECT_GE(player_->position(), 1400);
    EXPECT_LE(player_->position(), 1410);
    // Past the resume's own fade, the sound is the whole play's at the same place in the file:
    // found in it, held back by the pause less what the fade out played.
    const std::vector<float> after(out.begin() + 2 * frameAt(1450),
                                   out.begin() + 2 * frameAt(1950));
    ASSERT_GT(peak(after, 0, frameAt(500)), 0.01F);
    std::int64_t foundAt = -1;
    for (std::int64_t lag = frameAt(1000) - frameAt(20); lag <= frameAt(1000) && foundAt < 0;
         ++lag) {
        const auto from = whole.begin() + 2 * (frameAt(1450) - lag);
        if (std::equal(after.begin(), after.end(), from)) {
            foundAt = lag;
        }
    }
    EXPECT_GE(foundAt, 0) << "the music goes on where it was held";
    EXPECT_EQ(notices(), 0);
    clock_->advance(1500);
    EXPECT_EQ(player_->position(), player_->length());
    EXPECT_EQ(notices(), 1) << "the one notice of the play, at its end";
}

TEST_F(MediaPlayerTest, APausedPlayIsAnsweredOnceByWhatEndsIt) {
    const QByteArray midi = write(QStringLiteral("a.mid"), shortNote());
    const QByteArray wav =
        writeWav(QStringLiteral("b.wav"), kRateHz, 2, std::vector<float>(2 * kRateHz, 0.5F));
    const struct {
        const char* what;
        std::function<void(MediaPlayer&)> end;
        int notices;   // once it has been done
        bool playing;  // whether it plays on afterwards, to its end with one notice more
    } cases[] = {
        {"resume", [](MediaPlayer& p) { p.resume(); }, 0, true},
        {"stop", [](MediaPlayer& p) { p.stop(); }, 1, false},
        {"seek", [](MediaPlayer& p) { p.setPosition(2500); }, 1, false},
        {"seek, then resume: a play of its own",
         [](MediaPlayer& p) {
             p.setPosition(2500);
             p.resume();
         },
         1, true},
        {"play", [](MediaPlayer& p) { p.play(); }, 1, true},
        {"open",
         [&wav](MediaPlayer& p) {
             p.setFileName(wav);
             p.open();
         },
         1, false},
        {"a second pause, then resume",
         [](MediaPlayer& p) {
             p.pause();
             p.resume();
         },
         0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        open(midi);
        notices_ = 0;
        player_->play();
        clock_->advance(100);
        player_->pause();
        clock_->advance(100);
        c.end(*player_);
        EXPECT_FALSE(player_->isPaused());
        EXPECT_EQ(notices(), c.notices);
        clock_->advance(4000);
        EXPECT_EQ(notices(), c.notices + (c.playing ? 1 : 0));
    }

    // Nothing to hold: before a play, and once it has ended.
    open(wav);
    notices_ = 0;
    player_->pause();
    EXPECT_FALSE(player_->isPaused());
    player_->play();
    clock_->advance(1100);
    EXPECT_EQ(notices(), 1);
    player_->pause();
    EXPECT_FALSE(player_->isPaused());
    player_->resume();  // as a play: from the start
    EXPECT_EQ(player_->position(), 0);
    clock_->advance(1100);
    EXPECT_EQ(notices(), 2);
}

// A stop cuts what a held play had sounding; only a play stopped as it sounds rings out.
TEST_F(MediaPlayerTest, AStopWhileHeldLetsNothingRingOut) {
    const QByteArray file = write(
        QStringLiteral("long.mid"),
        midiFile(
            480,
            {MidiTrack().program(0, 0, 48).noteOn(0, 0, 60, 100).noteOff(2880, 0, 60).chunk()}));
    for (const bool held : {false, true}) {
        SCOPED_TRACE(held);
        open(file);
        player_->play();
        clock_->advance(500);
        if (held) {
            player_->pause();
            clock_->advance(200);
        }
        clock_->clearSamples();
        player_->stop();
        clock_->advance(300);
        const float after = peak(clock_->samples(), frameAt(20), frameAt(300));
        if (held) {
            EXPECT_EQ(after, 0.0F);
        } else {
            EXPECT_GT(after, kAudible) << "the strings ring out after a stop";
        }
    }
}

TEST_F(MediaPlayerTest, DestructionAnswersAPlayInProgress) {
    open(write(QStringLiteral("a.mid"), shortNote()));
    player_->play();
    clock_->advance(10);
    player_.reset();
    EXPECT_EQ(notices(), 1);
}

std::vector<float> frames(const std::vector<float>& stereo, int fromMs, int toMs) {
    return {stereo.begin() + 2 * frameAt(fromMs), stereo.begin() + 2 * frameAt(toMs)};
}

TEST_F(MediaPlayerTest, SeekChasesProgramsAndControllersAndSilencesNotes) {
    // Channel 0: program 40, volume 33 and a bend at 0 ms, a long note, a probe note at 1500 ms,
    // then program 10, volume 90 and expression 40 at 2000 ms, and a probe at 3500 ms.
    const QByteArray file = midiFile(480, {MidiTrack()
                                               .program(0, 0, 40)
                                               .controller(0, 0, 7, 33)
                                               .event(0, {0xE0, 0x00, 0x60})
                                               .noteOn(0, 0, 60)
                                               .noteOn(1440, 0, 72)
                                               .noteOff(384, 0, 72)
                                               .program(96, 0, 10)
                                               .controller(0, 0, 7, 90)
                                               .controller(0, 0, 11, 40)
                                               .noteOff(960, 0, 60)
                                               .noteOn(480, 0, 72)
                                               .noteOff(384, 0, 72)
                                               .endOfTrack(96)
                                               .chunk()});
    // What the probe sounds like with the given state in force from the start: the probe 1000 ms
    // into the play.
    const auto probe = [this](int program, int volume, int expression) {
        MidiTrack track;
        track.program(0, 0, program)
            .controller(0, 0, 7, volume)
            .controller(0, 0, 11, expression)
            .event(0, {0xE0, 0x00, 0x60})
            .noteOn(960, 0, 72)
            .noteOff(384, 0, 72);
        open(write(QStringLiteral("probe.mid"), midiFile(480, {track.chunk()})));
        clock_->clearSamples();
        player_->play();
        clock_->advance(1400);
        return frames(clock_->samples(), 1000, 1400);
    };
    const std::vector<float> early = probe(40, 33, 127);
    const std::vector<float> late = probe(10, 90, 40);
    ASSERT_LT(testing::likeness(early, late), 0.5) << "the probes tell the states apart";

    open(write(QStringLiteral("a.mid"), file));
    // Plays from ms for 1400 ms after a seek; what came out from the play on.
    const auto playFrom = [this](int ms) {
        player_->setPosition(ms);
        EXPECT_EQ(player_->position(), ms);
        clock_->advance(5);
        EXPECT_EQ(player_->position(), ms) << "a seek leaves the device stopped";
        clock_->clearSamples();
        player_->play();
        clock_->advance(1400);
        return clock_->samples();
    };
    clock_->clearSamples();
    player_->play();
    clock_->advance(900);
    ASSERT_GT(peak(clock_->samples(), frameAt(800), frameAt(900)), kAudible);
    const std::vector<float> fromStart = clock_->samples();

    // The note that began at 0 and the reverb it fed are gone; the probe at 3500 sounds as the
    // state from 2000 on says.
    std::vector<float> out = playFrom(2500);
    EXPECT_LT(peak(out, 0, frameAt(400)), kAudible);
    EXPECT_GT(testing::likeness(frames(out, 1000, 1400), late), 0.95);
    out = playFrom(500);
    EXPECT_GT(testing::likeness(frames(out, 1000, 1400), early), 0.95);
    // Nothing is in force yet at 0: what the play from the start set, and the expression of
    // 2000 ms, are undone before the file's first events are played again.
    (void)playFrom(2500);
    out = playFrom(0);
    EXPECT_GT(testing::likeness(frames(out, 0, 900), frames(fromStart, 0, 900)), 0.95);
    player_->setPosition(0);
    clock_->advance(5);
    clock_->clearSamples();
    clock_->advance(200);
    EXPECT_LT(peak(clock_->samples(), 0, frameAt(200)), kAudible) << "stopped after a seek";
}

TEST_F(MediaPlayerTest, FirstNoteOfANewlyChosenProgramSoundsOnTime) {
    // At 1000 ms: program 56 (trumpet, used nowhere else here) and at once a note.
    const QByteArray file = midiFile(
        480, {MidiTrack().program(960, 3, 56).noteOn(0, 3, 67, 120).noteOff(480, 3, 67).chunk()});
    open(write(QStringLiteral("a.mid"), file));
    player_->play();
    clock_->advance(1600);
    const auto& out = clock_->samples();
    EXPECT_LT(peak(out, 0, frameAt(1000)), kAudible);
    EXPECT_GT(peak(out, frameAt(1000), frameAt(1000) + frameAt(5)), kAudible);
    EXPECT_GT(peak(out, frameAt(1000), frameAt(1400)), 0.01F);
}

TEST_F(MediaPlayerTest, APreparedFilePlaysAsAnyOtherAndPreparingNeverFails) {
    const QByteArray file = midiFile(
        480, {MidiTrack().program(960, 3, 56).noteOn(0, 3, 67, 120).noteOff(480, 3, 67).chunk()});
    const QByteArray path = write(QStringLiteral("a.mid"), file);
    for (const QByteArray& other :
         {QByteArray(), QFile::encodeName(dir_.filePath(QStringLiteral("missing.mid"))),
          writeWav(QStringLiteral("a.wav"), kRateHz, 1, std::vector<float>(441, 0.1F)),
          write(QStringLiteral("bad.mid"), "MThd")}) {
        player_->prepare(other);
    }
    player_->prepare(path);
    open(path);
    player_->play();
    clock_->advance(1600);
    const auto& out = clock_->samples();
    EXPECT_LT(peak(out, 0, frameAt(1000)), kAudible);
    EXPECT_GT(peak(out, frameAt(1000), frameAt(1000) + frameAt(5)), kAudible);
}

TEST_F(MediaPlayerTest, WavSamplesPassThroughUnchangedAtTheOutputRate) {
    // Under the output limiter's ceiling, which would change louder samples; they come out
    // only later by its look-ahead.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> value(-0.4F, 0.4F);
    std::vector<float> stereo(2 * 3000);
    for (float& s : stereo) {
        s = value(random);
    }
    open(writeWav(QStringLiteral("float.wav"), kRateHz, 2, stereo, true));
    player_->play();
    clock_->advanceFrames(3000);
    EXPECT_EQ(clock_->samples(), testing::lagged({}, stereo));

    // Mono comes out on both sides.
    const std::vector<float> mono = {0.5F, -0.25F, 0.125F, -0.75F};
    open(writeWav(QStringLiteral("mono.wav"), kRateHz, 1, mono, true));
    clock_->clearSamples();
    player_->play();
    clock_->advanceFrames(4 + 1000);
    std::vector<float> doubled = {0.5F, 0.5F, -0.25F, -0.25F, 0.125F, 0.125F, -0.75F, -0.75F};
    doubled.resize(2 * (4 + 1000), 0.0F);
    EXPECT_EQ(clock_->samples(), testing::lagged(stereo, doubled));
}

TEST_F(MediaPlayerTest, WavAtAnotherRateIsConvertedToTheOutputRate) {
    open(writeWav(QStringLiteral("a.wav"), 22050, 1, std::vector<float>(22050, 0.5F)));
    EXPECT_EQ(player_->length(), 1000);
    player_->play();
    clock_->advance(1000);
    EXPECT_EQ(notices(), 1);
    EXPECT_NEAR(peak(clock_->samples(), frameAt(100), frameAt(900)), 0.5F, 0.01F);
    EXPECT_GT(peak(clock_->samples(), frameAt(980), frameAt(990)), 0.4F);
}

TEST_F(MediaPlayerTest, OpensByTheBytesOfANameThatIsNotUtf8) {
    const QByteArray name = QFile::encodeName(dir_.path()) + "/\x83\x65\x83\x58\x83\x67.wav";
    testing::writeWav(dir_.filePath(QStringLiteral("plain.wav")), kRateHz, 1,
                      std::vector<float>(441, 0.1F));
    ASSERT_EQ(::rename(QFile::encodeName(dir_.filePath(QStringLiteral("plain.wav"))).constData(),
                       name.constData()),
              0);
    open(name);
    EXPECT_EQ(player_->length(), 10);
    ::unlink(name.constData());  // QTemporaryDir cannot remove a name it cannot decode
}

TEST_F(MediaPlayerTest, NoSoundDevice) {
    player_ = std::make_unique<MediaPlayer>(std::make_unique<ManualClockOutput>(kRateHz, false));
    expectError(
        [this] {
            open(writeWav(QStringLiteral("a.wav"), kRateHz, 1, std::vector<float>(100, 0.1F)));
        },
        messages::kNoSoundDevice);
    EXPECT_FALSE(player_->isOpen());
}

TEST_F(MediaPlayerTest, SystemOutputPostsTheEndFromTheAudioThread) {
    // Runs on whatever SDL finds; the test suite sets SDL_AUDIODRIVER=dummy.
    player_ = std::make_unique<MediaPlayer>(makeSystemAudioOutput());
    QObject::connect(player_.get(), &MediaPlayer::notify, [this] { ++notices_; });
    try {
        open(writeWav(QStringLiteral("a.wav"), kRateHz, 2, std::vector<float>(2 * 4410, 0.5F)));
    } catch (const Error& error) {
        GTEST_SKIP() << error.what();
    }
    player_->play();
    EXPECT_TRUE(QTest::qWaitFor([this] { return notices_ > 0; }, 5000));
    EXPECT_EQ(player_->position(), 100);
    QTest::qWait(100);
    EXPECT_EQ(notices_, 1);
}

}  // namespace
}  // namespace tunelet::media
