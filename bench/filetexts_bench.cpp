// The texts inside files.
//
// How often their encoding is told right, beside ICU's and uchardet's detectors on the same texts:
// generated Japanese texts (kanji, kana, half-width katakana, ASCII and their mixes, from a few
// characters as in a track's name to a page of words) in Shift-JIS, EUC-JP and UTF-8, and Western
// texts with accented letters in Windows-1252. A text that is pure ASCII counts as right for every
// encoding. Prints the share right per encoding and length, and overall.
//
// What reading them adds to a MIDI file's parse: the parse of a file whose events are texts
// beside that of the same file with those events of a kind that is no text (sequencer-specific,
// FF 7F), as the median of several runs, and their ratio.
#include "engine/midifile.h"
#include "platform/textencoding.h"
#include "support/media_fixtures.h"

#include <QStringEncoder>
#include <QStringList>

#include <uchardet/uchardet.h>
#include <unicode/ucsdet.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

using tunelet::platform::TextEncoding;

const QStringList kKanji =
    QStringLiteral(
        "愛 夢 空 海 風 花 星 心 涙 笑顔 君 僕 私 明日 今日 昨日 未来 季節 春 "
        "夏 秋 冬 雪 雨 夜 朝 光 影 歌 声 手 胸 瞳 世界 時間 永遠 約束 記憶 想い出 "
        "恋 街 道 旅 駅 電車 桜 月 太陽 虹 青い 赤い 白い 優しい 悲しい 嬉しい 寂しい "
        "強く 遠く 静か 自由 希望 勇気 奇跡 運命 青春 故郷 家族 友達 仲間 少年 少女 "
        "天使 翼 扉 窓 部屋 手紙 言葉 名前 物語 伝説 勝利 炎 大地 宇宙 銀河 地球 森 "
        "川 山 島 波 砂浜 曲 作詞 作曲 編曲 歌手 演奏 第一 楽章 序曲 行進曲 交響曲 "
        "協奏曲 夜想曲 子守唄 童謡 演歌 民謡")
        .split(QLatin1Char(' '));
const QStringList kKana =
    QStringLiteral(
        "ありがとう さよなら いつまでも どこまでも もう一度 きっと ずっと "
        "そばにいて 忘れない 信じて 会いたい 抱きしめて 走り出す 輝いて 見つめて "
        "歩いて 泣かないで 笑って 届けたい 消えない ふたり ひとり こころ あなた "
        "わたし ゆめ そら")
        .split(QLatin1Char(' '));
const QStringList kKatakana =
    QStringLiteral(
        "メロディー ハーモニー ピアノ ギター ベース ドラム ストリングス "
        "ブラス シンセ パーカッション ボーカル コーラス イントロ エンディング "
        "ラブソング ダンス リズム キーボード オルガン トランペット サックス "
        "バイオリン フルート エレキ アコースティック")
        .split(QLatin1Char(' '));
const QStringList kHalfWidth =
    QStringLiteral("ﾋﾟｱﾉ ｷﾞﾀｰ ﾍﾞｰｽ ﾄﾞﾗﾑ ﾒﾛﾃﾞｨ ｽﾄﾘﾝｸﾞｽ ﾌﾞﾗｽ ｺｰﾗｽ ｵﾙｶﾞﾝ ﾘｽﾞﾑ ｼﾝｾ ﾎﾞｰｶﾙ ｴﾚｷ ｻｯｸｽ")
        .split(QLatin1Char(' '));
const QStringList kParticles =
    QStringLiteral("は が を に で と の へ も から まで より よ ね て た だ です ます")
        .split(QLatin1Char(' '));
const QStringList kPunctuation =
    QStringLiteral("、 。 「 」 ！ ？ ～ ・ （ ）").split(QLatin1Char(' '));
const QStringList kAscii = QStringLiteral(
                               "Piano Drums Track Vocal Bass Strings Melody Guitar Organ XG GS GM "
                               "Copyright (C) 1998 2001 Ver1.0 Intro Ending SMF")
                               .split(QLatin1Char(' '));
const QStringList kNames =
    QStringLiteral("山田 太郎 鈴木 一郎 佐藤 花子 田中 高橋 伊藤 渡辺 小林 中村")
        .split(QLatin1Char(' '));
const QStringList kNec = QStringLiteral("① ② ③ ㈱ № ㍉ Ⅰ Ⅱ").split(QLatin1Char(' '));
const QStringList kWestern =
    QStringLiteral(
        "café naïve Müller Señor façade Straße garçon über déjà crème "
        "brûlée São Paulo Björk señorita élan résumé Zürich Göteborg Ærø "
        "© ® ° – — … “quoted” ‘single’ Canción Für Elise Nocturne Prélude "
        "Étude Boléro Menuet Sérénade Danse macabre España don’t it’s Noël "
        "Chloé Renée Österreich Málaga Córdoba Niño piñata Aïda Ça bientôt ±5 "
        "½ ¼ 10° µs ¿Qué? ¡Olé! Guðrún Þór fjörður Sjöström Ålesund smørrebrød")
        .split(QLatin1Char(' '));
