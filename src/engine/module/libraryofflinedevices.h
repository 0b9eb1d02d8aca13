#pragma once

#include "engine/offlinedevices.h"

#include <QByteArray>

#include <memory>

namespace tunelet::media {

class SynthService;

// Offline devices on the audio libraries: MIDI files on a synth service of their own, made at
// the first MIDI file, so that an export of WAV files loads no SoundFont.
class LibraryOfflineDevices final : public OfflineDevices {
  public:
    LibraryOfflineDevices(QByteArray soundFontPath, int sampleRateHz);
    ~LibraryOfflineDevices() override;

    std::unique_ptr<Device> open(MediaFile& file, int loops) override;
    [[nodiscard]] int sampleRateHz() const override { return sampleRateHz_; }

  private:
    QByteArray soundFontPath_;
    int sampleRateHz_ = 0;
    std::shared_ptr<SynthService> service_;
};

}  // namespace tunelet::media
