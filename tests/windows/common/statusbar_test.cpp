#include "windows/common/statusbar.h"
#include "support/accessibilityevents.h"
#include "support/media_fixtures.h"
#include "support/windowfixture.h"

#include <QAccessible>
#include <QAction>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace tunelet {
namespace {

TEST(StatusPanels, ScreenReadersReadWhatEachPanelSaysAndHearItChange) {
    testing::AccessibilityEvents accessibility;
    testing::Windows w;
    w.show();
    const testing::MainControls& ui = w.ui();
    QTemporaryDir music;
    const QString wav = music.filePath(QStringLiteral("Tone.wav"));
    testing::writeWav(wav, 44100, 2, std::vector<float>(2 * 44100, 0.25F));
    w.dialogs.openAnswers.push_back(QFile::encodeName(wav));
    ui.cmdOpen->click();

    const char* const names[] = {"メッセージ", "連続再生", "リピート"};
    struct Step {
        const char* name;
        std::function<void()> act;
        int panel;
        QString says;
    };
    const Step steps[] = {
        {"continuous play on", [&] { ui.cmdContinue->trigger(); }, 1, QStringLiteral("C")},
        {"repeat one on", [&] { ui.cmdRepeat->trigger(); }, 2, QStringLiteral("R")},
        {"play", [&] { ui.cmdPlay->click(); }, 0, QStringLiteral(" Tone を再生中････")},
        {"stop", [&] { ui.cmdStop->click(); }, 0, QString()},
        {"repeat one off", [&] { ui.cmdRepeat->trigger(); }, 2, QString()},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        accessibility.events.clear();
        step.act();
        QLabel* panel = ui.sbInfo->panel(step.panel);
        QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(panel);
        ASSERT_NE(reader, nullptr);
        EXPECT_EQ(reader->text(QAccessible::Name), QString::fromUtf8(names[step.panel]));
        EXPECT_EQ(reader->text(QAccessible::Description), step.says);
        EXPECT_EQ(accessibility.take(QAccessible::DescriptionChanged, panel), 1);
    }

    // A text set again unchanged is not announced again.
    ui.sbInfo->setPanelText(1, QStringLiteral("C"));
    EXPECT_EQ(accessibility.take(QAccessible::DescriptionChanged, ui.sbInfo->panel(1)), 0);
}

}  // namespace
}  // namespace tunelet