const QStringList kEnglish =
    QStringLiteral("the love song of my heart you and I night day dream forever baby oh yeah")
        .split(QLatin1Char(' '));

enum class Style { Mixed, HalfWidth, Katakana, Kana, Information };

class Generator {
  public:
    explicit Generator(unsigned seed) : random_(seed) {}

    QString japanese(Style style, int chars) {
        switch (style) {
            case Style::HalfWidth:
                return repeat(kHalfWidth, std::max(1, chars / 4), QStringLiteral(" "));
            case Style::Katakana:
                return repeat(kKatakana, std::max(1, chars / 4), QString());
            case Style::Kana:
                return repeat(kKana + kParticles, std::max(1, chars / 3), QString());
            case Style::Information:
                return QStringLiteral("曲名：%1%2　作詞：%3%4　作曲：%5%6")
                    .arg(pick(kKanji), pick(kKanji), pick(kNames), pick(kNames), pick(kNames),
                         pick(kNames));
            case Style::Mixed:
                break;
        }
        QString text;
        while (text.size() < chars) {
            const double r = uniform_(random_);
            const QStringList& words = r < 0.30   ? kKanji
                                       : r < 0.50 ? kKana
                                       : r < 0.62 ? kParticles
                                       : r < 0.72 ? kKatakana
                                       : r < 0.78 ? kHalfWidth
                                       : r < 0.85 ? kPunctuation
                                       : r < 0.93 ? kAscii
                                       : r < 0.98 ? kNames
                                                  : kNec;
            text += &words == &kAscii ? QStringLiteral(" %1 ").arg(pick(words)) : pick(words);
        }
        return text;
    }

    QString western(int chars) {
        QString text;
        while (text.size() < chars) {
            text += (uniform_(random_) < 0.4 ? pick(kWestern) : pick(kEnglish)) + QLatin1Char(' ');
        }
        return text.trimmed();
    }

  private:
    QString pick(const QStringList& words) {
        return words[std::uniform_int_distribution<qsizetype>(0, words.size() - 1)(random_)];
    }
    QString repeat(const QStringList& words, int count, const QString& separator) {
        QStringList picked;
        for (int i = 0; i < count; ++i) {
            picked << pick(words);
        }
        return picked.join(separator);
    }

    std::mt19937 random_;
    std::uniform_real_distribution<double> uniform_{0.0, 1.0};
};

const char* nameOf(TextEncoding encoding) {
    switch (encoding) {
        case TextEncoding::Utf8:
            return "UTF-8";
        case TextEncoding::ShiftJis:
            return "Shift-JIS";
        case TextEncoding::EucJp:
            return "EUC-JP";
        case TextEncoding::Windows1252:
            break;
    }
    return "Windows-1252";
}

QByteArray encode(const QString& text, TextEncoding encoding) {
    const char* names[] = {"UTF-8", "windows-31j", "EUC-JP", "windows-1252"};
    QStringEncoder encoder(names[static_cast<int>(encoding)]);
    QByteArray bytes = encoder.encode(text);
    return encoder.hasError() ? QByteArray() : bytes;
}

// A detector's answer as one of ours; nothing for an encoding we do not read.
std::optional<TextEncoding> fromName(const std::string& name) {
    if (name == "UTF-8" || name == "ASCII") {
        return TextEncoding::Utf8;
    }
    if (name == "SHIFT_JIS" || name == "Shift_JIS" || name == "CP932") {
        return TextEncoding::ShiftJis;
    }
    if (name == "EUC-JP") {
        return TextEncoding::EucJp;
    }
    if (name == "WINDOWS-1252" || name == "ISO-8859-1" || name == "windows-1252") {
        return TextEncoding::Windows1252;
    }
    return std::nullopt;
}

std::optional<TextEncoding> icuDetect(const QByteArray& bytes) {
    UErrorCode status = U_ZERO_ERROR;
    UCharsetDetector* detector = ucsdet_open(&status);
    ucsdet_setText(detector, bytes.constData(), static_cast<int32_t>(bytes.size()), &status);
    const UCharsetMatch* match = ucsdet_detect(detector, &status);
    std::optional<TextEncoding> found;
    if (U_SUCCESS(status) != 0 && match != nullptr) {
        found = fromName(ucsdet_getName(match, &status));
    }
    ucsdet_close(detector);
    return found;
}

std::optional<TextEncoding> uchardetDetect(const QByteArray& bytes) {
    uchardet_t detector = uchardet_new();
    uchardet_handle_data(detector, bytes.constData(), static_cast<size_t>(bytes.size()));
    uchardet_data_end(detector);
    const std::optional<TextEncoding> found = fromName(uchardet_get_charset(detector));
    uchardet_delete(detector);
    return found;
}

struct Tally {
    int right = 0;
    int all = 0;
    void count(bool isRight) {
        right += isRight ? 1 : 0;
        ++all;
    }
    [[nodiscard]] double share() const { return all == 0 ? 0.0 : 100.0 * right / all; }
};

