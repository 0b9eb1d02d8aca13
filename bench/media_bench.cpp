// End-to-end measurements of the media engine, run by media_bench.sh:
//   media_bench render FILE.mid OUT.wav    offline render to a 16-bit WAV (for CPU and memory)
//   media_bench latency FILE.mid [prepare] play() to first audible frame, on the system output;
//                                          with prepare, the file is read ahead as when selected
//   media_bench gap A.wav B.wav            silence between two tracks chained on the notice
//   media_bench stall FILE [seconds]       plays on the system output while a 500 ms timer reads
//                                          position() as the window does; prints the longest read
//   media_bench quiet FILE                 plays FILE to its end on the system output, counts the
//                                          whole process's context switches from 3 to 8 s after
//                                          the end, then times the next play() to its first
//                                          audible frame (the stream closed meanwhile)
//   media_bench measure FILE.wav           integrated loudness (LUFS), true peak (dBTP) and
//                                          sample peak (dBFS) of a sound file, by libebur128
#include "engine/audiooutput.h"
#include "engine/audiosource.h"
#include "engine/manualclockoutput.h"
#include "engine/mediaplayer.h"
#include "platform/error.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTimer>

#include <ebur128.h>
#include <sndfile.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using tunelet::media::AudioOutput;
using tunelet::media::AudioSource;
using tunelet::media::MediaPlayer;

constexpr int kRenderChunkMs = 1000;
constexpr int kLatencyRuns = 20;
constexpr float kAudible = 1e-4F;
constexpr int kTimerMs = 500;
constexpr int kStallSeconds = 40;

// Passes the system output through, noting when audible frames are rendered.
class TapOutput final : public AudioOutput, public AudioSource {
  public:
    explicit TapOutput(std::unique_ptr<AudioOutput> inner) : inner_(std::move(inner)) {}
    bool start(AudioSource& source) override {
        source_ = &source;
        return inner_->start(*this);
    }
    int sampleRateHz() const override { return inner_->sampleRateHz(); }
    void suspend() override { inner_->suspend(); }

    void render(float* out, int frameCount) noexcept override {
        source_->render(out, frameCount);
        for (int i = 0; i < frameCount; ++i) {
            if (std::abs(out[2 * i]) > kAudible || std::abs(out[2 * i + 1]) > kAudible) {
                const std::int64_t frame = frames_ + i;
                if (lastAudible_ >= 0) {
                    longestGap_ = std::max(longestGap_.load(), frame - lastAudible_ - 1);
                }
                lastAudible_ = frame;
                if (!audibleSeen_) {
                    firstAudibleAt_ = Clock::now();
                    audibleSeen_ = true;
                }
            }
        }
        frames_ += frameCount;
    }

    void rearm() { audibleSeen_ = false; }
    bool audibleSeen() const { return audibleSeen_; }
    Clock::time_point firstAudibleAt() const { return firstAudibleAt_; }
    // The longest silence between two audible frames so far.
    std::int64_t longestGapFrames() const { return longestGap_; }

  private:
    std::unique_ptr<AudioOutput> inner_;
    AudioSource* source_ = nullptr;
    std::int64_t frames_ = 0;
    std::int64_t lastAudible_ = -1;
    std::atomic<std::int64_t> longestGap_ = 0;
    std::atomic<bool> audibleSeen_ = false;
    Clock::time_point firstAudibleAt_{};
};

double msSince(Clock::time_point start, Clock::time_point end) {
    return std::chrono::duration<double, std::milli>(end - start).count();
}

