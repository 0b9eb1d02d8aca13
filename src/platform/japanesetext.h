#pragma once

#include "platform/textencoding.h"

#include <QByteArrayView>

namespace tunelet::platform {

// How much bytes that decode without error in Shift-JIS or EUC-JP read as Japanese text: above 0
// they do. Kana and Japanese punctuation count most, common (JIS level 1) kanji and half-width
// katakana in runs count for; what the same bytes make of another encoding's text counts
// against: kanji glued inside Latin words (accented letters read two bytes at a time), lone
// half-width katakana, sound marks after letters that take none, private-use characters and C1
// controls. Only for ShiftJis and EucJp, on bytes valid in that encoding.
int japaneseScore(QByteArrayView bytes, TextEncoding encoding);

}  // namespace tunelet::platform
