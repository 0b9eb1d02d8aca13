#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace tunelet::media {

// The words of a song in time: lines, each of syllables sung from their times on. Times are
// milliseconds from the start of the file; the lines and the syllables in them are in time order.
// Immutable once built, so it is shared between threads freely.
class Lyrics {
  public:
    struct Syllable {
        int startMs = 0;
        int begin = 0;  // where in the line's text it begins
    };
    struct Line {
        QString text;                     // plain text, never more than kMaxLineChars
        std::vector<Syllable> syllables;  // at least one; the first begins at 0
        bool paragraph = false;           // the first line of a paragraph (a new page)
        [[nodiscard]] int startMs() const { return syllables.front().startMs; }
    };
    // A longer line is broken before the syllable that would pass this, or within a syllable
    // that is longer by itself.
    static constexpr int kMaxLineChars = 120;

    [[nodiscard]] bool empty() const { return lines_.empty(); }
    [[nodiscard]] const std::vector<Line>& lines() const { return lines_; }
    // The line sung at positionMs: the last one begun by then; -1 before the first.
    [[nodiscard]] int lineAt(int positionMs) const;
    // How much of line's text has been sung at positionMs: up to the end of its last syllable
    // begun by then (the whole line once the next syllable is in another line).
    [[nodiscard]] int sungLength(int line, int positionMs) const;
    // The first time after positionMs at which a syllable begins, which is when lineAt() or
    // sungLength() next change; nothing after the last.
    [[nodiscard]] std::optional<int> nextChangeAfter(int positionMs) const;
    // The words as text: a line a line, a blank line before each paragraph but the first; cut
    // at a line's end to at most maxChars.
    [[nodiscard]] QString asText(int maxChars) const;

  private:
    friend class LyricsBuilder;
    std::vector<Line> lines_;
};

// Builds the lyrics from syllables given in time order, reading the marks in them: where a line
// or a paragraph ends. The marks themselves are not shown, and neither are control characters,
// bidirectional controls and byte order marks.
class LyricsBuilder {
  public:
    enum class Marks {
        SoftKaraoke,  // "\" a new paragraph, "/" a new line (at a syllable's start), CR and LF
        LyricEvents,  // "/" and CR a new line, ">" and LF a new page
    };
    // Syllables past this are left out.
    static constexpr int kMaxSyllables = 200000;

    explicit LyricsBuilder(Marks marks) : marks_(marks) {}
    void add(int timeMs, const QString& syllable);
    Lyrics take();

  private:
    enum class Break { None, Line, Paragraph };
    [[nodiscard]] Break breakOf(char16_t c) const;
    void endLine(Break kind);

    Marks marks_;
    Lyrics lyrics_;
    Lyrics::Line line_;
    bool paragraphNext_ = true;
    int syllables_ = 0;
};

}  // namespace tunelet::media
