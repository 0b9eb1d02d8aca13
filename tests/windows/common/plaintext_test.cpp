#include "platform/qtdialogs.h"
#include "support/media_fixtures.h"
#include "support/windowfixture.h"
#include "windows/common/trackbar.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTimer>
#include <QToolTip>

#include <gtest/gtest.h>

#include <functional>

namespace tunelet {
namespace {

// The text a label shows, as a reader sees it: markup, if the label reads its text as such,
// turned into what it draws.
QString shownText(const QLabel* label) {
    QString text = label->text();
    const bool markup = label->textFormat() == Qt::RichText ||
                        (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
    if (!markup) {
        return text;
    }
    QTextDocument document;
    document.setHtml(text);
    return document.toPlainText();
}

struct Shown {
    QString text;  // every label's text as shown, joined by line feeds
    QRect frame;
};

Shown read(const QWidget* window) {
    Shown shown;
    QStringList texts;
    for (const QLabel* label : window->findChildren<QLabel*>()) {
        if (!label->text().isEmpty()) {
            texts << shownText(label);
        }
    }
    if (const auto* label = qobject_cast<const QLabel*>(window)) {
        texts << shownText(label);
    }
    shown.text = texts.join(QLatin1Char('\n'));
    shown.frame = window->frameGeometry();
    return shown;
}

// Runs a box and reads it while it is open, then closes it.
Shown whileOpen(const std::function<void()>& open) {
    Shown shown;
    QTimer::singleShot(0, [&shown] {
        QWidget* box = QApplication::activeModalWidget();
        if (box == nullptr) {
            ADD_FAILURE() << "no box open";
            return;
        }
        shown = read(box);
        qobject_cast<QDialog*>(box)->reject();
    });
    open();
    return shown;
}

// Rests the pointer on a control of the main window and reads the tip that shows.
Shown toolTipOf(QWidget* control) {
    QHelpEvent event(QEvent::ToolTip, QPoint(2, 2), control->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(control, &event);
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->inherits("QTipLabel") && top->isVisible()) {
            Shown shown = read(top);
            QToolTip::hideText();
            return shown;
        }
    }
    ADD_FAILURE() << "no tool tip";
    return {};
}

TEST(PlainText, NamesInEveryKindOfBoxShowAsTyped) {
    platform::QtDialogs dialogs;
    const QString bold = QStringLiteral("<b>bold");
    const QString image = QStringLiteral("<img width=30000 height=30000 src=x>.wav");
    // A real folder and file: the position bar's hint shows while the file plays.
    QTemporaryDir root;
    const QString folder = root.path() + QStringLiteral("/<font color=red size=6>x");
    ASSERT_TRUE(QDir().mkpath(folder));
    testing::writeWavMs(folder + QStringLiteral("/") + bold + QStringLiteral(".wav"), 2000);
    const QString longName = QString(251, QLatin1Char('a'));
    QString kanji;
    for (int i = 0; i < 83; ++i) {
        kanji += QChar(0x66F2);  // 曲
    }
    // The main window with one file listed by its markup name, and another by a long name.
    testing::Windows w;
    w.show();
    TfrmMain& m = w.main();
    const testing::MainControls& ui = w.ui();
    w.dialogs.openAnswers = {
        (folder + QStringLiteral("/") + bold + QStringLiteral(".wav")).toUtf8(),
        (QStringLiteral("/m/") + longName + QStringLiteral(".mid")).toUtf8()};
    ui.cmdOpen->click();
    ui.cmdOpen->click();

    const QString question = QStringLiteral("削除したファイルは元に戻すことはできません。\n\n") +
                             bold + QStringLiteral(".wav を削除してもよろしいですか？");
    struct Case {
        const char* name;
        std::function<Shown()> show;
        QString expected;  // as shown; empty for a long name in a tip, shortened in the middle
    };
    const Case cases[] = {
        {"message",
         [&] {
             return whileOpen(
                 [&] { dialogs.showMessage(bold + QStringLiteral(".wav は削除されました。")); });
         },
         bold + QStringLiteral(".wav は削除されました。")},
        {"message with an image",
         [&] {
             return whileOpen(
                 [&] { dialogs.showMessage(image + QStringLiteral(" は削除されました。")); });
         },
         image + QStringLiteral(" は削除されました。")},
        {"question",
         [&] {
             return whileOpen(
                 [&] { (void)dialogs.askYesNo(question, QStringLiteral("削除の確認")); });
         },
         question},
        {"input box",
         [&] {
             return whileOpen([&] {
                 (void)dialogs.inputQuery(QStringLiteral("曲名の変更"),
                                          bold + QStringLiteral(" の新しい名前を記入してください"),
                                          QString());
             });
         },
         bold + QStringLiteral(" の新しい名前を記入してください")},
        {"error box",
         [&] {
             return whileOpen([&] {
                 dialogs.showError(QStringLiteral("Unable to write to ") + folder +
                                   QStringLiteral("/setup.ini."));
             });
         },
         QStringLiteral("Unable to write to ") + folder + QStringLiteral("/setup.ini.")},
        {"name list's hint", [&] { return toolTipOf(ui.cboFileName); }, bold},
        {"path field's hint", [&] { return toolTipOf(ui.txtFilePath); }, folder},
        {"position bar's hint",
         [&] {
             ui.cmdPlay->click();
             return toolTipOf(ui.tkbPosition);
         },
         QStringLiteral(" ") + bold + QStringLiteral(" を再生中････")},
        {"input box for 83 kanji",
         [&] {
             return whileOpen([&] {
                 (void)dialogs.inputQuery(QStringLiteral("曲名の変更"),
                                          kanji + QStringLiteral(" の新しい名前を記入してください"),
                                          QString());
             });
         },
         kanji + QStringLiteral(" の新しい名前を記入してください")},
        // A question or a prompt shows the whole name, wrapped at any character.
        {"question for a 251-character name",
         [&] {
             return whileOpen([&] {
                 (void)dialogs.askYesNo(
                     longName + QStringLiteral(".mid を削除してもよろしいですか？"),
                     QStringLiteral("削除の確認"));
             });
         },
         longName + QStringLiteral(".mid を削除してもよろしいですか？")},
        {"input box for a 251-character name",
         [&] {
             return whileOpen([&] {
                 (void)dialogs.inputQuery(
                     QStringLiteral("曲名の変更"),
                     longName + QStringLiteral(" の新しい名前を記入してください"), QString());
             });
         },
         longName + QStringLiteral(" の新しい名前を記入してください")},
        {"hint of a 251-character name",
         [&] {
             ui.cboFileName->setCurrentIndex(1);
             m.run(&TfrmMain::cboFileNameChange, ui.cboFileName);
             return toolTipOf(ui.cboFileName);
         },
         QString()},
    };
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Shown shown = c.show();
        if (!c.expected.isEmpty()) {
            // The marks of where a line may break are invisible.
            const QString seen = QString(shown.text).remove(QChar(0x200B));
            EXPECT_TRUE(seen.endsWith(c.expected)) << shown.text.toStdString();
        } else {
            EXPECT_TRUE(shown.text.contains(QStringLiteral("aaaa…aaaa")))
                << shown.text.toStdString();
        }
        EXPECT_LE(shown.frame.width(), screen.width());
        EXPECT_LE(shown.frame.height(), screen.height() / 2);
    }
}

}  // namespace
}  // namespace tunelet
