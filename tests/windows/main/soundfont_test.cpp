// The SoundFont MIDI files play with, as the user chooses it.
#include "app/filedrop.h"
#include "engine/mediaplayer.h"
#include "engine/messages.h"
#include "engine/soundfontfile.h"
#include "support/media_fixtures.h"
#include "support/windowfixture.h"
#include "windows/common/guard.h"
#include "windows/common/trackbar.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace tunelet {
namespace {

using testing::ScriptedDialogs;
using testing::Windows;
using Kind = ScriptedDialogs::Kind;

// An upper limit only: QSignalSpy::wait returns as soon as the signal arrives, so a normal run
// does not take this long.
constexpr int kPatienceMs = 60000;

// Holds only the folder for the files. Each test builds its own Windows, because the SoundFont
// option and variable must be set while the window is being made.
class SoundFontChoice : public ::testing::Test {
  protected:
    QByteArray write(const QString& name, const QByteArray& bytes) {
        testing::writeBytes(music.filePath(name), bytes);
        return QFile::encodeName(music.filePath(name));
    }
    QByteArray note(const QString& name) {
        return write(name,
                     testing::midiFile(
                         480, {testing::MidiTrack().noteOn(0, 0, 60).noteOff(480, 0, 60).chunk()}));
    }
    // Sends the window a drag and a drop as Qt would, with a FileDrop that lives only for this
    // call and hands the paths to openFiles. sendEvent delivers at once, so the drop has been
    // handled by the time this returns.
    static void drop(TfrmMain& m, const QList<QByteArray>& paths) {
        QList<QUrl> urls;
        for (const QByteArray& path : paths) {
            urls << QUrl::fromLocalFile(QFile::decodeName(path));
        }
        // The events keep only a pointer to this, so it has to outlive both of them.
        QMimeData data;
        data.setUrls(urls);
        FileDrop fileDrop(&m, [&m](const QList<QByteArray>& dropped) {
            m.openFiles(dropped, TfrmMain::FirstPlays::WhenNothingPlays);
        });
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QCoreApplication::sendEvent(&m, &enter);
        QDropEvent event(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&m, &event);
    }

