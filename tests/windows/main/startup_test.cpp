#include "platform/volumes.h"
#include "support/windowfixture.h"
#include "windows/common/statusbar.h"
#include "windows/common/trackbar.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <algorithm>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tunelet {
namespace {

using testing::Windows;

// The body brings its own line ends, so further text can be joined after it, as the case with a
// second [SETUP] section does.
QByteArray ini(const QByteArray& body) {
    return "[SETUP]\n" + body;
}

// A file with all ten keys present, so that the fallback for missing ones stays out of play. The
// modes are taken as text to let a case store a number such as 2. TOP and LEFT differ (200 and
// 300), which makes a mix-up of the two show.
QByteArray allKeys(const char* cply, const char* rply, const char* arply, const char* front = "0") {
    // The first literal is turned into a QByteArray so that + joins text; two plain char pointers
    // cannot be added.
    return ini(QByteArray("TOP=200\nLEFT=300\nFTYPE=0\nCPLY=") + cply + "\nRPLY=" + rply +
               "\nARPLY=" + arply + "\nDIR=/music/\nFAUTO=0\nPAUTO=0\nFRONT=" + front + "\n");
}

// What one start must lead to. Left comes before top here, as in QPoint, while the file has TOP
// first: TOP=20 and LEFT=30 become {30, 20, ...}.
struct Expect {
    int left, top;
    // State of the popup menu's three mode entries, which is not the same as the numbers below: a
    // mode stored as 2 keeps its number but has no check mark.
    bool continueChecked, allRepeatChecked, allRepeatEnabled, repeatChecked;
    const char* panel1;
    const char* panel2;
    // The numbers as the window holds them after the start. They are not always those of the file:
    // ARPLY=1 beside CPLY=0 ends as 0.
    int intContinue, intRepeat, intAllRepeat, intFront;
    const char* openDir;  // "<program>" for the program's folder
};

// One setup.ini and its outcome; the name appears in the failure message.
struct Case {
    const char* name;
    // No value means that no file is written at all, which is a different case from an empty file.
    std::optional<QByteArray> content;
    Expect expect;
};

// The state without any usable setting: left 181, top 110, all modes off, and the program's own
// folder for the Open dialog.
constexpr Expect kFirstStart{181, 110, false, false, false, false, "", "", 0, 0, 0, 0, "<program>"};

// For files whose place is at least partly readable while everything after it falls back. With
// only TOP=20 stored, the top becomes 20 and the left stays 181.
Expect firstStartAt(int left, int top) {
    Expect e = kFirstStart;
    e.left = left;
    e.top = top;
    return e;
}

TEST(StartUp, ReadsSetupIniWithItsExactFallback) {
    const Case cases[] = {
        {"no file", std::nullopt, kFirstStart},
        {"empty file", QByteArray(), kFirstStart},
        {"only TOP and LEFT", ini("TOP=20\nLEFT=30\n"), firstStartAt(30, 20)},
        {"TOP without LEFT", ini("TOP=20\n"), firstStartAt(181, 20)},
        {"LEFT beyond 32 bits", ini("TOP=20\nLEFT=4294967296\n"), firstStartAt(181, 20)},
        {"non-numeric TOP", ini("TOP=abc\nLEFT=30\n"), kFirstStart},
        {"modes stored but FTYPE never written", ini("TOP=1\nLEFT=2\nCPLY=1\nRPLY=1\n"),
         firstStartAt(2, 1)},
        {"FRONT not a number",
         ini("TOP=1\nLEFT=2\nFTYPE=0\nCPLY=1\nRPLY=1\nARPLY=1\nDIR=/m/"
             "\nFAUTO=0\nPAUTO=0\nFRONT=x\n"),
         firstStartAt(2, 1)},
        {"all three modes",
         allKeys("1", "1", "1"),
         {300, 200, true, true, true, true, "C", "R", 1, 1, 1, 0, "/music/"}},
        {"repeat all without continuous play",
         allKeys("0", "0", "1"),
         {300, 200, false, false, false, false, "", "", 0, 0, 0, 0, "/music/"}},
        {"repeat one stored as 2",
         allKeys("1", "2", "1"),
         {300, 200, true, true, true, false, "C", "", 1, 2, 1, 0, "/music/"}},
        {"continuous play stored as 2",
         allKeys("2", "0", "0"),
         {300, 200, false, false, false, false, "", "", 2, 0, 0, 0, "/music/"}},
        {"repeat all alone",
         allKeys("1", "0", "1", "1"),
         {300, 200, true, true, true, false, "C", "A", 1, 0, 1, 1, "/music/"}},
        {"CRLF, other case, blanks",
         "[setup]\r\n top = 20 \r\nLeft=30\r\nftype=1\r\ncply=1\r\nrply=0\r\narply=0\r\n"
         "dir=/m/\r\nfauto=0\r\npauto=0\r\nfront=0\r\n",
         {30, 20, true, false, true, false, "C", "", 1, 0, 0, 0, "/m/"}},
        {"duplicates: the first counts",
         allKeys("1", "0", "0") + "[SETUP]\nCPLY=0\n",
         {300, 200, true, false, true, false, "C", "", 1, 0, 0, 0, "/music/"}},
        {"binary garbage", QByteArray("\x00\x01\xff\n[SETUP\n=\x00", 13), kFirstStart},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Windows w;
        if (c.content) {
            w.writeIni(*c.content);
        }
        w.show();
        TfrmMain& m = w.main();
        const testing::MainControls& ui = w.ui();
        const Expect& e = c.expect;
        EXPECT_EQ(m.pos(), QPoint(e.left, e.top));
        EXPECT_EQ(ui.cmdContinue->isChecked(), e.continueChecked);
        EXPECT_EQ(ui.cmdAllRepeat->isChecked(), e.allRepeatChecked);
        EXPECT_EQ(ui.cmdAllRepeat->isEnabled(), e.allRepeatEnabled);
        EXPECT_EQ(ui.cmdRepeat->isChecked(), e.repeatChecked);
        EXPECT_EQ(w.panel(1), QString::fromUtf8(e.panel1));
        EXPECT_EQ(w.panel(2), QString::fromUtf8(e.panel2));
        EXPECT_EQ(m.mode(TfrmMain::Mode::Continue), e.intContinue);
        EXPECT_EQ(Seam::modeFlag(m, TfrmMain::Mode::Continue), e.intContinue == 1 ? 1 : 0);
        EXPECT_EQ(m.mode(TfrmMain::Mode::Repeat), e.intRepeat);
        EXPECT_EQ(Seam::modeFlag(m, TfrmMain::Mode::Repeat), e.intRepeat == 1 ? 1 : 0);
        EXPECT_EQ(m.mode(TfrmMain::Mode::AllRepeat), e.intAllRepeat);
        EXPECT_EQ(m.front(), e.intFront);
        EXPECT_EQ(m.windowFlags().testFlag(Qt::WindowStaysOnTopHint), e.intFront == 1);
        const QByteArray openDir =
            e.openDir == std::string("<program>") ? w.programDir() : QByteArray(e.openDir);
        EXPECT_EQ(Seam::openDir(m), openDir);
        EXPECT_EQ(Seam::openDialog(m).InitialDir, openDir);
        EXPECT_EQ(m.findDrive(), platform::homeVolume());
        if (e.intContinue != 1) {
            EXPECT_FALSE(w.setup().ckbAllRepeat->isEnabled());
            EXPECT_FALSE(w.setup().ckbAllRepeat->isChecked());
        }
        // A bad file falls back silently: no box is shown.
        EXPECT_TRUE(w.dialogs.shown.isEmpty());
    }
}

// The volume is derived from HOME when that is an absolute path, and otherwise from the home
// folder in the password database. A relative HOME is treated like a missing one.
TEST(StartUp, FindSearchesTheVolumeOfTheHomeFolder) {
    // HOME belongs to the whole process, so later tests would see the last case's value if it were
    // not put back. The loop uses EXPECT and not ASSERT, which would leave the test before the
    // restoring line.
    const QByteArray savedHome = qgetenv("HOME");
    const struct {
        std::optional<QByteArray> home;
        QByteArray volume;
    } cases[] = {
        {"/proc/self/fd", "/proc"},  // a volume of its own on every system
        {"/", "/"},
        // No usable HOME: the password database's home folder.
        {std::nullopt, platform::volumeOf(QByteArray(getpwuid(getuid())->pw_dir))},
        {"relative/home", platform::volumeOf(QByteArray(getpwuid(getuid())->pw_dir))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.home.value_or("<unset>").constData());
        if (c.home) {
            qputenv("HOME", *c.home);
        } else {
            qunsetenv("HOME");
        }
        // Built after HOME is set, so that the whole start sees the case's value.
        Windows w;
        w.show();
        EXPECT_EQ(w.main().findDrive(), c.volume);
    }
    qputenv("HOME", savedHome);
}

// A missing DIR is no reason for the fallback, unlike a missing FTYPE: the numbers are kept and
// the folder is empty, not the program's. FTYPE=7 is also taken as it stands; the start does not
// limit its range.
TEST(StartUp, DirAbsentButNumbersValidLeavesTheOpenFolderEmpty) {
    Windows w;
    w.writeIni(ini("TOP=1\nLEFT=2\nFTYPE=7\nCPLY=0\nRPLY=0\nARPLY=0\nFAUTO=0\nPAUTO=1\nFRONT=0\n"));
    w.show();
    EXPECT_EQ(Seam::openDir(w.main()), "");
    EXPECT_EQ(w.main().fileType(), 7);
    EXPECT_EQ(w.main().autoPlay(), 1);
}

TEST(StartUp, ShowsTheEmptyListState) {
    Windows w;
    w.show();
    TfrmMain& m = w.main();
    const testing::MainControls& ui = w.ui();
    for (QWidget* off :
         std::initializer_list<QWidget*>{ui.cboFileName, ui.tkbPosition, ui.cmdBack, ui.cmdPlay,
                                         ui.cmdNext, ui.cmdStop, ui.cmdClear}) {
        EXPECT_FALSE(off->isEnabled()) << off->accessibleName().toStdString();
    }
    for (QWidget* on : std::initializer_list<QWidget*>{ui.cmdFind, ui.cmdOpen, ui.cmdSetup,
                                                       ui.cmdExit, ui.txtFilePath}) {
        EXPECT_TRUE(on->isEnabled()) << on->accessibleName().toStdString();
    }
    EXPECT_FALSE(ui.cmdDelete->isEnabled());
    EXPECT_FALSE(ui.cmdChangeName->isEnabled());
    EXPECT_FALSE(ui.sbInfo->isEnabled());
    EXPECT_FALSE(m.transport().playing());
    EXPECT_FALSE(ui.tmrTime->isActive());
}

TEST(MainWindow, HasTheControlsOfItsForm) {
    Windows w;
    w.show();
    TfrmMain& m = w.main();
    const testing::MainControls& ui = w.ui();
    EXPECT_EQ(m.windowTitle(), QStringLiteral("Tunelet"));
    EXPECT_EQ(m.size(), QSize(225, 134));
    EXPECT_EQ(m.minimumSize(), m.maximumSize());
    EXPECT_FALSE(m.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(m.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_EQ(m.font().pixelSize(), 12);
    EXPECT_EQ(m.font().families().first(), QStringLiteral("ＭＳ Ｐゴシック"));

    struct Control {
        QWidget* widget;
        QRect bounds;
        const char* text;
        const char* hint;
    };
    const Control controls[] = {
        {ui.Label1, {2, 10, 81, 17}, "ﾌｧｲﾙの名前", ""},
        {ui.Label2, {2, 33, 81, 17}, "ﾌｧｲﾙの場所", ""},
        {ui.cboFileName, {88, 8, 129, 20}, "", ""},
        {ui.txtFilePath, {88, 32, 129, 20}, "", ""},
        {ui.tkbPosition, {0, 56, 225, 17}, "", ""},
        {ui.pnlCommand, {0, 69, 225, 47}, "", ""},
        {ui.cmdBack, {15, 5, 49, 17}, "", "前の曲"},
        {ui.cmdPlay, {64, 5, 49, 17}, "", "再生"},
        {ui.cmdNext, {113, 5, 49, 17}, "", "次の曲"},
        {ui.cmdStop, {169, 5, 49, 17}, "", "停止"},
        {ui.cmdFind, {8, 25, 41, 17}, "&Find", "ファイルの検索"},
        {ui.cmdOpen, {49, 25, 41, 17}, "&Open", "ファイルを開く"},
        {ui.cmdClear, {90, 25, 41, 17}, "&Clear", "曲リストの初期化"},
        {ui.cmdSetup, {131, 25, 41, 17}, "&Setup", "設定"},
        {ui.cmdExit, {176, 25, 41, 17}, "&Exit", "終わり"},
        {ui.sbInfo, {0, 115, 225, 19}, "", ""},
    };
    for (const Control& c : controls) {
        EXPECT_EQ(c.widget->geometry(), c.bounds) << c.text << c.hint;
        EXPECT_EQ(c.widget->toolTip(), QString::fromUtf8(c.hint));
        if (auto* button = qobject_cast<QPushButton*>(c.widget)) {
            EXPECT_EQ(button->text(), QString::fromUtf8(c.text));
            EXPECT_EQ(button->parentWidget(), ui.pnlCommand);
        } else if (auto* label = qobject_cast<QLabel*>(c.widget)) {
            EXPECT_EQ(label->text(), QString::fromUtf8(c.text));
            EXPECT_EQ(label->font().pixelSize(), 13);
            EXPECT_TRUE(label->font().bold());
        }
        // Screen readers find every control by a name.
        EXPECT_FALSE(c.widget->accessibleName().isEmpty()) << c.text << c.hint;
    }
    for (QPushButton* glyph : {ui.cmdBack, ui.cmdPlay, ui.cmdNext, ui.cmdStop}) {
        EXPECT_FALSE(glyph->icon().isNull());
        EXPECT_EQ(glyph->accessibleName(), glyph->toolTip());
    }
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(ui.sbInfo->panel(i)->accessibleName().isEmpty());
    }
    EXPECT_EQ(ui.sbInfo->panel(0)->width(), 189);
    EXPECT_EQ(ui.sbInfo->panel(1)->width(), 18);
    EXPECT_EQ(ui.sbInfo->panel(2)->width(), 50);
    EXPECT_TRUE(ui.sbInfo->panel(1)->alignment().testFlag(Qt::AlignRight));
    EXPECT_TRUE(ui.txtFilePath->isReadOnly());
    EXPECT_EQ(ui.tmrTime->interval(), 500);
    // The MIDI choice keeps its label and takes every name a MIDI file goes by.
    EXPECT_EQ(Seam::openDialog(m).Filter,
              QStringLiteral("MIDI ﾌｧｲﾙ (*.mid)|*.mid;*.midi;*.kar;*.rmi|WAV ﾌｧｲﾙ (*.wav)|*.wav"));
}

TEST(MainWindow, TransportGlyphsGainTheirLargePicturesBehindTheFirstPaint) {
    Windows w;
    w.show();
    const std::pair<QPushButton*, QStyle::StandardPixmap> glyphs[] = {
        {w.ui().cmdBack, QStyle::SP_MediaSkipBackward},
        {w.ui().cmdPlay, QStyle::SP_MediaPlay},
        {w.ui().cmdNext, QStyle::SP_MediaSkipForward},
        {w.ui().cmdStop, QStyle::SP_MediaStop},
    };
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return std::all_of(std::begin(glyphs), std::end(glyphs), [](const auto& g) {
            return g.first->icon().availableSizes().contains(QSize(32, 32));
        });
    }));
    for (const auto& [button, glyph] : glyphs) {
        const QIcon style = w.main().style()->standardIcon(glyph);
        for (const qreal ratio : {1.0, 2.0}) {
            EXPECT_EQ(button->icon().pixmap(QSize(12, 12), ratio).toImage(),
                      style.pixmap(QSize(12, 12), ratio).toImage())
                << glyph << " at " << ratio;
        }
    }
}

