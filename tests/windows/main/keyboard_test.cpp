// Seeking with the keys on the position bar, through the bar's own handler as a drag seeks.
#include "support/windowtest.h"
#include "windows/common/trackbar.h"

#include <QAccessible>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace tunelet {
namespace {

class KeyboardSeeking : public testing::WindowTest {};

TEST_F(KeyboardSeeking, KeysMoveWholeSecondsAndEndsThroughTheBarsHandler) {
    list(QStringLiteral("Long.wav"), 20000);
    ui().cmdPlay->click();
    TrackBar* bar = ui().tkbPosition;
    bar->setFocus();
    const struct {
        const char* name;
        int key;
        int expectedMs;  // where the bar stands and the player plays from afterwards
    } presses[] = {
        {"Right", Qt::Key_Right, 7000},     {"Left", Qt::Key_Left, 6000},
        {"Page Up", Qt::Key_PageUp, 11000}, {"Page Down", Qt::Key_PageDown, 6000},
        {"Up", Qt::Key_Up, 7000},           {"Home", Qt::Key_Home, 0},
    };
    for (const auto& press : presses) {
        SCOPED_TRACE(press.name);
        if (press.key == Qt::Key_Right) {
            // The bar stands where the last tick put it.
            advance(6000);
            m().run(&TfrmMain::tmrTimeTimer);
            ASSERT_EQ(bar->value(), 6000);
        }
        QSignalSpy seeks(&t(), &Transport::seeked);
        QTest::keyClick(bar, static_cast<Qt::Key>(press.key));
        ASSERT_EQ(seeks.size(), 1);
        EXPECT_EQ(seeks.at(0).at(0).toInt(), press.expectedMs);
        EXPECT_EQ(bar->value(), press.expectedMs);
        EXPECT_EQ(t().positionMs(), press.expectedMs);
        EXPECT_TRUE(t().playing());
    }

    // End moves to the end, which, as a drag there does, plays the track from its start.
    QSignalSpy seeks(&t(), &Transport::seeked);
    QTest::keyClick(bar, Qt::Key_End);
    ASSERT_EQ(seeks.size(), 1);
    EXPECT_EQ(seeks.at(0).at(0).toInt(), 0);
    EXPECT_TRUE(t().playing());

    // Stopped, the bar is disabled and the keys seek nothing.
    ui().cmdStop->click();
    QTest::keyClick(bar, Qt::Key_Right);
    EXPECT_EQ(seeks.size(), 1);
    EXPECT_EQ(bar->value(), 0);
}

TEST_F(KeyboardSeeking, TheBarsValueReadsAsATime) {
    list(QStringLiteral("Song.wav"), 185000);
    ui().cmdPlay->click();
    advance(83400);
    m().run(&TfrmMain::tmrTimeTimer);
    QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(ui().tkbPosition);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->text(QAccessible::Value), QStringLiteral("1:23 / 3:05"));
    EXPECT_EQ(reader->text(QAccessible::Description), QStringLiteral("1:23 / 3:05"));

    TrackBar hour;
    hour.setMax(3725000);
    hour.setPosition(3599999);
    EXPECT_EQ(hour.timeText(), QStringLiteral("59:59 / 1:02:05"));
}

}  // namespace
}  // namespace tunelet
