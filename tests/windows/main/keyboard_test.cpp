// The keyboard: seeking with the keys on the position bar, through the bar's own handler as a
// drag seeks; the media keys; the pop-up menu's keys.
#include "support/windowtest.h"
#include "windows/common/trackbar.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <initializer_list>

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

// Paused, the bar still moves the track, by the same handler as a drag: the place it is held at.
TEST_F(KeyboardSeeking, WhilePausedTheKeysMoveWhereTheTrackIsHeld) {
    list(QStringLiteral("Long.wav"), 20000);
    ui().cmdPlay->click();
    advance(6000);
    m().run(&TfrmMain::pauseTrack);
    ASSERT_EQ(t().status(), PlayStatus::Paused);
    TrackBar* bar = ui().tkbPosition;
    ASSERT_EQ(bar->value(), 6000);
    bar->setFocus();
    QSignalSpy seeks(&t(), &Transport::seeked);
    QTest::keyClick(bar, Qt::Key_PageUp);
    ASSERT_EQ(seeks.size(), 1);
    EXPECT_EQ(seeks.at(0).at(0).toInt(), 11000);
    advance(1000);
    EXPECT_EQ(t().positionMs(), 11000) << "moved, and held there";
    EXPECT_EQ(t().status(), PlayStatus::Paused);
    EXPECT_EQ(w.panel(0), QStringLiteral(" Long を一時停止中"));
    m().run(&TfrmMain::resumeTrack);
    advance(500);
    EXPECT_EQ(t().positionMs(), 11500);
    EXPECT_EQ(t().status(), PlayStatus::Playing);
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

using WindowKeys = testing::WindowTest;

// Pressed on the window, whatever control has the focus, a media key does what the desktop's
// media controls do.
TEST_F(WindowKeys, MediaKeysDoWhatTheDesktopsControlsDo) {
    list(QStringLiteral("a.wav"), 3000);
    list(QStringLiteral("b.wav"), 3000);
    const QString playingA = QStringLiteral(" a を再生中････");
    const QString pausedA = QStringLiteral(" a を一時停止中");
    using enum PlayStatus;
    const struct {
        Qt::Key key;
        QWidget* focus;
        PlayStatus status;
        const char* title;
        QString panel;
    } presses[] = {
        {Qt::Key_MediaNext, ui().cmdFind, Stopped, "", {}},  // disabled before a play
        {Qt::Key_MediaPause, ui().cmdPlay, Stopped, "", {}},
        {Qt::Key_MediaPlay, ui().cmdPlay, Playing, "a", playingA},
        {Qt::Key_MediaPlay, ui().cboFileName, Paused, "a", pausedA},  // one key for both
        {Qt::Key_MediaTogglePlayPause, ui().cmdFind, Playing, "a", playingA},
        {Qt::Key_MediaPause, ui().txtFilePath, Paused, "a", pausedA},
        {Qt::Key_MediaPause, ui().cmdPlay, Paused, "a", pausedA},
        {Qt::Key_MediaTogglePlayPause, ui().tkbPosition, Playing, "a", playingA},
        {Qt::Key_MediaStop, ui().cmdStop, Stopped, "a", {}},
        {Qt::Key_MediaNext, ui().cmdPlay, Playing, "b", QStringLiteral(" b を再生中････")},
        {Qt::Key_MediaPrevious, ui().cmdPlay, Playing, "a", playingA},
    };
    for (const auto& p : presses) {
        SCOPED_TRACE(QKeySequence(p.key).toString().toStdString());
        if (p.focus->isEnabled()) {
            p.focus->setFocus();
        }
        // No text: a media key types none (and QTest has none for it).
        QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), p.key, QString(),
                            Qt::NoModifier);
        w.processEvents();
        EXPECT_EQ(t().status(), p.status);
        EXPECT_EQ(t().track() ? t().track()->displayName : QString(), QString::fromUtf8(p.title));
        EXPECT_EQ(w.panel(0), p.panel);
    }
    EXPECT_TRUE(w.dialogs.texts(testing::ScriptedDialogs::Kind::Error).isEmpty());
}

// Shift+F10 opens the pop-up menu as the Menu key does, beside the control with the focus.
TEST_F(WindowKeys, ShiftF10OpensThePopUpMenuAtTheFocus) {
    list(QStringLiteral("a.wav"), 300);
    for (QWidget* focus : std::initializer_list<QWidget*>{ui().cmdFind, ui().cboFileName,
                                                          ui().txtFilePath, ui().cmdPlay}) {
        SCOPED_TRACE(focus->objectName().toStdString());
        focus->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), focus);
        QTest::keyClick(focus, Qt::Key_F10, Qt::ShiftModifier);
        ASSERT_TRUE(ui().PopupMenu1->isVisible());
        EXPECT_TRUE(
            QRect(focus->mapToGlobal(QPoint(0, 0)), focus->size()).contains(ui().PopupMenu1->pos()))
            << "at the focus";
        // The menu works from the keyboard too: Escape closes it, nothing run.
        QTest::keyClick(ui().PopupMenu1, Qt::Key_Escape);
        EXPECT_FALSE(ui().PopupMenu1->isVisible());
    }
    QTest::keyClick(ui().cmdFind, Qt::Key_F10);  // without Shift: nothing
    EXPECT_FALSE(ui().PopupMenu1->isVisible());
    EXPECT_TRUE(w.dialogs.shown.size() == 1) << "only the Open of the listing";
}

}  // namespace
}  // namespace tunelet
