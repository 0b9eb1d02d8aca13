// The lyrics window follows the track that plays on the manual clock: its line and sung part at
// chosen times, after seeks, Next, a repeat and continuous play; it says when there are no words;
// it places itself as the Setup window does and keeps its place in setup.ini.
#include "engine/lyrics.h"
#include "support/accessibilityevents.h"
#include "support/media_fixtures.h"
#include "support/windowtest.h"
#include "windows/lyrics/lyricline.h"

#include <QAccessible>
#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace tunelet {
namespace {

using testing::midiFile;
using testing::MidiTrack;

constexpr std::uint16_t kDivision = 100;  // 5 ms a tick at the default tempo
constexpr std::uint8_t kText = 0x01;
constexpr std::uint8_t kTrackName = 0x03;
constexpr std::uint8_t kLyric = 0x05;

// What the window shows: the title, the line with its sung part in brackets, the next line.
struct Shown {
    QString title;
    QString line;
    QString next;
    bool operator==(const Shown&) const = default;
};

void PrintTo(const Shown& s, std::ostream* out) {
    *out << '{' << s.title.toStdString() << " | " << s.line.toStdString() << " | "
         << s.next.toStdString() << '}';
}

Shown sung(const QString& title, const QString& line, int sungChars, const QString& next) {
    return {title, QLatin1Char('[') + line.left(sungChars) + QLatin1Char(']') + line.mid(sungChars),
            next};
}

class LyricsWindowTest : public testing::WindowTest {
  protected:
    LyricsWindow& l() { return w.lyrics(); }

    // What the window shows now, once it has looked at the position: its wake, due when the next
    // syllable is, would run the same on a sound card's clock.
    Shown shown() {
        l().follow();
        const QString line = l().lblLine->text();
        const int sungChars = l().lblLine->sungChars();
        return {l().lblTitle->text(),
                QLatin1Char('[') + line.left(sungChars) + QLatin1Char(']') + line.mid(sungChars),
                l().lblNext->text()};
    }
    // How long until the window wakes by itself; -1 when it does not.
    int wakeInMs() {
        auto* wake = l().findChild<QTimer*>(QStringLiteral("wake"));
        return wake != nullptr && wake->isActive() ? wake->interval() : -1;
    }

