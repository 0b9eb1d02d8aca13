// What a window tells screen readers whatever has the focus, and the controls that tell their new
// state through it: the position bar its time after the user's moves, a drop-down its item.
#include "windows/common/announcer.h"

#include "support/accessibilityevents.h"
#include "windows/common/accessibles.h"
#include "windows/common/labelledcombobox.h"
#include "windows/common/trackbar.h"

#include <QAccessible>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace tunelet {
namespace {

class Announcing : public ::testing::Test {
  protected:
    void SetUp() override {
        installAccessibles();
        announcer = new Announcer(&window);
    }

    // The notices screen readers were told of since the last call, by what each said.
    QStringList told() {
        QStringList texts;
        for (const auto& e : accessibility.events) {
            if (e.type == QAccessible::ObjectShow && e.object == announcer->notice()) {
                texts << announcer->notice()->accessibleName();
            }
        }
        accessibility.events.clear();
        return texts;
    }

    testing::AccessibilityEvents accessibility;
    QWidget window;
    Announcer* announcer = nullptr;
};

TEST_F(Announcing, SaysEachTextOnceAsANotificationInAStatusLineNeverSeen) {
    window.show();
    EXPECT_FALSE(announcer->isVisible());
    QAccessibleInterface* notice = QAccessible::queryAccessibleInterface(announcer->notice());
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->role(), QAccessible::Notification);
    ASSERT_NE(notice->parent(), nullptr);
    EXPECT_EQ(notice->parent()->role(), QAccessible::StatusBar);

    // The same text again is said again: a track that starts over.
    for (const QString& text :
         {QString::fromUtf8(" Song を再生中････"), QString::fromUtf8(" Song を再生中････"),
          QStringLiteral("0:05 / 0:20")}) {
        announcer->say(text);
        EXPECT_EQ(told(), QStringList{text});
        EXPECT_EQ(notice->text(QAccessible::Name), text);
    }
}

TEST_F(Announcing, ThePositionBarSaysItsTimeAfterTheUsersMovesOnly) {
    auto* bar = new TrackBar(&window);
    bar->speakThrough(announcer);
    bar->setMax(20000);
    window.show();
    bar->setFocus();
    const struct {
        const char* move;
        std::function<void()> act;
        QStringList told;
    } moves[] = {
        {"a timer tick", [&] { bar->setPosition(5000); }, {}},
        {"a new length", [&] { bar->setMax(30000); }, {}},
        {"Right", [&] { QTest::keyClick(bar, Qt::Key_Right); }, {QStringLiteral("0:06 / 0:30")}},
        {"Page Up", [&] { QTest::keyClick(bar, Qt::Key_PageUp); }, {QStringLiteral("0:11 / 0:30")}},
        {"Home", [&] { QTest::keyClick(bar, Qt::Key_Home); }, {QStringLiteral("0:00 / 0:30")}},
        {"a drag, said where it ends",
         [&] {
             bar->setSliderDown(true);
             bar->setSliderPosition(10000);
             bar->setSliderPosition(12000);
             bar->setSliderDown(false);
         },
         {QStringLiteral("0:12 / 0:30")}},
    };
    for (const auto& move : moves) {
        SCOPED_TRACE(move.move);
        move.act();
        EXPECT_EQ(told(), move.told);
    }

    // It offers no value: a screen reader would read it as a bare number, the timer's too.
    QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(bar);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->valueInterface(), nullptr);
    EXPECT_EQ(reader->text(QAccessible::Description), QStringLiteral("0:12 / 0:30"));
    // So Qt's bridge, which warns at each move of such a slider, is told not to.
    EXPECT_FALSE(QLoggingCategory("qt.accessibility.atspi").isWarningEnabled());
}

TEST_F(Announcing, ADropDownSaysTheItemTheUserMovesToWhileItHasTheFocus) {
    auto* box = new LabelledComboBox(&window);
    box->addItems({QStringLiteral("Morning"), QStringLiteral("Evening"), QStringLiteral("Night")});
    box->setToolTip(QStringLiteral("Morning"));
    box->speakThrough(announcer);
    auto* elsewhere = new QLineEdit(&window);
    elsewhere->move(0, 40);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    box->setFocus();
    const struct {
        const char* change;
        std::function<void()> act;
        QStringList told;
    } changes[] = {
        {"from code", [&] { box->setCurrentIndex(1); }, {}},
        {"Down", [&] { QTest::keyClick(box, Qt::Key_Down); }, {QStringLiteral("Night")}},
        {"Up", [&] { QTest::keyClick(box, Qt::Key_Up); }, {QStringLiteral("Evening")}},
        {"without the focus",
         [&] {
             elsewhere->setFocus();
             QTest::keyClick(box, Qt::Key_Up);
         },
         {}},
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.change);
        change.act();
        EXPECT_EQ(told(), change.told);
    }

    // Its item is its text, which Orca reads as a drop-down's item; not the tool tip, which would
    // say it twice.
    QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(box);
    ASSERT_NE(reader, nullptr);
    ASSERT_NE(reader->textInterface(), nullptr);
    EXPECT_EQ(reader->textInterface()->text(0, reader->textInterface()->characterCount()),
              QStringLiteral("Morning"));
    EXPECT_EQ(reader->text(QAccessible::Value), QStringLiteral("Morning"));
    EXPECT_EQ(reader->text(QAccessible::Description), QString());
}

}  // namespace
}  // namespace tunelet
