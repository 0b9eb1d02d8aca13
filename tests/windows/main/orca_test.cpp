// What the real Orca says as a blind user moves through the windows with the keys: every control
// with its label and its item, the position as a time only when the user asks, and every track
// that starts, whatever has the focus.
#include "app/startup.h"
#include "support/orcasession.h"
#include "support/windowtest.h"
#include "windows/common/trackbar.h"

#include <QAction>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>

namespace tunelet {
namespace {

using testing::OrcaSession;

// One Orca for the suite; the windows in the language the locale asks for, as at start-up.
template <Language kLanguage>
class WithOrca : public testing::WindowTest {
  protected:
    static void SetUpTestSuite() {
        translations = std::make_unique<QObject>();
        if (languageOf(QLocale::system()) == kLanguage) {
            installTranslations(translations.get(), kLanguage);
        }
        orca = std::make_unique<OrcaSession>();
    }
    static void TearDownTestSuite() {
        orca.reset();
        translations.reset();
    }

    void SetUp() override {
        if (!orca->whyNot().isEmpty()) {
            GTEST_SKIP() << orca->whyNot().toStdString();
        }
        ASSERT_TRUE(orca->failure().isEmpty()) << orca->failure().toStdString();
        ASSERT_EQ(languageOf(QLocale::system()), kLanguage) << "the test runs in another locale";
        testing::WindowTest::SetUp();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m()));
    }

    // Puts the focus on a control and lets Orca finish saying so: what it says next comes from
    // the keys pressed next.
    static void startAt(QWidget* control) {
        control->setFocus();
        orca->waitUntilQuiet();
        orca->forget();
    }
    static void press(const char* keys) { OrcaSession::press(QString::fromLatin1(keys)); }

    // The track plays on, as the sound device's clock would move it, while the test waits.
    QStringList playFor(int ms) {
        QTimer clock;
        QObject::connect(&clock, &QTimer::timeout, &clock, [this] { advance(kClockStepMs); });
        clock.start(kClockStepMs);
        return orca->saysWithin(ms);
    }

    static constexpr int kClockStepMs = 100;
    static std::unique_ptr<QObject> translations;
    static std::unique_ptr<OrcaSession> orca;
};

template <Language kLanguage>
std::unique_ptr<QObject> WithOrca<kLanguage>::translations;
template <Language kLanguage>
std::unique_ptr<OrcaSession> WithOrca<kLanguage>::orca;

using Orca = WithOrca<Language::Japanese>;
using OrcaInEnglish = WithOrca<Language::English>;

std::string said(const QStringList& utterances) {
    return utterances.join(QStringLiteral(" | ")).toStdString();
}

// How often text was said (with or without the period Orca adds at a pause).
qsizetype times(const QStringList& utterances, const QString& text) {
    return utterances.count(text) + utterances.count(text + QLatin1Char('.'));
}

TEST_F(Orca, SaysTheDropDownAndTheDriveBoxWithLabelRoleAndItem) {
    list(QStringLiteral("Morning.wav"), 20000);
    list(QStringLiteral("Evening.wav"), 20000);

    startAt(ui().txtFilePath);
    press("shift+Tab");
    EXPECT_TRUE(orca->hears(QString::fromUtf8("ﾌｧｲﾙの名前 combo box"))) << said(orca->said());
    EXPECT_TRUE(orca->hears(QStringLiteral("Morning"))) << said(orca->said());
    // Once: the hint, which repeats the item, is not read out too.
    orca->saysWithin(500);
    EXPECT_EQ(times(orca->said(), QStringLiteral("Morning")), 1) << said(orca->said());
    // The item the user moves to, while the drop-down has the focus.
    orca->forget();
    press("Down");
    EXPECT_TRUE(orca->hears(QStringLiteral("Evening"))) << said(orca->said());

    w.setup().show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w.setup()));
    startAt(w.setup().cmdAbout);
    press("Tab");
    EXPECT_TRUE(orca->hears(QString::fromUtf8("検索するドライブ ： combo box")))
        << said(orca->said());
    EXPECT_TRUE(orca->hears(QStringLiteral("/"))) << said(orca->said());
    orca->forget();
    press("Down");
    EXPECT_TRUE(orca->hears(QStringLiteral("data (/mnt/data)"))) << said(orca->said());
    w.setup().close();
}

TEST_F(Orca, SaysThePositionAsATimeOnFocusAndAfterTheUsersMovesOnly) {
    list(QStringLiteral("Song.wav"), 20000);
    ui().cmdPlay->click();
    advance(4000);
    TrackBar* bar = ui().tkbPosition;

    startAt(ui().txtFilePath);
    press("Tab");
    EXPECT_TRUE(orca->hears(QString::fromUtf8("再生位置 slider"))) << said(orca->said());
    EXPECT_TRUE(orca->hears(QStringLiteral("0:04 / 0:20"))) << said(orca->said());

    // The timer's moves are not read out, neither as numbers nor as times.
    orca->waitUntilQuiet();
    const int beforeMs = bar->value();
    EXPECT_EQ(playFor(3000), QStringList());
    EXPECT_GE(bar->value() - beforeMs, 2000) << "the timer did not move the bar";

    // Each move of the user's is: an arrow, and Home.
    orca->saysWithin(700);  // a tick puts the bar where the track stands
    TrackBar after;
    after.setMax(bar->maximum());
    after.setPosition(bar->value() + 1000);
    orca->forget();
    press("Right");
    EXPECT_TRUE(orca->hears(after.timeText())) << said(orca->said());
    orca->forget();
    press("Home");
    EXPECT_TRUE(orca->hears(QStringLiteral("0:00 / 0:20"))) << said(orca->said());
}

TEST_F(Orca, AnnouncesEveryTrackThatStartsWhateverHasTheFocus) {
    list(QStringLiteral("First.wav"), 20000);
    list(QStringLiteral("Second.wav"), 3000);
    list(QStringLiteral("Third.wav"), 20000);
    ui().cmdContinue->trigger();
    const struct {
        const char* what;
        std::function<void()> act;
        const char* heard;
    } starts[] = {
        {"Play pressed", [] { press("space"); }, " First を再生中････"},
        {"Next pressed", [] { press("Tab space"); }, " Second を再生中････"},
        {"continuous play", [this] { advance(3000); }, " Third を再生中････"},
    };
    startAt(ui().cmdPlay);
    for (const auto& start : starts) {
        SCOPED_TRACE(start.what);
        orca->waitUntilQuiet();
        orca->forget();
        start.act();
        const QString heard = QString::fromUtf8(start.heard);
        EXPECT_TRUE(orca->hears(heard)) << said(orca->said());
        orca->saysWithin(500);
        EXPECT_EQ(times(orca->said(), heard), 1) << said(orca->said());
    }
}

TEST_F(OrcaInEnglish, SaysAControlAndATrackInEnglish) {
    list(QStringLiteral("Morning.wav"), 20000);
    startAt(ui().txtFilePath);
    press("shift+Tab");
    EXPECT_TRUE(orca->hears(QStringLiteral("File name combo box"))) << said(orca->said());
    EXPECT_TRUE(orca->hears(QStringLiteral("Morning"))) << said(orca->said());
    startAt(ui().cmdPlay);
    press("space");
    EXPECT_TRUE(orca->hears(QString::fromUtf8(" Playing Morning…"))) << said(orca->said());
}

}  // namespace
}  // namespace tunelet
