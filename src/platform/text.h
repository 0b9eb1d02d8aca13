#pragma once

#include <QByteArray>
#include <QString>

class QFontMetrics;

namespace tunelet::platform {

// File names are bytes and need not be UTF-8. What the user sees: UTF-8 as it is; otherwise the
// bytes read as Shift-JIS (CP932), which old archives often carry; otherwise replacement marks.
QString decodeName(const QByteArray& bytes);

// The text typed by the user as the bytes of a file name.
QByteArray encodeName(const QString& text);

[[nodiscard]] bool isUtf8(const QByteArray& bytes);

// A file name less its last four characters (Song.mid -> Song): four UTF-8 characters for a
// UTF-8 name, four bytes otherwise; a shorter name stays whole. A name ending in ".midi" (any
// case) loses those five.
QByteArray displayName(const QByteArray& fileName);

// Text for a box or tip that must stay within the screen: each run with no place to break a line
// (a long name without blanks) that is wider than maxRunPx is shortened in the middle, where an
// ellipsis stands for what is left out; everything else is left for the box to wrap.
QString shortenUnbreakableRuns(const QString& text, const QFontMetrics& metrics, int maxRunPx);

// Text for a box that must show every character and stay within the screen: each such run
// wider than maxRunPx may break between any two of its characters (a zero-width space marks each
// place), so that the box wraps it instead of growing past the screen.
QString breakUnbreakableRuns(const QString& text, const QFontMetrics& metrics, int maxRunPx);

// The invisible mark of a place where a line may break.
inline constexpr QChar kZeroWidthSpace{0x200B};

// The widest unbroken run shown on a screen of this width: half of it, and no more than 480 px.
int longestRunPx(int screenWidthPx);

}  // namespace tunelet::platform
