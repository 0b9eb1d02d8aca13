#include "engine/songexport.h"

#include "engine/audiobackend.h"
#include "engine/device.h"
#include "engine/filetexts.h"
#include "engine/finalmix.h"
#include "engine/mediafile.h"
#include "engine/messages.h"
#include "engine/offlinedevices.h"
#include "platform/error.h"
#include "platform/newfile.h"
#include "platform/text.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace tunelet::media {

namespace {
constexpr int kBlockFrames = 512;
constexpr std::int64_t kMsPerSecond = 1000;
// Half the smallest step of a 16-bit sample: anything below is written as 0.
constexpr float kSilence = 1.0F / 65536;

[[noreturn]] void failTarget(const QByteArray& target, const char* message, const QString& why) {
    throw Error(messages::text(message).arg(platform::decodeName(target), why));
}

[[noreturn]] void failTarget(const QByteArray& target, int error) {
    if (error == EEXIST) {
        throw Error(messages::text(messages::kTargetExists).arg(platform::decodeName(target)));
    }
    failTarget(target, messages::kCannotWriteTarget, QString::fromLocal8Bit(std::strerror(error)));
}

// The frames of a ring-out to keep: up to the last one that is not silence.
std::int64_t soundingFrames(const std::vector<float>& stereo) {
    for (auto i = static_cast<std::int64_t>(stereo.size() / 2); i > 0; --i) {
        const auto at = static_cast<std::size_t>(2 * (i - 1));
        if (std::abs(stereo[at]) >= kSilence || std::abs(stereo[at + 1]) >= kSilence) {
            return i;
        }
    }
    return 0;
}
}  // namespace

bool exportSong(AudioBackend& backend, OfflineDevices& devices, const ExportJob& job, int loops,
                ExportProgress& progress) {
    // The target first: a file in its way fails the export whatever the source holds.
    platform::NewFile out(job.target);
    if (!out.valid()) {
        failTarget(job.target, out.error());
    }
    MediaFile file = MediaFile::openAnswering(job.source);
    const std::unique_ptr<Device> device = devices.open(file, loops);
    const int rateHz = devices.sampleRateHz();
    std::unique_ptr<SoundWriter> writer;
    try {
        const std::shared_ptr<const FileTexts> texts = device->texts();
        writer =
            backend.makeSoundWriter(out.fd(), job.format, rateHz, texts ? *texts : FileTexts{});
    } catch (const Error& e) {
        failTarget(job.target, messages::kCannotWriteTarget, e.message());
    }

    FinalMix mix(rateHz);
    const std::int64_t end = device->endFrame();
    const std::int64_t ringOut = kRingOutMs * rateHz / kMsPerSecond;
    // What comes out of the mix is late by its latency: that much more is rendered, and as much
    // of its start is left out.
    const std::int64_t total = end + ringOut + mix.latencyFrames();
    progress.framesTotal.store(end, std::memory_order_relaxed);
    std::vector<float> block(2 * kBlockFrames);
    std::vector<float> tail;
    tail.reserve(static_cast<std::size_t>(2 * ringOut));
    device->attach();
    std::int64_t frame = 0;     // where the play is
    std::int64_t rendered = 0;  // frames put through the mix
    try {
        while (rendered < total) {
            if (progress.cancelled.load(std::memory_order_relaxed)) {
                return false;
            }
            const int frames =
                static_cast<int>(std::min<std::int64_t>(kBlockFrames, total - rendered));
            // As the engine renders a block: the play up to its end, then what rings after it.
            const int playing = static_cast<int>(std::clamp<std::int64_t>(end - frame, 0, frames));
            if (playing > 0) {
                device->waitReady(playing);
                frame += device->render(block.data(), playing);
            }
            device->renderIdle(block.data() + 2 * playing, frames - playing);
            mix.process(block.data(), frames);
            // The frames of this block, counted from the start of the play: the play's go to the
            // file, what rings after it waits until it is known where it falls silent.
            const std::int64_t from = rendered - mix.latencyFrames();
            rendered += frames;
            const std::int64_t playedFrom = std::max<std::int64_t>(from, 0);
            const std::int64_t playedTo = std::min<std::int64_t>(from + frames, end);
            if (playedTo > playedFrom) {
                writer->write(block.data() + 2 * (playedFrom - from),
                              static_cast<int>(playedTo - playedFrom));
            }
            const std::int64_t ringFrom = std::max<std::int64_t>(from, end);
            if (from + frames > ringFrom) {
                tail.insert(tail.end(), block.begin() + 2 * (ringFrom - from),
                            block.begin() + 2 * frames);
            }
            progress.framesDone.store(std::min(frame, end), std::memory_order_relaxed);
        }
        writer->write(tail.data(), static_cast<int>(soundingFrames(tail)));
        writer->finish();
    } catch (const Error& e) {
        failTarget(job.target, messages::kCannotWriteTarget, e.message());
    }
    switch (out.commit()) {
        case platform::NewFile::Outcome::Done:
            return true;
        case platform::NewFile::Outcome::Exists:
            failTarget(job.target, EEXIST);
        case platform::NewFile::Outcome::Failed:
            break;
    }
    failTarget(job.target, out.error());
}

}  // namespace tunelet::media