// The median time of a parse of bytes, in milliseconds.
double parseMs(const QByteArray& bytes) {
    constexpr int kRuns = 7;
    std::vector<double> times;
    for (int i = 0; i < kRuns; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const tunelet::media::MidiFile file = tunelet::media::MidiFile::parse(bytes);
        const std::chrono::duration<double, std::milli> took =
            std::chrono::steady_clock::now() - start;
        times.push_back(took.count());
        if (file.texts() == nullptr) {
            std::abort();
        }
    }
    std::sort(times.begin(), times.end());
    return times[kRuns / 2];
}

// A file of notes and, between them, events of the given meta type carrying texts.
QByteArray withTexts(std::uint8_t type, int notes, int texts, const QByteArray& text) {
    using tunelet::testing::MidiTrack;
    MidiTrack music;
    for (int i = 0; i < notes; ++i) {
        music.noteOn(0, 0, 60).noteOff(10, 0, 60);
    }
    MidiTrack words;
    for (int i = 0; i < texts; ++i) {
        words.meta(1, type, i % 10 == 9 ? text + "\r" : text);
    }
    return tunelet::testing::midiFile(96, {music.chunk(), words.chunk()});
}

void parseCosts() {
    constexpr std::uint8_t kLyric = 0x05;
    constexpr std::uint8_t kSequencerSpecific = 0x7F;
    struct Case {
        const char* name;
        int notes;
        int texts;
        QByteArray text;
    };
    const Case cases[] = {
        {"a song: 3,000 notes, 400 syllables", 3000, 400, QByteArray::fromHex("82b382ad")},
        {"100,000 lyric events", 100, 100000, QByteArray::fromHex("82b3")},
        {"one text of 16,000,000 bytes", 100, 1, QByteArray(16'000'000, 'a')},
    };
    std::printf("\nparse, median of 7 runs                 with texts     without   ratio\n");
    for (const Case& c : cases) {
        const double texts = parseMs(withTexts(kLyric, c.notes, c.texts, c.text));
        const double none = parseMs(withTexts(kSequencerSpecific, c.notes, c.texts, c.text));
        std::printf("  %-36s %8.2f ms %8.2f ms %6.2f\n", c.name, texts, none, texts / none);
    }
}

}  // namespace

int main() {
    using Detector = std::function<std::optional<TextEncoding>(const QByteArray&)>;
    const std::vector<std::pair<const char*, Detector>> detectors = {
        {"ours", [](const QByteArray& b) { return tunelet::platform::detectTextEncoding(b); }},
        {"ICU ucsdet", icuDetect},
        {"uchardet", uchardetDetect},
    };
    // detector -> row -> tally
    std::map<std::string, std::map<std::string, Tally>> tallies;
    Generator generator(20240611);
    const auto score = [&](const QByteArray& bytes, TextEncoding written, const std::string& row,
                           const std::vector<std::string>& groups) {
        if (bytes.isEmpty()) {
            return;  // not writable in that encoding (NEC's symbols in EUC-JP)
        }
        const bool ascii = std::all_of(bytes.begin(), bytes.end(),
                                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        for (const auto& [name, detect] : detectors) {
            const bool right = ascii || detect(bytes) == written;
            tallies[name][row].count(right);
            for (const std::string& group : groups) {
                tallies[name][group].count(right);
            }
        }
    };
    const auto lengthName = [](int chars) {
        return chars <= 6 ? "short (3-6)" : chars <= 24 ? "medium (12-24)" : "long (48-300)";
    };
    for (const int chars : {3, 6, 12, 24, 48, 100, 300}) {
        for (const Style style :
             {Style::Mixed, Style::HalfWidth, Style::Katakana, Style::Kana, Style::Information}) {
            for (int i = 0; i < (style == Style::Mixed ? 60 : 20); ++i) {
                const QString text = generator.japanese(style, chars);
                for (const TextEncoding written :
                     {TextEncoding::ShiftJis, TextEncoding::EucJp, TextEncoding::Utf8}) {
                    // EUC-JP's half-width katakana are Shift-JIS's level 1 kanji, byte for byte:
                    // no reading of the bytes alone tells them apart. Counted on their own.
                    const bool halfWidthEuc =
                        style == Style::HalfWidth && written == TextEncoding::EucJp;
                    const std::string name =
                        std::string(nameOf(written)) + (halfWidthEuc ? " half-width only" : "");
                    score(encode(text, written), written, name + ", " + lengthName(chars),
                          halfWidthEuc ? std::vector<std::string>{name + ", all"}
                                       : std::vector<std::string>{name + ", all", "Japanese, all"});
                }
            }
        }
        for (int i = 0; i < 60; ++i) {
            score(encode(generator.western(chars), TextEncoding::Windows1252),
                  TextEncoding::Windows1252, std::string("Windows-1252, ") + lengthName(chars),
                  {"Windows-1252, all"});
        }
    }
    for (const auto& [name, rows] : tallies) {
        std::printf("%s\n", name.c_str());
        for (const auto& [row, tally] : rows) {
            std::printf("  %-44s %5d/%-5d %6.1f%%\n", row.c_str(), tally.right, tally.all,
                        tally.share());
        }
    }
    parseCosts();
    return 0;
}
