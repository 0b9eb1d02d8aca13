#include "engine/module/synthservice.h"

#include "engine/messages.h"
#include "engine/midifile.h"
#include "engine/module/loadedsoundfont.h"
#include "engine/module/mididevice.h"
#include "engine/module/midiscore.h"
#include "engine/module/soundfontsynth.h"
#include "engine/soundfontfile.h"
#include "platform/error.h"

#include <thread>

namespace tunelet::media {

// What the service and its thread share; the thread holds it too, so it outlives the service
// for as long as the thread needs it.
struct SynthService::Shared {
    Shared(QByteArray soundFontPath, int rateHz, bool user, Loaded onLoaded)
        : path(std::move(soundFontPath)),
          sampleRateHz(rateHz),
          userPath(user),
          firstLoaded(std::move(onLoaded)) {}

    enum class Load { Wanted, Loading, Done, Failed };
    struct Prepared {
        FileVersion version;
        std::shared_ptr<const MidiScore> score;
    };

    void run();
    void load(std::unique_lock<std::mutex>& lock);
    void prepareDevice(const std::shared_ptr<MidiLink>& link);
    void prepareFile(const QByteArray& filePath);
    std::shared_ptr<const MidiScore> scoreOf(const MediaFile& file);
    // Whether no synth of the SoundFont may render now: the last device made ready has left.
    [[nodiscard]] bool fontFree() const;
    // Ends the synths of devices that have left.
    void endLeftSynths();

    const QByteArray path;
    const int sampleRateHz;
    const bool userPath;

    std::mutex mutex;
    std::condition_variable wake;    // for the thread
    std::condition_variable loaded;  // for those waiting for the SoundFont
    Load state = Load::Wanted;
    Loaded firstLoaded;
    // Set once by the thread, under the mutex; read-only from then on.
    std::unique_ptr<LoadedSoundFont> font;
    QString error;  // why the last load failed
    std::shared_ptr<MidiLink> deviceJob;
    std::uint64_t deviceJobCount = 0;
    std::optional<QByteArray> fileJob;
    std::optional<Prepared> prepared;
    bool quit = false;

