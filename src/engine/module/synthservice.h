#pragma once

#include "engine/mediafile.h"

#include <QByteArray>
#include <QString>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace tunelet::media {

class Device;
class LoadedSoundFont;
class MidiScore;
class SoundFontSynth;
struct MidiLink;

// One SoundFont at a sample rate, and the thread that works for it: loading the SoundFont at
// first, then for each MIDI file making the fresh synth it plays on and pinning its presets,
// which reads their samples from disk. That work waits until the audio thread has let go of the
// synth before (attached the next device), since all synths of a SoundFont share its samples:
// the two threads never use them at once, and neither waits for the other.
//
// The thread never holds up the one that ends the service: a load or a read it is in (a disk
// that stalls) finishes on that thread, which then lets go of everything.
class SynthService : public std::enable_shared_from_this<SynthService> {
  public:
    // nullopt once loaded, else why the SoundFont cannot be used.
    using Loaded = std::function<void(const std::optional<QString>& error)>;

    // Starts loading the SoundFont at once; loaded, when given, is called on the service's thread
    // when the first load has ended, with no lock of the service held.
    SynthService(QByteArray soundFontPath, int sampleRateHz, bool userPath, Loaded loaded = {});
    ~SynthService();
    SynthService(const SynthService&) = delete;
    SynthService& operator=(const SynthService&) = delete;

    // Loads the SoundFont again if an earlier load failed.
    void preload();
    // Waits for the SoundFont for at most patience, by default as long as a file's first reads
    // may take; throws tunelet::Error when it cannot be used or has not answered by then (a later
    // call waits again, or tries again after a failure).
    const LoadedSoundFont& loadedFont(std::chrono::milliseconds patience = kAnswerPatience);
    // The device for an open MIDI file, playing a loop it marks `loops` times (see MidiDevice),
    // the SoundFont waited for as loadedFont() does; throws tunelet::Error (no SoundFont, not
    // playable).
    std::unique_ptr<Device> open(MediaFile& file, int loops,
                                 std::chrono::milliseconds patience = kAnswerPatience);
    // Reads, parses and, while no MIDI file holds the SoundFont, pins the file at path. Never
    // throws.
    void prepare(const QByteArray& path);

  private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
};

}  // namespace tunelet::media
