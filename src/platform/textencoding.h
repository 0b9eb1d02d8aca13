#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>

#include <optional>

namespace tunelet::platform {

// The encodings the texts inside a file (its names, words, notices) come in.
enum class TextEncoding { Utf8, ShiftJis, EucJp, Windows1252 };

// The encoding of one file's texts, decided from all of them at once (in the order of the file):
// valid UTF-8 (with a byte order mark or without) is UTF-8; otherwise Shift-JIS (CP932, with its
// NEC and IBM extensions) where the whole of it decodes and reads as Japanese; otherwise EUC-JP
// where that holds; otherwise Windows-1252, which decodes anything.
TextEncoding detectTextEncoding(QByteArrayView allTexts);

// The bytes decoded, or nothing when they are not valid in that encoding.
std::optional<QString> decodeStrictly(QByteArrayView bytes, TextEncoding encoding);

// Decodes one stream of texts piece by piece, in order: a character split between two pieces
// (two lyric events, say) comes out whole with the second. Bytes invalid in the encoding (only
// those detectTextEncoding() did not see can be: a piece cut at a bound) come out as U+FFFD, or
// as ICU's substitute U+001A, a control that plainLine() drops.
class TextDecoder {
  public:
    explicit TextDecoder(TextEncoding encoding);
    QString decode(QByteArrayView piece);

  private:
    QStringDecoder decoder_;
};

// A text fit to be shown as it is, on one line: without control characters, bidirectional
// controls (which would reorder what is around them) and byte order marks; tabs and line breaks
// become spaces, runs of white space one, none at either end.
QString plainLine(const QString& text);

// Whether the character is one plainLine() drops (controls, bidirectional controls, byte order
// marks, noncharacters). Line breaks and tabs are controls too.
[[nodiscard]] bool isHiddenCharacter(char16_t c);

}  // namespace tunelet::platform
