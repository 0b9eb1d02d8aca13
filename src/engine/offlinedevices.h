#pragma once

#include <memory>

namespace tunelet::media {

class Device;
class MediaFile;

// Opens files on devices of their own, away from the player's, for rendering them on the calling
// thread as fast as it goes (an export): MIDI files play on a SoundFont loaded for these devices
// alone, since two threads never render the same loaded SoundFont. One device at a time, each
// attached by its user before it renders and waited for (waitReady()) as the manual clock does;
// calls from one thread at a time.
class OfflineDevices {
  public:
    virtual ~OfflineDevices() = default;
    OfflineDevices(const OfflineDevices&) = delete;
    OfflineDevices& operator=(const OfflineDevices&) = delete;

    // The device for the open file, as the player's open makes it, a loop the file marks played
    // `loops` times (see AudioBackend::openMidi()); throws tunelet::Error.
    virtual std::unique_ptr<Device> open(MediaFile& file, int loops) = 0;
    [[nodiscard]] virtual int sampleRateHz() const = 0;

  protected:
    OfflineDevices() = default;
};

}  // namespace tunelet::media
