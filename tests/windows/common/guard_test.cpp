/*
 * Checks how a message is finished for the error box, and that guarded turns a thrown Error into
 * such a box.
 */
#include "windows/common/guard.h"
#include "platform/error.h"
#include "support/scripteddialogs.h"

#include <gtest/gtest.h>

namespace tunelet {
namespace {

TEST(ErrorBox, AppendsAFullStopOnlyAfterCharactersSortingAfterIt) {
    // The last character decides: ',' is 0x2C, below '.' at 0x2E, and '/' is 0x2F, just above it.
    const std::pair<QString, QString> cases[] = {
        {"Unable to write to /x/setup.ini", "Unable to write to /x/setup.ini."},
        {"Done.", "Done."},
        {"Ends in a comma,", "Ends in a comma,"},  // ',' sorts before '.'
        {"Ends in a slash/", "Ends in a slash/."},
        {"ファイルが見つかりません", "ファイルが見つかりません."},
        {"", ""},
    };
    for (const auto& [message, shown] : cases) {
        EXPECT_EQ(errorBoxText(message), shown) << message.toStdString();
    }
}

TEST(ErrorGuard, AnEscapingErrorEndsTheCommandAndIsShown) {
    testing::ScriptedDialogs dialogs;
    guarded(dialogs, [] { throw Error(QStringLiteral("No MCI device open")); });
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].kind, testing::ScriptedDialogs::Kind::Error);
    EXPECT_EQ(dialogs.shown[0].text, "No MCI device open.");

    bool ran = false;
    guarded(dialogs, [&] { ran = true; });
    EXPECT_TRUE(ran);
    // Still the one box from before, as a command that does not throw shows nothing.
    EXPECT_EQ(dialogs.shown.size(), 1);
}

}  // namespace
}  // namespace tunelet
