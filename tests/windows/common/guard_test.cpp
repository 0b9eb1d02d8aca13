#include "windows/common/guard.h"
#include "platform/error.h"
#include "support/scripteddialogs.h"

#include <gtest/gtest.h>

namespace tunelet {
namespace {

TEST(ErrorBox, AppendsAFullStopOnlyAfterCharactersSortingAfterIt) {
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("Unable to write to /x/setup.ini"),
         QStringLiteral("Unable to write to /x/setup.ini.")},
        {QStringLiteral("Done."), QStringLiteral("Done.")},
        {QStringLiteral("Ends in a comma,"),
         QStringLiteral("Ends in a comma,")},  // ',' sorts before '.'
        {QStringLiteral("Ends in a slash/"), QStringLiteral("Ends in a slash/.")},
        {QStringLiteral("ファイルが見つかりません"), QStringLiteral("ファイルが見つかりません.")},
        {QStringLiteral(""), QStringLiteral("")},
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
    EXPECT_EQ(dialogs.shown[0].text, QStringLiteral("No MCI device open."));

    bool ran = false;
    guarded(dialogs, [&] { ran = true; });
    EXPECT_TRUE(ran);
    EXPECT_EQ(dialogs.shown.size(), 1);
}

}  // namespace
}  // namespace tunelet
