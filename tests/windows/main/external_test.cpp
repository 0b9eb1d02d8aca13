// Files from outside the window: given at start, handed over by a second start, dropped.
#include "app/filedrop.h"
#include "engine/manualclockoutput.h"
#include "engine/mediaplayer.h"
#include "engine/messages.h"
#include "support/media_fixtures.h"
#include "support/windowfixture.h"
#include "windows/common/guard.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <cstdio>

#include <sys/stat.h>
#include <unistd.h>

namespace tunelet {
namespace {

using testing::ScriptedDialogs;
using testing::Windows;
using Kind = ScriptedDialogs::Kind;

// n counts the given paths that were not listed. The tests expect one message with the total, not
// one for each file, and compare it character by character, half-width kana included.
QString leftOutMessage(int n) {
    return QStringLiteral("%1 個のﾌｧｲﾙは MIDI ﾌｧｲﾙでも WAV ﾌｧｲﾙでもないため、追加しませんでした。")
        .arg(n);
}

QString notFoundMessage(const QByteArray& path) {
    return QFile::decodeName(path) + QStringLiteral(" が見つかりません。");
}

class ExternalFiles : public ::testing::Test {
  protected:
    QByteArray wav(const QString& name, int lengthMs = 400) {
        const QString path = music.filePath(name);
        const auto frames = static_cast<size_t>(lengthMs) * 44100 / 1000;
        testing::writeWav(path, 44100, 2, std::vector<float>(2 * frames, 0.2F));
        return QFile::encodeName(path);
    }
    QByteArray at(const QString& name) const { return QFile::encodeName(music.filePath(name)); }
    // Everything that is not a regular .mid or .wav file; the fourth is not there at all.
    QList<QByteArray> unfit() {
        testing::writeBytes(music.filePath(QStringLiteral("notes.txt")), "text");
        EXPECT_TRUE(QDir(music.path()).mkdir(QStringLiteral("folder.wav")));
        EXPECT_EQ(::mkfifo(at(QStringLiteral("pipe.mid")).constData(), 0600), 0);
        return {at(QStringLiteral("notes.txt")), at(QStringLiteral("folder.wav")),
                at(QStringLiteral("pipe.mid")), at(QStringLiteral("missing.mid")), QByteArray()};
    }
    static QList<QByteArray> names(TfrmMain& m) { return testing::fileNamesOf(m.trackList()); }

