#include "support/windowfixture.h"

#include <QAction>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace tunelet {
namespace {

using testing::Windows;

enum Item { Continue, AllRepeat, Repeat };

QAction* item(const testing::MainControls& ui, Item i) {
    switch (i) {
        case Continue:
            return ui.cmdContinue;
        case AllRepeat:
            return ui.cmdAllRepeat;
        case Repeat:
            return ui.cmdRepeat;
    }
    return nullptr;
}

struct Step {
    Item click;
    // What the window shows after the click.
    const char* panel1;
    const char* panel2;
    bool continueChecked, allChecked, allEnabled, repeatChecked;
    const char* written;  // the one line the click adds or changes in setup.ini
};

TEST(PlayModeCommands, FollowTheIndicatorRulesAndStoreOneKeyEach) {
    const Step steps[] = {
        {Continue, "C", "", true, false, true, false, "CPLY=1"},
        {AllRepeat, "C", "A", true, true, true, false, "ARPLY=1"},
        {Repeat, "C", "R", true, true, true, true, "RPLY=1"},
        {AllRepeat, "C", "R", true, false, true, true, "ARPLY=0"},
        {AllRepeat, "C", "R", true, true, true, true, "ARPLY=1"},
        {Repeat, "C", "A", true, true, true, false, "RPLY=0"},
        {Continue, "", "", false, false, false, false, "CPLY=0"},
        {Repeat, "", "R", false, false, false, true, "RPLY=1"},
        {Continue, "C", "R", true, false, true, true, "CPLY=1"},
        {AllRepeat, "C", "R", true, true, true, true, "ARPLY=1"},
        {Continue, "", "R", false, false, false, true, "CPLY=0"},
    };
    Windows w;
    w.writeIni("[SETUP]\nTOP=5\n");
    w.show();
    TfrmMain& m = w.main();
    const testing::MainControls& ui = w.ui();
    QByteArray before = w.readIni();
    for (const Step& s : steps) {
        SCOPED_TRACE(s.written);
        item(ui, s.click)->trigger();
        EXPECT_EQ(w.panel(1), QString::fromUtf8(s.panel1));
        EXPECT_EQ(w.panel(2), QString::fromUtf8(s.panel2));
        EXPECT_EQ(ui.cmdContinue->isChecked(), s.continueChecked);
        EXPECT_EQ(ui.cmdAllRepeat->isChecked(), s.allChecked);
        EXPECT_EQ(ui.cmdAllRepeat->isEnabled(), s.allEnabled);
        EXPECT_EQ(ui.cmdRepeat->isChecked(), s.repeatChecked);
        EXPECT_EQ(m.mode(TfrmMain::Mode::Continue), Seam::modeFlag(m, TfrmMain::Mode::Continue));
        EXPECT_EQ(m.mode(TfrmMain::Mode::Continue), s.continueChecked ? 1 : 0);
        EXPECT_EQ(m.mode(TfrmMain::Mode::AllRepeat), s.allChecked ? 1 : 0);
        EXPECT_EQ(Seam::modeFlag(m, TfrmMain::Mode::AllRepeat), m.mode(TfrmMain::Mode::AllRepeat));
        EXPECT_EQ(m.mode(TfrmMain::Mode::Repeat), s.repeatChecked ? 1 : 0);
        // What the desktop and the screen reader read of the modes.
        EXPECT_EQ(w.transport().modes(),
                  (PlayModes{s.continueChecked, s.repeatChecked, s.allChecked}));
        // Exactly one key changed: the file now holds that line and otherwise what it held.
        const QByteArray after = w.readIni();
        const QByteArray key = QByteArray(s.written).split('=').first() + '=';
        QList<QByteArray> beforeLines = before.split('\n');
        QList<QByteArray> afterLines = after.split('\n');
        EXPECT_TRUE(afterLines.contains(QByteArray(s.written)));
        beforeLines.removeIf([&](const QByteArray& l) { return l.startsWith(key); });
        afterLines.removeIf([&](const QByteArray& l) { return l.startsWith(key); });
        EXPECT_EQ(afterLines, beforeLines);
        before = after;
    }
    EXPECT_TRUE(w.dialogs.shown.isEmpty());
}

TEST(PlayModeCommands, OddStoredValueIsTurnedOnByTheFirstClick) {
    Windows w;
    w.writeIni(
        "[SETUP]\nTOP=1\nLEFT=1\nFTYPE=0\nCPLY=2\nRPLY=0\nARPLY=0\nDIR=/\nFAUTO=0\n"
        "PAUTO=0\nFRONT=0\n");
    w.show();
    w.ui().cmdContinue->trigger();
    EXPECT_EQ(w.main().mode(TfrmMain::Mode::Continue), 1);
    EXPECT_EQ(Seam::modeFlag(w.main(), TfrmMain::Mode::Continue), 1);
    EXPECT_TRUE(w.readIni().contains("\nCPLY=1\n"));
}

TEST(PlayModeCommands, ARefusedWriteKeepsTheChangeInMemoryAndSaysSo) {
    Windows w;
    w.show();
    ASSERT_TRUE(QDir().mkdir(QFile::decodeName(w.iniPath())));
    w.ui().cmdRepeat->trigger();
    EXPECT_EQ(w.main().mode(TfrmMain::Mode::Repeat), 1);
    EXPECT_EQ(w.panel(2), QStringLiteral("R"));
    EXPECT_EQ(w.dialogs.texts(testing::ScriptedDialogs::Kind::Error),
              QStringList{QStringLiteral("Unable to write to ") + QFile::decodeName(w.iniPath()) +
                          QStringLiteral(".")});
}

TEST(VolumeControl, StartsTheDesktopsMixerWithoutWaiting) {
    Windows w;
    w.show();
    w.ui().cmdVolume->trigger();
    EXPECT_EQ(w.volumeControlStarts, 1);
    EXPECT_TRUE(w.dialogs.shown.isEmpty());
}

}  // namespace
}  // namespace tunelet
