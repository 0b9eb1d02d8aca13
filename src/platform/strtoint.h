#pragma once

#include <QByteArray>

namespace tunelet::platform {

// Decimal text to a 32-bit integer: an optional minus sign and digits, nothing else. Anything
// else (the empty text included) throws tunelet::Error.
int StrToInt(const QByteArray& text);
QByteArray IntToStr(int value);

}  // namespace tunelet::platform
