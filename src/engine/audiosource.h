#pragma once

namespace tunelet::media {

// Something an AudioOutput pulls interleaved float stereo frames from. render() is called on the
// output's thread; it must not block, allocate, or throw.
class AudioSource {
  public:
    virtual ~AudioSource() = default;
    virtual void render(float* interleavedStereo, int frameCount) noexcept = 0;
    // For outputs whose time stands still until they ask (the manual clock): like render(), but
    // first waits until what the source reads or prepares in the background is there, so such a
    // clock plays as if the disk and the preparation took no time.
    virtual void renderSettled(float* interleavedStereo, int frameCount) noexcept {
        render(interleavedStereo, frameCount);
    }

  protected:
    AudioSource() = default;
    AudioSource(const AudioSource&) = default;
    AudioSource& operator=(const AudioSource&) = default;
};

}  // namespace tunelet::media
