#include "platform/textencoding.h"

#include <gtest/gtest.h>

namespace tunelet::platform {
namespace {

struct DetectCase {
    const char* name;
    QByteArray bytes;
    TextEncoding encoding;
    QString text;  // what the bytes read as in it
};

class TextEncodingDetect : public ::testing::TestWithParam<DetectCase> {};

TEST_P(TextEncodingDetect, ChoosesTheEncodingTheTextWasWrittenIn) {
    const DetectCase& c = GetParam();
    EXPECT_EQ(detectTextEncoding(c.bytes), c.encoding);
    EXPECT_EQ(TextDecoder(c.encoding).decode(c.bytes), c.text);
}

// Each but the first two of these decodes without error in an encoding it was not written in.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextEncodingDetect,
    ::testing::Values(DetectCase{"Ascii", "Piano 1", TextEncoding::Utf8, QStringLiteral("Piano 1")},
                      DetectCase{"Utf8WithByteOrderMark", QByteArray::fromHex("efbbbfe6ad8c"),
                                 TextEncoding::Utf8, QStringLiteral("歌")},
                      // In Shift-JIS, half-width ､ｵ､ｯ... and two kanji.
                      DetectCase{"EucJpKana", QByteArray::fromHex("a4b5a4afa4e9bae9a4a4a4bf"),
                                 TextEncoding::EucJp, QStringLiteral("さくら咲いた")},
                      // In EUC-JP, two kanji each.
                      DetectCase{"ShiftJisHalfWidthKatakana", QByteArray::fromHex("cbdfb1c9"),
                                 TextEncoding::ShiftJis, QStringLiteral("ﾋﾟｱﾉ")},
                      DetectCase{"ShiftJisHalfWidthWords",
                                 QByteArray::fromHex("b7dec0b020cddeb0bd"), TextEncoding::ShiftJis,
                                 QStringLiteral("ｷﾞﾀｰ ﾍﾞｰｽ")},
                      // In Shift-JIS, Pr駘ude, fa軋de, S縊 Paulo.
                      DetectCase{"Windows1252Prelude", QByteArray::fromHex("5072e96c756465"),
                                 TextEncoding::Windows1252, QStringLiteral("Prélude")},
                      DetectCase{"Windows1252Facade", QByteArray::fromHex("6661e7616465"),
                                 TextEncoding::Windows1252, QStringLiteral("façade")},
                      DetectCase{"Windows1252SaoPaulo", QByteArray::fromHex("53e36f205061756c6f"),
                                 TextEncoding::Windows1252, QStringLiteral("São Paulo")},
                      // CP932's extensions: NEC's row 13, NEC's selection of IBM's, IBM's own.
                      DetectCase{"ShiftJisExtensions",
                                 QByteArray::fromHex("8740834383938367838ded40fa40"),
                                 TextEncoding::ShiftJis, QStringLiteral("①イントロ纊ⅰ")}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(TextDecoder, KeepsACharacterSplitBetweenPiecesForTheSecond) {
    TextDecoder decoder(TextEncoding::ShiftJis);
    EXPECT_EQ(decoder.decode(QByteArray::fromHex("82a08d")), QStringLiteral("あ"));
    EXPECT_EQ(decoder.decode(QByteArray::fromHex("f7")), QStringLiteral("桜"));
    // 0x5C alone is the backslash, as Windows reads it, not the yen sign.
    EXPECT_EQ(decoder.decode(QByteArray::fromHex("5c7e")), QStringLiteral("\\~"));
}

TEST(TextEncoding, PlainLineDropsControlsAndBidirectionalMarksAndFoldsWhiteSpace) {
    EXPECT_EQ(plainLine(QStringLiteral("\uFEFF  A\u0001\u202E\u2066b\u2069\t\r\n c\u200F\u0085 ")),
              QStringLiteral("Ab c"));
    EXPECT_EQ(plainLine(QStringLiteral("<b>x</b> &amp;")), QStringLiteral("<b>x</b> &amp;"));
}

}  // namespace
}  // namespace tunelet::platform
