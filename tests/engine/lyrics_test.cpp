#include "engine/lyrics.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <utility>
#include <vector>

namespace tunelet::media {
namespace {

using Marks = LyricsBuilder::Marks;

Lyrics build(Marks marks, const std::vector<std::pair<int, QString>>& syllables) {
    LyricsBuilder builder(marks);
    for (const auto& [timeMs, text] : syllables) {
        builder.add(timeMs, text);
    }
    return builder.take();
}

// Each line as its text, a paragraph's first line marked with "¶".
QStringList shown(const Lyrics& lyrics) {
    QStringList lines;
    for (const Lyrics::Line& line : lyrics.lines()) {
        lines << (line.paragraph ? QStringLiteral("¶") : QString()) + line.text;
    }
    return lines;
}

struct MarksCase {
    const char* name;
    Marks marks;
    QStringList syllables;
    QStringList lines;
};

class LyricsMarks : public ::testing::TestWithParam<MarksCase> {};

TEST_P(LyricsMarks, EndLinesAndParagraphsAndAreNotShown) {
    std::vector<std::pair<int, QString>> timed;
    int timeMs = 0;
    for (const QString& syllable : GetParam().syllables) {
        timed.emplace_back(timeMs += 100, syllable);
    }
    EXPECT_EQ(shown(build(GetParam().marks, timed)), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LyricsMarks,
    ::testing::Values(
        MarksCase{"SoftKaraoke",
                  Marks::SoftKaraoke,
                  {QStringLiteral("\\Hel"), QStringLiteral("lo "), QStringLiteral("/world"),
                   QStringLiteral("\\Next"), QStringLiteral(" page\r"), QStringLiteral("end")},
                  {QStringLiteral("¶Hello"), QStringLiteral("world"), QStringLiteral("¶Next page"),
                   QStringLiteral("end")}},
        // Only the lyric events' own marks count: "\" is text there.
        MarksCase{"LyricEvents",
                  Marks::LyricEvents,
                  {QStringLiteral("a\\b"), QStringLiteral("/c\r"), QStringLiteral("d>"),
                   QStringLiteral("e\n"), QStringLiteral("<f"), QStringLiteral("g")},
                  {QStringLiteral("¶a\\b"), QStringLiteral("c"), QStringLiteral("d"),
                   QStringLiteral("¶e"), QStringLiteral("¶<fg")}},
        // Empty lines and lines of spaces vanish; a line begins with no space.
        MarksCase{"EmptyLines",
                  Marks::LyricEvents,
                  {QStringLiteral("\r\r  "), QStringLiteral(" one "), QStringLiteral("\r  \r"),
                   QStringLiteral("two")},
                  {QStringLiteral("¶one"), QStringLiteral("two")}},
        MarksCase{"Controls",
                  Marks::SoftKaraoke,
                  {QStringLiteral("\u202Ela\u0007"), QStringLiteral("\tla\u2066\uFEFF")},
                  {QStringLiteral("¶la la")}}),
    [](const auto& param) { return std::string(param.param.name); });

class LyricsInTime : public ::testing::Test {
  protected:
    // "one two" from 1000 ms (two at 1500), "three" at 3000, "four five" from 4000 (five at
    // 4000 too).
    Lyrics lyrics_ = build(Marks::LyricEvents, {{1000, QStringLiteral("one ")},
                                                {1500, QStringLiteral("two/")},
                                                {3000, QStringLiteral("three/")},
                                                {4000, QStringLiteral("four ")},
                                                {4000, QStringLiteral("five")}});
};

TEST_F(LyricsInTime, TheLineSungIsTheLastBegunAndItsSungPartEndsAtItsLastSyllableBegun) {
    struct At {
        int positionMs;
        int line;
        int sung;
        int nextChangeMs;  // -1: none
    };
    for (const At& at : {At{0, -1, 0, 1000}, At{999, -1, 0, 1000}, At{1000, 0, 4, 1500},
                         At{1499, 0, 4, 1500}, At{1500, 0, 7, 3000}, At{2999, 0, 7, 3000},
                         At{3000, 1, 5, 4000}, At{4000, 2, 9, -1}, At{99999, 2, 9, -1}}) {
        SCOPED_TRACE(at.positionMs);
        EXPECT_EQ(lyrics_.lineAt(at.positionMs), at.line);
        EXPECT_EQ(lyrics_.sungLength(at.line, at.positionMs), at.sung);
        EXPECT_EQ(lyrics_.nextChangeAfter(at.positionMs).value_or(-1), at.nextChangeMs);
    }
}

TEST_F(LyricsInTime, AsTextIsALineALineCutAtALineEnd) {
    EXPECT_EQ(lyrics_.asText(1000), QStringLiteral("one two\nthree\nfour five\n"));
    EXPECT_EQ(lyrics_.asText(14), QStringLiteral("one two\nthree\n"));
    EXPECT_EQ(lyrics_.asText(13), QStringLiteral("one two\n"));
}

TEST(Lyrics, ALongLineBreaksBeforeTheSyllableThatWouldPassTheBoundAndWithinOneLongerByItself) {
    const QString word = QString(Lyrics::kMaxLineChars - 10, QLatin1Char('a'));
    const QString longer = QString(Lyrics::kMaxLineChars * 2, QLatin1Char('b'));
    const Lyrics lyrics = build(
        Marks::LyricEvents,
        {{0, word}, {10, QStringLiteral("0123456789")}, {20, QStringLiteral("c")}, {30, longer}});
    ASSERT_EQ(lyrics.lines().size(), 4U);
    EXPECT_EQ(lyrics.lines()[0].text, word + QStringLiteral("0123456789"));
    EXPECT_EQ(lyrics.lines()[1].text, QStringLiteral("c"));
    EXPECT_EQ(lyrics.lines()[2].text, longer.left(Lyrics::kMaxLineChars));
    EXPECT_EQ(lyrics.lines()[3].text, longer.mid(Lyrics::kMaxLineChars));
    EXPECT_EQ(lyrics.lines()[3].startMs(), 30);
    EXPECT_FALSE(lyrics.lines()[1].paragraph);
}

TEST(Lyrics, SyllablesPastTheBoundAreLeftOut) {
    LyricsBuilder builder(Marks::LyricEvents);
    for (int i = 0; i <= LyricsBuilder::kMaxSyllables; ++i) {
        builder.add(i, i % 10 == 9 ? QStringLiteral("x\r") : QStringLiteral("x"));
    }
    const Lyrics lyrics = builder.take();
    EXPECT_EQ(lyrics.lines().size(), static_cast<std::size_t>(LyricsBuilder::kMaxSyllables / 10));
    EXPECT_EQ(lyrics.lines().back().syllables.back().startMs, LyricsBuilder::kMaxSyllables - 1);
}

}  // namespace
}  // namespace tunelet::media
