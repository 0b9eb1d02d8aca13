#include "platform/strtoint.h"

#include "platform/error.h"

#include <cstdint>
#include <limits>

namespace tunelet::platform {

namespace {

[[noreturn]] void throwInvalid(const QByteArray& text) {
    throw Error(QStringLiteral("'%1' is not a valid integer value").arg(QString::fromUtf8(text)));
}

}  // namespace

int StrToInt(const QByteArray& text) {
    qsizetype i = 0;
    const bool negative = !text.isEmpty() && text[0] == '-';
    if (negative) {
        ++i;
    }
    // Catches both the empty text and a lone "-".
    if (i == text.size()) {
        throwInvalid(text);
    }
    // Accumulated as a negative number so that INT_MIN fits.
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') {
            throwInvalid(text);
        }
        value = value * 10 - (c - '0');
        // Checked after each digit, so value stays near the int range and the 64-bit
        // multiplication cannot overflow on long input.
        if (value < std::numeric_limits<int>::min()) {
            throwInvalid(text);
        }
    }
    if (!negative) {
        value = -value;
        // "2147483648" passes the loop as INT_MIN and is refused here, while "-2147483648" is
        // accepted.
        if (value > std::numeric_limits<int>::max()) {
            throwInvalid(text);
        }
    }
    return static_cast<int>(value);
}

int StrToIntDef(const QByteArray& text, int fallback) {
    try {
        return StrToInt(text);
    } catch (const Error&) {
        return fallback;
    }
}

QByteArray IntToStr(int value) {
    return QByteArray::number(value);
}

}  // namespace tunelet::platform