// Waits (up to 2 s) for the tap to hear something; returns ms from start, or -1.
double waitAudible(const TapOutput& tap, Clock::time_point start) {
    const auto deadline = start + std::chrono::seconds(2);
    while (!tap.audibleSeen() && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return tap.audibleSeen() ? msSince(start, tap.firstAudibleAt()) : -1.0;
}

int render(const char* midi, const char* wav) {
    auto output = std::make_unique<tunelet::media::ManualClockOutput>();
    auto* clock = output.get();
    MediaPlayer player(std::move(output));
    player.setFileName(midi);
    player.open();
    SF_INFO info{};
    info.samplerate = clock->sampleRateHz();
    info.channels = 2;
    // Float, so that the measurement sees what was rendered, over full scale or not.
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(wav, SFM_WRITE, &info);
    if (file == nullptr) {
        std::fprintf(stderr, "cannot write %s\n", wav);
        return 1;
    }
    const int lengthMs = player.length();
    player.play();
    for (int ms = 0; ms < lengthMs; ms += kRenderChunkMs) {
        clock->advance(std::min(kRenderChunkMs, lengthMs - ms));
        sf_writef_float(file, clock->samples().data(),
                        static_cast<sf_count_t>(clock->samples().size() / 2));
        clock->clearSamples();
    }
    sf_close(file);
    std::printf("rendered_ms %d\n", lengthMs);
    return 0;
}

int latency(const char* midi, bool prepare) {
    // As the product does: preload after the first paint, the selected track read ahead when
    // Find or Open selects it, the first open a while later.
    auto tapOwner = std::make_unique<TapOutput>(tunelet::media::makeSystemAudioOutput());
    TapOutput* tap = tapOwner.get();
    MediaPlayer player(std::move(tapOwner));
    player.preloadSoundFont();
    if (prepare) {
        player.prepare(midi);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    player.setFileName(midi);
    auto start = Clock::now();
    player.open();
    const double openMs = msSince(start, Clock::now());
    player.play();
    std::printf("first_play_after_preload_ms %.2f (open %.2f)\n", waitAudible(*tap, start), openMs);

    std::vector<double> runs;
    for (int i = 0; i < kLatencyRuns; ++i) {
        player.setPosition(0);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        tap->rearm();
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        tap->rearm();
        start = Clock::now();
        player.play();
        runs.push_back(waitAudible(*tap, start));
    }
    std::sort(runs.begin(), runs.end());
    double sum = 0;
    for (const double r : runs) {
        sum += r;
    }
    std::printf("play_to_first_frame_ms mean %.2f median %.2f max %.2f (n=%d)\n",
                sum / static_cast<double>(runs.size()), runs[runs.size() / 2], runs.back(),
                kLatencyRuns);
    return 0;
}

int gap(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    auto tapOwner = std::make_unique<TapOutput>(tunelet::media::makeSystemAudioOutput());
    TapOutput* tap = tapOwner.get();
    MediaPlayer player(std::move(tapOwner));
    int notices = 0;
    QObject::connect(&player, &MediaPlayer::notify, &app, [&] {
        if (++notices == 1) {
            player.setFileName(argv[3]);
            player.open();
            player.play();
            QTimer::singleShot(500, &app, &QCoreApplication::quit);
        }
    });
    player.setFileName(argv[2]);
    player.open();
    player.play();
    QTimer::singleShot(10000, &app, &QCoreApplication::quit);
    QCoreApplication::exec();
    // The tracks are steady tones, so the only silence is the one between them.
    const std::int64_t frames = tap->longestGapFrames();
    std::printf("gap_frames %lld gap_ms %.2f notices %d\n", static_cast<long long>(frames),
                1000.0 * static_cast<double>(frames) / tap->sampleRateHz(), notices);
    return 0;
}

// The window's timer: every 500 ms, position() on the UI thread. Plays FILE for at most
// maxSeconds (or to its end), and prints the longest single position() call and the longest gap
// between two ticks (how long the event loop could not answer).
int stall(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int maxSeconds = argc > 3 ? std::atoi(argv[3]) : kStallSeconds;
    MediaPlayer player(tunelet::media::makeSystemAudioOutput());
    player.setFileName(argv[2]);
    const auto openStart = Clock::now();
    player.open();
    const int lengthMs = player.length();
    const double openMs = msSince(openStart, Clock::now());
    double longestReadMs = 0;
    double longestGapMs = 0;
    int reads = 0;
    auto lastTick = Clock::now();
    const auto started = Clock::now();
    QTimer timer;
    timer.setInterval(kTimerMs);
    QObject::connect(&timer, &QTimer::timeout, &app, [&] {
        const auto before = Clock::now();
        const int positionMs = player.position();
        const auto after = Clock::now();
        longestReadMs = std::max(longestReadMs, msSince(before, after));
        longestGapMs = std::max(longestGapMs, msSince(lastTick, before) - kTimerMs);
        lastTick = after;
        ++reads;
        if (positionMs >= lengthMs || msSince(started, after) > maxSeconds * 1000.0) {
            QCoreApplication::quit();
        }
    });
    QObject::connect(&player, &MediaPlayer::notify, &app, [&] {
        if (player.position() == lengthMs) {
            QCoreApplication::quit();
        }
    });
    player.play();
    timer.start();
    QCoreApplication::exec();
    player.stop();
    std::printf(
        "longest_position_ms %.3f longest_tick_late_ms %.1f reads %d played_s %.1f "
        "length_s %.1f open_ms %.1f\n",
        longestReadMs, longestGapMs, reads, msSince(started, Clock::now()) / 1000.0,
        lengthMs / 1000.0, openMs);
    return 0;
}

// Context switches, voluntary or not, of every thread of this process.
long long processSwitches() {
    long long total = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile status(tasks.filePath(task + QStringLiteral("/status")));
        if (!status.open(QIODevice::ReadOnly)) {
            continue;
        }
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("voluntary_ctxt_switches:") ||
                line.startsWith("nonvoluntary_ctxt_switches:")) {
                total += line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
            }
        }
    }
    return total;
}

