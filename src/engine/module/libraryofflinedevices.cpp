#include "engine/module/libraryofflinedevices.h"

#include "engine/device.h"
#include "engine/mediafile.h"
#include "engine/module/soundfontcache.h"
#include "engine/module/synthservice.h"
#include "engine/module/wavedevice.h"

#include <chrono>

namespace tunelet::media {

namespace {
// Nobody waits at a window for an export: a SoundFont is given as long as any disk but one that
// has stopped answering takes to load it.
constexpr std::chrono::milliseconds kSoundFontPatience = std::chrono::minutes(1);
}  // namespace

LibraryOfflineDevices::LibraryOfflineDevices(QByteArray soundFontPath, int sampleRateHz)
    : soundFontPath_(std::move(soundFontPath)), sampleRateHz_(sampleRateHz) {}

LibraryOfflineDevices::~LibraryOfflineDevices() = default;

std::unique_ptr<Device> LibraryOfflineDevices::open(MediaFile& file, int loops) {
    if (!file.isMidi()) {
        return std::make_unique<WaveDevice>(file.takeDescriptor(), sampleRateHz_);
    }
    if (!service_) {
        const SoundFontCache::SoundFont font = SoundFontCache::resolve(soundFontPath_);
        service_ = std::make_shared<SynthService>(font.path, sampleRateHz_, font.fromUser);
    }
    return service_->open(file, loops, kSoundFontPatience);
}

}  // namespace tunelet::media
