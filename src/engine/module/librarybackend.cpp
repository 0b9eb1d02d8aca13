#include "engine/module/librarybackend.h"

#include "engine/module/libraryofflinedevices.h"
#include "engine/module/sdlaudiooutput.h"
#include "engine/module/soundfilewriter.h"
#include "engine/module/soundfontcache.h"
#include "engine/module/synthservice.h"
#include "engine/module/wavedevice.h"

#include <type_traits>

namespace tunelet::media {

std::unique_ptr<Device> LibraryBackend::openMidi(MediaFile& file, int rateHz, int loops) {
    return SoundFontCache::instance().service(rateHz)->open(file, loops);
}

std::unique_ptr<Device> LibraryBackend::openWave(platform::FileDescriptor file, int rateHz) {
    return std::make_unique<WaveDevice>(std::move(file), rateHz);
}

std::unique_ptr<AudioOutput> LibraryBackend::makeSystemOutput() {
    return std::make_unique<SdlAudioOutput>();
}

void LibraryBackend::preloadSoundFont(int rateHz) {
    SoundFontCache::instance().service(rateHz)->preload();
}

void LibraryBackend::chooseSoundFont(const QByteArray& path) {
    SoundFontCache::instance().choose(path);
}

void LibraryBackend::changeSoundFont(const QByteArray& path, int rateHz, SoundFontDone done) {
    SoundFontCache::instance().change(path, rateHz, std::move(done));
}

void LibraryBackend::prepareMidi(const QByteArray& path, int rateHz) {
    SoundFontCache::instance().service(rateHz)->prepare(path);
}

std::unique_ptr<OfflineDevices> LibraryBackend::makeOfflineDevices(const QByteArray& soundFontPath,
                                                                   int rateHz) {
    return std::make_unique<LibraryOfflineDevices>(soundFontPath, rateHz);
}

std::unique_ptr<SoundWriter> LibraryBackend::makeSoundWriter(int fd, SoundFormat format, int rateHz,
                                                             const FileTexts& texts) {
    return std::make_unique<SoundFileWriter>(fd, format, rateHz, texts);
}

}  // namespace tunelet::media

tunelet::media::AudioBackend* tunelet_audio_backend() {
    static_assert(
        std::is_same_v<decltype(tunelet_audio_backend), tunelet::media::AudioBackendFactory>);
    static tunelet::media::LibraryBackend backend;
    return &backend;
}