int quiet(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    auto tapOwner = std::make_unique<TapOutput>(tunelet::media::makeSystemAudioOutput());
    TapOutput* tap = tapOwner.get();
    MediaPlayer player(std::move(tapOwner));
    std::atomic<int> notices = 0;
    QObject::connect(&player, &MediaPlayer::notify, &app, [&] { ++notices; });
    player.setFileName(argv[2]);
    player.open();
    player.play();
    while (notices == 0) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    // Plain sleeps: the event loop itself wakes for nothing then, as the window's waits on
    // its own events.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const long long before = processSwitches();
    std::this_thread::sleep_for(std::chrono::seconds(5));
    const double wakeups = static_cast<double>(processSwitches() - before) / 5.0;
    tap->rearm();
    const auto start = Clock::now();
    player.play();
    const double firstMs = waitAudible(*tap, start);
    std::printf("wakeups_per_s_3_to_8_s_after_end %.1f first_play_after_ms %.2f\n", wakeups,
                firstMs);
    return 0;
}

int measure(const char* path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path, SFM_READ, &info);
    if (file == nullptr) {
        std::fprintf(stderr, "cannot read %s\n", path);
        return 1;
    }
    ebur128_state* state = ebur128_init(
        static_cast<unsigned>(info.channels), static_cast<unsigned long>(info.samplerate),
        EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK | EBUR128_MODE_SAMPLE_PEAK);
    std::vector<float> block(static_cast<std::size_t>(info.channels) * 4096);
    sf_count_t got = 0;
    while ((got = sf_readf_float(file, block.data(), 4096)) > 0) {
        ebur128_add_frames_float(state, block.data(), static_cast<std::size_t>(got));
    }
    sf_close(file);
    double loudness = 0;
    ebur128_loudness_global(state, &loudness);
    double truePeak = 0;
    double samplePeak = 0;
    for (unsigned ch = 0; ch < static_cast<unsigned>(info.channels); ++ch) {
        double value = 0;
        ebur128_true_peak(state, ch, &value);
        truePeak = std::max(truePeak, value);
        ebur128_sample_peak(state, ch, &value);
        samplePeak = std::max(samplePeak, value);
    }
    ebur128_destroy(&state);
    std::printf("integrated_lufs %.2f true_peak_dbtp %.2f sample_peak_dbfs %.2f\n", loudness,
                20 * std::log10(truePeak), 20 * std::log10(samplePeak));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        if (argc == 4 && std::string_view(argv[1]) == "render") {
            return render(argv[2], argv[3]);
        }
        if ((argc == 3 || argc == 4) && std::string_view(argv[1]) == "latency") {
            return latency(argv[2], argc == 4 && std::string_view(argv[3]) == "prepare");
        }
        if (argc == 4 && std::string_view(argv[1]) == "gap") {
            return gap(argc, argv);
        }
        if ((argc == 3 || argc == 4) && std::string_view(argv[1]) == "stall") {
            return stall(argc, argv);
        }
        if (argc == 3 && std::string_view(argv[1]) == "quiet") {
            return quiet(argc, argv);
        }
        if (argc == 3 && std::string_view(argv[1]) == "measure") {
            return measure(argv[2]);
        }
    } catch (const tunelet::Error& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    std::fprintf(stderr,
                 "usage: media_bench render MID WAV | latency MID [prepare] | gap A.wav B.wav | "
                 "stall FILE [s] | quiet FILE | measure FILE.wav\n");
    return 2;
}
