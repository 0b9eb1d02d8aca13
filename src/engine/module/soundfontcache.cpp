#include "engine/module/soundfontcache.h"

#include "engine/module/synthservice.h"
#include "engine/soundfontfile.h"
#include "platform/error.h"

#include <fluidsynth.h>

#include <utility>

namespace tunelet::media {

SoundFontCache& SoundFontCache::instance() {
    // Never destroyed: the program's end waits for no load in progress (a large SoundFont, a disk
    // that stalls), and the threads that would finish one are simply ended with the process.
    static auto* cache = new SoundFontCache;
    return *cache;
}

SoundFontCache::SoundFont SoundFontCache::defaultSoundFont() {
    static const SoundFont font = [] {
        // Set but empty names nothing, as for the window.
        const QByteArray override = qgetenv(kSoundFontVariable);
        if (!override.isEmpty()) {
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
    const std::lock_guard lock(mutex_);
    if (!chosen_) {
        chosen_ = defaultSoundFont();
    }
    std::shared_ptr<SynthService>& service = services_[sampleRateHz];
    if (!service) {
        service = std::make_shared<SynthService>(chosen_->path, sampleRateHz, chosen_->fromUser);
    }
    return service;
}

SoundFontCache::SoundFont SoundFontCache::resolve(const QByteArray& path) {
    return path.isEmpty() ? defaultSoundFont() : SoundFont{path, true};
}

void SoundFontCache::choose(const QByteArray& path) {
    const SoundFont font = resolve(path);
    std::map<int, std::shared_ptr<SynthService>> dropped;
    const std::lock_guard lock(mutex_);
    if (chosen_ && chosen_->path == font.path && chosen_->fromUser == font.fromUser) {
        return;
    }
    chosen_ = font;
    dropped.swap(services_);
}

void SoundFontCache::change(const QByteArray& path, int sampleRateHz, Done done) {
    const std::lock_guard lock(mutex_);
    const std::uint64_t change = ++lastChange_;
    changes_[change] =
        std::make_shared<SynthService>(path, sampleRateHz, true,
                                       [this, change, path, sampleRateHz, done = std::move(done)](
                                           const std::optional<QString>& error) {
                                           settle(change, path, sampleRateHz, error, done);
                                       });
}

void SoundFontCache::settle(std::uint64_t change, const QByteArray& path, int sampleRateHz,
                            const std::optional<QString>& error, const Done& done) {
    std::shared_ptr<SynthService> fresh;
    // Services no longer chosen go here rather than on the thread that opens files.
    std::map<int, std::shared_ptr<SynthService>> dropped;
    bool overtaken = false;
    {
        const std::lock_guard lock(mutex_);
        fresh = std::move(changes_.extract(change).mapped());
        overtaken = change != lastChange_;
        if (!error && !overtaken) {
            chosen_ = SoundFont{path, true};
            dropped.swap(services_);
            services_[sampleRateHz] = fresh;
        }
    }
    dropped.clear();
    fresh.reset();
    if (error || !overtaken) {
        done(error);
    }
}

}  // namespace tunelet::media
