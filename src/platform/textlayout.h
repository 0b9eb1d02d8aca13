#pragma once

#include <QChar>
#include <QString>

class QFontMetrics;

namespace tunelet::platform {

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
