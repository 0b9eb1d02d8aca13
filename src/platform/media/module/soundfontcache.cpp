#include "platform/media/module/soundfontcache.h"

#include "platform/media/module/synthservice.h"

#include <fluidsynth.h>

namespace tunelet::media {

SoundFontCache& SoundFontCache::instance() {
    static SoundFontCache cache;
    return cache;
}

const SoundFontCache::SoundFont& SoundFontCache::soundFont() {
    static const SoundFont font = [] {
        const QByteArray override = qgetenv("TUNELET_SOUNDFONT");
        if (!override.isNull()) {
            return SoundFont{override, true};
        }
        SoundFont result;
        fluid_settings_t* settings = new_fluid_settings();
        if (settings == nullptr) {
            return result;
        }
        char* path = nullptr;
        if (fluid_settings_dupstr(settings, "synth.default-soundfont", &path) == FLUID_OK &&
            path != nullptr) {
            result.path = path;
        }
        fluid_free(path);
        delete_fluid_settings(settings);
        return result;
    }();
    return font;
}

std::shared_ptr<SynthService> SoundFontCache::service(int sampleRateHz) {
    const SoundFont& font = soundFont();
    const std::lock_guard lock(mutex_);
    std::shared_ptr<SynthService>& service = services_[sampleRateHz];
    if (!service) {
        service = std::make_shared<SynthService>(font.path, sampleRateHz, font.fromUser);
    }
    return service;
}

}  // namespace tunelet::media
