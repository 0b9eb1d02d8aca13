// tunelet --export as a user runs it: the program, copied into a folder of its own, exports a
// folder of files without a window, says which were written and why the others were not, and
// ends with the status a script reads; setup.ini's loop setting and SoundFont count.
#include "support/media_fixtures.h"
#include "support/programcopy.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sndfile.h>

namespace tunelet {
namespace {

using testing::kPatienceMs;
using testing::midiFile;
using testing::MidiTrack;

struct Outcome {
    int exitCode = -1;
    QString out;
    QString err;
};

class ExportCommand : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_NO_FATAL_FAILURE(testing::copyProgram(
            QStringLiteral(TUNELET_PROGRAM), QStringLiteral(TUNELET_AUDIO_MODULE), dir.path()));
        for (const char* folder : {"music", "home", "out"}) {
            ASSERT_TRUE(QDir(dir.path()).mkpath(QString::fromLatin1(folder)));
        }
        MidiTrack track;
        track.program(0, 0, 0).noteOn(0, 0, 60).noteOff(480, 0, 60);
        testing::writeBytes(music(QStringLiteral("song.mid")), midiFile(480, {track.chunk()}));
        // A loop mark: half a second of intro, then a second of loop.
        track.event(0, {0xFF, 0x06, 0x01, '['}).noteOn(0, 0, 64).noteOff(960, 0, 64);
        testing::writeBytes(music(QStringLiteral("loop.mid")), midiFile(480, {track.chunk()}));
        testing::writeWavMs(music(QStringLiteral("tone.wav")), 700);
        testing::writeBytes(music(QStringLiteral("bad.mid")), "MThd and nothing more");
        testing::writeBytes(music(QStringLiteral("taken.mid")), midiFile(480, {track.chunk()}));
        testing::writeBytes(dir.filePath(QStringLiteral("out/taken.flac")), "keep me");
    }
    QString music(const QString& name) const {
        return dir.filePath(QStringLiteral("music/") + name);
    }

