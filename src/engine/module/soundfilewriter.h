#pragma once

#include "engine/soundwriter.h"

#include <sndfile.h>

namespace tunelet::media {

struct FileTexts;

// A sound file written by libsndfile into a descriptor it does not own, with the song's tags.
class SoundFileWriter final : public SoundWriter {
  public:
    // Throws tunelet::Error with libsndfile's reason.
    SoundFileWriter(int fd, SoundFormat format, int sampleRateHz, const FileTexts& texts);
    ~SoundFileWriter() override;

    void write(const float* interleavedStereo, int frameCount) override;
    void finish() override;

  private:
    SNDFILE* file_ = nullptr;
};

}  // namespace tunelet::media