// Twelve pixels was the design's row for a face that fits in it; the faces a Linux desktop has
// reach further below the baseline, where an underscore is drawn. The closed box keeps its bounds.
TEST(MainWindow, DropDownRowsAreAsTallAsTheFontNeeds) {
    Windows w;
    w.show();
    w.dialogs.openAnswers = {QByteArray("/m/夜の曲.mid"), QByteArray("/m/song161_40.mid")};
    w.ui().cmdOpen->click();
    w.ui().cmdOpen->click();
    QComboBox* box = w.ui().cboFileName;
    QAbstractItemView* list = box->view();
    for (const int pixels : {12, 18, 24}) {
        SCOPED_TRACE(pixels);
        QFont font = list->font();
        font.setPixelSize(pixels);
        list->setFont(font);
        const int needed = std::max(12, QFontMetrics(font).height());
        for (int row = 0; row < 2; ++row) {
            EXPECT_EQ(list->sizeHintForRow(row), needed);
        }
    }
    EXPECT_EQ(box->geometry(), QRect(88, 8, 129, 20));
}

TEST(MainWindow, TheDropDownsListComesWithItsFirstEntryReadyForLongLists) {
    Windows w;
    w.show();
    QComboBox* box = w.ui().cboFileName;
    w.dialogs.openAnswers = {QByteArray("/m/Song.mid")};
    w.ui().cmdOpen->click();
    ASSERT_EQ(box->count(), 1);
    auto* list = qobject_cast<QListView*>(box->view());
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->uniformItemSizes());
    EXPECT_EQ(box->sizeAdjustPolicy(), QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // Right clicks on the list and its frame belong to the window's menu as well.
    for (const QWidget* part :
         {static_cast<QWidget*>(list), list->viewport(), list->parentWidget()}) {
        EXPECT_EQ(part->contextMenuPolicy(), Qt::NoContextMenu) << part->metaObject()->className();
    }
}