    QByteArray listMidi(const QString& name, const QByteArray& bytes) {
        const QString path = music.filePath(name);
        testing::writeBytes(path, bytes);
        w.open(QFile::encodeName(path));
        return QFile::encodeName(path);
    }
    void openLyrics() { ui().cmdLyrics->trigger(); }
};

// A Soft Karaoke file of 3 s: "Hello" (Hel at 500, lo at 1000), "world" at 1500, then a new
// paragraph "Next page" (Next at 2000, page at 2500).
QByteArray karaoke() {
    MidiTrack words;
    words.meta(0, kTrackName, "Words")
        .meta(0, kText, "@KMIDI KARAOKE FILE")
        .meta(0, kText, "@TSong of words")
        .meta(100, kText, "\\Hel")
        .meta(100, kText, "lo")
        .meta(100, kText, "/world")
        .meta(100, kText, "\\Next")
        .meta(100, kText, " page")
        .endOfTrack(100);
    return midiFile(kDivision,
                    {MidiTrack().noteOn(0, 0, 60).noteOff(100, 0, 60).chunk(), words.chunk()});
}

// Lyric events in Shift-JIS, 1 s long: さくら (さ く ら at 0, 200, 400, then a line end), 咲いた at
// 600; the first track names the song 春の歌.
QByteArray lyricEvents() {
    MidiTrack words;
    words.meta(0, kLyric, QByteArray::fromHex("82b3"))
        .meta(40, kLyric, QByteArray::fromHex("82ad"))
        .meta(40, kLyric, QByteArray::fromHex("82e70d"))
        .meta(40, kLyric, QByteArray::fromHex("8de782a282bd"))
        .endOfTrack(80);
    return midiFile(
        kDivision,
        {MidiTrack().meta(0, kTrackName, QByteArray::fromHex("8f7482cc89cc")).endOfTrack(0).chunk(),
         words.chunk()});
}

TEST_F(LyricsWindowTest, FollowsTheLinesAndTheirSungPartsThroughSeeksAndNext) {
    listMidi(QStringLiteral("words.kar"), karaoke());
    listMidi(QStringLiteral("sakura.mid"), lyricEvents());
    openLyrics();
    ASSERT_TRUE(l().isVisible());
    EXPECT_EQ(l().lblLine->text(), QStringLiteral("再生している曲はありません"));

    ui().cmdPlay->click();
    const QString title = QStringLiteral("Song of words");
    EXPECT_EQ(shown(), sung(title, QStringLiteral("Hello"), 0, QStringLiteral("world")));
    EXPECT_EQ(wakeInMs(), 500);
    advance(499);
    EXPECT_EQ(shown(), sung(title, QStringLiteral("Hello"), 0, QStringLiteral("world")));
    EXPECT_EQ(wakeInMs(), 1);
    advance(1);
    EXPECT_EQ(shown(), sung(title, QStringLiteral("Hello"), 3, QStringLiteral("world")));
    EXPECT_EQ(wakeInMs(), 500);
    advance(500);
    EXPECT_EQ(shown(), sung(title, QStringLiteral("Hello"), 5, QStringLiteral("world")));
    advance(500);
    EXPECT_EQ(shown(), sung(title, QStringLiteral("world"), 5, QStringLiteral("Next page")));

    // A seek is followed at once, forwards and back.
    m().movePositionBar(2600);
    EXPECT_EQ(shown(), sung(title, QStringLiteral("Next page"), 9, QString()));
    EXPECT_EQ(wakeInMs(), -1);  // nothing more to sing
    m().movePositionBar(1200);
    EXPECT_EQ(shown(), sung(title, QStringLiteral("Hello"), 5, QStringLiteral("world")));
    EXPECT_EQ(wakeInMs(), 300);

    ui().cmdNext->click();
    const QString spring = QStringLiteral("春の歌");
    EXPECT_EQ(shown(), sung(spring, QStringLiteral("さくら"), 1, QStringLiteral("咲いた")));
    advance(400);
    EXPECT_EQ(shown(), sung(spring, QStringLiteral("さくら"), 3, QStringLiteral("咲いた")));
    advance(200);
    EXPECT_EQ(shown(), sung(spring, QStringLiteral("咲いた"), 3, QString()));

    // Stopped: back at the start, where the first syllable is, and the window sleeps.
    ui().cmdStop->click();
    EXPECT_EQ(shown(), sung(spring, QStringLiteral("さくら"), 1, QStringLiteral("咲いた")));
    EXPECT_EQ(wakeInMs(), -1);
}

TEST_F(LyricsWindowTest, WokenBeforeThePositionHasMovedItLooksAgainSoonNotAWholeWaitLater) {
    listMidi(QStringLiteral("words.kar"), karaoke());
    openLyrics();
    ui().cmdPlay->click();
    advance(480);
    l().follow();
    ASSERT_EQ(wakeInMs(), 20);
    // The manual clock stands still, as a sound card's position does between two blocks: the
    // wake finds the syllable not reached yet.
    auto* wake = l().findChild<QTimer*>(QStringLiteral("wake"));
    QSignalSpy woke(wake, &QTimer::timeout);
    ASSERT_TRUE(woke.wait(10000));
    EXPECT_EQ(wakeInMs(), 4);
    EXPECT_EQ(l().lblLine->sungChars(), 0);
    advance(20);
    l().follow();  // not a wake: the next wait is a whole one again
    EXPECT_EQ(wakeInMs(), 500);
}

TEST_F(LyricsWindowTest, StartsOverWithARepeatAndTakesTheNextTrackOfContinuousPlay) {
    listMidi(QStringLiteral("words.kar"), karaoke());
    listMidi(QStringLiteral("sakura.mid"), lyricEvents());
    openLyrics();
    ui().cmdRepeat->trigger();
    ui().cmdPlay->click();
    advance(2700);
    EXPECT_EQ(shown(),
              sung(QStringLiteral("Song of words"), QStringLiteral("Next page"), 9, QString()));
    advance(300);  // the end: the same track again from its start
    EXPECT_EQ(shown(), sung(QStringLiteral("Song of words"), QStringLiteral("Hello"), 0,
                            QStringLiteral("world")));
    EXPECT_EQ(wakeInMs(), 500);

    ui().cmdRepeat->trigger();
    ui().cmdContinue->trigger();
    advance(3000);  // the end: the next track
    EXPECT_EQ(shown(), sung(QStringLiteral("春の歌"), QStringLiteral("さくら"), 1,
                            QStringLiteral("咲いた")));
    EXPECT_EQ(wakeInMs(), 200);
}

TEST_F(LyricsWindowTest, HostileWordsShowPlainAndBounded) {
    // A .kar file of 100,000 syllables 1 ms apart with no line end, each with controls,
    // bidirectional overrides and what would be markup elsewhere.
    MidiTrack words;
    words.meta(0, kText, "@KMIDI KARAOKE FILE");
    for (int i = 0; i < 100000; ++i) {
        words.meta(1, kText, QStringLiteral("<i>\u202E\u0007x\u2066&amp;").toUtf8());
    }
    MidiTrack named;
    named.meta(0, kTrackName, QStringLiteral("\u202Etitle\u0000\r\nline").toUtf8()).endOfTrack(0);
    listMidi(QStringLiteral("hostile.kar"),
             midiFile(kDivision * 5, {named.chunk(), words.chunk()}));
    openLyrics();
    ui().cmdPlay->click();
    advance(20000);
    const Shown now = shown();
    EXPECT_EQ(now.title, QStringLiteral("title line"));
    const QString line = l().lblLine->text();
    EXPECT_LE(line.size(), media::Lyrics::kMaxLineChars);
    EXPECT_TRUE(line.startsWith(QStringLiteral("<i>x&amp;<i>x&amp;"))) << line.toStdString();
    for (const QString& text : {line, l().lblNext->text()}) {
        EXPECT_FALSE(text.contains(QChar(0x202E)) || text.contains(QChar(0x2066)) ||
                     text.contains(QChar(0x07)));
    }
    EXPECT_EQ(wakeInMs(), 1);
}

TEST(LyricsWindowReader, HearsEachNewLineOnceNotEachSyllable) {
    testing::AccessibilityEvents accessibility;
    testing::Windows w;
    w.show();
    QTemporaryDir music;
    const QString path = music.filePath(QStringLiteral("words.kar"));
    testing::writeBytes(path, karaoke());
    w.open(QFile::encodeName(path));
    w.ui().cmdLyrics->trigger();
    w.ui().cmdPlay->click();
    LyricLine* line = w.lyrics().lblLine;
    QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(line);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->role(), QAccessible::StatusBar);
    EXPECT_EQ(reader->text(QAccessible::Name), QStringLiteral("歌詞"));
    accessibility.events.clear();
    for (const int ms : {500, 500, 500}) {  // Hel, lo, then the next line
        w.advance(ms);
        w.lyrics().follow();
    }
    EXPECT_EQ(accessibility.take(QAccessible::DescriptionChanged, line), 1);
    EXPECT_EQ(reader->text(QAccessible::Description), QStringLiteral("world"));
    ASSERT_NE(reader->textInterface(), nullptr);
    EXPECT_EQ(reader->textInterface()->text(0, reader->textInterface()->characterCount()),
              QStringLiteral("world"));
}

