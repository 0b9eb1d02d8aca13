#pragma once

#include "engine/audiobackend.h"

namespace tunelet::media {

// The backend inside the audio module: the devices and the output built on FluidSynth,
// libsndfile and SDL, with the module's one SoundFont cache.
class LibraryBackend final : public AudioBackend {
  public:
    LibraryBackend() = default;

    std::unique_ptr<Device> openMidi(MediaFile& file, int rateHz, int loops) override;
    std::unique_ptr<Device> openWave(platform::FileDescriptor file, int rateHz) override;
    std::unique_ptr<AudioOutput> makeSystemOutput() override;
    void preloadSoundFont(int rateHz) override;
    void chooseSoundFont(const QByteArray& path) override;
    void changeSoundFont(const QByteArray& path, int rateHz, SoundFontDone done) override;
    void prepareMidi(const QByteArray& path, int rateHz) override;
    std::unique_ptr<OfflineDevices> makeOfflineDevices(const QByteArray& soundFontPath,
                                                       int rateHz) override;
    std::unique_ptr<SoundWriter> makeSoundWriter(int fd, SoundFormat format, int rateHz,
                                                 const FileTexts& texts) override;
};

}  // namespace tunelet::media

// The module's one exported symbol (see AudioBackendFactory).
extern "C" __attribute__((visibility("default"))) tunelet::media::AudioBackend*
tunelet_audio_backend();
