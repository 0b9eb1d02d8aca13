#pragma once

#include "platform/filedescriptor.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace tunelet::media {

class AudioOutput;
class Device;
class MediaFile;
class OfflineDevices;
class SoundWriter;
enum class SoundFormat;
struct FileTexts;

// Everything that needs the audio libraries (FluidSynth, libsndfile, SDL). It lives in a module
// of its own that is loaded at the first use, so that starting the program does not pay for those
// libraries and their dependencies. Calls may come from any thread.
class AudioBackend {
  public:
    virtual ~AudioBackend() = default;
    AudioBackend(const AudioBackend&) = delete;
    AudioBackend& operator=(const AudioBackend&) = delete;

    // The sequencer playing the open MIDI file on a synth of its own at rateHz, using what
    // prepareMidi() read of the same file, a loop the file marks played `loops` times before it
    // fades out (0: straight through); throws tunelet::Error (no SoundFont, not playable, a
    // SoundFont that has not loaded within a file's patience...). The synth is made ready for it
    // in the background once the audio thread has taken the device.
    virtual std::unique_ptr<Device> openMidi(MediaFile& file, int rateHz, int loops) = 0;
    // The wave device reading the open file; throws tunelet::Error when it cannot be decoded.
    virtual std::unique_ptr<Device> openWave(platform::FileDescriptor file, int rateHz) = 0;
    // The sound card, through SDL.
    virtual std::unique_ptr<AudioOutput> makeSystemOutput() = 0;
    // Starts loading the SoundFont for rateHz on a background thread unless loaded or loading.
    virtual void preloadSoundFont(int rateHz) = 0;
    // Later opens use the SoundFont at path (empty: TUNELET_SOUNDFONT, else the system's),
    // loaded when first needed.
    virtual void chooseSoundFont(const QByteArray& path) = 0;
    // Loads the SoundFont at path for rateHz on a background thread while the one in use goes
    // on; once loaded, MIDI files opened later play with it. done(nullopt) then, or done(why)
    // when it cannot be used and the one in use stays; called on that thread, and not at all
    // for one loaded after a later change was asked for.
    using SoundFontDone = std::function<void(const std::optional<QString>& error)>;
    virtual void changeSoundFont(const QByteArray& path, int rateHz, SoundFontDone done) = 0;
    // Reads and parses the MIDI file at path on a background thread and, while no MIDI file
    // plays, loads the presets it uses. Never throws; does nothing for other files.
    virtual void prepareMidi(const QByteArray& path, int rateHz) = 0;
    // Devices for rendering files away from the play (an export), MIDI files on the SoundFont at
    // soundFontPath (empty: TUNELET_SOUNDFONT, else the system's), loaded for them alone when
    // first needed.
    virtual std::unique_ptr<OfflineDevices> makeOfflineDevices(const QByteArray& soundFontPath,
                                                               int rateHz) = 0;
    // A writer of the format into the file open for writing at fd, which stays the caller's,
    // the song's title, artist and copyright in it where the texts have them; throws
    // tunelet::Error with the library's reason when the file cannot be begun.
    virtual std::unique_ptr<SoundWriter> makeSoundWriter(int fd, SoundFormat format, int rateHz,
                                                         const FileTexts& texts) = 0;

  protected:
    AudioBackend() = default;
};

// The backend, its module loaded on the first call; thread-safe. Throws tunelet::Error when the
// module cannot be loaded (a later call tries again). The module is never unloaded.
AudioBackend& audioBackend();

// The module exports one extern "C" function of this type under kAudioBackendFactoryName; it
// returns the module's backend, which lives as long as the process.
using AudioBackendFactory = AudioBackend*();
inline constexpr const char* kAudioBackendFactoryName = "tunelet_audio_backend";

}  // namespace tunelet::media
