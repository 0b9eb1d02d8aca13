#pragma once

#include "platform/media/mediafile.h"

#include <QByteArray>

#include <condition_variable>
#include <cstdint>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace tunelet::media {

class Device;
class MidiScore;
class SoundFontSynth;
struct MidiLink;

// One synth (a SoundFont at a sample rate) and the thread that prepares it for each MIDI file:
// loading the SoundFont at first, then pinning each file's presets, which reads their samples
// from disk. Pinning waits until the audio thread has let go of the synth (attached the next
// device), so the two never use it at once and neither waits for the other.
class SynthService : public std::enable_shared_from_this<SynthService> {
  public:
    SynthService(QByteArray soundFontPath, int sampleRateHz, bool userPath);
    ~SynthService();
    SynthService(const SynthService&) = delete;
    SynthService& operator=(const SynthService&) = delete;

    // Starts loading the SoundFont on a background thread unless loaded or loading.
    void preload();
    // Waits for the SoundFont; throws tunelet::Error when it cannot be had (a later call tries
    // again).
    SoundFontSynth& loadedSynth();
    // The device for an open MIDI file; throws tunelet::Error (no SoundFont, not playable).
    std::unique_ptr<Device> open(MediaFile& file);
    // Reads, parses and, while no MIDI file holds the synth, pins the file at path. Never throws.
    void prepare(const QByteArray& path);

  private:
    struct Prepared {
        FileVersion version;
        std::shared_ptr<const MidiScore> score;
    };
    std::shared_future<std::shared_ptr<SoundFontSynth>> startLoad(std::uint64_t& count);
    // What was read ahead of the file, or the file read now; throws as open() does.
    std::shared_ptr<const MidiScore> scoreOf(const MediaFile& file);
    void run();
    void prepareDevice(const std::shared_ptr<MidiLink>& link, std::uint64_t job);
    void prepareFile(const QByteArray& path);
    [[nodiscard]] bool synthFree() const;

    const QByteArray soundFontPath_;
    const int sampleRateHz_;
    const bool userPath_;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::shared_future<std::shared_ptr<SoundFontSynth>> load_;
    std::uint64_t loadCount_ = 0;
    std::shared_ptr<MidiLink> deviceJob_;
    std::uint64_t deviceJobCount_ = 0;
    std::optional<QByteArray> fileJob_;
    std::optional<Prepared> prepared_;
    bool quit_ = false;

    // The preparer's own.
    std::shared_ptr<MidiLink> holder_;  // the last device made ready: it may hold the synth

    std::thread thread_;
};

}  // namespace tunelet::media
