#include "support/windowfixture.h"
#include "windows/volume/volumewindow.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QTimer>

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

// One click and the full state expected after it. In the rows below AllRepeat is enabled exactly
// while Continue is checked, and panel 2 prefers "R" to "A" when both modes are on.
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
    EXPECT_EQ(w.main().findChild<VolumeWindow*>(), nullptr) << "the desktop's mixer, not ours";
}

// With no mixer on the desktop, a slider of ours: at the main window's place, on top as the
// other windows are, on the volume the desktop's controls set too.
TEST(VolumeControl, WithoutAMixerASliderOfOursSetsAndStoresTheVolume) {
    Windows w;
    w.writeIni(
        "[SETUP]\nTOP=200\nLEFT=300\nFTYPE=0\nCPLY=0\nRPLY=0\nARPLY=0\nDIR=/\nFAUTO=0\n"
        "PAUTO=0\nFRONT=1\nVOLUME=60\n");
    w.mixerInstalled = false;
    w.show();
    w.ui().cmdVolume->trigger();
    EXPECT_EQ(w.volumeControlStarts, 1);
    auto* window = w.main().findChild<VolumeWindow*>();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->frameGeometry().topLeft(), w.main().frameGeometry().topLeft());
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(window->isModal()) << "the player goes on being used beside it";
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Tunelet <VOLUME>"));
    EXPECT_EQ(window->font(), w.main().font());
    EXPECT_EQ(window->slider->value(), 60);
    EXPECT_EQ(window->valueText->text(), QStringLiteral("60 %"));

    // Keys step it and store each step; a drag is heard as it goes and stored where it ends.
    window->slider->setFocus();
    QTest::keyClick(window->slider, Qt::Key_PageUp);
    EXPECT_EQ(w.main().volume(), 70);
    EXPECT_EQ(w.transport().volume(), 0.7);
    EXPECT_TRUE(w.readIni().contains("\nVOLUME=70\n"));
    window->slider->setSliderDown(true);
    window->slider->setSliderPosition(35);
    EXPECT_EQ(w.main().volume(), 35);
    EXPECT_EQ(window->valueText->text(), QStringLiteral("35 %"));
    EXPECT_TRUE(w.readIni().contains("\nVOLUME=70\n")) << "not yet";
    window->slider->setSliderDown(false);
    EXPECT_TRUE(w.readIni().contains("\nVOLUME=35\n"));

    // A change from the desktop shows on the slider.
    ASSERT_TRUE(w.transport().setVolume(0.9));
    w.processEvents();
    EXPECT_EQ(window->slider->value(), 90);
    EXPECT_EQ(window->valueText->text(), QStringLiteral("90 %"));
    EXPECT_TRUE(w.readIni().contains("\nVOLUME=90\n"));

    // Closed and opened again: the same window, placed afresh.
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
    w.main().move(100, 80);
    w.processEvents();
    w.ui().cmdVolume->trigger();
    EXPECT_EQ(w.main().findChildren<VolumeWindow*>().size(), 1);
    EXPECT_EQ(window->frameGeometry().topLeft(), w.main().frameGeometry().topLeft());
    EXPECT_TRUE(w.dialogs.shown.isEmpty());
    window->okButton->click();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(w.main().volume(), 90);

    // Open when the main window closes: the program ends all the same.
    w.ui().cmdVolume->trigger();
    ASSERT_TRUE(window->isVisible());
    QTimer::singleShot(0, &w.main(), [&w] { w.main().close(); });
    QTimer stillRunning;
    stillRunning.setSingleShot(true);
    QObject::connect(&stillRunning, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    stillRunning.start(10000);
    EXPECT_EQ(QCoreApplication::exec(), 0);
}

TEST(VolumeControl, TheStoredVolumeIsReadAtStartWithinItsRange) {
    const struct {
        const char* stored;
        int percent;
    } cases[] = {
        {"", 100},          {"VOLUME=50\n", 50},    {"VOLUME=0\n", 0},  {"VOLUME=150\n", 100},
        {"VOLUME=-5\n", 0}, {"VOLUME=loud\n", 100}, {"VOLUME=\n", 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        Windows w;
        // The other keys of the file are malformed: the volume keeps its own fallback.
        w.writeIni(QByteArray("[SETUP]\nTOP=x\n") + c.stored);
        w.show();
        EXPECT_EQ(w.main().volume(), c.percent);
        EXPECT_DOUBLE_EQ(w.transport().volume(), c.percent / 100.0);
    }
}

TEST(VolumeControl, SeveralChangesFromOutsideWaitingTogetherAreOne) {
    Windows w;
    w.show();
    QSignalSpy changed(&w.transport(), &Transport::volumeChanged);
    for (const double volume : {0.2, 0.4, 1.5}) {
        ASSERT_TRUE(w.transport().setVolume(volume));
    }
    w.processEvents();
    EXPECT_EQ(w.main().volume(), 100);
    EXPECT_EQ(changed.count(), 0) << "1.5 is full, as before";
    for (const double volume : {0.2, 0.4}) {
        ASSERT_TRUE(w.transport().setVolume(volume));
    }
    w.processEvents();
    EXPECT_EQ(w.main().volume(), 40);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(w.readIni().contains("\nVOLUME=40\n"));
}

}  // namespace
}  // namespace tunelet