    QTemporaryDir music;
};

TEST_F(ExternalFiles, FilesGivenAtStartPlayInsteadOfTheSearch) {
    Windows w;
    // The search and the play after it are switched on; the files take their place.
    w.writeIni(
        "[SETUP]\nTOP=1\nLEFT=1\nFTYPE=0\nCPLY=0\nRPLY=0\nARPLY=0\nDIR=/d/\nFAUTO=1\n"
        "PAUTO=1\nFRONT=0\n");
    const QByteArray iniBefore = w.readIni();
    QList<QByteArray> given = unfit();
    given.insert(1, wav(QStringLiteral("b.WAV"), 500));
    given.append(wav(QStringLiteral("a.wav"), 300));
    // A MIDI file by its name; its content is the engine's business.
    given.append(at(QStringLiteral("c.Mid")));
    testing::writeBytes(music.filePath(QStringLiteral("c.Mid")), "not really MIDI");
    w.main().openFilesAtStart(given);
    w.show();
    Seam::setStartupSearchPending(w.main(), true);
    w.main().run(&TfrmMain::AppIdle);

    TfrmMain& m = w.main();
    const testing::MainControls& ui = w.ui();
    EXPECT_TRUE(w.pausesMs.isEmpty()) << "the search did not run";
    EXPECT_EQ(names(m), (QList<QByteArray>{"b.WAV", "a.wav", "c.Mid"}));
    EXPECT_EQ(m.trackList().count(), 3);
    EXPECT_EQ(ui.cboFileName->itemText(0), QStringLiteral("b"));
    // The first given plays at once.
    EXPECT_TRUE(m.transport().playing());
    EXPECT_EQ(Seam::nowIndex(m), 0);
    EXPECT_EQ(ui.mpPlayer->fileName(), at(QStringLiteral("b.WAV")));
    EXPECT_EQ(m.transport().track().value().lengthMs, 500);
    EXPECT_FALSE(ui.cmdBack->isEnabled());
    EXPECT_TRUE(ui.cmdNext->isEnabled());
    EXPECT_EQ(ui.txtFilePath->text(), music.path());
    // Listed as Open lists, but DIR is not stored.
    EXPECT_EQ(Seam::openDir(m), QFile::encodeName(music.path()) + '/');
    EXPECT_EQ(w.readIni(), iniBefore);
    EXPECT_EQ(w.dialogs.texts(Kind::Message),
              (QStringList{notFoundMessage(at(QStringLiteral("missing.mid"))), leftOutMessage(4)}));
    EXPECT_TRUE(w.dialogs.texts(Kind::Error).isEmpty());
}

TEST_F(ExternalFiles, NothingFitGivenAtStartStillSkipsTheSearch) {
    Windows w;
    w.writeIni(
        "[SETUP]\nTOP=1\nLEFT=1\nFTYPE=0\nCPLY=0\nRPLY=0\nARPLY=0\nDIR=/d/\nFAUTO=1\n"
        "PAUTO=1\nFRONT=0\n");
    w.main().openFilesAtStart(unfit());
    w.show();
    Seam::setStartupSearchPending(w.main(), true);
    w.main().run(&TfrmMain::AppIdle);
    EXPECT_TRUE(w.pausesMs.isEmpty());
    EXPECT_EQ(w.main().trackList().count(), 0);
    EXPECT_FALSE(w.transport().playing());
    EXPECT_FALSE(w.ui().cmdPlay->isEnabled());
    EXPECT_EQ(w.dialogs.texts(Kind::Message),
              (QStringList{notFoundMessage(at(QStringLiteral("missing.mid"))), leftOutMessage(4)}));
}

TEST_F(ExternalFiles, HandedOverFilesPlayTheFirstOfThemAtOnce) {
    Windows w;
    w.show();
    TfrmMain& m = w.main();
    const testing::MainControls& ui = w.ui();
    w.dialogs.openAnswers.push_back(wav(QStringLiteral("listed.wav"), 900));
    ui.cmdOpen->click();
    ui.cmdPlay->click();
    ASSERT_TRUE(m.transport().playing());

    m.openFiles({wav(QStringLiteral("x.wav"), 300), at(QStringLiteral("gone.wav")),
                 wav(QStringLiteral("y.wav"), 200)},
                TfrmMain::FirstPlays::Always);
    EXPECT_EQ(names(m), (QList<QByteArray>{"listed.wav", "x.wav", "y.wav"}));
    EXPECT_EQ(Seam::nowIndex(m), 1);
    EXPECT_EQ(ui.cboFileName->currentIndex(), 1);
    // The drop-down's hint names the entry it shows, as after the user's own pick.
    EXPECT_EQ(ui.cboFileName->toolTip(), QStringLiteral("x"));
    EXPECT_EQ(ui.mpPlayer->fileName(), at(QStringLiteral("x.wav")));
    EXPECT_TRUE(ui.cmdBack->isEnabled());
    EXPECT_TRUE(ui.cmdNext->isEnabled());
    EXPECT_EQ(w.dialogs.texts(Kind::Message),
              QStringList{notFoundMessage(at(QStringLiteral("gone.wav")))});

    // A file that cannot be played: its error, and still the name of the one not found.
    testing::writeBytes(music.filePath(QStringLiteral("bad.wav")), "RIFF....WAVEjunk");
    w.dialogs.take();
    m.openFiles({at(QStringLiteral("bad.wav")), at(QStringLiteral("gone.mid"))},
                TfrmMain::FirstPlays::Always);
    EXPECT_EQ(w.dialogs.texts(Kind::Error).size(), 1);
    EXPECT_EQ(w.dialogs.texts(Kind::Message),
              QStringList{notFoundMessage(at(QStringLiteral("gone.mid")))});
    EXPECT_EQ(m.trackList().count(), 4);
    EXPECT_EQ(ui.cboFileName->currentIndex(), 3);
    EXPECT_EQ(ui.cboFileName->toolTip(), QStringLiteral("bad"));
}

// Not "neither MIDI nor WAV": a name that leads nowhere is told as not found, by its name.
TEST_F(ExternalFiles, FilesThatAreNotThereAreToldAsNotFoundByName) {
    const QByteArray there = wav(QStringLiteral("there.wav"));
    const QByteArray gone = at(QStringLiteral("gone.mid"));
    const QByteArray noFolder = at(QStringLiteral("no such folder/x.wav"));
    const QByteArray underAFile = there + "/x.mid";  // a file where a folder should be
    const QByteArray soundFont = at(QStringLiteral("gone.sf2"));
    const struct {
        const char* what;
        QList<QByteArray> given;
        QStringList messages;
    } cases[] = {
        {"one", {gone, there}, {notFoundMessage(gone)}},
        {"a folder on the way missing", {noFolder}, {notFoundMessage(noFolder)}},
        {"a file on the way", {underAFile}, {notFoundMessage(underAFile)}},
        {"a SoundFont: no question about a file that is not there",
         {soundFont},
         {notFoundMessage(soundFont)}},
        {"several: the first named, the others counted",
         {gone, there, noFolder, underAFile},
         {QFile::decodeName(gone) + QStringLiteral(" ほか 2 個のﾌｧｲﾙが見つかりません。")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Windows w;
        w.show();
        w.main().openFiles(c.given, TfrmMain::FirstPlays::Always);
        EXPECT_EQ(w.dialogs.texts(Kind::Message), c.messages);
        EXPECT_TRUE(w.dialogs.texts(Kind::YesNo).isEmpty());
        EXPECT_EQ(w.main().trackList().count(), c.given.count(there));
        EXPECT_EQ(w.transport().playing(), c.given.contains(there));
    }
}

TEST_F(ExternalFiles, EveryNameOfAMidiFileGivenAtStartIsListedAndPlays) {
    Windows w;
    TfrmMain& m = w.main();
    const testing::MainControls& ui = w.ui();
    const QByteArray smf =
        testing::midiFile(480, {testing::MidiTrack().noteOn(0, 0, 60).noteOff(480, 0, 60).chunk()});
    testing::writeBytes(music.filePath(QStringLiteral("a.kar")), smf);
    testing::writeBytes(music.filePath(QStringLiteral("b.MIDI")), smf);
    testing::writeBytes(music.filePath(QStringLiteral("c.Rmi")), testing::riffMidi(smf));
    testing::writeBytes(music.filePath(QStringLiteral("lyrics.KAR")), "words, not MIDI");
    m.openFilesAtStart({at(QStringLiteral("a.kar")), at(QStringLiteral("b.MIDI")),
                        at(QStringLiteral("c.Rmi")), at(QStringLiteral("lyrics.KAR"))});
    w.show();
    Seam::setStartupSearchPending(m, true);
    m.run(&TfrmMain::AppIdle);
    EXPECT_EQ(names(m), (QList<QByteArray>{"a.kar", "b.MIDI", "c.Rmi", "lyrics.KAR"}));
    EXPECT_TRUE(w.dialogs.texts(Kind::Message).isEmpty()) << "none left out";
    for (int i = 0; i < 3; ++i) {
        ui.cboFileName->setCurrentIndex(i);
        m.run(&TfrmMain::cmdPlayClick);
        EXPECT_TRUE(m.transport().playing()) << i;
        EXPECT_EQ(m.transport().track()->lengthMs, 500) << i;
        const std::size_t from = w.clock().samples().size();
        w.advance(300);
        EXPECT_GT(testing::peak(w.clock().samples(), static_cast<std::int64_t>(from / 2),
                                static_cast<std::int64_t>(w.clock().samples().size() / 2)),
                  1e-3F)
            << i;
    }
    EXPECT_TRUE(w.dialogs.texts(Kind::Error).isEmpty());

    // Named as one, but not one: told so, and nothing is said to play.
    ui.cboFileName->setCurrentIndex(3);
    m.run(&TfrmMain::cmdPlayClick);
    EXPECT_EQ(w.dialogs.texts(Kind::Error),
              QStringList{errorBoxText(media::messages::text(media::messages::kNotPlayable))});
    EXPECT_FALSE(m.transport().playing());
    EXPECT_EQ(w.panel(0), QString());
    EXPECT_EQ(m.trackList().count(), 4);
}

// Plays both halves of a drop: a real one reaches a widget after it has accepted the drag
// entering. sendEvent returns when the event has been handled, so callers can check the list
// straight away and data may live on the stack. Both events are expected to be accepted, even when
// some of the addresses are then left out.
void drop(QWidget& window, const QList<QUrl>& urls) {
    QMimeData data;
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent event(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &event);
    EXPECT_TRUE(event.isAccepted());
}

// Encodes byte by byte and spares the slashes, so the byte 8B becomes %8B. The result is plain
// ASCII and passes through QString unharmed, which the raw bytes of a name that is not UTF-8 would
// not.
QUrl fileUrl(const QByteArray& path) {
    return QUrl(QStringLiteral("file://") + QString::fromLatin1(path.toPercentEncoding("/")));
}

TEST_F(ExternalFiles, ADropTakesAFileOnThisMachineByItsFullPathOnly) {
    const QByteArray song = wav(QStringLiteral("song.wav"), 100);
    const QString path = QString::fromLatin1(song.toPercentEncoding("/"));
    QMimeData data;
    // Qt counts the last three as local files too: another machine's, a name without a folder,
    // and an address whose host is no name at all.
    data.setUrls(
        {QUrl(QStringLiteral("file://") + path), QUrl(QStringLiteral("file://localhost") + path),
         QUrl(QStringLiteral("file://elsewhere") + path), QUrl(QStringLiteral("file:song.wav")),
         QUrl(QStringLiteral("file://%zz") + path)});
    // A refused address leaves an empty path in its place instead of vanishing, so the window can
    // count it among the files left out.
    EXPECT_EQ(FileDrop::droppedPaths(data),
              (QList<QByteArray>{song, song, QByteArray(), QByteArray(), QByteArray()}));
}

TEST_F(ExternalFiles, DroppedFilesAreListedAndTheFirstPlaysWhenNothingPlays) {
    Windows w;
    w.show();
    TfrmMain& m = w.main();
    const testing::MainControls& ui = w.ui();
    FileDrop fileDrop(&m, [&m](const QList<QByteArray>& paths) {
        m.openFiles(paths, TfrmMain::FirstPlays::WhenNothingPlays);
    });
    EXPECT_TRUE(m.acceptDrops());

    // A name that is not UTF-8 comes through byte for byte.
    const QByteArray sjis = QFile::encodeName(music.path()) + "/\x8b\xc8.wav";
    ASSERT_EQ(::rename(wav(QStringLiteral("tmp.wav"), 300).constData(), sjis.constData()), 0);
    const QByteArray second = wav(QStringLiteral("second.wav"), 200);
    // An encoded NUL would have the system read a shorter name: that address is left out.
    drop(m, {fileUrl(sjis), QUrl(QStringLiteral("https://example.org/a.mid")), fileUrl(second),
             QUrl(QStringLiteral("file://") + QString::fromLatin1(second) +
                  QStringLiteral("%00/x.wav"))});
    ASSERT_EQ(m.trackList().count(), 2);
    EXPECT_EQ(testing::fileNamesOf(m.trackList()).front(), "\x8b\xc8.wav");
    EXPECT_TRUE(m.transport().playing());
    EXPECT_EQ(ui.mpPlayer->fileName(), sjis);
    EXPECT_EQ(w.dialogs.texts(Kind::Message), QStringList{leftOutMessage(2)});

    // While a track plays, a drop only lists.
    drop(m, {fileUrl(wav(QStringLiteral("third.wav"), 200))});
    EXPECT_EQ(m.trackList().count(), 3);
    EXPECT_EQ(ui.mpPlayer->fileName(), sjis);
    EXPECT_EQ(ui.cboFileName->currentIndex(), 0);

    // Text without addresses is not taken.
    QMimeData text;
    text.setText(QStringLiteral("hello"));
    QDragEnterEvent enter(QPoint(1, 1), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&m, &enter);
    EXPECT_FALSE(enter.isAccepted());
    // By its bytes: the temporary folder's own clean-up reads names as UTF-8 and would miss it.
    ui.cmdStop->click();
    EXPECT_EQ(::unlink(sjis.constData()), 0);
}

}  // namespace
}  // namespace tunelet
