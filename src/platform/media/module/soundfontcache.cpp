#include "platform/media/module/soundfontcache.h"

#include "platform/error.h"
#include "platform/media/module/synthservice.h"
#include "platform/media/soundfontfile.h"

#include <fluidsynth.h>

namespace tunelet::media {

SoundFontCache& SoundFontCache::instance() {
    // Never destroyed: the program's end waits for no load in progress (a large SoundFont, a disk
    // that stalls), and the threads that would finish one are simply ended with the process.
    static auto* cache = new SoundFontCache;
    return *cache;
}

SoundFontCache::SoundFont SoundFontCache::defaultSoundFont() {
    // Worked out on the first call and kept, so a later change to the environment has no effect.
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
            // Copied into the QByteArray before fluid_free() releases the string. Without a path
            // the result stays empty and not from the user.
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

void SoundFontCache::choose(const QByteArray& path) {
    const SoundFont font = path.isEmpty() ? defaultSoundFont() : SoundFont{path, true};
    // Declared before the lock, so it is destroyed after the mutex is released, and services
    // ending here do not hold up other callers.
    std::map<int, std::shared_ptr<SynthService>> dropped;
    const std::lock_guard lock(mutex_);
    if (chosen_ && chosen_->path == font.path && chosen_->fromUser == font.fromUser) {
        return;
    }
    chosen_ = font;
    dropped.swap(services_);
}

void SoundFontCache::change(const QByteArray& path, int sampleRateHz, Done done) {
    {
        const std::lock_guard lock(mutex_);
        change_ = Change{path, sampleRateHz, std::move(done)};
        if (!loader_.joinable()) {
            loader_ = std::thread([this] { load(); });
        }
    }
    wake_.notify_all();
}

void SoundFontCache::load() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return change_.has_value(); });
        Change asked = std::move(*change_);
        change_.reset();
        lock.unlock();

        std::optional<QString> error;
        auto fresh = std::make_shared<SynthService>(asked.path, asked.sampleRateHz, true);
        error = fresh->awaitLoad();
        // Services no longer chosen go here rather than on the thread that opens files.
        std::map<int, std::shared_ptr<SynthService>> dropped;
        lock.lock();
        const bool overtaken = change_.has_value();
        if (!error && !overtaken) {
            chosen_ = SoundFont{asked.path, true};
            dropped.swap(services_);
            services_[asked.sampleRateHz] = fresh;
        }
        lock.unlock();
        dropped.clear();
        fresh.reset();
        if (error || !overtaken) {
            asked.done(error);
        }
        lock.lock();
    }
}

}  // namespace tunelet::media