    QTemporaryDir music;
};

TEST_F(SoundFontChoice, TheRunsOwnComesFirstThenTheVariableThenTheStoredOneThenTheSystems) {
    struct Case {
        QByteArray option, variable, stored, chosen;
    };
    // The first one that is not empty wins, from left to right. The test creates none of these
    // files: it checks which name is chosen, not whether it loads.
    const Case cases[] = {
        {"/o.sf2", "/v.sf2", "/s.sf2", "/o.sf2"},
        {"/o.sf2", "", "", "/o.sf2"},
        {"", "/v.sf2", "/s.sf2", "/v.sf2"},
        {"", "", "/s.sf2", "/s.sf2"},
        {"", "", "", ""},  // the system's
    };
    for (const Case& c : cases) {
        Windows w(Windows::Audio::ManualClock, [&c](MainWindowServices& services) {
            services.soundFontOption = c.option;
            services.soundFontVariable = c.variable;
        });
        // Only the SoundFont stored: the other settings fall back, the SoundFont stays.
        w.writeIni("[SETUP]\nSOUNDFONT=" + c.stored + "\n");
        w.show();
        EXPECT_EQ(w.main().soundFont(), c.chosen)
            << c.option.constData() << c.variable.constData() << c.stored.constData();
        EXPECT_EQ(w.main().mode(TfrmMain::Mode::Continue), 0);
    }
}

TEST_F(SoundFontChoice, OneThatCannotBeUsedAtPlayIsNamedAndNothingSaysATrackPlays) {
    const QByteArray empty = write(QStringLiteral("empty.sf2"), QByteArray());
    Windows w(Windows::Audio::ManualClock,
              [&empty](MainWindowServices& services) { services.soundFontOption = empty; });
    w.show();
    TfrmMain& m = w.main();
    const testing::MainControls& ui = w.ui();
    const QByteArray wav = w.listWav(music.path(), QStringLiteral("a.wav"), 2000);
    w.open(note(QStringLiteral("b.mid")));
    m.run(&TfrmMain::cmdPlayClick);
    ASSERT_TRUE(m.transport().playing());
    w.advance(100);

    ui.cboFileName->setCurrentIndex(1);
    QSignalSpy playing(&m.transport(), &Transport::statusChanged);
    m.run(&TfrmMain::cmdPlayClick);
    EXPECT_EQ(
        w.dialogs.texts(Kind::Error),
        QStringList{errorBoxText(media::soundFontFailure(empty, media::messages::kEmptyFile))});
    EXPECT_FALSE(m.transport().playing());
    EXPECT_EQ(playing.size(), 1);
    EXPECT_EQ(w.panel(0), QString());
    EXPECT_FALSE(ui.tkbPosition->isEnabled());
    EXPECT_EQ(ui.tkbPosition->toolTip(), QString());

    // WAV files play on.
    ui.cboFileName->setCurrentIndex(0);
    m.run(&TfrmMain::cmdPlayClick);
    EXPECT_TRUE(m.transport().playing());
    EXPECT_EQ(ui.mpPlayer->fileName(), wav);
}

TEST_F(SoundFontChoice, ADroppedOneIsOfferedAndStoredOnceItIsInUse) {
    Windows w;
    w.show();
    TfrmMain& m = w.main();
    const testing::MainControls& ui = w.ui();
    QSignalSpy changed(ui.mpPlayer, &media::MediaPlayer::soundFontChanged);
    QSignalSpy failed(ui.mpPlayer, &media::MediaPlayer::soundFontFailed);
    const QByteArray square = write(QStringLiteral("Square.SF2"), testing::squareSoundFont());
    const QByteArray wav = w.listWav(music.path(), QStringLiteral("a.wav"), 2000);
    m.run(&TfrmMain::cmdClearClick);
    w.dialogs.take();
    const QByteArray before = w.readIni();  // with the DIR of that Open

    // No: a beep, and nothing changes.
    drop(m, {square, wav});
    EXPECT_TRUE(m.transport().playing()) << "the track plays before the question";
    ASSERT_EQ(w.dialogs.shown.size(), 2);
    EXPECT_EQ(w.dialogs.shown[0].kind, Kind::YesNo);
    EXPECT_TRUE(w.dialogs.shown[0].text.contains(QFile::decodeName(square)));
    EXPECT_EQ(w.dialogs.shown[1].kind, Kind::Beep);
    EXPECT_FALSE(changed.wait(500));
    EXPECT_EQ(w.readIni(), before);
    EXPECT_EQ(m.soundFont(), QByteArray());

    // Yes: stored once loaded, and the window never waited for it.
    w.dialogs.take();
    w.dialogs.yesNoAnswers = {true};
    drop(m, {square});
    EXPECT_EQ(w.dialogs.texts(Kind::YesNo).size(), 1);
    EXPECT_EQ(m.soundFont(), QByteArray());
    ASSERT_TRUE(changed.wait(kPatienceMs));
    EXPECT_EQ(m.soundFont(), square);
    EXPECT_EQ(w.readIni(), before + "SOUNDFONT=" + square + "\n");

    // One that cannot be used: named, and the one in use stays, stored as it was.
    const QByteArray empty = write(QStringLiteral("empty.sf2"), QByteArray());
    w.dialogs.take();
    w.dialogs.yesNoAnswers = {true};
    drop(m, {empty});
    ASSERT_TRUE(failed.wait(kPatienceMs));
    EXPECT_EQ(
        w.dialogs.texts(Kind::Error),
        QStringList{errorBoxText(media::soundFontFailure(empty, media::messages::kEmptyFile))});
    EXPECT_EQ(m.soundFont(), square);
    EXPECT_EQ(w.readIni(), before + "SOUNDFONT=" + square + "\n");

    // A name that would break the file's lines is used, never written.
    const QByteArray broken = write(QStringLiteral("two\nlines.sf3"), testing::squareSoundFont());
    w.dialogs.yesNoAnswers = {true};
    m.openFiles({broken}, TfrmMain::FirstPlays::WhenNothingPlays);
    ASSERT_TRUE(changed.wait(kPatienceMs));
    EXPECT_EQ(m.soundFont(), broken);
    EXPECT_EQ(w.readIni(), before + "SOUNDFONT=" + square + "\n");
    EXPECT_TRUE(w.dialogs.texts(Kind::Error).size() == 1) << "no other error";
}

}  // namespace
}  // namespace tunelet
