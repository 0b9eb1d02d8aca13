#include "platform/textencoding.h"

#include "platform/japanesetext.h"

namespace tunelet::platform {

namespace {

// Qt's converters for these come from ICU (Debian's Qt is built with it). Shift-JIS is CP932:
// ICU's windows-31j, with NEC's row 13 and both sets of IBM extensions, and 0x5C and 0x7E read
// as the ASCII backslash and tilde, as Windows reads them.
QStringDecoder decoderFor(TextEncoding encoding, QStringDecoder::Flags flags) {
    switch (encoding) {
        case TextEncoding::Utf8:
            return QStringDecoder(QStringDecoder::Utf8, flags);
        case TextEncoding::ShiftJis:
            return QStringDecoder("windows-31j", flags);
        case TextEncoding::EucJp:
            return QStringDecoder("EUC-JP", flags);
        case TextEncoding::Windows1252:
            break;
    }
    QStringDecoder decoder("windows-1252", flags);
    return decoder.isValid() ? std::move(decoder) : QStringDecoder(QStringDecoder::Latin1, flags);
}

}  // namespace

std::optional<QString> decodeStrictly(QByteArrayView bytes, TextEncoding encoding) {
    QStringDecoder decoder = decoderFor(encoding, QStringDecoder::Flag::Stateless);
    if (!decoder.isValid()) {
        return std::nullopt;
    }
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        return std::nullopt;
    }
    return text;
}

TextEncoding detectTextEncoding(QByteArrayView allTexts) {
    if (allTexts.isValidUtf8()) {
        return TextEncoding::Utf8;
    }
    const bool shiftJis = decodeStrictly(allTexts, TextEncoding::ShiftJis).has_value();
    const bool eucJp = decodeStrictly(allTexts, TextEncoding::EucJp).has_value();
    const int shiftJisScore = shiftJis ? japaneseScore(allTexts, TextEncoding::ShiftJis) : 0;
    const int eucJpScore = eucJp ? japaneseScore(allTexts, TextEncoding::EucJp) : 0;
    // Bytes that are Japanese either way (half-width katakana in Shift-JIS are kanji in EUC-JP)
    // go to the reading that is more Japanese, Shift-JIS when the two are even.
    if (shiftJis && shiftJisScore > 0 && (!eucJp || shiftJisScore >= eucJpScore)) {
        return TextEncoding::ShiftJis;
    }
    if (eucJp && eucJpScore > 0) {
        return TextEncoding::EucJp;
    }
    return TextEncoding::Windows1252;
}

TextDecoder::TextDecoder(TextEncoding encoding)
    : decoder_(decoderFor(encoding, QStringDecoder::Flag::Default)) {}

QString TextDecoder::decode(QByteArrayView piece) {
    return decoder_.decode(piece);
}

bool isHiddenCharacter(char16_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F ||
           (c >= 0x2028 && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF ||
           c == 0xFFFE || c == 0xFFFF;
}

QString plainLine(const QString& text) {
    QString line;
    line.reserve(text.size());
    bool space = false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool breaks = u == '\t' || u == '\n' || u == '\r' || u == 0x2028 || u == 0x2029;
        if (breaks || u == ' ') {
            space = !line.isEmpty();
            continue;
        }
        if (isHiddenCharacter(u)) {
            continue;
        }
        if (space) {
            line += QLatin1Char(' ');
            space = false;
        }
        line += c;
    }
    return line;
}

}  // namespace tunelet::platform
