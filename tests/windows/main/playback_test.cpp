#include "engine/manualclockoutput.h"
#include "engine/mediaplayer.h"
#include "support/media_fixtures.h"
#include "support/windowfixture.h"
#include "windows/common/statusbar.h"
#include "windows/common/trackbar.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace tunelet {
namespace {

using testing::ScriptedDialogs;
using testing::Windows;
using Kind = ScriptedDialogs::Kind;

constexpr int kRateHz = 44100;

// Short real WAV files, told apart by their lengths.
class Playback : public ::testing::Test {
  protected:
    // The window is already up when a test body starts, so a test that needs stored settings
    // builds a Windows of its own and writes the ini before showing it.
    void SetUp() override { w.show(); }

    QByteArray wav(const QString& name, int lengthMs) {
        const QString path = music.filePath(name);
        const auto frames = static_cast<size_t>(lengthMs) * kRateHz / 1000;
        testing::writeWav(path, kRateHz, 2, std::vector<float>(2 * frames, 0.2F));
        return QFile::encodeName(path);
    }
    // Lists files through the open dialog, as the user does.
    void list(std::initializer_list<int> lengthsMs) {
        int i = 0;
        for (int ms : lengthsMs) {
            w.dialogs.openAnswers.push_back(wav(QStringLiteral("t%1.wav").arg(i++), ms));
            ui().cmdOpen->click();
        }
    }
    TfrmMain& m() { return w.main(); }
    [[nodiscard]] const testing::MainControls& ui() const { return w.ui(); }
    Transport& t() { return w.transport(); }
    void advance(int ms) {
        w.clock().advance(ms);
        w.processEvents();
    }
    void play(int index) {
        ui().cboFileName->setCurrentIndex(index);
        ui().cmdPlay->click();
    }
    // While t0 plays, Next reaches t1, which is gone by then.
    void nextReachesAFileThatCannotBeOpened() {
        list({300, 300});
        play(0);
        advance(100);
        QFile::remove(music.filePath(QStringLiteral("t1.wav")));
        ui().cmdNext->click();
    }
    [[nodiscard]] bool stoppedState() {
        return Seam::playState(m()) == 0 && !ui().tmrTime->isActive() &&
               ui().tkbPosition->value() == 0 && !ui().tkbPosition->isEnabled() &&
               w.panel(0).isEmpty() && ui().tkbPosition->toolTip().isEmpty();
    }

