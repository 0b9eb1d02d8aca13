// Qt's own boxes speak Japanese like the window, and the Open dialog shows its filter as written.
#include "app/startup.h"
#include "platform/qtdialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace tunelet {
namespace {

// Runs look on the modal box the next command opens, once the box is up.
void whenModalOpens(std::function<void(QWidget*)> look) {
    // A zero timer fires from an event loop, and the next loop to run is the one inside the
    // blocking box. So this has to be called before the command that opens the box, and look has
    // to close the box, or the command would not return.
    QTimer::singleShot(0, qApp, [look = std::move(look)] {
        QWidget* box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        look(box);
    });
}

class Translations : public ::testing::Test {
  protected:
    // The translators go on the application once, before the first test of the suite, so every box
    // opened later finds them.
    static void SetUpTestSuite() { ASSERT_TRUE(installTranslations(qApp, Language::Japanese)); }
    platform::QtDialogs dialogs;
};

TEST_F(Translations, YesNoBoxHasJapaneseButtons) {
    QStringList buttons;
    whenModalOpens([&buttons](QWidget* box) {
        auto* message = qobject_cast<QMessageBox*>(box);
        ASSERT_NE(message, nullptr);
        for (QAbstractButton* b : message->buttons()) {
            buttons << b->text();
        }
        // Answering No closes the box and makes askYesNo return false.
        message->button(QMessageBox::No)->click();
    });
    EXPECT_FALSE(dialogs.askYesNo(QStringLiteral("削除してもよろしいですか？"),
                                  QStringLiteral("削除の確認")));
    // The order of the buttons in a box is up to the platform's style, so the texts are compared
    // sorted: い comes before は in Unicode.
    buttons.sort();
    // As Debian's qtbase_ja.qm has them.
    EXPECT_EQ(buttons, (QStringList{QStringLiteral("いいえ(&N)"), QStringLiteral("はい(&Y)")}));
}

TEST_F(Translations, OpenDialogShowsTheFilterAsWrittenAndMatchesAnyCase) {
    QTemporaryDir dir;
    for (const char* name : {"a.mid", "B.MID", "c.Mid", "d.wav", "E.WAV", "f.txt", "g.midi",
                             "h.KAR", "i.rmi", "j.mi"}) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QStringList filters;
    QStringList shown[2];
    QStringList texts;
    whenModalOpens([&](QWidget* box) {
        auto* dialog = qobject_cast<QFileDialog*>(box);
        ASSERT_NE(dialog, nullptr);
        // What the user sees of each choice.
        auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        ASSERT_NE(combo, nullptr);
        for (int i = 0; i < combo->count(); ++i) {
            filters << combo->itemText(i);
        }
        auto* list = dialog->findChild<QListView*>(QStringLiteral("listView"));
        ASSERT_NE(list, nullptr);
        // The folder is read on a thread of the dialog's own.
        auto listed = [list] {
            QStringList names;
            for (int row = 0; row < list->model()->rowCount(list->rootIndex()); ++row) {
                names << list->model()->index(row, 0, list->rootIndex()).data().toString();
            }
            names.sort(Qt::CaseInsensitive);
            return names;
        };
        const int expectedCounts[] = {6, 2};
        for (int i = 0; i < 2; ++i) {
            dialog->selectNameFilter(dialog->nameFilters().value(i));
            const QDeadlineTimer patience(30000);
            while (listed().size() != expectedCounts[i] && !patience.hasExpired()) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            }
            shown[i] = listed();
        }
        for (QLabel* label : dialog->findChildren<QLabel*>()) {
            texts << label->text();
        }
        for (QAbstractButton* button :
             dialog->findChildren<QDialogButtonBox*>().value(0)->buttons()) {
            texts << button->text();
        }
        dialog->reject();
    });
    EXPECT_EQ(dialogs.openFile(QFile::encodeName(dir.path()),
                               QStringLiteral("MIDI ﾌｧｲﾙ (*.mid)|*.mid;*.midi;*.kar;*.rmi|"
                                              "WAV ﾌｧｲﾙ (*.wav)|*.wav")),
              std::nullopt);
    EXPECT_EQ(filters, (QStringList{QStringLiteral("MIDI ﾌｧｲﾙ (*.mid)"),
                                    QStringLiteral("WAV ﾌｧｲﾙ (*.wav)")}));
    // Every name a MIDI file goes by, under the label that names only one.
    EXPECT_EQ(shown[0], (QStringList{QStringLiteral("a.mid"), QStringLiteral("B.MID"),
                                     QStringLiteral("c.Mid"), QStringLiteral("g.midi"),
                                     QStringLiteral("h.KAR"), QStringLiteral("i.rmi")}));
    EXPECT_EQ(shown[1], (QStringList{QStringLiteral("d.wav"), QStringLiteral("E.WAV")}));
    for (const char* japanese : {"アドレス:", "ファイルの種類:", "開く(&O)", "キャンセル"}) {
        EXPECT_TRUE(texts.contains(QString::fromUtf8(japanese))) << japanese;
    }
}

}  // namespace
}  // namespace tunelet
