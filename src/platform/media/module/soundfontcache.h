#pragma once

#include <QByteArray>
#include <QString>

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace tunelet::media {

class SynthService;

// The process keeps one synth per sample rate: loading a SoundFont takes a noticeable fraction of
// a second, so it happens once, possibly ahead of need. The SoundFont is the one chosen, else
// TUNELET_SOUNDFONT (read once), else FluidSynth's synth.default-soundfont.
//
// A SoundFont chosen while one is in use is loaded on a thread of its own while the one in use
// goes on: opens never wait for it, and one that cannot be loaded changes nothing. A device
// keeps the synth it was made with, so the old SoundFont goes once its last track has.
class SoundFontCache {
  public:
    // nullopt once the SoundFont is in use, else why it cannot be used.
    using Done = std::function<void(const std::optional<QString>& error)>;

    static SoundFontCache& instance();
    ~SoundFontCache() = delete;
    SoundFontCache(const SoundFontCache&) = delete;
    SoundFontCache& operator=(const SoundFontCache&) = delete;

    // The service for the rate, made on the first call (its SoundFont loads when first needed).
    std::shared_ptr<SynthService> service(int sampleRateHz);
    // Later opens use the SoundFont at path (empty: the default), loaded when first needed; for
    // a start, before anything plays. The same SoundFont again keeps what is loaded.
    void choose(const QByteArray& path);
    // Loads the SoundFont at path for the rate in the background; once loaded, later opens use
    // it. done is called on the loading thread, unless a later change has taken this one's
    // place by then and this one loaded.
    void change(const QByteArray& path, int sampleRateHz, Done done);

  private:
    SoundFontCache() = default;

    struct SoundFont {
        QByteArray path;
        bool fromUser = false;
    };
    struct Change {
        QByteArray path;
        int sampleRateHz = 0;
        Done done;
    };
    static SoundFont defaultSoundFont();
    void load();

    std::mutex mutex_;
    std::optional<SoundFont> chosen_;  // until the first choice or use: the default
    std::map<int, std::shared_ptr<SynthService>> services_;  // all for the SoundFont chosen

    std::condition_variable wake_;
    std::optional<Change> change_;  // the latest change not yet taken by the loader
    std::thread loader_;            // started at the first change; sleeps until the next
};

}  // namespace tunelet::media
