#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace tunelet::media {

class SynthService;

// The process keeps one loaded SoundFont per sample rate, which every track's synth plays:
// loading one takes a noticeable fraction of a second, so it happens once, possibly ahead of need.
// The SoundFont is the one chosen, else TUNELET_SOUNDFONT (read once), else FluidSynth's
// synth.default-soundfont.
//
// A SoundFont chosen while one is in use is loaded by a service of its own while the one in use
// goes on: opens never wait for it, one that cannot be loaded changes nothing, and one that never
// answers (a disk that stalls) holds up no later choice. A device keeps the service it was made
// with, so the old SoundFont goes once its last track has.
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
    // it. done is called on the loading thread, unless a later change has been asked for by
    // then and this one loaded.
    void change(const QByteArray& path, int sampleRateHz, Done done);

    struct SoundFont {
        QByteArray path;
        bool fromUser = false;  // named by the user, not found by FluidSynth
    };
    // The SoundFont a choice of path stands for: the path, or for an empty one the default.
    static SoundFont resolve(const QByteArray& path);

  private:
    SoundFontCache() = default;

    static SoundFont defaultSoundFont();
    // On the loading service's thread, once its SoundFont has loaded or failed.
    void settle(std::uint64_t change, const QByteArray& path, int sampleRateHz,
                const std::optional<QString>& error, const Done& done);

    std::mutex mutex_;
    std::optional<SoundFont> chosen_;  // until the first choice or use: the default
    std::map<int, std::shared_ptr<SynthService>> services_;  // all for the SoundFont chosen
    // Services loading a SoundFont asked for, by the number of the change.
    std::map<std::uint64_t, std::shared_ptr<SynthService>> changes_;
    std::uint64_t lastChange_ = 0;
};

}  // namespace tunelet::media
