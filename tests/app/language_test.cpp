// The windows speak the desktop's language: Japanese (the source texts) under a Japanese locale and
// under C, English under any other; Qt's own boxes follow.
#include "app/startup.h"
#include "platform/qtdialogs.h"
#include "support/windowfixture.h"
#include "windows/common/statusbar.h"
#include "windows/common/trackbar.h"
#include "windows/lyrics/lyricline.h"
#include "windows/volume/volumewindow.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace tunelet {
namespace {

// The catalogues of one language, installed while this lives.
class InLanguage {
  public:
    // A constructor cannot hold an ASSERT, which returns from its function on failure, so a failed
    // installation is recorded and the test goes on. Success is expected for Japanese as well as
    // for English.
    explicit InLanguage(Language language) : owner_(std::make_unique<QObject>()) {
        EXPECT_TRUE(installTranslations(owner_.get(), language));
    }

  private:
    std::unique_ptr<QObject> owner_;  // a translator leaves the application as it goes
};

TEST(Language, JapaneseUnderJapaneseAndCEnglishUnderAnyOther) {
    const struct {
        const char* locale;
        Language expected;
    } cases[] = {
        {"ja_JP", Language::Japanese}, {"ja", Language::Japanese},   {"C", Language::Japanese},
        {"en_US", Language::English},  {"en_GB", Language::English}, {"de_DE", Language::English},
        {"zh_CN", Language::English},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(languageOf(QLocale(QString::fromLatin1(c.locale))), c.expected) << c.locale;
    }
}

// Every text a window shows: captions, hints, menu items, what screen readers are told.
QStringList shownTexts(testing::Windows& w) {
    QStringList texts;
    for (QWidget* window :
         {static_cast<QWidget*>(&w.main()), static_cast<QWidget*>(&w.setup()),
          static_cast<QWidget*>(&w.about()), static_cast<QWidget*>(&w.lyrics())}) {
        QList<QWidget*> widgets = window->findChildren<QWidget*>();
        widgets.prepend(window);
        for (QWidget* widget : widgets) {
            texts << widget->windowTitle() << widget->toolTip() << widget->accessibleName()
                  << widget->accessibleDescription();
            if (auto* label = qobject_cast<QLabel*>(widget)) {
                texts << label->text();
            } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
                texts << button->text();
            } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
                texts << group->title();
            }
        }
    }
    for (QAction* item : w.ui().PopupMenu1->actions()) {
        texts << item->text();
    }
    texts << Seam::openDialog(w.main()).Filter;
    texts.removeAll(QString());
    return texts;
}

// The texts the Parts give in English in both languages: the command buttons' captions, the
// program's name and version, and what is named after them.
bool englishByDesign(const QString& text) {
    static const QRegularExpression english(QStringLiteral(
        "^(&?(Find|Open|Clear|Setup|Exit|OK|About)|Tunelet( <SETUP>| <ABOUT>| <VOLUME>)?|"
        "Version 1\\.5|Status \\d|C|R|A| |\\d+ %)$"));
    return english.match(text).hasMatch();
}

bool hasJapanese(const QString& text) {
    // Kana and CJK punctuation, ideographs, then the half-width and full-width forms. The last
    // range is needed: "ﾎﾞﾘｭｰﾑｺﾝﾄﾛｰﾙ (&V)" has no character in the other two. One match is enough,
    // so mixed text counts as Japanese.
    static const QRegularExpression japanese(
        QStringLiteral("[\\x{3000}-\\x{30ff}\\x{4e00}-\\x{9fff}\\x{ff00}-\\x{ffef}]"));
    return japanese.match(text).hasMatch();
}

// The volume window of ours, as a desktop without a mixer opens it.
VolumeWindow* volumeWindow(testing::Windows& w) {
    if (w.main().findChild<VolumeWindow*>() == nullptr) {
        w.mixerInstalled = false;
        w.ui().cmdVolume->trigger();
    }
    return w.main().findChild<VolumeWindow*>();
}

// The text is fetched by a function because the table is built before any window or catalogue
// exists; the caption is read when the test calls it.
struct Shown {
    const char* what;
    QString (*text)(testing::Windows&);
    const char* japanese;
    const char* english;
};

