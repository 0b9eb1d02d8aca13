#pragma once

namespace tunelet::media {

// Something an AudioOutput pulls interleaved float stereo frames from. render() is called on the
// output's thread; it must not block for long, allocate, or throw.
class AudioSource {
  public:
    virtual ~AudioSource() = default;
    virtual void render(float* interleavedStereo, int frameCount) noexcept = 0;

  protected:
    AudioSource() = default;
    AudioSource(const AudioSource&) = default;
    AudioSource& operator=(const AudioSource&) = default;
};

}  // namespace tunelet::media