    // The thread's own.
    std::shared_ptr<MidiLink> holder;  // the last device made ready: it may hold the SoundFont
    // Every synth made, with the device it was made for; it ends once the device has left.
    std::vector<std::pair<std::shared_ptr<MidiLink>, std::unique_ptr<SoundFontSynth>>> synths;
};

SynthService::SynthService(QByteArray soundFontPath, int sampleRateHz, bool userPath, Loaded loaded)
    : shared_(std::make_shared<Shared>(std::move(soundFontPath), sampleRateHz, userPath,
                                       std::move(loaded))) {
    std::thread([shared = shared_] { shared->run(); }).detach();
}

SynthService::~SynthService() {
    // Every device made here has gone: they hold the service.
    {
        const std::lock_guard lock(shared_->mutex);
        shared_->quit = true;
        if (shared_->deviceJob) {
            shared_->deviceJob->ring();
        }
    }
    shared_->wake.notify_all();
}

void SynthService::preload() {
    {
        const std::lock_guard lock(shared_->mutex);
        if (shared_->state != Shared::Load::Failed) {
            return;
        }
        shared_->state = Shared::Load::Wanted;
    }
    shared_->wake.notify_all();
}

const LoadedSoundFont& SynthService::loadedFont(std::chrono::milliseconds patience) {
    preload();
    std::unique_lock lock(shared_->mutex);
    const auto settled = [this] {
        return shared_->state == Shared::Load::Done || shared_->state == Shared::Load::Failed;
    };
    if (!shared_->loaded.wait_for(lock, patience, settled)) {
        failSoundFont(shared_->path, messages::kNoAnswer);
    }
    if (shared_->state == Shared::Load::Failed) {
        throw Error(shared_->error);
    }
    return *shared_->font;
}

std::shared_ptr<const MidiScore> SynthService::Shared::scoreOf(const MediaFile& file) {
    {
        const std::lock_guard lock(mutex);
        if (prepared && prepared->version == file.version()) {
            return prepared->score;
        }
    }
    return std::make_shared<const MidiScore>(MidiFile::parse(file.readAll()), *font);
}

std::unique_ptr<Device> SynthService::open(MediaFile& file, int loops,
                                           std::chrono::milliseconds patience) {
    (void)loadedFont(patience);
    const std::shared_ptr<const MidiScore> score = shared_->scoreOf(file);
    auto link = std::make_shared<MidiLink>(score);
    auto device = std::make_unique<MidiDevice>(shared_from_this(), link, loops);
    {
        const std::lock_guard lock(shared_->mutex);
        if (shared_->deviceJob) {
            shared_->deviceJob->ring();  // the thread may be waiting for it: this one comes first
        }
        shared_->deviceJob = link;
        ++shared_->deviceJobCount;
    }
    shared_->wake.notify_all();
    return device;
}

void SynthService::prepare(const QByteArray& path) {
    {
        const std::lock_guard lock(shared_->mutex);
        shared_->fileJob = path;
    }
    shared_->wake.notify_all();
}

bool SynthService::Shared::fontFree() const {
    return !holder || holder->left.load(std::memory_order_acquire);
}

void SynthService::Shared::endLeftSynths() {
    std::erase_if(synths, [](const auto& entry) {
        return entry.first->left.load(std::memory_order_acquire);
    });
}

void SynthService::Shared::load(std::unique_lock<std::mutex>& lock) {
    state = Load::Loading;
    lock.unlock();
    std::unique_ptr<LoadedSoundFont> loadedFont;
    QString why;
    try {
        loadedFont = std::make_unique<LoadedSoundFont>(path, sampleRateHz, userPath);
    } catch (const Error& e) {
        why = e.message();
    }
    lock.lock();
    std::optional<QString> outcome;
    if (loadedFont) {
        font = std::move(loadedFont);
        state = Load::Done;
    } else {
        error = why;
        outcome = why;
        state = Load::Failed;
    }
    loaded.notify_all();
    if (const Loaded told = std::exchange(firstLoaded, {})) {
        lock.unlock();
        told(outcome);
        lock.lock();
    }
}

void SynthService::Shared::run() {
    std::unique_lock lock(mutex);
    for (;;) {
        wake.wait(lock, [this] {
            return quit || state == Load::Wanted || (font && (deviceJob || fileJob));
        });
        if (quit) {
            break;
        }
        if (state == Load::Wanted) {
            load(lock);
            continue;
        }
        if (deviceJob) {
            const std::shared_ptr<MidiLink> link = deviceJob;
            const std::uint64_t job = deviceJobCount;
            // Until the audio thread takes it, the SoundFont may still be busy with the one before.
            for (;;) {
                // Read before looking: a ring after the look ends the wait at once.
                const int bell = link->bell.load();
                if (quit || job != deviceJobCount ||
                    link->attached.load(std::memory_order_acquire) ||
                    link->left.load(std::memory_order_acquire)) {
                    break;
                }
                lock.unlock();
                link->bell.wait(bell);
                lock.lock();
            }
            if (quit) {
                break;
            }
            if (job != deviceJobCount) {
                continue;  // a newer file was opened before the audio thread took this one
            }
            deviceJob.reset();
            if (link->left.load(std::memory_order_acquire)) {
                continue;  // closed before it was taken
            }
            lock.unlock();
            prepareDevice(link);
            lock.lock();
            continue;
        }
        const QByteArray filePath = *fileJob;
        fileJob.reset();
        lock.unlock();
        prepareFile(filePath);
        lock.lock();
    }
    lock.unlock();
    // Nothing renders any more: every device has gone.
    synths.clear();
    font.reset();
}

void SynthService::Shared::prepareDevice(const std::shared_ptr<MidiLink>& link) {
    // The device is attached, so the one before has left: no synth renders.
    endLeftSynths();
    // Pinned first, so that the power-on presets the new synth selects are read now, here.
    font->pinPresets(link->score->presets());
    try {
        synths.emplace_back(link, font->makeSynth());
        link->synth = synths.back().second.get();
    } catch (const Error&) {
        // Without a synth the device plays silence to the end.
    }
    holder = link;
    link->ready.store(true, std::memory_order_release);
    link->ready.notify_all();
}

void SynthService::Shared::prepareFile(const QByteArray& filePath) {
    try {
        MediaFile file(filePath);
        if (!file.isMidi()) {
            return;
        }
        const std::shared_ptr<const MidiScore> score = scoreOf(file);
        {
            const std::lock_guard lock(mutex);
            prepared = Prepared{file.version(), score};
            if (deviceJob) {
                return;  // a file was opened meanwhile: its presets come first
            }
        }
        if (fontFree()) {
            endLeftSynths();
            font->pinPresets(score->presets());
        }
    } catch (const Error&) {
        // Whatever fails here fails again, and is told, when the file is opened.
    }
}

}  // namespace tunelet::media
