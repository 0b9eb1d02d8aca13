#pragma once

#include <QByteArray>

#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

namespace tunelet::media {

class SoundFontSynth;

// The process keeps one loaded synth per SoundFont and sample rate: loading the General MIDI
// SoundFont takes a noticeable fraction of a second, so it happens once, possibly ahead of need.
// The SoundFont is FluidSynth's synth.default-soundfont; TUNELET_SOUNDFONT overrides it.
class SoundFontCache {
  public:
    static SoundFontCache& instance();

    // Starts loading on a background thread unless loaded or loading already.
    void preload(int sampleRateHz);
    // Waits for the load; throws tunelet::Error when it failed (a later call tries again).
    std::shared_ptr<SoundFontSynth> get(int sampleRateHz);

    static QByteArray soundFontPath();

  private:
    using Key = std::pair<QByteArray, int>;
    std::shared_future<std::shared_ptr<SoundFontSynth>> startLoad(const Key& key);

    std::mutex mutex_;
    std::map<Key, std::shared_future<std::shared_ptr<SoundFontSynth>>> loads_;
};

}  // namespace tunelet::media
