#pragma once

#include <QByteArray>

namespace tunelet::platform {

// Decimal text to a 32-bit integer: an optional minus sign and digits, nothing else. Anything
// else (the empty text included) throws tunelet::Error.
int StrToInt(const QByteArray& text);
// The same, with fallback for text that is not such a number.
int StrToIntDef(const QByteArray& text, int fallback);
QByteArray IntToStr(int value);

}  // namespace tunelet::platform
