#pragma once

#include <QByteArray>

#include <map>
#include <memory>
#include <mutex>

namespace tunelet::media {

class SynthService;

// The process keeps one synth per sample rate: loading the General MIDI SoundFont takes a
// noticeable fraction of a second, so it happens once, possibly ahead of need. The SoundFont is
// FluidSynth's synth.default-soundfont; TUNELET_SOUNDFONT, read once, overrides it.
class SoundFontCache {
  public:
    static SoundFontCache& instance();

    // The service for the rate, made on the first call (its SoundFont loads when first needed).
    std::shared_ptr<SynthService> service(int sampleRateHz);

  private:
    struct SoundFont {
        QByteArray path;
        bool fromUser = false;
    };
    static const SoundFont& soundFont();

    std::mutex mutex_;
    std::map<int, std::shared_ptr<SynthService>> services_;
};

}  // namespace tunelet::media
