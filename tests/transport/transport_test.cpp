// The transport model as the window publishes it and as callers from outside drive it: through
// its intents, which wait their turn and run the window's handlers as clicks do.
#include "transport/transport.h"
#include "support/windowtest.h"

#include <QAction>
#include <QDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace tunelet {
namespace {

using namespace std::chrono_literals;
using TransportModel = testing::WindowTest;

TEST_F(TransportModel, IntentsRunLaterAndOnlyWhileTheirControlIsEnabled) {
    list(QStringLiteral("a.wav"), 300);
    list(QStringLiteral("b.wav"), 300);
    struct Step {
        const char* what;
        std::function<bool(Transport&)> intent;
        PlayStatus status;
        int start;  // of the track the player holds; 0 for none
        const char* title;
    };
    using enum PlayStatus;
    const Step steps[] = {
        {"next before a start: disabled", &Transport::next, Stopped, 0, ""},
        {"pause before a start: nothing", &Transport::pause, Stopped, 0, ""},
        {"play", &Transport::play, Playing, 1, "a"},
        {"play while playing: no restart", &Transport::play, Playing, 1, "a"},
        {"previous at the first: disabled", &Transport::previous, Playing, 1, "a"},
        {"next", &Transport::next, Playing, 2, "b"},
        {"next at the last: disabled", &Transport::next, Playing, 2, "b"},
        {"play-pause while playing pauses", &Transport::playPause, Paused, 2, "b"},
        {"pause while paused: nothing", &Transport::pause, Paused, 2, "b"},
        {"play-pause while paused plays on", &Transport::playPause, Playing, 2, "b"},
        {"pause", &Transport::pause, Paused, 2, "b"},
        {"play while paused plays on", &Transport::play, Playing, 2, "b"},
        {"pause again", &Transport::pause, Paused, 2, "b"},
        {"stop while paused", &Transport::stop, Stopped, 2, "b"},
        {"pause while stopped: nothing", &Transport::pause, Stopped, 2, "b"},
        {"play-pause while stopped plays", &Transport::playPause, Playing, 3, "b"},
        {"previous", &Transport::previous, Playing, 4, "a"},
        {"pause on the first", &Transport::pause, Paused, 4, "a"},
        {"next while paused plays the next", &Transport::next, Playing, 5, "b"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        const TransportState before = t().state();
        ASSERT_TRUE(s.intent(t()));
        EXPECT_EQ(t().state(), before) << "ran inside the call";
        w.processEvents();
        EXPECT_EQ(t().status(), s.status);
        EXPECT_EQ(t().track() ? t().track()->start : 0, s.start);
        EXPECT_EQ(t().track() ? t().track()->displayName : QString(), QString::fromUtf8(s.title));
    }
    EXPECT_TRUE(w.dialogs.texts(testing::ScriptedDialogs::Kind::Error).isEmpty());
}

TEST_F(TransportModel, SeekingMovesOnlyATrackThatPlaysAndStaysWithinIt) {
    list(QStringLiteral("a.wav"), 1000);
    list(QStringLiteral("b.wav"), 500);
    (void)t().setPosition(0, 100ms);  // nothing plays
    w.processEvents();
    EXPECT_EQ(t().positionMs(), 0);
    ui().cmdPlay->click();
    const int start = t().track()->start;
    struct Step {
        const char* what;
        std::function<bool(Transport&)> intent;
        int positionMs;
        const char* title;
    };
    const Step steps[] = {
        {"set", [start](Transport& x) { return x.setPosition(start, 400ms); }, 400, "a"},
        {"set, another track's start",
         [start](Transport& x) { return x.setPosition(start + 1, 100ms); }, 400, "a"},
        {"set before the start", [start](Transport& x) { return x.setPosition(start, -1us); }, 400,
         "a"},
        {"set past the end", [start](Transport& x) { return x.setPosition(start, 1000ms + 1us); },
         400, "a"},
        {"set at the very end starts over",
         [start](Transport& x) { return x.setPosition(start, 1000ms); }, 0, "a"},
        {"by an offset", [](Transport& x) { return x.seekBy(550ms); }, 550, "a"},
        {"back past the start", [](Transport& x) { return x.seekBy(-10s); }, 0, "a"},
        {"past the end: the next track", [](Transport& x) { return x.seekBy(2s); }, 0, "b"},
        {"past the end of the last: nothing", [](Transport& x) { return x.seekBy(2s); }, 0, "b"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        ASSERT_TRUE(s.intent(t()));
        w.processEvents();
        EXPECT_EQ(t().positionMs(), s.positionMs);
        EXPECT_EQ(t().track()->displayName, QString::fromUtf8(s.title));
        EXPECT_TRUE(t().playing());
    }
}

TEST_F(TransportModel, AnIntentWaitsWhileACommandWaitsInABox) {
    list(QStringLiteral("a.wav"), 300);
    QDialog box;  // a question of a command, waiting for its user
    bool waited = false;
    QTimer::singleShot(0, &box, [&] {
        ASSERT_TRUE(t().runningCommand());
        (void)t().play();
        w.processEvents();
        waited = !t().playing();
        box.reject();
    });
    m().runGuarded([&] { box.exec(); });
    EXPECT_TRUE(waited);
    EXPECT_FALSE(t().runningCommand());
    w.processEvents();
    EXPECT_TRUE(t().playing());
}

TEST_F(TransportModel, PublishesTheModesAndTheListAndSignalsOnlyWhatChanged) {
    QSignalSpy modes(&t(), &Transport::modesChanged);
    QSignalSpy entries(&t(), &Transport::listChanged);
    QSignalSpy status(&t(), &Transport::statusChanged);
    QSignalSpy volume(&t(), &Transport::volumeChanged);
    list(QStringLiteral("a.wav"), 300);
    EXPECT_EQ(t().count(), 1);
    EXPECT_EQ(t().selected(), 0);
    list(QStringLiteral("b.wav"), 300);
    EXPECT_EQ(t().count(), 2);
    EXPECT_EQ(entries.count(), 2);

    ui().cmdContinue->trigger();
    EXPECT_EQ(t().modes(), (PlayModes{true, false, false}));
    ui().cmdAllRepeat->trigger();
    ui().cmdRepeat->trigger();
    EXPECT_EQ(t().modes(), (PlayModes{true, true, true}));
    ui().cmdContinue->trigger();  // repeat all goes off with it
    EXPECT_EQ(t().modes(), (PlayModes{false, true, false}));
    EXPECT_EQ(modes.count(), 4);
    EXPECT_EQ(entries.count(), 2);

    ui().cmdClear->click();
    EXPECT_EQ(t().count(), 0);
    EXPECT_EQ(t().selected(), -1);
    EXPECT_EQ(entries.count(), 3);
    EXPECT_EQ(modes.count(), 4);
    EXPECT_EQ(status.count(), 0);
    EXPECT_EQ(t().status(), PlayStatus::Stopped);
    EXPECT_EQ(t().volume(), 1.0);
    EXPECT_EQ(volume.count(), 0);
}

TEST_F(TransportModel, FilesFromOutsideRaiseTheWindowWhenAskedAndPlayTheFirst) {
    const QByteArray a = w.listWav(music.path(), QStringLiteral("a.wav"), 300);
    ui().cmdClear->click();
    m().showMinimized();
    ASSERT_TRUE(t().openFiles({a}));
    w.processEvents();
    EXPECT_TRUE(m().isMinimized());
    EXPECT_TRUE(t().playing());

    ASSERT_TRUE(t().openFiles({a}, Transport::Raise::First));
    w.processEvents();
    EXPECT_FALSE(m().isMinimized());
    EXPECT_EQ(t().count(), 2);
    EXPECT_EQ(t().selected(), 1);
}

TEST_F(TransportModel, QuitEndsAtOnceThroughTheEndingElseRunsExit) {
    int endings = 0;
    t().setEnding([&] { ++endings; });
    QDialog box;
    QTimer::singleShot(0, &box, [&] {
        t().quit();
        w.processEvents();
        EXPECT_EQ(endings, 1) << "ending waits for no box";
        box.reject();
    });
    m().runGuarded([&] { box.exec(); });
    EXPECT_EQ(endings, 1);
    EXPECT_TRUE(m().isVisible());

    t().setEnding({});
    m().move(321, 123);
    t().quit();
    w.processEvents();
    EXPECT_FALSE(m().isVisible());
    EXPECT_TRUE(w.readIni().contains("\nLEFT=321\n"));
}

}  // namespace
}  // namespace tunelet
