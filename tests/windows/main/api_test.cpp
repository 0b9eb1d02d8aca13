// The main window's way in for other windows, and what it publishes into the transport model after
// each command: what plays, and the signals that follow each change.
#include "platform/error.h"
#include "support/windowtest.h"
#include "windows/common/trackbar.h"

#include <QAction>
#include <QFile>
#include <QPushButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace tunelet {
namespace {

using testing::ScriptedDialogs;
using Controls = TransportControls;

using MainWindowApi = testing::WindowTest;

// What plays, less what its file says of itself (the file texts' tests look at that).
std::optional<Track> named(std::optional<Track> track) {
    if (track) {
        track->texts.reset();
    }
    return track;
}

TEST_F(MainWindowApi, SaysWhatPlaysAndSignalsEachChangeOnce) {
    const QByteArray first = list(QStringLiteral("t0.wav"), 300);
    const QByteArray second = list(QStringLiteral("t1.wav"), 400);
    QSignalSpy playing(&t(), &Transport::statusChanged);
    QSignalSpy track(&t(), &Transport::trackChanged);
    QSignalSpy controls(&t(), &Transport::controlsChanged);
    EXPECT_FALSE(t().track());
    EXPECT_FALSE(t().playing());
    EXPECT_EQ(t().controls(), (Controls{false, true, false, true, false}));

    ui().cmdPlay->click();
    EXPECT_TRUE(t().playing());
    EXPECT_EQ(named(t().track()), (Track{QStringLiteral("t0"), first, 300, 1, nullptr}));
    EXPECT_EQ(t().controls(), (Controls{false, true, true, true, true}));
    EXPECT_EQ(playing.count(), 1);
    EXPECT_EQ(track.count(), 1);
    EXPECT_EQ(controls.count(), 1);
    advance(120);
    EXPECT_EQ(t().positionMs(), 120);

    ui().cmdNext->click();
    EXPECT_EQ(named(t().track()), (Track{QStringLiteral("t1"), second, 400, 2, nullptr}));
    EXPECT_EQ(t().controls(), (Controls{true, true, false, true, true}));
    EXPECT_EQ(playing.count(), 1);
    EXPECT_EQ(track.count(), 2);
    EXPECT_EQ(controls.count(), 2);

    advance(400);  // the end, with no play mode: stopped, the track still the one last started
    EXPECT_FALSE(t().playing());
    EXPECT_EQ(t().positionMs(), 0);
    EXPECT_EQ(t().track()->start, 2);
    EXPECT_FALSE(t().controls().position);
    EXPECT_EQ(playing.count(), 2);
    EXPECT_EQ(track.count(), 2);
    EXPECT_EQ(controls.count(), 3);

    ui().cmdClear->click();
    EXPECT_FALSE(t().track());
    EXPECT_EQ(t().positionMs(), 0);
    EXPECT_EQ(t().controls(), Controls{});
    EXPECT_EQ(track.count(), 3);
}

TEST_F(MainWindowApi, TheBarSeeksLikeTheUsersAndEveryJumpIsSignalled) {
    list(QStringLiteral("t0.wav"), 500);
    ui().cmdRepeat->trigger();
    QSignalSpy seeked(&t(), &Transport::seeked);
    m().movePositionBar(100);  // disabled before a track starts
    EXPECT_EQ(seeked.count(), 0);
    EXPECT_EQ(ui().tkbPosition->value(), 0);

    ui().cmdPlay->click();
    m().movePositionBar(200);
    EXPECT_EQ(ui().tkbPosition->value(), 200);
    EXPECT_EQ(t().positionMs(), 200);
    m().movePositionBar(500);  // the right end starts the track over
    EXPECT_EQ(t().positionMs(), 0);
    advance(500);  // repeat one starts it over too, without opening it again
    EXPECT_EQ(t().positionMs(), 0);
    EXPECT_EQ(t().track()->start, 1);
    ASSERT_EQ(seeked.count(), 3);
    EXPECT_EQ(seeked[0][0].toInt(), 200);
    EXPECT_EQ(seeked[1][0].toInt(), 0);
    EXPECT_EQ(seeked[2][0].toInt(), 0);

    ui().cmdPlay->click();  // Play opens it again: a new start of the same file
    EXPECT_EQ(t().track()->start, 2);
    EXPECT_EQ(seeked.count(), 3);
}

TEST_F(MainWindowApi, AGuardedCommandThatFailsIsShownAndWhatItChangedIsSignalled) {
    list(QStringLiteral("t0.wav"), 300);
    list(QStringLiteral("t1.wav"), 300);
    ui().cmdPlay->click();
    QFile::remove(music.filePath(QStringLiteral("t1.wav")));
    QSignalSpy playing(&t(), &Transport::statusChanged);
    QSignalSpy track(&t(), &Transport::trackChanged);
    m().run(&TfrmMain::cmdNextClick);
    EXPECT_EQ(w.dialogs.texts(ScriptedDialogs::Kind::Error).size(), 1);
    EXPECT_FALSE(t().playing());
    EXPECT_FALSE(t().track());
    EXPECT_EQ(playing.count(), 1);
    EXPECT_EQ(track.count(), 1);

    m().runGuarded([] { throw Error(QStringLiteral("No MCI device open")); });
    EXPECT_EQ(w.dialogs.texts(ScriptedDialogs::Kind::Error).last(),
              QStringLiteral("No MCI device open."));
    m().run(&TfrmMain::cmdBackClick);  // the program goes on
    EXPECT_TRUE(t().playing());
    EXPECT_EQ(t().track()->displayName, QStringLiteral("t0"));
}

}  // namespace
}  // namespace tunelet
