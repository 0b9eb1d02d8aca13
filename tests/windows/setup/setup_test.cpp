#include "support/testmounts.h"
#include "support/windowfixture.h"
#include "windows/common/statusbar.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <functional>
#include <iterator>

namespace tunelet {
namespace {

using testing::Windows;

// A complete file with a fixed place, left 50 and top 40. The parameters follow the file's order,
// and the last three default to off because few tests need them.
QByteArray stored(const char* ftype, const char* cply, const char* rply, const char* arply,
                  const char* fauto = "0", const char* pauto = "0", const char* front = "0") {
    return QByteArray("[SETUP]\nTOP=40\nLEFT=50\nFTYPE=") + ftype + "\nCPLY=" + cply +
           "\nRPLY=" + rply + "\nARPLY=" + arply + "\nDIR=/m/\nFAUTO=" + fauto +
           "\nPAUTO=" + pauto + "\nFRONT=" + front + "\n";
}

// Opens the Setup window modally, runs what the user does in it, and lets it close.
void inSetup(Windows& w, const std::function<void(TfrmSetup&)>& user) {
    QTimer::singleShot(0, &w.setup(), [&] {
        user(w.setup());
        if (w.setup().isVisible()) {
            w.setup().close();  // the close box: applies nothing
        }
    });
    w.ui().cmdSetup->click();
}

TEST(SetupWindow, HasItsControlsInTabOrder) {
    Windows w;
    w.show();
    inSetup(w, [](TfrmSetup& s) {
        EXPECT_EQ(s.windowTitle(), QStringLiteral("Tunelet <SETUP>"));
        EXPECT_EQ(s.size(), QSize(225, 236));
        const std::pair<QWidget*, QRect> bounds[] = {
            {s.rgpFileType, {8, 8, 209, 65}},   {s.ckbContinue, {8, 152, 209, 17}},
            {s.ckbRepeat, {8, 184, 209, 17}},   {s.cmdOk, {16, 208, 97, 25}},
            {s.cmdAbout, {120, 208, 89, 25}},   {s.dcbFind, {120, 80, 89, 18}},
            {s.chkAutoFind, {8, 120, 209, 17}}, {s.chkAutoPlay, {40, 136, 177, 17}},
            {s.chkFront, {8, 104, 209, 17}},    {s.ckbAllRepeat, {8, 168, 209, 17}},
            {s.Label1, {8, 80, 113, 17}},
        };
        for (const auto& [widget, rect] : bounds) {
            EXPECT_EQ(widget->geometry(), rect) << widget->accessibleName().toStdString();
        }
        // Tab order: the radio group, then the controls in the order the window creates them.
        QWidget* expected[] = {s.ckbContinue, s.ckbRepeat,   s.cmdOk,    s.cmdAbout,    s.dcbFind,
                               s.chkAutoFind, s.chkAutoPlay, s.chkFront, s.ckbAllRepeat};
        QWidget* at = s.rgpFileTypeItems->button(0);
        for (QWidget* next : expected) {
            do {
                at = at->nextInFocusChain();
            } while (at->focusPolicy() == Qt::NoFocus ||
                     qobject_cast<QRadioButton*>(at) != nullptr);
            EXPECT_EQ(at, next);
        }
        EXPECT_TRUE(s.cmdOk->isDefault());
        EXPECT_EQ(s.rgpFileType->title(), QStringLiteral("ﾌｧｲﾙの検索"));
        // The items stand below the caption and the frame's top edge, within the group.
        for (QAbstractButton* item : s.rgpFileTypeItems->buttons()) {
            EXPECT_GE(item->y(), s.rgpFileType->contentsRect().top());
            EXPECT_LE(item->geometry().bottom(), s.rgpFileType->height() - 1);
        }
        EXPECT_EQ(s.rgpFileTypeItems->button(0)->text(), QStringLiteral("MIDI ＆ WAV ﾌｧｲﾙを検索"));
        EXPECT_EQ(s.Label1->text(), QStringLiteral("検索するドライブ ："));
    });
}

// Odd numbers are brought into range by Setup, not by the start. FTYPE=7 selects the last item and
// is stored as 2; -3 selects none and is stored as -1. CPLY=2 shows as unchecked and is stored as
// 0, and ARPLY=1 beside it becomes 0 as well, because repeat-all depends on continuous play.
TEST(SetupWindow, LoadsOddStoredValuesAndOkStoresSevenKeysInOrder) {
    struct Case {
        QByteArray ini;
        int shownIndex;
        bool continueChecked;
        QByteArray written;
    };
    const Case cases[] = {
        {stored("7", "1", "0", "0"), 2, true,
         "FTYPE=2\nCPLY=1\nRPLY=0\nARPLY=0\nFAUTO=0\nPAUTO=0\nFRONT=0\n"},
        {stored("-3", "2", "1", "1", "1", "1", "1"), -1, false,
         "FTYPE=-1\nCPLY=0\nRPLY=1\nARPLY=0\nFAUTO=1\nPAUTO=1\nFRONT=1\n"},
    };
    for (const Case& c : cases) {
        Windows w;
        w.writeIni(c.ini);
        w.show();
        inSetup(w, [&](TfrmSetup& s) {
            EXPECT_EQ(s.fileTypeIndex(), c.shownIndex);
            EXPECT_EQ(s.ckbContinue->isChecked(), c.continueChecked);
            s.cmdOk->click();
        });
        // The text ends with a line end, so the last piece is empty; contains() is true for it and
        // it checks nothing.
        for (const QByteArray& line : c.written.split('\n')) {
            EXPECT_TRUE(w.readIni().contains(line)) << line.toStdString();
        }
        // The seven keys replace their lines in place; the order of writing shows in a new file.
        Windows fresh;
        fresh.writeIni(c.ini);
        fresh.show();
        // Removed after show() has taken the values in and before OK, so OK has to create the
        // file. It then holds just the seven keys, as TOP and LEFT are stored on closing the main
        // window.
        QFile::remove(QFile::decodeName(fresh.iniPath()));
        inSetup(fresh, [](TfrmSetup& s) { s.cmdOk->click(); });
        EXPECT_EQ(fresh.readIni(), "[SETUP]\n" + c.written);
        EXPECT_FALSE(fresh.setup().isVisible());
    }
}

TEST(SetupWindow, OkAppliesEverythingToTheMainWindow) {
    Windows w;
    w.writeIni(stored("0", "1", "0", "0"));
    w.show();
    inSetup(w, [](TfrmSetup& s) {
        s.ckbAllRepeat->setChecked(true);
        s.chkFront->setChecked(true);
        s.dcbFind->setCurrentIndex(1);
        s.rgpFileTypeItems->button(1)->setChecked(true);
        s.cmdOk->click();
    });
    TfrmMain& m = w.main();
    const testing::MainControls& ui = w.ui();
    EXPECT_EQ(w.panel(1), QStringLiteral("C"));
    EXPECT_EQ(w.panel(2), QStringLiteral("A"));
    EXPECT_TRUE(ui.cmdAllRepeat->isChecked());
    EXPECT_EQ(m.mode(TfrmMain::Mode::AllRepeat), 1);
    EXPECT_EQ(Seam::modeFlag(m, TfrmMain::Mode::AllRepeat), 1);
    EXPECT_EQ(m.front(), 1);
    EXPECT_EQ(m.fileType(), 1);
    EXPECT_EQ(m.findDrive(), "/mnt/data");

    inSetup(w, [](TfrmSetup& s) {
        s.ckbRepeat->setChecked(true);
        s.cmdOk->click();
    });
    EXPECT_EQ(w.panel(2), QStringLiteral("R"));
    inSetup(w, [](TfrmSetup& s) {
        s.ckbRepeat->setChecked(false);
        s.ckbAllRepeat->setChecked(false);
        s.cmdOk->click();
    });
    EXPECT_EQ(w.panel(2), QStringLiteral(""));
}

TEST(SetupWindow, TheDriveBoxListsWhatIsMountedAtEachOpeningAndKeepsTheChoice) {
    const TfrmSetup::Drive root{QStringLiteral("/"), "/"};
    const TfrmSetup::Drive home{QStringLiteral("home (/home)"), "/home"};
    const TfrmSetup::Drive usb{QStringLiteral("usb (/media/usb)"), "/media/usb"};
    struct Opening {
        const char* what;
        QList<TfrmSetup::Drive> mounted;
        int pick;   // the entry the user chooses before OK; -1 to leave the box as it is
        int shown;  // the entry the box shows on opening
    };
    const Opening openings[] = {
        {"the first: the start-up folder's volume", {root, home}, 0, 1},
        {"a disk plugged in since", {root, home, usb}, 2, 0},
        {"the choice is kept", {usb, root}, -1, 0},
        {"the chosen disk unplugged: the start-up folder's again", {root, home}, -1, 1},
        {"nothing mounted at all", {}, -1, -1},
    };
    Windows w;
    w.show();
    QList<TfrmSetup::Drive> mounted;
    int listings = 0;
    w.setup().listDrivesFrom(
        [&] {
            ++listings;
            return mounted;
        },
        "/home");
    QByteArray chosen = w.main().findDrive();
    for (const Opening& o : openings) {
        SCOPED_TRACE(o.what);
        mounted = o.mounted;
        inSetup(w, [&](TfrmSetup& s) {
            ASSERT_EQ(s.dcbFind->count(), o.mounted.size());
            EXPECT_EQ(s.dcbFind->currentIndex(), o.shown);
            for (int i = 0; i < s.dcbFind->count(); ++i) {
                EXPECT_EQ(s.dcbFind->itemText(i), o.mounted[i].label);
            }
            if (o.pick >= 0) {
                s.dcbFind->setCurrentIndex(o.pick);
                chosen = o.mounted[o.pick].mountPoint;
            } else if (o.shown >= 0) {
                chosen = o.mounted[o.shown].mountPoint;
            }
            s.cmdOk->click();
        });
        EXPECT_EQ(w.main().findDrive(), chosen);
    }
    EXPECT_EQ(listings, static_cast<int>(std::size(openings)));
}

// A real volume mounted while the program runs, as a USB disk is: listed by its mount point at
// the next opening, and gone from the box once unmounted.
TEST(SetupWindow, ADiskMountedWhileTheProgramRunsIsOfferedAtTheNextOpening) {
    QTemporaryDir dir;
    testing::TestMounts mounts(QFile::encodeName(dir.path()));
    if (!mounts.available()) {
        GTEST_SKIP() << mounts.whyNot().toStdString();
    }
    Windows w;
    w.show();
    w.setup().listDrivesFrom(&TfrmSetup::mountedDrives, "/");
    const QByteArray disk = QFile::encodeName(dir.filePath(QStringLiteral("usb")));
    auto offered = [&w](const QByteArray& mountPoint) {
        int index = -2;
        inSetup(w, [&](TfrmSetup& s) {
            index = s.dcbFind->findData(mountPoint);
            if (index >= 0) {
                EXPECT_EQ(s.dcbFind->itemText(index),
                          QStringLiteral("usb (%1)").arg(QFile::decodeName(mountPoint)));
                s.dcbFind->setCurrentIndex(index);
                s.cmdOk->click();
            }
        });
        return index >= 0;
    };
    ASSERT_TRUE(QDir().mkpath(QFile::decodeName(disk)));
    EXPECT_FALSE(offered(disk));
    ASSERT_TRUE(mounts.disk(disk));
    EXPECT_TRUE(offered(disk));
    EXPECT_EQ(w.main().findDrive(), disk);
    inSetup(w, [&](TfrmSetup& s) { EXPECT_EQ(s.dcbFind->currentData().toByteArray(), disk); });
    ASSERT_TRUE(mounts.unmount(disk));
    EXPECT_FALSE(offered(disk));
}

TEST(SetupWindow, ContinuousPlayBoxActsOnTheMainWindowAtOnce) {
    Windows w;
    w.writeIni(stored("0", "1", "0", "1"));
    w.show();
    TfrmMain& m = w.main();
    const testing::MainControls& ui = w.ui();
    inSetup(w, [&](TfrmSetup& s) {
        EXPECT_TRUE(s.ckbAllRepeat->isChecked());
        s.ckbContinue->click();
        EXPECT_FALSE(s.ckbAllRepeat->isEnabled());
        EXPECT_FALSE(s.ckbAllRepeat->isChecked());
        EXPECT_FALSE(ui.cmdAllRepeat->isEnabled());
        EXPECT_FALSE(ui.cmdAllRepeat->isChecked());
        EXPECT_EQ(m.mode(TfrmMain::Mode::AllRepeat), 0);
        EXPECT_EQ(Seam::modeFlag(m, TfrmMain::Mode::AllRepeat), 0);
    });
    // Closed by the close box: the change stays in memory, the file keeps its values.
    EXPECT_EQ(m.mode(TfrmMain::Mode::AllRepeat), 0);
    EXPECT_EQ(m.mode(TfrmMain::Mode::Continue), 1);
    EXPECT_TRUE(w.readIni().contains("\nARPLY=1\n"));
    EXPECT_TRUE(w.readIni().contains("\nCPLY=1\n"));

    inSetup(w, [&](TfrmSetup& s) {
        s.ckbContinue->click();
        s.ckbContinue->click();
        EXPECT_TRUE(s.ckbAllRepeat->isEnabled());
        EXPECT_TRUE(ui.cmdAllRepeat->isEnabled());
        EXPECT_FALSE(ui.cmdAllRepeat->isChecked());
        s.ckbContinue->click();
        s.cmdOk->click();
    });
    EXPECT_TRUE(w.readIni().contains("\nCPLY=0\n"));
    EXPECT_TRUE(w.readIni().contains("\nARPLY=0\n"));
}

// Automatic play depends on automatic find as repeat-all does on continuous play: clearing the one
// greys and clears the other at once.
TEST(SetupWindow, ClearingAutoFindTurnsAutoPlayOffAtOnce) {
    Windows w;
    w.writeIni(stored("0", "0", "0", "0", "1", "1"));
    w.show();
    inSetup(w, [&](TfrmSetup& s) {
        EXPECT_TRUE(s.chkAutoPlay->isEnabled());
        EXPECT_TRUE(s.chkAutoPlay->isChecked());
        s.chkAutoFind->click();
        EXPECT_FALSE(s.chkAutoPlay->isEnabled());
        EXPECT_FALSE(s.chkAutoPlay->isChecked());
    });
    EXPECT_EQ(w.main().autoPlay(), 0);
    EXPECT_EQ(w.main().autoFind(), 1);  // only OK applies the box itself
    // The file still has the old value, because the close box stores nothing.
    EXPECT_TRUE(w.readIni().contains("\nPAUTO=1\n"));
}

TEST(SetupWindow, FrontBoxShowsItsHintOnlyWhileChecked) {
    Windows w;
    w.show();
    inSetup(w, [](TfrmSetup& s) {
        EXPECT_TRUE(s.chkFront->toolTip().isEmpty());
        s.chkFront->click();
        EXPECT_EQ(s.chkFront->toolTip(), QStringLiteral("次の起動時から有効です"));
        s.chkFront->click();
        EXPECT_TRUE(s.chkFront->toolTip().isEmpty());
    });
}

TEST(SetupWindow, OpensOnTheMainWindowsCornerEveryTime) {
    Windows w;
    // With FRONT=1 the main window stays on top, so Setup needs the same flag or it could open
    // behind it.
    w.writeIni(stored("0", "0", "0", "0", "0", "0", "1"));
    w.show();
    inSetup(w, [&](TfrmSetup& s) {
        EXPECT_EQ(s.pos(), w.main().pos());
        EXPECT_TRUE(s.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        // Moved away on purpose: the second opening must take its place from the main window anew,
        // not from where Setup was left.
        s.move(5, 5);
    });
    w.main().move(70, 80);
    inSetup(w, [&](TfrmSetup& s) { EXPECT_EQ(s.pos(), QPoint(70, 80)); });
}

TEST(SetupWindow, ContinuousPlayTurnedOffFromTheMenuFirstLeavesAllRepeatBoxEnabled) {
    Windows w;
    w.writeIni(stored("0", "1", "0", "0"));
    w.show();
    w.ui().cmdContinue->trigger();
    inSetup(w, [](TfrmSetup& s) {
        EXPECT_FALSE(s.ckbContinue->isChecked());
        EXPECT_TRUE(s.ckbAllRepeat->isEnabled());
        s.ckbAllRepeat->setChecked(true);
        s.cmdOk->click();
    });
    EXPECT_TRUE(w.readIni().contains("\nARPLY=1\n"));
    EXPECT_TRUE(w.readIni().contains("\nCPLY=0\n"));
    EXPECT_EQ(w.main().mode(TfrmMain::Mode::AllRepeat), 1);
    EXPECT_FALSE(w.ui().cmdAllRepeat->isEnabled());
}

TEST(SetupWindow, ARefusedWriteStopsAtThatKeyAndKeepsTheWindowOpen) {
    Windows w;
    w.show();
    ASSERT_TRUE(QDir().mkdir(QFile::decodeName(w.iniPath())));
    bool openAfterOk = false;
    inSetup(w, [&](TfrmSetup& s) {
        s.ckbContinue->setChecked(true);
        s.cmdOk->click();
        openAfterOk = s.isVisible();
    });
    EXPECT_TRUE(openAfterOk);
    EXPECT_EQ(w.main().mode(TfrmMain::Mode::Continue), 1);
    EXPECT_EQ(w.panel(1), QStringLiteral("C"));
    EXPECT_EQ(w.dialogs.texts(testing::ScriptedDialogs::Kind::Error).size(), 1);
}

TEST(SetupWindow, EnterPressesTheFocusedButtonAndOkOnlyWhenNoOtherButtonHasIt) {
    Windows w;
    w.show();
    bool aboutOpened = false;
    inSetup(w, [&](TfrmSetup& s) {
        // About is modal too and runs inside Setup's own loop. The timer has to be queued before
        // the key press, which returns when About has closed.
        QTimer::singleShot(0, &w.about(), [&] {
            aboutOpened = w.about().isVisible();
            w.about().cmdOk->click();
        });
        QTest::keyClick(s.cmdAbout, Qt::Key_Return);
        EXPECT_TRUE(aboutOpened);
        EXPECT_TRUE(s.isVisible());
        // Had Return reached OK as well, the seven keys would have been written and the file would
        // exist.
        EXPECT_FALSE(w.iniExists());
        // A check box takes no Enter: it goes to OK.
        QTest::keyClick(s.ckbRepeat, Qt::Key_Return);
        // Lets events run until Setup is gone, and gives up after a while if it stays.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !s.isVisible(); }));
    });
    EXPECT_TRUE(w.readIni().contains("FTYPE="));
}

TEST(AboutWindow, TakesItsColoursFromThePaletteAndSaysWhatItIs) {
    const QPalette before = QApplication::palette();
    QPalette dark = before;
    dark.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
    dark.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
    QApplication::setPalette(dark);
    {
        Windows w;
        TfrmAbout& a = w.about();
        for (QLabel* label : {a.Label1, a.Label4, a.Label2, a.Label3, a.Label5}) {
            EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(0xee, 0xee, 0xee))
                << label->text().toStdString();
        }
        EXPECT_EQ(a.Label3->text(), QStringLiteral("Tunelet プロジェクト"));
        EXPECT_EQ(a.Label5->text(), QStringLiteral("フリーソフトウェア (GPL 3 以降)"));
    }
    QApplication::setPalette(before);
}

TEST(AboutWindow, OpensFromSetupOnTheMainWindowsCorner) {
    Windows w;
    w.writeIni(stored("0", "0", "0", "0", "0", "0", "1"));
    w.show();
    inSetup(w, [&](TfrmSetup& s) {
        s.move(10, 10);
        QTimer::singleShot(0, &w.about(), [&] {
            TfrmAbout& a = w.about();
            EXPECT_TRUE(a.isVisible());
            EXPECT_EQ(a.windowTitle(), QStringLiteral("Tunelet <ABOUT>"));
            EXPECT_EQ(a.size(), QSize(225, 140));
            EXPECT_EQ(a.pos(), w.main().pos());
            EXPECT_TRUE(a.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
            EXPECT_EQ(a.Label1->text(), QStringLiteral("Tunelet"));
            EXPECT_EQ(a.Label4->text(), QStringLiteral("Version 1.5"));
            EXPECT_EQ(a.Label2->text(), QStringLiteral("ご意見･ご感想をこちらまでお願いします"));
            EXPECT_FALSE(a.Label3->text().isEmpty());
            EXPECT_FALSE(a.Label5->text().isEmpty());
            EXPECT_FALSE(a.Image1->pixmap().isNull());
            EXPECT_EQ(a.cmdOk->geometry(), QRect(80, 120, 65, 17));
            a.cmdOk->click();
        });
        s.cmdAbout->click();
        EXPECT_FALSE(w.about().isVisible());
        EXPECT_TRUE(s.isVisible());
    });
}

}  // namespace
}  // namespace tunelet

namespace tunelet {
namespace {

TEST(SetupWindow, EverySettingSurvivesARestart) {
    QByteArray stored;
    {
        testing::Windows first;
        first.show();
        inSetup(first, [](TfrmSetup& s) {
            s.rgpFileTypeItems->button(2)->setChecked(true);
            s.ckbContinue->setChecked(true);
            s.ckbAllRepeat->setChecked(true);
            s.ckbRepeat->setChecked(true);
            s.chkAutoFind->setChecked(true);
            s.chkAutoPlay->setChecked(true);
            s.chkFront->setChecked(true);
            s.cmdOk->click();
        });
        first.main().close();
        stored = first.readIni();
    }
    testing::Windows second;
    second.writeIni(stored);
    second.show();
    TfrmMain& m = second.main();
    EXPECT_EQ(m.fileType(), 2);
    EXPECT_EQ(m.mode(TfrmMain::Mode::Continue), 1);
    EXPECT_EQ(m.mode(TfrmMain::Mode::AllRepeat), 1);
    EXPECT_EQ(m.mode(TfrmMain::Mode::Repeat), 1);
    EXPECT_EQ(m.autoFind(), 1);
    EXPECT_EQ(m.autoPlay(), 1);
    EXPECT_EQ(m.front(), 1);
    EXPECT_EQ(second.panel(1), QStringLiteral("C"));
    EXPECT_EQ(second.panel(2), QStringLiteral("R"));
    inSetup(second, [](TfrmSetup& s) {
        EXPECT_EQ(s.fileTypeIndex(), 2);
        for (QCheckBox* box : {s.ckbContinue, s.ckbAllRepeat, s.ckbRepeat, s.chkAutoFind,
                               s.chkAutoPlay, s.chkFront}) {
            EXPECT_TRUE(box->isChecked()) << box->text().toStdString();
        }
    });
}

}  // namespace
}  // namespace tunelet
