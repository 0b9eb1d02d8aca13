#include "engine/lyrics.h"

#include "platform/textencoding.h"

#include <algorithm>

namespace tunelet::media {

int Lyrics::lineAt(int positionMs) const {
    const auto after =
        std::upper_bound(lines_.begin(), lines_.end(), positionMs,
                         [](int position, const Line& line) { return position < line.startMs(); });
    return static_cast<int>(after - lines_.begin()) - 1;
}

int Lyrics::sungLength(int line, int positionMs) const {
    if (line < 0 || line >= static_cast<int>(lines_.size())) {
        return 0;
    }
    const Line& l = lines_[static_cast<std::size_t>(line)];
    const auto next = std::upper_bound(
        l.syllables.begin(), l.syllables.end(), positionMs,
        [](int position, const Syllable& syllable) { return position < syllable.startMs; });
    if (next == l.syllables.begin()) {
        return 0;
    }
    return next == l.syllables.end() ? static_cast<int>(l.text.size()) : next->begin;
}

std::optional<int> Lyrics::nextChangeAfter(int positionMs) const {
    const int line = lineAt(positionMs);
    if (line >= 0) {
        const Line& l = lines_[static_cast<std::size_t>(line)];
        const auto next = std::upper_bound(
            l.syllables.begin(), l.syllables.end(), positionMs,
            [](int position, const Syllable& syllable) { return position < syllable.startMs; });
        if (next != l.syllables.end()) {
            return next->startMs;
        }
    }
    const std::size_t following = line < 0 ? 0 : static_cast<std::size_t>(line) + 1;
    if (following < lines_.size()) {
        return lines_[following].startMs();
    }
    return std::nullopt;
}

QString Lyrics::asText(int maxChars) const {
    QString text;
    for (const Line& line : lines_) {
        const bool blank = line.paragraph && !text.isEmpty();
        if (text.size() + line.text.size() + (blank ? 2 : 1) > maxChars) {
            break;
        }
        if (blank) {
            text += QLatin1Char('\n');
        }
        text += line.text;
        text += QLatin1Char('\n');
    }
    return text;
}

LyricsBuilder::Break LyricsBuilder::breakOf(char16_t c) const {
    if (c == 0x2028) {
        return Break::Line;
    }
    if (c == 0x2029) {
        return Break::Paragraph;
    }
    if (marks_ == Marks::SoftKaraoke) {
        if (c == '\\') {
            return Break::Paragraph;
        }
        return c == '/' || c == '\r' || c == '\n' ? Break::Line : Break::None;
    }
    if (c == '/' || c == '\r') {
        return Break::Line;
    }
    return c == '>' || c == '\n' ? Break::Paragraph : Break::None;
}

void LyricsBuilder::endLine(Break kind) {
    while (line_.text.endsWith(QLatin1Char(' '))) {
        line_.text.chop(1);
    }
    // A syllable of nothing but spaces at the end sings nothing.
    std::erase_if(line_.syllables, [this](const Lyrics::Syllable& syllable) {
        return syllable.begin >= line_.text.size();
    });
    if (!line_.text.isEmpty()) {
        line_.paragraph = paragraphNext_;
        lyrics_.lines_.push_back(std::move(line_));
        line_ = {};
        paragraphNext_ = false;
    }
    if (kind == Break::Paragraph) {
        paragraphNext_ = true;
    }
}

void LyricsBuilder::add(int timeMs, const QString& syllable) {
    if (syllables_ >= kMaxSyllables) {
        return;
    }
    ++syllables_;
    // What the syllable shows before any mark in it: it goes on a line of its own rather than
    // over the bound.
    qsizetype shows = 0;
    for (const QChar ch : syllable) {
        if (breakOf(ch.unicode()) != Break::None) {
            break;
        }
        shows += platform::isHiddenCharacter(ch.unicode()) ? 0 : 1;
    }
    if (line_.text.size() + shows > Lyrics::kMaxLineChars) {
        endLine(Break::Line);
    }
    bool begun = false;  // whether this syllable has begun in line_
    for (const QChar ch : syllable) {
        const char16_t c = ch.unicode();
        if (const Break kind = breakOf(c); kind != Break::None) {
            endLine(kind);
            begun = false;
            continue;
        }
        const bool space = c == ' ' || c == '\t';
        if (!space && platform::isHiddenCharacter(c)) {
            continue;
        }
        if (line_.text.size() >= Lyrics::kMaxLineChars && !ch.isLowSurrogate()) {
            endLine(Break::Line);
            begun = false;
        }
        if (space && line_.text.isEmpty()) {
            continue;  // no line begins with a space
        }
        if (!begun) {
            line_.syllables.push_back({timeMs, static_cast<int>(line_.text.size())});
            begun = true;
        }
        line_.text += space ? QChar(u' ') : ch;
    }
}

Lyrics LyricsBuilder::take() {
    endLine(Break::None);
    return std::move(lyrics_);
}

}  // namespace tunelet::media
