// Opens arbitrary bytes as a track and plays a little of it on the manual clock.
#include "platform/error.h"
#include "platform/media/manualclockoutput.h"
#include "platform/media/mediaplayer.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

// Enough to cross a few events and the end of short inputs, small enough to keep runs fast.
constexpr int kPlayMs = 300;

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
            player.play();
            clock->advance(kPlayMs);
            player.setPosition(lengthMs / 2);
            player.play();
            clock->advance(std::min(kPlayMs, lengthMs - lengthMs / 2 + 1));
            (void)player.position();
        } catch (const tunelet::Error&) {
        }
    }
    QCoreApplication::processEvents();
    return 0;
}
