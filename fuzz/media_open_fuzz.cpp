// Opens arbitrary bytes as a track and plays it on the manual clock as the window would (a loop
// the file marks played twice when the input's size is odd, else straight through): from the
// start until it ends, or, past a bound, from shortly before its end, which it must then reach;
// it rings out and the engine falls idle; it plays again from the start (a play at the end
// rewinds) and stops; it plays from the middle. Every play is answered by exactly one notice. At
// the end of a run it tells how many of the inputs that opened played to their end from the
// start.
//
// Nearly all of an input's time goes to rendering its audio, most of it to the output limiter,
// frame by frame; so the clock runs at the lowest rate FluidSynth takes (the engine, the
// read-ahead's resampler and the limiter take any), and MIDI files sound through a SoundFont of
// one small sample, written at start, whatever General MIDI SoundFont the machine has.
#include "engine/device.h"
#include "engine/manualclockoutput.h"
#include "engine/mediaplayer.h"
#include "engine/midifile.h"
#include "platform/error.h"
#include "support/media_fixtures.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <fluidsynth.h>

namespace {

constexpr int kRateHz = 8000;
constexpr int kStepMs = 100;
// Played from the start up to this: the mutants of the seeds that keep their length end within
// it. Most other inputs are far longer (a mutated delta time is minutes or hours).
constexpr int kFromStartMs = 5000;
// What a longer input plays after a seek, to its end.
constexpr int kTailMs = 1000;
// After the end: a MIDI file's notes ring out; then the engine falls idle.
constexpr int kAfterEndMs = tunelet::media::kRingOutMs + kStepMs;
constexpr int kLoopsOfOddInputs = 2;
constexpr int kMiddleMs = 1000;

struct Counts {
    unsigned long opened = 0;
    unsigned long ended = 0;
    ~Counts() {
        if (opened > 0) {
            std::fprintf(stderr,
                         "media_open_fuzz: %lu of %lu inputs that opened played to their end "
                         "from the start\n",
                         ended, opened);
        }
    }
} counts;

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "media_open_fuzz: %s\n", what);
    std::abort();
}

// Plays and notices so far: each play is answered by exactly one notice, after the call that
// caused it returned; so once the events are through, at most this many plays wait for one.
struct Tally {
    unsigned long plays = 0;
    unsigned long notices = 0;
    void check(unsigned long unanswered) const {
        QCoreApplication::processEvents();
        if (notices > plays || plays - notices > unanswered) {
            std::fprintf(stderr, "media_open_fuzz: %lu plays, %lu notices\n", plays, notices);
            fail("a play was not answered by exactly one notice");
        }
    }
};

class Session {
  public:
    Session(tunelet::media::MediaPlayer& player, tunelet::media::ManualClockOutput& clock,
            Tally& tally)
        : player_(player), clock_(clock), tally_(tally) {}

    void playThrough(bool midi) {
        player_.open();
        const int lengthMs = player_.length();
        if (!player_.texts()) {
            fail("an open file has no texts, not even empty ones");
        }
        ++counts.opened;
        if (playUntilEnd(lengthMs, kFromStartMs)) {
            ++counts.ended;
        } else {
            player_.setPosition(lengthMs - kTailMs);
            if (!playUntilEnd(lengthMs, kTailMs + kStepMs)) {
                fail("a play from shortly before the end did not reach it");
            }
        }
        clock_.advance(midi ? kAfterEndMs : kStepMs);
        tally_.check(0);
        play();
        clock_.advance(kStepMs);
        player_.stop();
        tally_.check(0);
        player_.setPosition(lengthMs / 2);
        (void)playUntilEnd(lengthMs, kMiddleMs);
        tally_.check(1);
    }

  private:
    void play() {
        player_.play();
        ++tally_.plays;
    }

    // Plays from where the player stands until the end, or for at most ms.
    bool playUntilEnd(int lengthMs, int ms) {
        play();
        for (int played = 0; played < ms && player_.position() < lengthMs; played += kStepMs) {
            clock_.advance(kStepMs);
        }
        return player_.position() >= lengthMs;
    }

    tunelet::media::MediaPlayer& player_;
    tunelet::media::ManualClockOutput& clock_;
    Tally& tally_;
};

struct Fixture {
    Fixture() {
        // The SoundFont has no drum kit, which FluidSynth would tell of for every drum part.
        fluid_set_log_function(FLUID_ERR, nullptr, nullptr);
        QFile file(QFile::decodeName(soundFont));
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(tunelet::testing::squareSoundFont()) < 0) {
            fail("cannot write the SoundFont");
        }
    }
    int argc = 1;
    char name[8] = "fuzz";
    char* argv[2] = {name, nullptr};
    QCoreApplication app{argc, argv};
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("input"));
    QByteArray soundFont = QFile::encodeName(dir.filePath(QStringLiteral("square.sf2")));
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Fixture fixture;
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    {
        QFile file(fixture.path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(bytes) != bytes.size()) {
            return 0;
        }
    }
    auto output = std::make_unique<tunelet::media::ManualClockOutput>(kRateHz);
    tunelet::media::ManualClockOutput* clock = output.get();
    clock->setKeepSamples(false);
    Tally tally;
    {
        tunelet::media::MediaPlayer player(std::move(output));
        QObject::connect(&player, &tunelet::media::MediaPlayer::notify,
                         [&tally] { ++tally.notices; });
        player.setSoundFont(fixture.soundFont);
        player.setLoops(size % 2 == 1 ? kLoopsOfOddInputs : 0);
        player.setFileName(QFile::encodeName(fixture.path));
        try {
            Session(player, *clock, tally).playThrough(tunelet::media::MidiFile::sniff(bytes));
        } catch (const tunelet::Error&) {
        }
        tally.check(1);
        // A play still going on is answered by the destructor, at once.
    }
    tally.check(0);
    return 0;
}