const Shown kShown[] = {
    {"main: first label", [](testing::Windows& w) { return w.ui().Label1->text(); }, "ﾌｧｲﾙの名前",
     "File name"},
    {"main: second label", [](testing::Windows& w) { return w.ui().Label2->text(); }, "ﾌｧｲﾙの場所",
     "Folder"},
    {"main: Play's hint", [](testing::Windows& w) { return w.ui().cmdPlay->toolTip(); }, "再生",
     "Play"},
    {"main: Back's hint", [](testing::Windows& w) { return w.ui().cmdBack->toolTip(); }, "前の曲",
     "Previous song"},
    {"main: Clear's hint", [](testing::Windows& w) { return w.ui().cmdClear->toolTip(); },
     "曲リストの初期化", "Clear the song list"},
    {"main: Find's caption", [](testing::Windows& w) { return w.ui().cmdFind->text(); }, "&Find",
     "&Find"},
    {"menu: repeat all", [](testing::Windows& w) { return w.ui().cmdAllRepeat->text(); },
     "全曲ﾘﾋﾟｰﾄ再生 (&A)", "Repeat &all songs"},
    {"menu: volume", [](testing::Windows& w) { return w.ui().cmdVolume->text(); },
     "ﾎﾞﾘｭｰﾑｺﾝﾄﾛｰﾙ (&V)", "&Volume control"},
    {"menu: lyrics", [](testing::Windows& w) { return w.ui().cmdLyrics->text(); }, "歌詞 (&L)",
     "&Lyrics"},
    {"lyrics: caption", [](testing::Windows& w) { return w.lyrics().windowTitle(); },
     "Tunelet <歌詞>", "Tunelet <LYRICS>"},
    {"lyrics: nothing plays", [](testing::Windows& w) { return w.lyrics().lblLine->text(); },
     "再生している曲はありません", "Nothing is playing"},
    {"open dialog's filter", [](testing::Windows& w) { return Seam::openDialog(w.main()).Filter; },
     "MIDI ﾌｧｲﾙ (*.mid)|*.mid;*.midi;*.kar;*.rmi|WAV ﾌｧｲﾙ (*.wav)|*.wav",
     "MIDI files (*.mid)|*.mid;*.midi;*.kar;*.rmi|WAV files (*.wav)|*.wav"},
    {"setup: drive label", [](testing::Windows& w) { return w.setup().Label1->text(); },
     "検索するドライブ ：", "Drive to search:"},
    {"setup: auto find", [](testing::Windows& w) { return w.setup().chkAutoFind->text(); },
     "起動したら自動的に検索する", "Find files at start-up"},
    {"setup: file types", [](testing::Windows& w) { return w.setup().rgpFileType->title(); },
     "ﾌｧｲﾙの検索", "Find files"},
    {"about: invitation", [](testing::Windows& w) { return w.about().Label2->text(); },
     "ご意見･ご感想をこちらまでお願いします", "Please send your comments to"},
    {"about: licence", [](testing::Windows& w) { return w.about().Label5->text(); },
     "フリーソフトウェア (GPL 3 以降)", "Free software, GPLv3 or later"},
    {"volume: caption", [](testing::Windows& w) { return volumeWindow(w)->caption->text(); },
     "音量", "Volume"},
    {"volume: value", [](testing::Windows& w) { return volumeWindow(w)->valueText->text(); },
     "100 %", "100%"},
};

class WindowTexts : public ::testing::TestWithParam<const char*> {};