    Outcome run(const QStringList& arguments) {
        QProcess process;
        // No display: the export opens no window.
        QProcessEnvironment env = testing::programEnvironment(dir.filePath(QStringLiteral("home")),
                                                              "unix:path=/nonexistent/bus");
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
        env.remove(QStringLiteral("LC_ALL"));
        env.remove(QStringLiteral("TUNELET_SOUNDFONT"));
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(dir.filePath(QStringLiteral("music")));
        process.start(dir.filePath(QStringLiteral("tunelet")), arguments);
        EXPECT_TRUE(process.waitForFinished(kPatienceMs));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    // The length of a sound file, in frames; -1 when it cannot be read.
    static sf_count_t framesOf(const QString& path) {
        SF_INFO info{};
        SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
        if (file == nullptr) {
            return -1;
        }
        sf_close(file);
        return info.frames;
    }

    QStringList exported() const {
        return QDir(dir.filePath(QStringLiteral("out")))
            .entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    QTemporaryDir dir;
};

TEST_F(ExportCommand, WritesWhatItCanAndNamesEachFileItCouldNotWithItsReason) {
    const QString out = dir.filePath(QStringLiteral("out"));
    const Outcome result =
        run({QStringLiteral("--export"), out, QStringLiteral("--jobs"), QStringLiteral("3"),
             QStringLiteral("song.mid"), QStringLiteral("bad.mid"), QStringLiteral("missing.mid"),
             QStringLiteral("tone.wav"), QStringLiteral("taken.mid")});
    EXPECT_EQ(result.exitCode, 1) << result.err.toStdString();
    for (const char* written : {"song", "tone"}) {
        const QString line =
            QStringLiteral("書き出しました: %1 → %2/%3.flac\n")
                .arg(music(QString::fromLatin1(written) + (written == std::string("tone")
                                                               ? QStringLiteral(".wav")
                                                               : QStringLiteral(".mid"))),
                     out, QString::fromLatin1(written));
        EXPECT_TRUE(result.out.contains(line)) << result.out.toStdString() << line.toStdString();
    }
    for (const auto& [name, reason] :
         {std::pair{"bad.mid", QStringLiteral("再生できない形式のファイルです")},
          std::pair{"missing.mid", QStringLiteral("ファイルが見つかりません")},
          std::pair{"taken.mid",
                    QStringLiteral("%1/taken.flac はすでにあるため書き出しません").arg(out)}}) {
        const QString line =
            QStringLiteral("tunelet: %1: %2\n").arg(music(QString::fromLatin1(name)), reason);
        EXPECT_TRUE(result.err.contains(line)) << result.err.toStdString() << line.toStdString();
    }
    EXPECT_EQ(exported(), (QStringList{QStringLiteral("song.flac"), QStringLiteral("taken.flac"),
                                       QStringLiteral("tone.flac")}));
    QFile taken(dir.filePath(QStringLiteral("out/taken.flac")));
    ASSERT_TRUE(taken.open(QIODevice::ReadOnly));
    EXPECT_EQ(taken.readAll(), "keep me");
    EXPECT_EQ(framesOf(dir.filePath(QStringLiteral("out/tone.flac"))), 44100 * 7 / 10);
}

TEST_F(ExportCommand, EveryFileWrittenEndsWithZeroAndAUsageErrorWithTwo) {
    Outcome result =
        run({QStringLiteral("--export=../out/new"), QStringLiteral("--format"),
             QStringLiteral("wav"), QStringLiteral("song.mid"), QStringLiteral("tone.wav")});
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_TRUE(result.err.isEmpty()) << result.err.toStdString();
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("out/new"))).entryList(QDir::Files),
              (QStringList{QStringLiteral("song.wav"), QStringLiteral("tone.wav")}));

    result = run({QStringLiteral("--export"), QStringLiteral("../out"), QStringLiteral("--format"),
                  QStringLiteral("mp3"), QStringLiteral("song.mid")});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_TRUE(result.err.contains(QStringLiteral("--format mp3"))) << result.err.toStdString();
    EXPECT_EQ(exported(), QStringList{QStringLiteral("taken.flac")});
}

TEST_F(ExportCommand, TheLoopSettingAndTheSoundFontOfSetupIniCount) {
    // A SoundFont that cannot be used, stored: MIDI files fail with it, named; a WAV is written.
    const QString broken = dir.filePath(QStringLiteral("broken.sf2"));
    testing::writeBytes(broken, "not a SoundFont");
    testing::writeBytes(dir.filePath(QStringLiteral("setup.ini")),
                        "[SETUP]\r\nLOOPS=2\r\nSOUNDFONT=" + QFile::encodeName(broken) + "\r\n");
    Outcome result = run({QStringLiteral("--export"), QStringLiteral("../out"),
                          QStringLiteral("loop.mid"), QStringLiteral("tone.wav")});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.err.contains(QStringLiteral("tunelet: %1: SoundFont「%2」を使えません")
                                        .arg(music(QStringLiteral("loop.mid")), broken)))
        << result.err.toStdString();
    EXPECT_EQ(exported(), (QStringList{QStringLiteral("taken.flac"), QStringLiteral("tone.flac")}));

    // --soundfont comes first: the system's SoundFont, by its own name. The loop plays twice and
    // fades: half a second of intro, two passes of a second, eight of fade.
    result =
        run({QStringLiteral("--soundfont"), QStringLiteral("/usr/share/sounds/sf2/default-GM.sf2"),
             QStringLiteral("--export"), QStringLiteral("../out"), QStringLiteral("loop.mid")});
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_EQ(framesOf(dir.filePath(QStringLiteral("out/loop.flac"))),
              44100 * (500 + 2 * 1000 + 8000) / 1000);
}

}  // namespace
}  // namespace tunelet
