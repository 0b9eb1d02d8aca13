// What a screen reader hears and finds, read over the desktop's accessibility bus as a screen
// reader reads it.
#include "support/atspibus.h"
#include "support/media_fixtures.h"
#include "support/windowtest.h"
#include "windows/common/announcer.h"
#include "windows/common/statusbar.h"
#include "windows/common/trackbar.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>

namespace tunelet {
namespace {

// The tests share one connection to the accessibility bus, so events from earlier work can still
// be in its record. A test that waits for events clears them first.
class ScreenReader : public testing::WindowTest {
  protected:
    static void SetUpTestSuite() {
        bus = std::make_unique<testing::AtSpiBus>();
        ASSERT_TRUE(bus->connected()) << "the program did not join the accessibility bus";
    }
    // Released here because a static left to itself would be destroyed only after main() returns.
    static void TearDownTestSuite() { bus.reset(); }

    static std::unique_ptr<testing::AtSpiBus> bus;
};

std::unique_ptr<testing::AtSpiBus> ScreenReader::bus;

TEST_F(ScreenReader, HearsTheStatusLineAtPlayNextAndStop) {
    list(QStringLiteral("First.wav"), 8000);
    list(QStringLiteral("Second.wav"), 8000);
    QLabel* message = ui().sbInfo->panel(0);
    const QString line = testing::AtSpiBus::path(message);
    const auto heard = [&](const char* change, const QString& text) {
        return bus->waitFor([&](const testing::AtSpiBus::Event& e) {
            return e.path == line && e.member == QLatin1String("TextChanged") &&
                   e.detail == QLatin1String(change) && e.text == text;
        });
    };
    bus->events.clear();
    ui().cmdPlay->click();
    EXPECT_TRUE(heard("insert", QString::fromUtf8(" First を再生中････")));
    ui().cmdNext->click();
    EXPECT_TRUE(heard("delete", QString::fromUtf8(" First を再生中････")));
    EXPECT_TRUE(heard("insert", QString::fromUtf8(" Second を再生中････")));
    ui().cmdStop->click();
    EXPECT_TRUE(heard("delete", QString::fromUtf8(" Second を再生中････")));
    // What sends them is a status line, named for what it shows.
    EXPECT_EQ(bus->roleName(message), QStringLiteral("status bar"));
    EXPECT_EQ(bus->name(message), QString::fromUtf8("メッセージ"));

    // The play-mode letters are status lines too.
    bus->events.clear();
    ui().cmdContinue->trigger();
    QLabel* continuePanel = ui().sbInfo->panel(1);
    EXPECT_TRUE(bus->waitFor([&](const testing::AtSpiBus::Event& e) {
        return e.path == testing::AtSpiBus::path(continuePanel) &&
               e.member == QLatin1String("TextChanged") && e.text == QLatin1String("C");
    }));
    EXPECT_EQ(bus->roleName(continuePanel), QStringLiteral("status bar"));
}

TEST_F(ScreenReader, FindsEachControlByItsLabel) {
    list(QStringLiteral("song-one.wav"), 1000);
    w.setup().show();
    EXPECT_EQ(bus->roleName(&m()), QStringLiteral("frame"));
    EXPECT_EQ(bus->name(&m()), QStringLiteral("Tunelet"));
    const struct {
        const char* what;
        QWidget* control;
        QLabel* label;
        const char* role;
        const char* name;
    } labelled[] = {
        {"file drop-down", ui().cboFileName, ui().Label1, "combo box", "ﾌｧｲﾙの名前"},
        {"folder field", ui().txtFilePath, ui().Label2, "text", "ﾌｧｲﾙの場所"},
        {"drive box", w.setup().dcbFind, w.setup().Label1, "combo box", "検索するドライブ"},
    };
    for (const auto& c : labelled) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(bus->roleName(c.control), QString::fromLatin1(c.role));
        EXPECT_EQ(bus->name(c.control), QString::fromUtf8(c.name));
        EXPECT_EQ(bus->labelledBy(c.control), QStringList{testing::AtSpiBus::path(c.label)});
    }
    // A drop-down's item is its text (where Orca reads it), and not said again as its hint.
    const struct {
        const char* what;
        QWidget* box;
        const char* item;
    } dropDowns[] = {
        {"file drop-down", ui().cboFileName, "song-one"},
        {"drive box", w.setup().dcbFind, "/"},
    };
    for (const auto& d : dropDowns) {
        SCOPED_TRACE(d.what);
        EXPECT_EQ(bus->text(d.box), QString::fromUtf8(d.item));
        EXPECT_EQ(bus->description(d.box), QString());
    }
    w.setup().close();
}

TEST_F(ScreenReader, TellsEachTrackThatStartsOnce) {
    list(QStringLiteral("First.wav"), 8000);
    list(QStringLiteral("Second.wav"), 8000);
    list(QStringLiteral("Third.wav"), 1000);
    const QString outside = music.filePath(QStringLiteral("Outside.wav"));
    testing::writeWavMs(outside, 1000);
    // A notification in a status line, which Orca speaks without naming a role.
    QWidget* notice = m().announcer()->notice();
    const QString path = testing::AtSpiBus::path(notice);
    EXPECT_EQ(bus->roleName(notice), QStringLiteral("notification"));
    EXPECT_EQ(bus->roleName(m().announcer()), QStringLiteral("status bar"));

    const auto shown = [&] {
        return std::count_if(bus->events.cbegin(), bus->events.cend(), [&](const auto& e) {
            return e.path == path && e.member == QLatin1String("StateChanged") &&
                   e.detail == QLatin1String("showing") && e.detail1 == 1;
        });
    };
    // Plays the selected entry, and lets what is told of it come and go first.
    const auto playAndHear = [&] {
        ui().cmdPlay->click();
        EXPECT_TRUE(bus->waitFor([&](const auto&) { return shown() > 0; }));
        QTest::qWait(300);
        bus->events.clear();
    };
    const struct {
        const char* start;
        std::function<void()> act;
        const char* told;  // none: nothing started
    } starts[] = {
        {"Play", [&] { ui().cmdPlay->click(); }, " First を再生中････"},
        {"Next", [&] { ui().cmdNext->click(); }, " Second を再生中････"},
        {"Back", [&] { ui().cmdBack->click(); }, " First を再生中････"},
        {"continuous play",
         [&] {
             ui().cmdContinue->trigger();
             advance(8000);
         },
         " Second を再生中････"},
        {"Next to the last", [&] { ui().cmdNext->click(); }, " Third を再生中････"},
        {"repeat all, at the end of the list",
         [&] {
             ui().cmdAllRepeat->trigger();
             advance(1000);
         },
         " First を再生中････"},
        {"the desktop's Next", [&] { t().next(); }, " Second を再生中････"},
        {"a file from outside",
         [&] { m().openFiles({QFile::encodeName(outside)}, TfrmMain::FirstPlays::Always); },
         " Outside を再生中････"},
        {"the desktop's pause", [&] { t().pause(); }, " Outside を一時停止中"},
        {"and its play, which resumes", [&] { t().play(); }, " Outside を再生中････"},
        {"repeat one, the same track on from its start",
         [&] {
             ui().cmdRepeat->trigger();
             advance(1000);
         },
         " Outside を再生中････"},
        {"the end of a track that nothing follows",
         [&] {
             ui().cmdRepeat->trigger();
             ui().cmdContinue->trigger();
             advance(1000);
         },
         "再生が終わりました"},
        {"the end of the list",
         [&] {
             ui().cmdContinue->trigger();
             ui().cboFileName->setCurrentIndex(3);
             playAndHear();
             advance(1000);
         },
         "再生が終わりました"},
        {"Stop, which the user asked for",
         [&] {
             playAndHear();
             ui().cmdStop->click();
         },
         nullptr},
    };
    for (const auto& start : starts) {
        SCOPED_TRACE(start.start);
        bus->events.clear();
        start.act();
        if (start.told != nullptr) {
            EXPECT_TRUE(bus->waitFor([&](const auto&) { return shown() > 0; }));
        }
        QTest::qWait(300);  // anything more would have come by now
        EXPECT_EQ(shown(), start.told != nullptr ? 1 : 0);
        if (start.told != nullptr) {
            EXPECT_EQ(bus->name(notice), QString::fromUtf8(start.told));
        }
    }
}

TEST_F(ScreenReader, ReadsThePositionAsATime) {
    list(QStringLiteral("Song.wav"), 185000);
    ui().cmdPlay->click();
    advance(83400);
    m().run(&TfrmMain::tmrTimeTimer);
    EXPECT_EQ(bus->roleName(ui().tkbPosition), QStringLiteral("slider"));
    EXPECT_EQ(bus->name(ui().tkbPosition), QString::fromUtf8("再生位置"));
    EXPECT_EQ(bus->description(ui().tkbPosition), QStringLiteral("1:23 / 3:05"));
    // And no number, which screen readers would read out at every tick of the timer.
    const QStringList offered = bus->interfaces(ui().tkbPosition);
    EXPECT_TRUE(offered.contains(QStringLiteral("org.a11y.atspi.Accessible")))
        << offered.join(u' ').toStdString();
    EXPECT_FALSE(offered.contains(QStringLiteral("org.a11y.atspi.Value")));
}

}  // namespace
}  // namespace tunelet