QByteArray settings(const char* front, const QByteArray& lyricsPlace = {}) {
    return QByteArray(
               "[SETUP]\nTOP=40\nLEFT=50\nFTYPE=0\nCPLY=0\nRPLY=0\nARPLY=0\nDIR=/m/\n"
               "FAUTO=0\nPAUTO=0\nFRONT=") +
           front + "\n" + lyricsPlace;
}

TEST(LyricsWindowPlace, FirstOnTheMainWindowsCornerThenWhereItWasClosedOnTopAsFrontSays) {
    QByteArray ini;
    {
        testing::Windows w;
        w.writeIni(settings("0"));
        w.show();
        w.ui().cmdLyrics->trigger();
        EXPECT_EQ(w.lyrics().pos(), w.main().pos());
        EXPECT_FALSE(w.lyrics().windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        w.lyrics().move(300, 200);
        w.lyrics().resize(500, 220);
        w.lyrics().close();
        ini = w.readIni();
    }
    EXPECT_TRUE(ini.contains("LYRICSLEFT=300\n") && ini.contains("LYRICSTOP=200\n") &&
                ini.contains("LYRICSWIDTH=500\n") && ini.contains("LYRICSHEIGHT=220\n"))
        << ini.toStdString();

    testing::Windows w;
    w.writeIni(ini.replace("FRONT=0", "FRONT=1"));
    w.show();
    w.ui().cmdLyrics->trigger();
    EXPECT_EQ(w.lyrics().pos(), QPoint(300, 200));
    EXPECT_EQ(w.lyrics().size(), QSize(500, 220));
    EXPECT_TRUE(w.lyrics().windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // Still open when the main window closes: the program ends all the same (its event loop
    // returns, as when it is the last window), and this window's place is stored with the main
    // window's.
    w.lyrics().move(320, 210);
    QTimer::singleShot(0, &w.main(), [&w] { w.main().close(); });
    QTimer stillRunning;
    stillRunning.setSingleShot(true);
    QObject::connect(&stillRunning, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    stillRunning.start(10000);
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_TRUE(w.readIni().contains("LYRICSLEFT=320\n"));
}

TEST(LyricsWindowPlace, AStoredSizeNoWindowCouldHaveIsBounded) {
    testing::Windows w;
    w.writeIni(
        settings("0", "LYRICSLEFT=10\nLYRICSTOP=20\nLYRICSWIDTH=-5\nLYRICSHEIGHT=99999999\n"));
    w.show();
    w.ui().cmdLyrics->trigger();
    EXPECT_EQ(w.lyrics().pos(), QPoint(10, 20));
    EXPECT_EQ(w.lyrics().width(), w.lyrics().minimumWidth());
    EXPECT_LE(w.lyrics().height(), 8192);
}

TEST_F(LyricsWindowTest, SaysPlainlyWhenATrackHasNoWordsAndSleepsWhileHidden) {
    list(QStringLiteral("Tone.wav"), 1000);
    listMidi(QStringLiteral("words.kar"), karaoke());
    openLyrics();
    ui().cmdPlay->click();
    EXPECT_EQ(shown(), (Shown{QStringLiteral("Tone"),
                              QStringLiteral("[]この曲には歌詞がありません"), QString()}));
    EXPECT_EQ(wakeInMs(), -1);

    ui().cmdNext->click();
    EXPECT_EQ(wakeInMs(), 500);
    l().close();
    EXPECT_EQ(wakeInMs(), -1);
    advance(600);
    EXPECT_EQ(wakeInMs(), -1);
    m().movePositionBar(100);
    EXPECT_EQ(wakeInMs(), -1);
}

}  // namespace
}  // namespace tunelet
