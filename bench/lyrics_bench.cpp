// How late the lyrics window marks a syllable, on the system's output (SDL's dummy driver unless
// SDL_AUDIODRIVER says otherwise): a Soft Karaoke file with a syllable every 100 ms plays for
// 6 s with the window shown; every millisecond the bench notes the wall clock, the player's
// position and what the window marks. Prints how long after the position first reads a syllable's
// time the window marks it, and the steps the position moves in (the output's blocks, which the
// window cannot see within), beside a screen's frame (16.7 ms at 60 Hz).
#include "benchwindow.h"
#include "support/media_fixtures.h"
#include "windows/lyrics/lyricline.h"
#include "windows/lyrics/lyricswindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kStepMs = 100;
constexpr int kSyllables = 60;
constexpr int kDivision = 96;  // 120 BPM: 96 ticks are 500 ms
constexpr std::uint32_t kStepTicks = kStepMs * kDivision / 500;

QByteArray karaoke() {
    using tunelet::testing::MidiTrack;
    MidiTrack words;
    words.meta(0, 0x01, "@KMIDI KARAOKE FILE");
    for (int i = 0; i < kSyllables; ++i) {
        words.meta(i == 0 ? 0 : kStepTicks, 0x01, i % 8 == 0 ? "/la" : "la");
    }
    MidiTrack music;
    music.noteOn(0, 0, 60).noteOff(kStepTicks * (kSyllables + 5), 0, 60);
    return tunelet::testing::midiFile(kDivision, {music.chunk(), words.chunk()});
}

struct Sample {
    qint64 wallUs = 0;
    int positionMs = 0;
    int sungChars = 0;
};

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER")) {
        qputenv("SDL_AUDIODRIVER", "dummy");
    }
    QApplication app(argc, argv);
    tunelet::bench::BenchWindow window(tunelet::bench::BenchWindow::Audio::System);
    tunelet::LyricsWindow lyrics(window.main(), window.dialogs);
    window.main().setLyricsWindow(&lyrics);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("la.kar"));
    tunelet::testing::writeBytes(path, karaoke());
    window.main().show();
    lyrics.show();
    QApplication::processEvents();
    window.main().openFiles({QFile::encodeName(path)}, tunelet::TfrmMain::FirstPlays::Always);

    std::vector<Sample> samples;
    QElapsedTimer clock;
    clock.start();
    QTimer sampler;
    sampler.setTimerType(Qt::PreciseTimer);
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        samples.push_back({clock.nsecsElapsed() / 1000, window.main().transport().positionMs(),
                           lyrics.lblLine->sungChars()});
        if (clock.elapsed() > kStepMs * (kSyllables + 2)) {
            QApplication::quit();
        }
    });
    sampler.start(1);
    QApplication::exec();

    // When the player's position first reads at or past each syllable, and when the window first
    // marks it; and how far the position moves at each step.
    std::vector<double> delaysMs;
    std::vector<int> stepsMs;
    int lineIndex = 0;
    std::size_t reached = 0;  // the first sample at or past the syllable looked for
    for (std::size_t i = 1; i < samples.size(); ++i) {
        const Sample& a = samples[i - 1];
        const Sample& b = samples[i];
        if (b.positionMs > a.positionMs && a.positionMs > 0) {
            stepsMs.push_back(b.positionMs - a.positionMs);
        }
        if (b.sungChars == a.sungChars) {
            continue;
        }
        lineIndex += b.sungChars < a.sungChars ? 1 : 0;            // the next line begins
        const int syllable = lineIndex * 8 + b.sungChars / 2 - 1;  // the last one begun
        while (reached < i && samples[reached].positionMs < syllable * kStepMs) {
            ++reached;
        }
        if (syllable > 0 && a.positionMs > 0) {  // the first shows with the file's start
            delaysMs.push_back(static_cast<double>(b.wallUs - samples[reached].wallUs) / 1000.0);
        }
    }
    if (delaysMs.empty() || stepsMs.empty()) {
        std::printf("lyrics_bench: the window marked nothing\n");
        return 1;
    }
    std::sort(delaysMs.begin(), delaysMs.end());
    std::sort(stepsMs.begin(), stepsMs.end());
    std::printf(
        "%zu syllables marked. From the player's position reaching a syllable to the window "
        "marking it: median %.1f ms, largest %.1f ms (noted every 1 ms).\n"
        "The position itself moves in steps of median %d ms, largest %d ms (the output's "
        "blocks). A 60 Hz frame is 16.7 ms.\n",
        delaysMs.size(), delaysMs[delaysMs.size() / 2], delaysMs.back(),
        stepsMs[stepsMs.size() / 2], stepsMs.back());
    return 0;
}