TEST(MainWindow, EnterAndSpacePressTheFocusedButton) {
    Windows w;
    w.show();
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
        w.dialogs.take();
        QTest::keyClick(w.ui().cmdOpen, key);
        EXPECT_EQ(w.dialogs.texts(testing::ScriptedDialogs::Kind::OpenFile).size(), 1) << key;
    }
}

TEST(MainWindow, PopupMenuHasEveryItemAndOpensOnARightClickAnywhere) {
    Windows w;
    w.show();
    TfrmMain& m = w.main();
    const testing::MainControls& ui = w.ui();
    const QList<QAction*> items = ui.PopupMenu1->actions();
    const std::pair<QAction*, const char*> expected[] = {
        {ui.cmdContinue, "連続再生 (&N)"},
        {ui.cmdAllRepeat, "全曲ﾘﾋﾟｰﾄ再生 (&A)"},
        {ui.cmdRepeat, "一曲ﾘﾋﾟｰﾄ再生 (&R)"},
        {ui.cmdLoops, "ループ再生 (&O)"},
        {ui.N3, ""},
        {ui.cmdChangeName, "この曲の名を変更 (&F)"},
        {ui.cmdDelete, "この曲を削除する (&D)"},
        {ui.cmdExport, "この曲を書き出す (&W)…"},
        {ui.N1, ""},
        {ui.cmdLyrics, "歌詞 (&L)"},
        {ui.N4, ""},
        {ui.cmdSetup2, "設定 (&S)"},
        {ui.cmdVolume, "ﾎﾞﾘｭｰﾑｺﾝﾄﾛｰﾙ (&V)"},
        {ui.N2, ""},
        {ui.cmdExit2, "終了 (&E)"},
    };
    ASSERT_EQ(items.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(items[static_cast<qsizetype>(i)], expected[i].first);
        EXPECT_EQ(expected[i].first->isSeparator(), *expected[i].second == '\0');
        if (!expected[i].first->isSeparator()) {
            EXPECT_EQ(expected[i].first->text(), QString::fromUtf8(expected[i].second));
        }
    }
    for (QWidget* target : std::initializer_list<QWidget*>{&m, ui.txtFilePath, ui.cmdFind,
                                                           ui.tkbPosition, ui.Label1}) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2),
                                target->mapToGlobal(QPoint(2, 2)));
        QCoreApplication::sendEvent(target, &event);
        EXPECT_TRUE(ui.PopupMenu1->isVisible()) << target->accessibleName().toStdString();
        ui.PopupMenu1->hide();
    }
}