TEST_P(WindowTexts, EveryWindowSpeaksTheLocalesLanguage) {
    const Language language = languageOf(QLocale(QString::fromLatin1(GetParam())));
    const bool english = language == Language::English;
    const InLanguage catalogues(language);
    testing::Windows w;
    w.show();
    w.setup().show();
    w.about().show();
    w.lyrics().show();
    for (const Shown& s : kShown) {
        EXPECT_EQ(s.text(w), QString::fromUtf8(english ? s.english : s.japanese)) << s.what;
    }

    // What changes as the player works: the panel while a track plays, a message box.
    QTemporaryDir music;
    w.listWav(music.path(), QStringLiteral("Tone.wav"), 1000);
    w.ui().cmdPlay->click();
    EXPECT_EQ(w.panel(0),
              english ? QStringLiteral(" Playing Tone…") : QString::fromUtf8(" Tone を再生中････"));
    EXPECT_EQ(w.ui().tkbPosition->toolTip(), w.panel(0));
    w.main().run(&TfrmMain::pauseTrack);  // as the desktop's pause does
    EXPECT_EQ(w.panel(0),
              english ? QStringLiteral(" Paused: Tone") : QString::fromUtf8(" Tone を一時停止中"));
    w.dialogs.inputAnswers.push_back(QString());
    w.ui().cmdChangeName->trigger();
    EXPECT_EQ(w.dialogs.texts(testing::ScriptedDialogs::Kind::Message).value(0),
              english ? QStringLiteral("Please type a new name")
                      : QString::fromUtf8("新しい曲名を記入してください"));

    for (const QString& text : shownTexts(w)) {
        // The listed file's own names are in no language of ours.
        if (text == QLatin1String("Tone") || text == music.path()) {
            continue;
        }
        if (english) {
            EXPECT_FALSE(hasJapanese(text)) << text.toStdString();
        } else if (!englishByDesign(text)) {
            EXPECT_TRUE(hasJapanese(text)) << text.toStdString();
        }
    }
    w.lyrics().close();
    w.about().close();
    w.setup().close();
}

// This covers every TEST_P of WindowTexts, also those further down: three tests under three
// locales make nine runs.
INSTANTIATE_TEST_SUITE_P(Locales, WindowTexts, ::testing::Values("ja_JP", "C", "en_US"));

// Every caption of a fixed size holds its whole text.
TEST_P(WindowTexts, EveryCaptionFitsItsPlace) {
    const InLanguage catalogues(languageOf(QLocale(QString::fromLatin1(GetParam()))));
    testing::Windows w;
    w.show();
    w.setup().show();
    w.about().show();
    ASSERT_NE(volumeWindow(w), nullptr);  // a child of the main window's
    for (QWidget* window : {static_cast<QWidget*>(&w.main()), static_cast<QWidget*>(&w.setup()),
                            static_cast<QWidget*>(&w.about())}) {
        for (QWidget* widget : window->findChildren<QWidget*>()) {
            QString text;
            int room = 0;
            if (auto* label = qobject_cast<QLabel*>(widget);
                label != nullptr && label->pixmap().isNull()) {
                text = label->text();
                room = label->contentsRect().width();
            } else if (qobject_cast<QCheckBox*>(widget) != nullptr ||
                       qobject_cast<QRadioButton*>(widget) != nullptr) {
                text = static_cast<QAbstractButton*>(widget)->text();
                // The box's own size hint holds its mark, its spacing and its text.
                room = widget->width() - widget->sizeHint().width() +
                       widget->fontMetrics().horizontalAdvance(QString(text).remove(u'&'));
            } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
                text = group->title();
                room = group->width();
            } else {
                continue;
            }
            if (!text.isEmpty() && widget->parentWidget() != w.ui().sbInfo) {
                EXPECT_LE(widget->fontMetrics().horizontalAdvance(QString(text).remove(u'&')), room)
                    << text.toStdString();
            }
        }
    }
    w.about().close();
    w.setup().close();
}

// Qt's own boxes: Japanese with the window's Japanese, Qt's own English with its English.
TEST_P(WindowTexts, QtsOwnBoxesFollow) {
    const Language language = languageOf(QLocale(QString::fromLatin1(GetParam())));
    const InLanguage catalogues(language);
    QStringList buttons;
    // Set before askYesNo, which returns only once the box is answered: the timer fires inside the
    // box's own event loop, reads the captions and then answers.
    QTimer::singleShot(0, qApp, [&buttons] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        for (QAbstractButton* b : box->buttons()) {
            buttons << b->text();
        }
        box->button(QMessageBox::No)->click();
    });
    platform::QtDialogs dialogs;
    dialogs.askYesNo(QStringLiteral("?"), QStringLiteral("Tunelet"));
    // The order of the buttons depends on the platform's style, so they are sorted; the expected
    // lists are in that sorted order.
    buttons.sort();
    EXPECT_EQ(buttons,
              language == Language::English
                  ? QStringList({QStringLiteral("&No"), QStringLiteral("&Yes")})
                  : QStringList({QString::fromUtf8("いいえ(&N)"), QString::fromUtf8("はい(&Y)")}));
}

}  // namespace
}  // namespace tunelet
