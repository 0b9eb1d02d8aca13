// The pop-up menu's two items of ours: loops played twice or not at all, stored at once; and the
// selected track exported to a file while the window and the track playing go on, a progress
// window that cancels, and nothing left of a file cancelled or refused.
#include "engine/messages.h"
#include "platform/text.h"
#include "support/media_fixtures.h"
#include "support/programcopy.h"
#include "support/windowfixture.h"
#include "windows/common/trackbar.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <sndfile.h>

namespace tunelet {
namespace {

using testing::midiFile;
using testing::MidiTrack;
using testing::ScriptedDialogs;
using testing::Windows;
using Kind = ScriptedDialogs::Kind;

// One second of intro, then a loop of a second (controller 111).
QByteArray loopedSong() {
    MidiTrack track;
    track.noteOn(0, 0, 60).noteOff(960, 0, 60).controller(0, 0, 111, 0).noteOn(0, 0, 64);
    return midiFile(480, {track.noteOff(960, 0, 64).chunk()});
}

class MenuItemsOfOurs : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("out")));
    }
    QByteArray file(const QString& name, const QByteArray& bytes) {
        testing::writeBytes(folder.filePath(name), bytes);
        return QFile::encodeName(folder.filePath(name));
    }
    QByteArray out(const QString& name) const {
        return QFile::encodeName(folder.filePath(QStringLiteral("out/") + name));
    }
    QStringList exported() const {
        return QDir(folder.filePath(QStringLiteral("out"))).entryList(QDir::Files | QDir::Hidden);
    }
    // The export's own window, while it is there.
    QProgressDialog* progressWindow() {
        return w.main().findChild<QProgressDialog*>(QStringLiteral("frmExport"));
    }
    bool told(const QString& text) {
        return QTest::qWaitFor([&] { return w.dialogs.texts(Kind::Message).contains(text); },
                               testing::kPatienceMs);
    }

    QTemporaryDir folder;
    Windows w;
};

TEST_F(MenuItemsOfOurs, PlayLoopsSwitchesBetweenTwiceAndNotAtAllAndStoresItAtOnce) {
    w.writeIni("[SETUP]\nLOOPS=5\n");
    w.show();
    QAction* item = w.ui().cmdLoops;
    EXPECT_TRUE(item->isCheckable());
    EXPECT_TRUE(item->isChecked()) << "any number of loops stored";
    w.open(file(QStringLiteral("loop.mid"), loopedSong()));
    w.ui().cmdPlay->click();
    EXPECT_EQ(w.ui().tkbPosition->maximum(), 1000 + 5 * 1000 + 8000);
    struct Step {
        bool checked;
        const char* stored;
        int lengthMs;  // of the track started next
    };
    for (const Step& s : {Step{false, "LOOPS=0", 2000}, Step{true, "LOOPS=2", 11000},
                          Step{false, "LOOPS=0", 2000}}) {
        const int before = w.ui().tkbPosition->maximum();
        item->trigger();
        EXPECT_EQ(item->isChecked(), s.checked);
        EXPECT_TRUE(w.readIni().contains(s.stored)) << w.readIni().constData();
        EXPECT_EQ(w.ui().tkbPosition->maximum(), before) << "the track playing keeps its length";
        w.ui().cmdPlay->click();
        EXPECT_EQ(w.ui().tkbPosition->maximum(), s.lengthMs) << s.stored;
    }
    // The end of a looped track is told as any track's: continuous play off, it stops.
    item->trigger();
    w.ui().cmdPlay->click();
    w.advance(11000);
    EXPECT_FALSE(w.transport().playing());
    EXPECT_FALSE(w.ui().tkbPosition->isEnabled());
}

