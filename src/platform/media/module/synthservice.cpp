#include "platform/media/module/synthservice.h"

#include "platform/error.h"
#include "platform/media/midifile.h"
#include "platform/media/module/mididevice.h"
#include "platform/media/module/midiscore.h"
#include "platform/media/module/soundfontsynth.h"

namespace tunelet::media {

SynthService::SynthService(QByteArray soundFontPath, int sampleRateHz, bool userPath)
    : soundFontPath_(std::move(soundFontPath)),
      sampleRateHz_(sampleRateHz),
      userPath_(userPath),
      thread_([this] { run(); }) {}

SynthService::~SynthService() {
    {
        const std::lock_guard lock(mutex_);
        quit_ = true;
        if (deviceJob_) {
            deviceJob_->ring();
        }
    }
    wake_.notify_all();
    thread_.join();
}

std::shared_future<std::shared_ptr<SoundFontSynth>> SynthService::startLoad(std::uint64_t& count) {
    if (!load_.valid()) {
        ++loadCount_;
        load_ = std::async(std::launch::async, [path = soundFontPath_, rate = sampleRateHz_,
                                                user = userPath_] {
                    return std::make_shared<SoundFontSynth>(path, rate, user);
                }).share();
    }
    count = loadCount_;
    return load_;
}

void SynthService::preload() {
    const std::lock_guard lock(mutex_);
    std::uint64_t count = 0;
    startLoad(count);
}

SoundFontSynth& SynthService::loadedSynth() {
    std::shared_future<std::shared_ptr<SoundFontSynth>> load;
    std::uint64_t count = 0;
    {
        const std::lock_guard lock(mutex_);
        load = startLoad(count);
    }
    try {
        return *load.get();
    } catch (...) {
        const std::lock_guard lock(mutex_);
        if (loadCount_ == count) {
            load_ = {};  // the next open tries again
        }
        throw;
    }
}

std::shared_ptr<const MidiScore> SynthService::scoreOf(const MediaFile& file) {
    SoundFontSynth& synth = loadedSynth();
    {
        const std::lock_guard lock(mutex_);
        if (prepared_ && prepared_->identity == file.identity()) {
            return prepared_->score;
        }
    }
    return std::make_shared<const MidiScore>(MidiFile::parse(file.readAll()), synth);
}

std::unique_ptr<Device> SynthService::open(MediaFile& file) {
    const std::shared_ptr<const MidiScore> score = scoreOf(file);
    auto link = std::make_shared<MidiLink>(score);
    auto device = std::make_unique<MidiDevice>(shared_from_this(), link);
    {
        const std::lock_guard lock(mutex_);
        if (deviceJob_) {
            deviceJob_->ring();  // the preparer may be waiting for it: this one comes first
        }
        deviceJob_ = link;
        ++deviceJobCount_;
    }
    wake_.notify_all();
    return device;
}

void SynthService::prepare(const QByteArray& path) {
    {
        const std::lock_guard lock(mutex_);
        fileJob_ = path;
    }
    wake_.notify_all();
}

bool SynthService::synthFree() const {
    return !holder_ || holder_->left.load(std::memory_order_acquire);
}

void SynthService::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return quit_ || deviceJob_ || fileJob_; });
        if (quit_) {
            return;
        }
        if (deviceJob_) {
            const std::shared_ptr<MidiLink> link = deviceJob_;
            const std::uint64_t job = deviceJobCount_;
            // Until the audio thread takes it, the synth may still be busy with the one before.
            for (;;) {
                // Read before looking: a ring after the look ends the wait at once.
                const int bell = link->bell.load();
                if (quit_ || job != deviceJobCount_ ||
                    link->attached.load(std::memory_order_acquire) ||
                    link->left.load(std::memory_order_acquire)) {
                    break;
                }
                lock.unlock();
                link->bell.wait(bell);
                lock.lock();
            }
            if (quit_) {
                return;
            }
            if (job != deviceJobCount_) {
                continue;  // a newer file was opened before the audio thread took this one
            }
            deviceJob_.reset();
            if (link->left.load(std::memory_order_acquire)) {
                continue;  // closed before it was taken
            }
            lock.unlock();
            prepareDevice(link, job);
            lock.lock();
            continue;
        }
        const QByteArray path = *fileJob_;
        fileJob_.reset();
        lock.unlock();
        prepareFile(path);
        lock.lock();
    }
}

void SynthService::prepareDevice(const std::shared_ptr<MidiLink>& link, std::uint64_t /*job*/) {
    try {
        loadedSynth().pinPresets(link->score->presets());
    } catch (const Error&) {
        // Cannot happen once a device exists: the synth it was made for is loaded.
    }
    holder_ = link;
    link->ready.store(true, std::memory_order_release);
    link->ready.notify_all();
}

void SynthService::prepareFile(const QByteArray& path) {
    try {
        MediaFile file(path);
        if (!file.isMidi()) {
            return;
        }
        const std::shared_ptr<const MidiScore> score = scoreOf(file);
        {
            const std::lock_guard lock(mutex_);
            prepared_ = Prepared{file.identity(), score};
            if (deviceJob_) {
                return;  // a file was opened meanwhile: its presets come first
            }
        }
        if (synthFree()) {
            loadedSynth().pinPresets(score->presets());
        }
    } catch (const Error&) {
        // Whatever fails here fails again, and is told, when the file is opened.
    }
}

}  // namespace tunelet::media