TEST(MainWindow, PopupMenuOpensOnARightClickOnADisabledControl) {
    Windows w;
    w.show();
    TfrmMain& m = w.main();
    const testing::MainControls& ui = w.ui();
    // As the window system delivers a click: to the window, at the control's place.
    for (QWidget* target :
         std::initializer_list<QWidget*>{ui.cmdBack, ui.cmdPlay, ui.cmdNext, ui.cmdStop,
                                         ui.cmdClear, ui.cboFileName, ui.tkbPosition}) {
        SCOPED_TRACE(target->accessibleName().toStdString());
        ASSERT_FALSE(target->isEnabled());
        const QPoint at = target->mapTo(&m, target->rect().center());
        QTest::mousePress(m.windowHandle(), Qt::RightButton, {}, at);
        EXPECT_TRUE(ui.PopupMenu1->isVisible());
        ui.PopupMenu1->hide();
        QTest::mouseRelease(m.windowHandle(), Qt::RightButton, {}, at);
    }
}

// The offscreen platform gives every window a frame of a few pixels, known as soon as the window
// exists: it stands in for a window manager's.
TEST(Place, TheStoredPlaceIsTheFramesRunAfterRun) {
    // LEFT and TOP mean the outer corner, frame included. If closing stored the inner corner, or
    // the start placed that one, the window would creep by the frame's size with each run.
    const QByteArray stored = ini("TOP=300\nLEFT=400\n");
    QByteArray content = stored;
    // Every run starts from the file the run before left behind, so even a shift of one pixel
    // would show.
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        Windows w;
        w.writeIni(content);
        w.show();
        EXPECT_EQ(w.main().frameGeometry().topLeft(), QPoint(400, 300));
        EXPECT_NE(w.main().geometry().topLeft(), QPoint(400, 300)) << "the inner area is not";
        w.main().close();
        // Read after close(), which is what writes the place.
        content = w.readIni();
        EXPECT_EQ(content, stored);
    }
}