TEST_F(MenuItemsOfOurs, ExportWritesTheSelectedTrackWhileItPlaysOnAtItsOwnLevel) {
    // The user's volume is the listener's, not the file's.
    w.writeIni("[SETUP]\nVOLUME=30\n");
    w.show();
    const QByteArray wav = w.listWav(folder.path(), QStringLiteral("tone.wav"), 1500);
    w.ui().cmdPlay->click();
    EXPECT_TRUE(w.ui().cmdExport->isEnabled());
    w.dialogs.saveAnswers.push_back(out(QStringLiteral("tone.flac")));
    w.ui().cmdExport->trigger();
    // The name suggested: the track's own, beside it, as FLAC.
    EXPECT_EQ(w.dialogs.texts(Kind::SaveFile),
              QStringList{QString::fromUtf8(wav.left(wav.size() - 3) + "flac")});
    // The window goes on: the track plays to its end meanwhile.
    w.advance(1500);
    EXPECT_FALSE(w.transport().playing());
    ASSERT_TRUE(told(QStringLiteral("tone.flac を書き出しました。")));
    EXPECT_EQ(progressWindow(), nullptr);
    SF_INFO info{};
    SNDFILE* read = sf_open(out(QStringLiteral("tone.flac")).constData(), SFM_READ, &info);
    ASSERT_NE(read, nullptr);
    std::vector<float> samples(static_cast<std::size_t>(2 * info.frames));
    sf_readf_float(read, samples.data(), info.frames);
    sf_close(read);
    EXPECT_EQ(info.format, SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
    EXPECT_EQ(info.frames, 44100 * 3 / 2);
    // The steady level the file was written at.
    EXPECT_NEAR(testing::peak(samples, 0, info.frames), 0.2F, 0.001F);
}

TEST_F(MenuItemsOfOurs, ACancelledExportLeavesNothing) {
    w.show();
    // Ten minutes of a note: far longer than it takes to cancel.
    MidiTrack track;
    track.noteOn(0, 0, 60).noteOff(480 * 2 * 600, 0, 60);
    w.open(file(QStringLiteral("long.mid"), midiFile(480, {track.chunk()})));
    w.dialogs.saveAnswers.push_back(out(QStringLiteral("long.wav")));
    w.ui().cmdExport->trigger();
    const QPointer<QProgressDialog> progress = progressWindow();
    ASSERT_NE(progress, nullptr);
    EXPECT_TRUE(progress->isVisible());
    EXPECT_FALSE(progress->isModal());
    ASSERT_TRUE(QTest::qWaitFor([&] { return progress->value() > 0; }, testing::kPatienceMs));
    QPushButton* cancel = progress->findChild<QPushButton*>();
    ASSERT_NE(cancel, nullptr);
    cancel->click();
    EXPECT_FALSE(progress->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return progress.isNull(); }, testing::kPatienceMs));
    EXPECT_TRUE(exported().isEmpty()) << exported().join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(w.dialogs.texts(Kind::Message).isEmpty());
}

TEST_F(MenuItemsOfOurs, ANameTakenOrOfNoFormatIsRefusedBeforeAnythingIsWritten) {
    w.show();
    w.listWav(folder.path(), QStringLiteral("tone.wav"), 300);
    const QByteArray taken = out(QStringLiteral("taken.ogg"));
    testing::writeBytes(QFile::decodeName(taken), "keep me");
    struct Case {
        std::optional<QByteArray> answer;
        QString message;  // empty: none
    };
    const Case cases[] = {
        {taken,
         media::messages::text(media::messages::kTargetExists).arg(platform::decodeName(taken))},
        {out(QStringLiteral("tone.mp3")),
         QStringLiteral("tone.mp3 には書き出せません。名前の終わりを .flac、.wav、.ogg "
                        "のどれかにしてください。")},
        {out(QStringLiteral("flac")),
         QStringLiteral("flac には書き出せません。名前の終わりを .flac、.wav、.ogg "
                        "のどれかにしてください。")},
        {std::nullopt, QString()},  // Cancel in the dialog
    };
    for (const Case& c : cases) {
        w.dialogs.take();
        w.dialogs.saveAnswers.push_back(c.answer);
        w.ui().cmdExport->trigger();
        EXPECT_EQ(progressWindow(), nullptr);
        EXPECT_EQ(w.dialogs.texts(Kind::Message),
                  c.message.isEmpty() ? QStringList() : QStringList{c.message});
    }
    EXPECT_EQ(exported(), QStringList{QStringLiteral("taken.ogg")});
    QFile kept(QFile::decodeName(taken));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "keep me");
}

}  // namespace
}  // namespace tunelet
