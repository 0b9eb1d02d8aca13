#include "engine/filetexts.h"
#include "engine/midifile.h"
#include "engine/miditexts.h"
#include "platform/textencoding.h"
#include "support/manualplayertest.h"
#include "support/media_fixtures.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <algorithm>
#include <vector>

namespace tunelet::media {
namespace {

using testing::midiFile;
using testing::MidiTrack;

constexpr std::uint8_t kText = 0x01;
constexpr std::uint8_t kCopyright = 0x02;
constexpr std::uint8_t kTrackName = 0x03;
constexpr std::uint8_t kLyric = 0x05;
// 100 ticks a quarter at the default 120 BPM: 5 ms a tick.
constexpr std::uint16_t kDivision = 100;
constexpr std::uint32_t kStepTicks = 100;  // 500 ms between syllables

QByteArray hex(const char* digits) {
    return QByteArray::fromHex(digits);
}

QByteArray utf8(const QString& text) {
    return text.toUtf8();
}

QStringList linesOf(const Lyrics& lyrics) {
    QStringList lines;
    for (const Lyrics::Line& line : lyrics.lines()) {
        lines << line.text;
    }
    return lines;
}

// The first track names the song; the second sings the lyric events, one every 500 ms.
QByteArray lyricFile(const QByteArray& title, const std::vector<QByteArray>& syllables) {
    MidiTrack words;
    for (const QByteArray& syllable : syllables) {
        words.meta(kStepTicks, kLyric, syllable);
    }
    return midiFile(kDivision, {MidiTrack().meta(0, kTrackName, title).endOfTrack(0).chunk(),
                                words.endOfTrack(0).chunk()});
}

// A Soft Karaoke file: the second track's text events, one every 500 ms.
QByteArray karFile(const std::vector<QByteArray>& texts) {
    MidiTrack words;
    for (const QByteArray& text : texts) {
        words.meta(kStepTicks, kText, text);
    }
    return midiFile(kDivision, {MidiTrack().meta(0, kTrackName, "Words").endOfTrack(0).chunk(),
                                words.endOfTrack(0).chunk()});
}

std::shared_ptr<const FileTexts> textsOf(const QByteArray& file) {
    return MidiFile::parse(file).texts();
}

struct EncodingCase {
    const char* name;
    QByteArray file;
    QString title;
    QStringList lines;
};

class FileTextsEncoding : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(FileTextsEncoding, DecodesToTheTextWritten) {
    const auto texts = textsOf(GetParam().file);
    EXPECT_EQ(texts->title, GetParam().title);
    EXPECT_EQ(linesOf(texts->lyrics), GetParam().lines);
}

// 春の歌, and さ く ら (line end) 咲いた, in each encoding.
INSTANTIATE_TEST_SUITE_P(
    Cases, FileTextsEncoding,
    ::testing::Values(
        EncodingCase{"ShiftJis",
                     lyricFile(hex("8f7482cc89cc"),
                               {hex("82b3"), hex("82ad"), hex("82e70d"), hex("8de782a282bd")}),
                     QStringLiteral("春の歌"),
                     {QStringLiteral("さくら"), QStringLiteral("咲いた")}},
        EncodingCase{"EucJp",
                     lyricFile(hex("bdd5a4ceb2ce"),
                               {hex("a4b5"), hex("a4af"), hex("a4e90d"), hex("bae9a4a4a4bf")}),
                     QStringLiteral("春の歌"),
                     {QStringLiteral("さくら"), QStringLiteral("咲いた")}},
        EncodingCase{"Utf8",
                     lyricFile(utf8(QStringLiteral("春の歌")),
                               {utf8(QStringLiteral("さ")), utf8(QStringLiteral("く")),
                                utf8(QStringLiteral("ら\r")), utf8(QStringLiteral("咲いた"))}),
                     QStringLiteral("春の歌"),
                     {QStringLiteral("さくら"), QStringLiteral("咲いた")}},
        EncodingCase{"Utf8WithByteOrderMarks",
                     lyricFile(hex("efbbbf") + utf8(QStringLiteral("春の歌")),
                               {hex("efbbbf") + utf8(QStringLiteral("さ")),
                                utf8(QStringLiteral("く")), utf8(QStringLiteral("ら\r")),
                                hex("efbbbf") + utf8(QStringLiteral("咲いた"))}),
                     QStringLiteral("春の歌"),
                     {QStringLiteral("さくら"), QStringLiteral("咲いた")}},
        // Café Olé; Dé jà vu
        EncodingCase{"Windows1252",
                     lyricFile(hex("436166e9204f6ce9"), {hex("44e9"), hex("6ae0207675")}),
                     QStringLiteral("Café Olé"),
                     {QStringLiteral("Déjà vu")}},
        // 桜 (8D F7) has its bytes in two events.
        EncodingCase{
            "CharacterSplitOverTwoEvents",
            lyricFile(hex("8f7482cc89cc"), {hex("8d"), hex("f782aa"), hex("8de782a282bd")}),
            QStringLiteral("春の歌"),
            {QStringLiteral("桜が咲いた")}},
        // ソ (83 5C) and 表 (95 5C) end in the byte of "\", the new paragraph mark, and stand next
        // to the marks themselves: "\ソ" "ラ" "/表" "現".
        EncodingCase{"ShiftJisBackslashNextToKaraokeMarks",
                     karFile({"@KMIDI KARAOKE FILE", "@T" + hex("955c8cbb"), hex("5c835c"),
                              hex("8389"), hex("2f955c"), hex("8cbb")}),
                     QStringLiteral("表現"),
                     {QStringLiteral("ソラ"), QStringLiteral("表現")}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(FileTexts, SyllablesAreTimedByTheTempoMapAndMarksEndLinesAndPages) {
    // A tempo change halves the step after the second syllable.
    MidiTrack words;
    words.meta(kStepTicks, kLyric, "Hel")
        .meta(kStepTicks, kLyric, "lo/")
        .tempo(0, 250000)
        .meta(kStepTicks, kLyric, "new ")
        .meta(kStepTicks, kLyric, "line>")
        .meta(kStepTicks, kLyric, "page")
        .endOfTrack(0);
    const auto texts = textsOf(midiFile(kDivision, {words.chunk()}));
    const std::vector<Lyrics::Line>& lines = texts->lyrics.lines();
    ASSERT_EQ(
        linesOf(texts->lyrics),
        (QStringList{QStringLiteral("Hello"), QStringLiteral("new line"), QStringLiteral("page")}));
    EXPECT_EQ(lines[0].startMs(), 500);
    EXPECT_EQ(lines[0].syllables[1].startMs, 1000);
    EXPECT_EQ(lines[1].syllables[1].startMs, 1500);
    EXPECT_EQ(lines[1].syllables[1].begin, 4);
    EXPECT_EQ(lines[2].startMs(), 1750);
    EXPECT_TRUE(lines[0].paragraph);
    EXPECT_FALSE(lines[1].paragraph);
    EXPECT_TRUE(lines[2].paragraph);
}

struct MetadataCase {
    const char* name;
    QByteArray file;
    FileTexts expected;
};

FileTexts fields(const char* title, const char* artist, const char* composer, const char* lyricist,
                 const char* copyright) {
    FileTexts texts;
    texts.title = QString::fromUtf8(title);
    texts.artist = QString::fromUtf8(artist);
    texts.composer = QString::fromUtf8(composer);
    texts.lyricist = QString::fromUtf8(lyricist);
    texts.copyright = QString::fromUtf8(copyright);
    return texts;
}

class FileTextsMetadata : public ::testing::TestWithParam<MetadataCase> {};

TEST_P(FileTextsMetadata, NamesWhatTheFileNames) {
    const auto texts = textsOf(GetParam().file);
    const FileTexts& expected = GetParam().expected;
    EXPECT_EQ(texts->title, expected.title);
    EXPECT_EQ(texts->artist, expected.artist);
    EXPECT_EQ(texts->composer, expected.composer);
    EXPECT_EQ(texts->lyricist, expected.lyricist);
    EXPECT_EQ(texts->copyright, expected.copyright);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FileTextsMetadata,
    ::testing::Values(
        // Only the first track's name is the song's: the others name their parts.
        MetadataCase{"FirstTrackNameAndCopyright",
                     midiFile(kDivision, {MidiTrack()
                                              .meta(0, kTrackName, "  Spring\tSong ")
                                              .meta(0, kCopyright, "(C) 1998 Someone")
                                              .endOfTrack(0)
                                              .chunk(),
                                          MidiTrack().meta(0, kTrackName, "Piano").chunk()}),
                     fields("Spring Song", "", "", "", "(C) 1998 Someone")},
        MetadataCase{"SoftKaraokeTitleLines",
                     karFile({"@KMIDI KARAOKE FILE", "@V0100", "@LENGL", "@TAway", "@TThe Band",
                              "@TSequenced 2001", "\\Far", " a", "way"}),
                     fields("Away", "The Band", "", "", "Sequenced 2001")},
        // XF's information lines, in Shift-JIS: composer 田中, lyricist 山田, performer 佐藤 and
        // the song's name 夜の歌 in the language line, which wins over the track's 朝の歌; "-" is
        // none.
        MetadataCase{
            "XfInformation",
            midiFile(kDivision,
                     {MidiTrack()
                          .meta(0, kTrackName, hex("92a982cc89cc"))
                          .meta(0, kText,
                                "XFhd:1999/01/01:JP:Pops:8Beat:1:m1:" + hex("93639286") + ":" +
                                    hex("8e529363") + ":-:" + hex("8db293a1") + ":-:")
                          .endOfTrack(0)
                          .chunk(),
                      MidiTrack()
                          .meta(0, kText, "XFln:L1:" + hex("96e982cc89cc") + ":-:-:-:-:-")
                          .chunkNamed("XFIH")}),
            fields("夜の歌", "佐藤", "田中", "山田", "")},
        MetadataCase{"Nothing", midiFile(kDivision, {MidiTrack().noteOn(0, 0, 60).chunk()}),
                     fields("", "", "", "", "")}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(FileTexts, XfKaraokeChunkSingsItsLyricEventsButPlaysNothing) {
    MidiTrack karaoke;
    karaoke.meta(0, 0x07, "$Lyrc:1:0:JP")
        .meta(kStepTicks, kLyric, hex("82b382ad82e7"))  // さくら
        .noteOn(0, 0, 60)
        .meta(kStepTicks, kLyric, "/" + hex("8de782a282bd"));  // 咲いた
    const MidiFile file =
        MidiFile::parse(midiFile(kDivision, {MidiTrack().noteOn(0, 1, 64).endOfTrack(0).chunk(),
                                             karaoke.chunkNamed("XFKM")}));
    EXPECT_EQ(linesOf(file.texts()->lyrics),
              (QStringList{QStringLiteral("さくら"), QStringLiteral("咲いた")}));
    ASSERT_EQ(file.events().size(), 1U);
    EXPECT_EQ(file.events()[0].data1, 64);
    EXPECT_EQ(file.lengthMs(), 0.0);
}

using WaveTexts = testing::ManualPlayerTest;

TEST_F(WaveTexts, ComeFromTheRiffInfoListReadWithTheHeader) {
    // 春の歌 and 佐藤 in Shift-JIS; the list comes after the samples, as most writers put it.
    open(write(QStringLiteral("info.wav"),
               testing::wavWithInfo(200, {{"INAM", hex("8f7482cc89cc")},
                                          {"IART", hex("8db293a1")},
                                          {"ICOP", "(C) 2001"},
                                          {"ICMT", QByteArray(2047, 'c')}})));
    const auto texts = player_->texts();
    ASSERT_NE(texts, nullptr);
    EXPECT_EQ(texts->title, QStringLiteral("春の歌"));
    EXPECT_EQ(texts->artist, QStringLiteral("佐藤"));
    EXPECT_EQ(texts->copyright, QStringLiteral("(C) 2001"));
    EXPECT_TRUE(texts->lyrics.empty());
}

TEST_F(WaveTexts, AFileWithoutInfoSaysNothing) {
    open(write(QStringLiteral("plain.wav"), testing::wavWithInfo(200, {})));
    const auto texts = player_->texts();
    ASSERT_NE(texts, nullptr);
    EXPECT_TRUE(texts->title.isEmpty() && texts->artist.isEmpty() && texts->copyright.isEmpty());
}

bool plainAndShort(const QString& text, qsizetype maxChars) {
    return text.size() <= maxChars && std::none_of(text.begin(), text.end(), [](QChar c) {
               return platform::isHiddenCharacter(c.unicode());
           });
}

struct HostileCase {
    const char* name;
    QByteArray file;
    int syllables;  // how many the words keep
};

class FileTextsHostile : public ::testing::TestWithParam<HostileCase> {};

TEST_P(FileTextsHostile, StayBoundedAndPlain) {
    const auto texts = textsOf(GetParam().file);
    for (const QString* field :
         {&texts->title, &texts->artist, &texts->composer, &texts->lyricist, &texts->copyright}) {
        EXPECT_TRUE(plainAndShort(*field, FileTexts::kMaxFieldChars))
            << field->left(80).toStdString();
    }
    int syllables = 0;
    for (const Lyrics::Line& line : texts->lyrics.lines()) {
        EXPECT_TRUE(plainAndShort(line.text, Lyrics::kMaxLineChars)) << line.text.toStdString();
        for (const Lyrics::Syllable& syllable : line.syllables) {
            EXPECT_LT(syllable.begin, line.text.size());
        }
        syllables += static_cast<int>(line.syllables.size());
    }
    EXPECT_EQ(syllables, GetParam().syllables);
}

QByteArray manyLyricEvents(int count) {
    MidiTrack words;
    for (int i = 0; i < count; ++i) {
        words.meta(1, kLyric, i % 50 == 49 ? "la\r" : "la");
    }
    return midiFile(kDivision, {words.chunk()});
}

QByteArray oneHugeTextEvent() {
    constexpr qsizetype kBytes = 16'000'000;
    return midiFile(kDivision, {MidiTrack()
                                    .meta(0, kTrackName, QByteArray(kBytes / 2, 'T'))
                                    .meta(0, kLyric, QByteArray(kBytes / 2, 'w'))
                                    .chunk()});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FileTextsHostile,
    ::testing::Values(
        HostileCase{"HundredThousandLyricEvents", manyLyricEvents(100000), 100000},
        // The lyric's first kMaxEventBytes are kept, as one syllable over many lines.
        HostileCase{
            "SixteenMegabyteTextEvents", oneHugeTextEvent(),
            (MidiTexts::kMaxEventBytes + Lyrics::kMaxLineChars - 1) / Lyrics::kMaxLineChars},
        HostileCase{"InvalidBytes", lyricFile(hex("ff80fe00"), {hex("81"), hex("ff"), hex("a0fd")}),
                    2},
        HostileCase{"ControlsAndBidirectionalMarks",
                    lyricFile(utf8(QStringLiteral("Ti\u0001tle\u202e\u2066evil\u2069\u200f")),
                              {utf8(QStringLiteral("\u202ela\u0007\u001b[31m")),
                               utf8(QStringLiteral("\u2067\u0085\u00adla"))}),
                    2}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace tunelet::media
