#include "engine/module/soundfilewriter.h"

#include "engine/filetexts.h"
#include "platform/error.h"

#include <QString>

namespace tunelet::media {

namespace {
constexpr int kStereo = 2;
// Vorbis at quality 0.6 (libsndfile's level is one less the quality): about 160 kbit/s for
// stereo at 44.1 kHz, which few listeners tell from the original.
constexpr double kVorbisLevel = 0.4;

int libraryFormat(SoundFormat format) {
    switch (format) {
        case SoundFormat::Wav:
            return SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        case SoundFormat::Ogg:
            return SF_FORMAT_OGG | SF_FORMAT_VORBIS;
        case SoundFormat::Flac:
            break;
    }
    return SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
}

[[noreturn]] void fail(SNDFILE* file) {
    throw Error(QString::fromUtf8(sf_strerror(file)));
}
}  // namespace

SoundFileWriter::SoundFileWriter(int fd, SoundFormat format, int sampleRateHz,
                                 const FileTexts& texts) {
    SF_INFO info{};
    info.samplerate = sampleRateHz;
    info.channels = kStereo;
    info.format = libraryFormat(format);
    file_ = sf_open_fd(fd, SFM_WRITE, &info, SF_FALSE);
    if (file_ == nullptr) {
        fail(nullptr);
    }
    // The limiter keeps every sample under full scale; a Vorbis decoder's overshoot is clipped
    // rather than wrapped round.
    sf_command(file_, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    if (format == SoundFormat::Ogg) {
        double level = kVorbisLevel;
        sf_command(file_, SFC_SET_COMPRESSION_LEVEL, &level, sizeof(level));
    }
    // Before the first samples, as FLAC and Vorbis keep them in their headers.
    for (const auto& [kind, text] :
         {std::pair{SF_STR_TITLE, &texts.title}, std::pair{SF_STR_ARTIST, &texts.artist},
          std::pair{SF_STR_COPYRIGHT, &texts.copyright}}) {
        if (!text->isEmpty()) {
            sf_set_string(file_, kind, text->toUtf8().constData());
        }
    }
}

SoundFileWriter::~SoundFileWriter() {
    if (file_ != nullptr) {
        sf_close(file_);
    }
}

void SoundFileWriter::write(const float* interleavedStereo, int frameCount) {
    if (sf_writef_float(file_, interleavedStereo, frameCount) != frameCount) {
        fail(file_);
    }
}

void SoundFileWriter::finish() {
    const int error = sf_close(file_);
    file_ = nullptr;
    if (error != SF_ERR_NO_ERROR) {
        throw Error(QString::fromUtf8(sf_error_number(error)));
    }
}

}  // namespace tunelet::media