    Windows w;
    QTemporaryDir music;
};

TEST_F(Playback, PlayStartsTheSelectedEntryAndShowsIt) {
    list({400, 500, 600});
    play(1);
    EXPECT_EQ(Seam::nowIndex(m()), 1);
    EXPECT_TRUE(t().playing());
    EXPECT_EQ(t().track().value().lengthMs, 500);
    EXPECT_EQ(ui().tkbPosition->maximum(), 500);
    EXPECT_TRUE(ui().tmrTime->isActive());
    EXPECT_EQ(w.panel(0), QStringLiteral(" t1 を再生中････"));
    EXPECT_EQ(ui().tkbPosition->toolTip(), QStringLiteral(" t1 を再生中････"));
    EXPECT_EQ(ui().txtFilePath->text(), music.path());
    EXPECT_EQ(t().track().value().path,
              QFile::encodeName(music.filePath(QStringLiteral("t1.wav"))));
    EXPECT_EQ(ui().mpPlayer->fileName(), QFile::encodeName(music.path()) + "/t1.wav");
    EXPECT_TRUE(ui().cmdBack->isEnabled());
    EXPECT_TRUE(ui().cmdNext->isEnabled());
    EXPECT_TRUE(ui().tkbPosition->isEnabled());
    advance(200);
    EXPECT_EQ(ui().mpPlayer->position(), 200);
}

TEST_F(Playback, EndOfTrackFollowsThePlayModes) {
    struct Case {
        const char* name;
        std::vector<int> lengths;
        int start;
        bool repeat, cont, all;
        int playingAfter;  // index now playing, or -1 when stopped
        int selectedAfter;
        int nowIndexAfter;
        bool backAfter, nextAfter;
    };
    const Case cases[] = {
        {"no mode: stop", {300, 400, 500}, 1, false, false, false, -1, 1, 1, true, true},
        {"repeat one", {300, 400, 500}, 1, true, true, true, 1, 1, 1, true, true},
        {"continuous: next", {300, 400, 500}, 0, false, true, false, 1, 1, 1, true, true},
        {"continuous: last entry", {300, 400, 500}, 2, false, true, false, -1, 0, 3, true, false},
        {"repeat all: back to the top",
         {300, 400, 500},
         2,
         false,
         true,
         true,
         0,
         0,
         0,
         false,
         true},
        {"one entry, repeat all", {300}, 0, false, true, true, 0, 0, 0, false, false},
        {"one entry, continuous", {300}, 0, false, true, false, -1, 0, 1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Windows win;
        win.show();
        QTemporaryDir dir;
        for (size_t i = 0; i < c.lengths.size(); ++i) {
            const QString path = dir.filePath(QStringLiteral("t%1.wav").arg(i));
            const auto frames = static_cast<size_t>(c.lengths[i]) * kRateHz / 1000;
            testing::writeWav(path, kRateHz, 2, std::vector<float>(2 * frames, 0.2F));
            win.dialogs.openAnswers.push_back(QFile::encodeName(path));
            win.ui().cmdOpen->click();
        }
        TfrmMain& mw = win.main();
        const testing::MainControls& mwUi = win.ui();
        if (c.cont) {
            mwUi.cmdContinue->trigger();
        }
        if (c.all) {
            mwUi.cmdAllRepeat->trigger();
        }
        if (c.repeat) {
            mwUi.cmdRepeat->trigger();
        }
        mwUi.cboFileName->setCurrentIndex(c.start);
        mwUi.cmdPlay->click();
        win.clock().advance(c.lengths[static_cast<size_t>(c.start)]);
        win.processEvents();
        EXPECT_TRUE(win.dialogs.texts(Kind::Error).isEmpty());
        if (c.playingAfter < 0) {
            EXPECT_FALSE(mw.transport().playing());
            EXPECT_FALSE(mwUi.tmrTime->isActive());
            EXPECT_FALSE(mwUi.tkbPosition->isEnabled());
            EXPECT_EQ(mwUi.tkbPosition->value(), 0);
            EXPECT_EQ(win.panel(0), QStringLiteral(""));
            EXPECT_EQ(mwUi.tkbPosition->toolTip(), QStringLiteral(""));
        } else {
            EXPECT_TRUE(mw.transport().playing());
            EXPECT_EQ(mw.transport().track().value().lengthMs,
                      c.lengths[static_cast<size_t>(c.playingAfter)]);
            EXPECT_EQ(
                mwUi.mpPlayer->fileName(),
                QFile::encodeName(dir.filePath(QStringLiteral("t%1.wav").arg(c.playingAfter))));
            EXPECT_EQ(mwUi.mpPlayer->position(), 0);
            win.clock().advance(100);
            EXPECT_EQ(mwUi.mpPlayer->position(), 100);
            EXPECT_EQ(win.panel(0), QStringLiteral(" t%1 を再生中････").arg(c.playingAfter));
        }
        EXPECT_EQ(mwUi.cboFileName->currentIndex(), c.selectedAfter);
        EXPECT_EQ(Seam::nowIndex(mw), c.nowIndexAfter);
        EXPECT_EQ(mwUi.cmdBack->isEnabled(), c.backAfter);
        EXPECT_EQ(mwUi.cmdNext->isEnabled(), c.nextAfter);
        if (c.selectedAfter == 0 && c.playingAfter < 0) {
            EXPECT_EQ(mwUi.txtFilePath->text(), dir.path());
        }
    }
}

TEST_F(Playback, NoticesOfPlaysCutShortAreIgnored) {
    list({300, 400});
    ui().cmdContinue->trigger();
    play(0);
    advance(100);
    ui().cmdStop->click();
    ASSERT_TRUE(stoppedState());
    advance(1000);
    EXPECT_TRUE(stoppedState());
    EXPECT_EQ(Seam::nowIndex(m()), 0);

    play(0);  // Play over a play
    advance(50);
    play(0);
    advance(50);
    EXPECT_EQ(Seam::nowIndex(m()), 0);
    EXPECT_EQ(ui().mpPlayer->position(), 50);

    ui().tkbPosition->setValue(250);  // a seek by the user
    advance(10);
    EXPECT_EQ(Seam::nowIndex(m()), 0);
    EXPECT_EQ(ui().mpPlayer->position(), 260);
    EXPECT_TRUE(t().playing());

    ui().cmdClear->click();  // Clear while playing
    advance(1000);
    EXPECT_FALSE(t().playing());
    EXPECT_EQ(ui().cboFileName->count(), 0);
    EXPECT_FALSE(ui().cmdPlay->isEnabled());
    EXPECT_FALSE(ui().cmdClear->isEnabled());
    EXPECT_TRUE(w.dialogs.texts(Kind::Error).isEmpty());
}

TEST_F(Playback, TimerTicksMoveTheBarWithoutSeeking) {
    list({1000});
    play(0);
    advance(300);
    m().run(&TfrmMain::tmrTimeTimer);
    EXPECT_EQ(ui().tkbPosition->value(), 300);
    advance(100);
    EXPECT_EQ(ui().mpPlayer->position(), 400);
}

TEST_F(Playback, SeekingToTheRightEndRestartsTheTrack) {
    list({500});
    play(0);
    advance(100);
    ui().tkbPosition->setValue(500);
    advance(20);
    EXPECT_EQ(ui().mpPlayer->position(), 20);
    EXPECT_TRUE(t().playing());
}

TEST_F(Playback, NextAndBackStepFromTheTrackLastStarted) {
    list({300, 300, 300});
    play(0);
    EXPECT_FALSE(ui().cmdBack->isEnabled());
    ui().cmdNext->click();
    EXPECT_EQ(Seam::nowIndex(m()), 1);
    EXPECT_TRUE(ui().cmdBack->isEnabled() && ui().cmdNext->isEnabled());
    EXPECT_EQ(ui().cboFileName->toolTip(), QStringLiteral("t1"));
    ui().cmdNext->click();
    EXPECT_FALSE(ui().cmdNext->isEnabled());
    EXPECT_EQ(ui().cboFileName->currentIndex(), 2);
    // The user picks entry 0 without playing it: Back still steps from entry 2.
    ui().cboFileName->setCurrentIndex(0);
    ui().cmdBack->click();
    EXPECT_EQ(Seam::nowIndex(m()), 1);
    EXPECT_EQ(ui().cboFileName->currentIndex(), 1);
    ui().cmdStop->click();
    ui().cmdBack->click();
    EXPECT_EQ(Seam::nowIndex(m()), 0);
    EXPECT_TRUE(t().playing());
    EXPECT_EQ(ui().mpPlayer->position(), 0);
}

TEST_F(Playback, AFileThatCannotBeOpenedIsReportedAndTheWindowSaysNothingPlays) {
    nextReachesAFileThatCannotBeOpened();
    const QStringList errors = w.dialogs.texts(Kind::Error);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_FALSE(errors[0].isEmpty());
    // The open released what played: the window, and what it tells the desktop, say so.
    EXPECT_TRUE(stoppedState());
    EXPECT_FALSE(t().playing());
    EXPECT_FALSE(t().controls().position);
    EXPECT_FALSE(t().track().has_value());
    advance(600);  // the cut-short notice finds no device
    m().run(&TfrmMain::tmrTimeTimer);
    EXPECT_FALSE(ui().tmrTime->isActive());
    ui().cmdStop->click();
    EXPECT_TRUE(stoppedState());
    EXPECT_EQ(w.dialogs.texts(Kind::Error).size(), 1);
}

TEST_F(Playback, ClosingAfterAFailedOpenStoresThePlaceWithoutABox) {
    nextReachesAFileThatCannotBeOpened();
    ASSERT_EQ(w.dialogs.texts(Kind::Error).size(), 1);
    ASSERT_EQ(Seam::playState(m()), 0);  // nothing plays after the failed open
    // Empties the record of boxes, so the check after the close sees only what closing itself
    // shows.
    w.dialogs.take();
    m().move(123, 45);
    m().close();
    EXPECT_TRUE(w.dialogs.shown.isEmpty());
    // TOP is written from y and LEFT from x, as the last two lines. They are compared with the
    // place the window reports, which need not be the one asked for in move().
    EXPECT_TRUE(w.readIni().endsWith("TOP=" + QByteArray::number(m().y()) +
                                     "\nLEFT=" + QByteArray::number(m().x()) + "\n"))
        << w.readIni().toStdString();
}

TEST_F(Playback, OnlyRegularFilesAreOpened) {
    const QByteArray fifo = QFile::encodeName(music.filePath(QStringLiteral("pipe.mid")));
    ASSERT_EQ(::mkfifo(fifo.constData(), 0644), 0);
    w.dialogs.openAnswers.push_back(fifo);
    ui().cmdOpen->click();
    play(0);
    EXPECT_EQ(w.dialogs.texts(Kind::Error).size(), 1);
    EXPECT_EQ(Seam::playState(m()), 0);
}

TEST_F(Playback, ClosingWhilePlayingStopsBeforeStoringThePlace) {
    list({1000});
    play(0);
    advance(200);
    m().close();
    advance(300);
    EXPECT_EQ(ui().mpPlayer->position(), 200);
    EXPECT_FALSE(ui().tmrTime->isActive());
    EXPECT_TRUE(w.readIni().contains("TOP="));
}

TEST_F(Playback, OpenListsTheFileAndRemembersItsFolder) {
    w.dialogs.openAnswers.push_back(std::nullopt);
    ui().cmdOpen->click();
    EXPECT_EQ(ui().cboFileName->count(), 0);
    EXPECT_FALSE(w.iniExists());
    EXPECT_EQ(w.dialogs.lastOpenDir, w.programDir());
    // The MIDI choice keeps its label and takes every name a MIDI file goes by.
    EXPECT_EQ(w.dialogs.lastFilter,
              QStringLiteral("MIDI ﾌｧｲﾙ (*.mid)|*.mid;*.midi;*.kar;*.rmi|WAV ﾌｧｲﾙ (*.wav)|*.wav"));

    const QByteArray folder = QFile::encodeName(music.path());
    const std::pair<QByteArray, QByteArray> picks[] = {
        {folder + "/One.mid", folder},
        {"/Root.mid", "/"},
        {"/Music//x/Tune.wav", "/Music//x"},
    };
    for (const auto& [path, directory] : picks) {
        w.dialogs.openAnswers.push_back(path);
        ui().cmdOpen->click();
        EXPECT_EQ(testing::directoriesOf(m().trackList()).back(), directory);
        EXPECT_EQ(Seam::openDir(m()), directory + '/');
        EXPECT_TRUE(w.readIni().contains("DIR=" + directory + "/\n"));
    }
    EXPECT_EQ(m().trackList().FullPath(1), "//Root.mid");
    EXPECT_EQ(m().trackList().count(), 3);
    EXPECT_EQ(ui().cboFileName->currentIndex(), 0);
    EXPECT_EQ(ui().cboFileName->toolTip(), QStringLiteral("One"));
    EXPECT_EQ(ui().txtFilePath->text(), music.path());
    EXPECT_FALSE(ui().cmdNext->isEnabled());
    EXPECT_FALSE(ui().cmdBack->isEnabled());
    for (QWidget* on : std::initializer_list<QWidget*>{ui().cboFileName, ui().cmdPlay, ui().cmdStop,
                                                       ui().cmdClear}) {
        EXPECT_TRUE(on->isEnabled());
    }
    EXPECT_TRUE(ui().cmdDelete->isEnabled());
    w.dialogs.openAnswers.push_back(std::nullopt);
    ui().cmdOpen->click();
    EXPECT_EQ(w.dialogs.lastOpenDir, "/Music//x/");
}

TEST_F(Playback, AFolderNameWithLineBreaksListsButIsNotStored) {
    w.dialogs.openAnswers.push_back(QByteArray("/m/x.mid"));
    ui().cmdOpen->click();
    const QByteArray before = w.readIni();
    const QByteArray folder = "/m/a\nFAUTO=1\nPAUTO=1\nFRONT=1\nJUNK=";
    w.dialogs.openAnswers.push_back(folder + "/Song.mid");
    ui().cmdOpen->click();
    EXPECT_EQ(testing::directoriesOf(m().trackList()).back(), folder);
    EXPECT_EQ(Seam::openDir(m()), folder + '/');
    EXPECT_EQ(w.readIni(), before);
    EXPECT_TRUE(w.dialogs.texts(Kind::Error).isEmpty());
}

TEST_F(Playback, StartUpSearchAndPlayRunOnceAtTheFirstIdleMoment) {
    wav(QStringLiteral("a.wav"), 300);
    Windows started;
    started.writeIni(
        "[SETUP]\nTOP=1\nLEFT=1\nFTYPE=0\nCPLY=0\nRPLY=0\nARPLY=0\nDIR=/\nFAUTO=1\n"
        "PAUTO=1\nFRONT=0\n");
    started.show();
    started.main().setFindDrive(QFile::encodeName(music.path()));
    Seam::setStartupSearchPending(started.main(), true);
    started.main().run(&TfrmMain::AppIdle);
    EXPECT_EQ(started.main().trackList().count(), 1);
    EXPECT_TRUE(started.transport().playing());
    EXPECT_EQ(started.pausesMs, QList<int>{1000});
    started.main().run(&TfrmMain::AppIdle);  // detached: never again
    EXPECT_EQ(started.main().trackList().count(), 1);

    // Nothing found: the message first, then Play over the empty list does nothing.
    QTemporaryDir empty;
    Windows none;
    none.writeIni(
        "[SETUP]\nTOP=1\nLEFT=1\nFTYPE=0\nCPLY=0\nRPLY=0\nARPLY=0\nDIR=/\nFAUTO=1\n"
        "PAUTO=1\nFRONT=0\n");
    none.show();
    none.main().setFindDrive(QFile::encodeName(empty.path()));
    Seam::setStartupSearchPending(none.main(), true);
    none.main().run(&TfrmMain::AppIdle);
    EXPECT_EQ(none.dialogs.texts(Kind::Message),
              QStringList{QStringLiteral("見つけることが出来ませんでした")});
    EXPECT_FALSE(none.transport().playing());
    EXPECT_EQ(Seam::nowIndex(none.main()), -1);
}

}  // namespace
}  // namespace tunelet
