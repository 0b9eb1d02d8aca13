/*
 * Pins down the strict text form StrToInt accepts, the errors it throws for anything else, and the
 * plain decimal IntToStr writes.
 */
#include "platform/strtoint.h"
#include "platform/error.h"

#include <gtest/gtest.h>

namespace tunelet::platform {
namespace {

TEST(StrToInt, AcceptsDecimalTextWithin32Bits) {
    // The lowest value is written as a subtraction because 2147483648 does not fit an int before
    // the minus is applied.
    const std::pair<const char*, int> cases[] = {
        {"0", 0},
        {"7", 7},
        {"-3", -3},
        {"00012", 12},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
    };
    for (const auto& [text, value] : cases) {
        EXPECT_EQ(StrToInt(text), value) << text;
    }
}

TEST(StrToInt, RejectsEverythingElse) {
    for (const char* text : {"", "-", "+1", " 1", "1 ", "1.0", "0x10", "abc", "2147483648",
                             "-2147483649", "99999999999999999999", "1\n"}) {
        EXPECT_THROW(StrToInt(text), Error) << text;
    }
    // The explicit length keeps the zero byte, which a plain C string would lose, leaving a valid
    // "1".
    EXPECT_THROW(StrToInt(QByteArray("1\0", 2)), Error);
}

TEST(IntToStr, WritesPlainDecimal) {
    EXPECT_EQ(IntToStr(0), "0");
    EXPECT_EQ(IntToStr(-1), "-1");
    EXPECT_EQ(IntToStr(-2147483647 - 1), "-2147483648");
}

}  // namespace
}  // namespace tunelet::platform
