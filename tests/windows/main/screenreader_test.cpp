// What a screen reader hears and finds, read over the desktop's accessibility bus as a screen
// reader reads it.
#include "support/atspibus.h"
#include "support/windowtest.h"
#include "windows/common/statusbar.h"
#include "windows/common/trackbar.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

namespace tunelet {
namespace {

class ScreenReader : public testing::WindowTest {
  protected:
    static void SetUpTestSuite() {
        bus = std::make_unique<testing::AtSpiBus>();
        ASSERT_TRUE(bus->connected()) << "the program did not join the accessibility bus";
    }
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
    w.setup().close();
}

TEST_F(ScreenReader, ReadsThePositionAsATime) {
    list(QStringLiteral("Song.wav"), 185000);
    ui().cmdPlay->click();
    advance(83400);
    m().run(&TfrmMain::tmrTimeTimer);
    EXPECT_EQ(bus->roleName(ui().tkbPosition), QStringLiteral("slider"));
    EXPECT_EQ(bus->name(ui().tkbPosition), QString::fromUtf8("再生位置"));
    EXPECT_EQ(bus->description(ui().tkbPosition), QStringLiteral("1:23 / 3:05"));
}

}  // namespace
}  // namespace tunelet
