/*
 * Checks that the callback given to AfterFirstPaint runs a single time, after its window has
 * received a paint event, and not while the window is still hidden.
 */
#include "windows/common/afterfirstpaint.h"

#include <QCoreApplication>
#include <QWidget>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace tunelet {
namespace {

TEST(AfterFirstPaint, RunsOnceBehindTheWindowsFirstPaintAndNeverBefore) {
    QWidget window;
    window.resize(100, 50);
    int runs = 0;
    bool paintedFirst = false;
    struct PaintSeen : QObject {
        bool* seen;
        explicit PaintSeen(bool* s) : seen(s) {}
        bool eventFilter(QObject* /*watched*/, QEvent* event) override {
            *seen = *seen || event->type() == QEvent::Paint;
            // The filter only watches; returning true would keep the event from the window.
            return false;
        }
    } paintSeen(&paintedFirst);
    window.installEventFilter(&paintSeen);
    AfterFirstPaint afterPaint(&window, [&] {
        EXPECT_TRUE(paintedFirst);
        ++runs;
    });

    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 0);  // not shown, not painted

    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_TRUE(QTest::qWaitFor([&] { return runs == 1; }));

    // Painting again and showing again could each trigger a second run, and the wait gives a
    // queued one time to arrive.
    window.repaint();
    window.hide();
    window.show();
    QTest::qWait(50);
    EXPECT_EQ(runs, 1);
}

}  // namespace
}  // namespace tunelet
