// Opens arbitrary bytes as a track and plays it on the manual clock: from the start until it ends
// (most inputs are short), or for a bounded time; then from the middle. At the end of a run it
// tells how many of the inputs that opened played to their end.
#include "platform/error.h"
#include "platform/media/manualclockoutput.h"
#include "platform/media/mediaplayer.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

namespace {

// Played a step at a time until the end, up to a bound: long enough for every event of most
// inputs, short enough to keep runs fast.
constexpr int kStepMs = 500;
constexpr int kMostMs = 20000;

struct Counts {
    unsigned long opened = 0;
    unsigned long ended = 0;
    ~Counts() {
        if (opened > 0) {
            std::fprintf(stderr,
                         "media_open_fuzz: %lu of %lu inputs that opened played to their end\n",
                         ended, opened);
        }
    }
} counts;

// Plays from where the player stands until the end, or for at most ms.
bool playUntilEnd(tunelet::media::MediaPlayer& player, tunelet::media::ManualClockOutput& clock,
                  int lengthMs, int ms) {
    player.play();
    for (int played = 0; played < ms; played += kStepMs) {
        clock.advance(kStepMs);
        if (player.position() >= lengthMs) {
            return true;
        }
    }
    return player.position() >= lengthMs;
}

struct Fixture {
    int argc = 1;
    char name[8] = "fuzz";
    char* argv[2] = {name, nullptr};
    QCoreApplication app{argc, argv};
    QTemporaryDir dir;
    QString path = dir.filePath("input");
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Fixture fixture;
    {
        QFile file(fixture.path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            return 0;
        }
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    auto output = std::make_unique<tunelet::media::ManualClockOutput>();
    tunelet::media::ManualClockOutput* clock = output.get();
    clock->setKeepSamples(false);
    {
        tunelet::media::MediaPlayer player(std::move(output));
        player.setFileName(QFile::encodeName(fixture.path));
        try {
            player.open();
            const int lengthMs = player.length();
            ++counts.opened;
            if (playUntilEnd(player, *clock, lengthMs, kMostMs)) {
                ++counts.ended;
            }
            player.setPosition(lengthMs / 2);
            (void)playUntilEnd(player, *clock, lengthMs, std::min(kMostMs / 4, lengthMs));
        } catch (const tunelet::Error&) {
        }
    }
    QCoreApplication::processEvents();
    return 0;
}
