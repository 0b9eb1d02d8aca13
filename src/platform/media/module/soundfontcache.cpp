#include "platform/media/module/soundfontcache.h"

#include "platform/media/module/soundfontsynth.h"

#include <fluidsynth.h>

namespace tunelet::media {

SoundFontCache& SoundFontCache::instance() {
    static SoundFontCache cache;
    return cache;
}

QByteArray SoundFontCache::soundFontPath() {
    const QByteArray override = qgetenv("TUNELET_SOUNDFONT");
    if (!override.isNull()) {
        return override;
    }
    fluid_settings_t* settings = new_fluid_settings();
    if (settings == nullptr) {
        return {};
    }
    char* path = nullptr;
    QByteArray result;
    if (fluid_settings_dupstr(settings, "synth.default-soundfont", &path) == FLUID_OK &&
        path != nullptr) {
        result = path;
    }
    fluid_free(path);
    delete_fluid_settings(settings);
    return result;
}

std::shared_future<std::shared_ptr<SoundFontSynth>> SoundFontCache::startLoad(const Key& key) {
    auto it = loads_.find(key);
    if (it == loads_.end()) {
        auto load = std::async(std::launch::async, [key] {
                        return std::make_shared<SoundFontSynth>(key.first, key.second);
                    }).share();
        it = loads_.emplace(key, std::move(load)).first;
    }
    return it->second;
}

void SoundFontCache::preload(int sampleRateHz) {
    const Key key{soundFontPath(), sampleRateHz};
    const std::lock_guard lock(mutex_);
    startLoad(key);
}

std::shared_ptr<SoundFontSynth> SoundFontCache::get(int sampleRateHz) {
    const Key key{soundFontPath(), sampleRateHz};
    std::shared_future<std::shared_ptr<SoundFontSynth>> load;
    {
        const std::lock_guard lock(mutex_);
        load = startLoad(key);
    }
    try {
        return load.get();
    } catch (...) {
        const std::lock_guard lock(mutex_);
        loads_.erase(key);
        throw;
    }
}

}  // namespace tunelet::media