TEST(Closing, StoresTopThenLeftAndKeepsTheRest) {
    Windows w;
    w.writeIni("; mine\n[SETUP]\nCPLY=1\n");
    w.show();
    w.main().move(321, 123);
    w.main().close();
    EXPECT_EQ(w.readIni(), "; mine\n[SETUP]\nCPLY=1\nTOP=123\nLEFT=321\n");
    EXPECT_FALSE(w.main().isVisible());

    Windows fresh;
    fresh.show();
    fresh.ui().cmdExit->click();
    EXPECT_EQ(fresh.readIni(), "[SETUP]\nTOP=110\nLEFT=181\n");
}

TEST(StartUp, AFifoInPlaceOfSetupIniNeitherHoldsTheStartNorIsReplaced) {
    Windows w;
    ASSERT_EQ(::mkfifo(w.iniPath().constData(), 0644), 0);
    w.show();  // would wait for a writer if the FIFO were opened
    EXPECT_EQ(w.main().pos(), QPoint(181, 110));
    EXPECT_EQ(Seam::openDir(w.main()), w.programDir());
    w.main().close();
    EXPECT_EQ(w.dialogs.texts(testing::ScriptedDialogs::Kind::Error),
              QStringList{QStringLiteral("Unable to write to ") + QFile::decodeName(w.iniPath()) +
                          QStringLiteral(".")});
    struct stat st {};
    ASSERT_EQ(::lstat(w.iniPath().constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST(Closing, AnUnwritableFileShowsTheErrorBoxAndClosesAllTheSame) {
    Windows w;
    w.show();
    // A folder in the file's place refuses every write, for root too.
    ASSERT_TRUE(QDir().mkdir(QFile::decodeName(w.iniPath())));
    w.ui().cmdExit2->trigger();
    ASSERT_EQ(w.dialogs.shown.size(), 1);
    EXPECT_EQ(w.dialogs.shown[0].kind, testing::ScriptedDialogs::Kind::Error);
    EXPECT_EQ(w.dialogs.shown[0].text, QStringLiteral("Unable to write to ") +
                                           QFile::decodeName(w.iniPath()) + QStringLiteral("."));
    EXPECT_FALSE(w.main().isVisible());
}

}  // namespace
}  // namespace tunelet
