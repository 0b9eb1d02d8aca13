#include "platform/japanesetext.h"

#include <cstdint>
#include <vector>

namespace tunelet::platform {

namespace {

enum class Kind : std::uint8_t {
    Ascii,
    Letter,     // an ASCII letter
    Kana,       // hiragana and full-width katakana
    Punct,      // Japanese punctuation, symbols and full-width forms
    Half,       // half-width katakana
    HalfPunct,  // half-width 。「」、・
    Mark,       // half-width voiced and semi-voiced sound marks
    Kanji1,     // JIS level 1: the common kanji
    Kanji2,     // JIS level 2 and the extensions
    Symbol,     // NEC's circled numbers, units and the like: neither for nor against
    Foreign,    // Greek, Cyrillic, box drawing
    Private,    // user-defined area
    Control,    // a C1 control
};

struct Char {
    Kind kind = Kind::Ascii;
    std::uint8_t half = 0;  // for Half and Mark: the single-byte code (0xA6..0xDF)
};

constexpr std::uint8_t kHalfFirst = 0xA1;
constexpr std::uint8_t kHalfLast = 0xDF;

Char halfWidth(std::uint8_t b) {
    if (b <= 0xA5) {
        return {Kind::HalfPunct, b};
    }
    return {b >= 0xDE ? Kind::Mark : Kind::Half, b};
}

Char ascii(std::uint8_t b) {
    const bool letter = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
    return {letter ? Kind::Letter : Kind::Ascii};
}

Kind shiftJisPair(std::uint8_t lead, std::uint8_t trail) {
    if (lead == 0x81) {
        return Kind::Punct;
    }
    if (lead == 0x82) {
        return trail <= 0x9E ? Kind::Punct : Kind::Kana;  // full-width letters, then hiragana
    }
    if (lead == 0x83) {
        return trail <= 0x96 ? Kind::Kana : Kind::Foreign;  // katakana, then Greek
    }
    if (lead == 0x84) {
        return Kind::Foreign;
    }
    if (lead == 0x87) {
        return Kind::Symbol;
    }
    // Level 1 runs from 889F to 9872.
    if ((lead > 0x88 || (lead == 0x88 && trail >= 0x9F)) &&
        (lead < 0x98 || (lead == 0x98 && trail <= 0x72))) {
        return Kind::Kanji1;
    }
    if (lead >= 0xF0 && lead <= 0xF9) {
        return Kind::Private;
    }
    return Kind::Kanji2;
}

std::vector<Char> shiftJisChars(QByteArrayView bytes) {
    std::vector<Char> chars;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<std::uint8_t>(bytes[i]);
        if (b < 0x80) {
            chars.push_back(ascii(b));
        } else if (b >= kHalfFirst && b <= kHalfLast) {
            chars.push_back(halfWidth(b));
        } else if (i + 1 < bytes.size()) {
            chars.push_back({shiftJisPair(b, static_cast<std::uint8_t>(bytes[i + 1]))});
            ++i;
        }
    }
    return chars;
}

Kind eucJpPair(std::uint8_t lead) {
    if (lead <= 0xA3) {
        return Kind::Punct;  // punctuation, symbols, full-width letters and digits
    }
    if (lead <= 0xA5) {
        return Kind::Kana;
    }
    if (lead <= 0xA8) {
        return Kind::Foreign;
    }
    if (lead <= 0xAF) {
        return Kind::Symbol;
    }
    if (lead <= 0xCF) {
        return Kind::Kanji1;
    }
    return lead <= 0xF4 ? Kind::Kanji2 : Kind::Private;
}

std::vector<Char> eucJpChars(QByteArrayView bytes) {
    constexpr std::uint8_t kSingleShift2 = 0x8E;  // a half-width katakana follows
    constexpr std::uint8_t kSingleShift3 = 0x8F;  // a JIS X 0212 kanji follows, in two bytes
    std::vector<Char> chars;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<std::uint8_t>(bytes[i]);
        if (b < 0x80) {
            chars.push_back(ascii(b));
        } else if (b == kSingleShift2 && i + 1 < bytes.size()) {
            chars.push_back(halfWidth(static_cast<std::uint8_t>(bytes[i + 1])));
            i += 1;
        } else if (b == kSingleShift3) {
            chars.push_back({Kind::Kanji2});
            i += 2;
        } else if (b >= kHalfFirst && b < 0xFF && i + 1 < bytes.size()) {
            chars.push_back({eucJpPair(b)});
            i += 1;
        } else {
            chars.push_back({Kind::Control});
        }
    }
    return chars;
}

bool japanese(Kind kind) {
    switch (kind) {
        case Kind::Kana:
        case Kind::Punct:
        case Kind::Half:
        case Kind::HalfPunct:
        case Kind::Mark:
        case Kind::Kanji1:
        case Kind::Kanji2:
            return true;
        default:
            return false;
    }
}

// Which half-width katakana take the voiced mark (ｶ..ﾄ, ﾊ..ﾎ, ｳ) and the semi-voiced one (ﾊ..ﾎ).
bool takesMark(std::uint8_t letter, std::uint8_t mark) {
    const bool h = letter >= 0xCA && letter <= 0xCE;
    if (mark == 0xDE) {
        return h || (letter >= 0xB6 && letter <= 0xC4) || letter == 0xB3;
    }
    return h;
}

int score(const std::vector<Char>& chars) {
    const auto n = static_cast<qsizetype>(chars.size());
    const auto is = [&](qsizetype i, Kind kind) {
        return i >= 0 && i < n && chars[i].kind == kind;
    };
    const auto japaneseAt = [&](qsizetype i) { return i >= 0 && i < n && japanese(chars[i].kind); };
    int total = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const bool letterBefore = is(i - 1, Kind::Letter);
        const bool letterAfter = is(i + 1, Kind::Letter);
        switch (chars[i].kind) {
            case Kind::Kana:
            case Kind::Punct:
                total += 2;
                break;
            case Kind::Kanji1:
                total += letterBefore && letterAfter ? -2 : 1;
                break;
            case Kind::Kanji2:
                if (letterBefore || letterAfter) {
                    total -= 2;
                } else {
                    total += japaneseAt(i - 1) || japaneseAt(i + 1) ? 1 : -1;
                }
                break;
            case Kind::Half:
                total += is(i - 1, Kind::Half) || is(i + 1, Kind::Half) || is(i + 1, Kind::Mark)
                             ? 1
                             : -2;
                break;
            case Kind::Mark:
                total +=
                    is(i - 1, Kind::Half) && takesMark(chars[i - 1].half, chars[i].half) ? 1 : -3;
                break;
            case Kind::HalfPunct:
                total -= japaneseAt(i - 1) && japaneseAt(i + 1) ? 1 : 0;
                break;
            case Kind::Foreign:
                total -= 1;
                break;
            case Kind::Private:
            case Kind::Control:
                total -= 3;
                break;
            default:
                break;
        }
    }
    return total;
}

}  // namespace

int japaneseScore(QByteArrayView bytes, TextEncoding encoding) {
    return score(encoding == TextEncoding::EucJp ? eucJpChars(bytes) : shiftJisChars(bytes));
}

}  // namespace tunelet::platform
