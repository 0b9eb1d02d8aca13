#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

namespace tunelet::media {

// The kinds of sound file a song is exported to: FLAC and WAV hold 16-bit samples, as a CD
// does and every player takes; Ogg holds Vorbis.
enum class SoundFormat { Flac, Wav, Ogg };

// The extension of a format's files, without the dot ("flac").
QByteArray extensionOf(SoundFormat format);
// The format a name's extension or a format's own name stands for, in any letter case.
std::optional<SoundFormat> formatNamed(QByteArrayView name);

// Writes float stereo frames into a sound file, in the audio module.
class SoundWriter {
  public:
    virtual ~SoundWriter() = default;
    SoundWriter(const SoundWriter&) = delete;
    SoundWriter& operator=(const SoundWriter&) = delete;

    // Throws tunelet::Error when the file cannot take them (a full disk).
    virtual void write(const float* interleavedStereo, int frameCount) = 0;
    // Completes the file: the encoder's last blocks, the headers. Throws as write().
    virtual void finish() = 0;

  protected:
    SoundWriter() = default;
};

}  // namespace tunelet::media
