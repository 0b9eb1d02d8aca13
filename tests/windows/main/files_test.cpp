#include "engine/manualclockoutput.h"
#include "support/media_fixtures.h"
#include "support/ordinaryuser.h"
#include "support/windowfixture.h"
#include "windows/common/statusbar.h"
#include "windows/common/trackbar.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tunelet {
namespace {

using testing::ScriptedDialogs;
using testing::Windows;
using Kind = ScriptedDialogs::Kind;

class FileCommands : public ::testing::Test {
  protected:
    void SetUp() override { w.show(); }

    QByteArray make(const QByteArray& name, const QByteArray& content = "x") {
        // By its bytes: a name that is not UTF-8 must not pass through a text conversion.
        QByteArray path = QFile::encodeName(music.path()) + '/' + name;
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(::write(fd, content.constData(), static_cast<size_t>(content.size())),
                  content.size());
        ::close(fd);
        return path;
    }
    static bool exists(const QByteArray& path) {
        struct stat st {};
        return ::lstat(path.constData(), &st) == 0;
    }
    // Lists a file the way the user does: through the open dialog.
    void list(const QByteArray& path) {
        w.dialogs.openAnswers.push_back(path);
        w.ui().cmdOpen->click();
    }
    // Lists a second of tone, then a file named name, and plays the tone for 300 ms; returns the
    // path of the file.
    QByteArray playToneListedBefore(const QByteArray& name) {
        const QString wav = music.filePath(QStringLiteral("Tone.wav"));
        testing::writeWav(wav, 44100, 2, std::vector<float>(2 * 44100, 0.25F));
        QByteArray other = make(name);
        list(QFile::encodeName(wav));
        list(other);
        w.ui().cmdPlay->click();
        w.clock().advance(300);
        w.processEvents();
        return other;
    }
    QByteArray folder() const { return QFile::encodeName(music.path()); }
    QStringList shownNames() {
        QStringList names;
        for (int i = 0; i < w.ui().cboFileName->count(); ++i) {
            names << w.ui().cboFileName->itemText(i);
        }
        return names;
    }

    Windows w;
    QTemporaryDir music;
};

TEST_F(FileCommands, DeleteAsksFirstAndNoChangesNothing) {
    const QByteArray song = make("Song.mid");
    list(song);
    w.dialogs.take();
    w.ui().cmdDelete->trigger();
    const auto shown = w.dialogs.take();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0].kind, Kind::YesNo);
    EXPECT_EQ(shown[0].caption, QStringLiteral("削除の確認"));
    EXPECT_EQ(shown[0].text, QStringLiteral("削除したファイルは元に戻すことはできません。\n\nSong."
                                            "mid を削除してもよろしいですか？"));
    EXPECT_EQ(shown[1].kind, Kind::Beep);
    EXPECT_TRUE(exists(song));
    EXPECT_EQ(w.main().trackList().count(), 1);
}

TEST_F(FileCommands, DeletingTheFourthOfFiveKeepsTheOthersInOrder) {
    const char* names[] = {"a.mid", "b.mid", "c.mid", "d.mid", "e.wav"};
    QList<QByteArray> paths;
    for (const char* n : names) {
        paths << make(n);
        list(paths.back());
    }
    w.ui().cboFileName->setCurrentIndex(3);
    w.dialogs.take();
    w.dialogs.yesNoAnswers.push_back(true);
    w.ui().cmdDelete->trigger();
    EXPECT_EQ(w.dialogs.texts(Kind::Message),
              QStringList{QStringLiteral("d.mid は削除されました。")});
    EXPECT_FALSE(exists(paths[3]));
    EXPECT_TRUE(exists(paths[4]));
    EXPECT_EQ(shownNames(), (QStringList{QStringLiteral("a"), QStringLiteral("b"),
                                         QStringLiteral("c"), QStringLiteral("e")}));
    EXPECT_EQ(testing::fileNamesOf(w.main().trackList()),
              (QList<QByteArray>{"a.mid", "b.mid", "c.mid", "e.wav"}));
    EXPECT_EQ(testing::directoriesOf(w.main().trackList()).size(), 4);
    EXPECT_EQ(w.ui().cboFileName->currentIndex(), 0);
    EXPECT_EQ(w.ui().txtFilePath->text(), music.path());
    EXPECT_EQ(w.panel(0), QStringLiteral(" "));
    EXPECT_EQ(Seam::nowIndex(w.main()), 0);
    EXPECT_EQ(w.main().trackList().count(), 4);
    EXPECT_EQ(Seam::lastDeletion(w.main()).index, 3);
    EXPECT_EQ(Seam::lastDeletion(w.main()).name, "d.mid");
    EXPECT_EQ(Seam::lastDeletion(w.main()).directory, folder());
}

TEST_F(FileCommands, DeletingTheLastEntryLeavesCommandsEnabledOverAnEmptyList) {
    const QByteArray song = make("Only.wav");
    list(song);
    w.dialogs.yesNoAnswers.push_back(true);
    w.ui().cmdDelete->trigger();
    TfrmMain& m = w.main();
    const testing::MainControls& ui = w.ui();
    EXPECT_FALSE(exists(song));
    EXPECT_EQ(ui.cboFileName->count(), 0);
    EXPECT_TRUE(testing::fileNamesOf(m.trackList()).isEmpty());
    EXPECT_EQ(ui.cboFileName->currentIndex(), -1);
    EXPECT_EQ(ui.txtFilePath->text(), QStringLiteral(""));
    EXPECT_EQ(w.panel(0), QStringLiteral(" "));
    EXPECT_EQ(m.trackList().count(), 0);
    EXPECT_EQ(Seam::nowIndex(m), 0);
    for (QPushButton* b : {ui.cmdPlay, ui.cmdStop, ui.cmdClear}) {
        EXPECT_TRUE(b->isEnabled());
    }
    EXPECT_TRUE(ui.cmdDelete->isEnabled());
    EXPECT_TRUE(ui.cmdChangeName->isEnabled());

    // With nothing left to name, the commands ask nothing and change nothing.
    w.dialogs.take();
    ui.cmdDelete->trigger();
    ui.cmdChangeName->trigger();
    ui.cmdPlay->click();
    EXPECT_TRUE(w.dialogs.shown.isEmpty());
    EXPECT_FALSE(m.transport().playing());
}

TEST_F(FileCommands, DeleteFailsForAFileAlreadyGoneAndForASecondListing) {
    const QByteArray song = make("Twice.mid");
    list(song);
    list(song);
    w.dialogs.take();
    w.dialogs.yesNoAnswers = {true, true};
    w.ui().cmdDelete->trigger();
    EXPECT_EQ(w.main().trackList().count(), 1);
    w.ui().cmdDelete->trigger();
    EXPECT_EQ(w.dialogs.texts(Kind::Message),
              (QStringList{QStringLiteral("Twice.mid は削除されました。"),
                           QStringLiteral("Twice.mid の削除を失敗しました。")}));
    EXPECT_EQ(w.main().trackList().count(), 1);
    EXPECT_EQ(shownNames(), QStringList{QStringLiteral("Twice")});
}

TEST_F(FileCommands, DeleteNeverRemovesAFolder) {
    ASSERT_TRUE(QDir(music.path()).mkdir(QStringLiteral("Folder.mid")));
    list(folder() + "/Folder.mid");
    w.dialogs.take();
    w.dialogs.yesNoAnswers.push_back(true);
    w.ui().cmdDelete->trigger();
    EXPECT_TRUE(QFileInfo(music.filePath(QStringLiteral("Folder.mid"))).isDir());
    EXPECT_EQ(w.dialogs.texts(Kind::Message),
              QStringList{QStringLiteral("Folder.mid の削除を失敗しました。")});
}

TEST_F(FileCommands, DeleteWhilePlayingStopsPlaybackButLeavesTheBarEnabled) {
    const QByteArray other = playToneListedBefore("Other.mid");
    TfrmMain& m = w.main();
    const testing::MainControls& ui = w.ui();
    ASSERT_TRUE(m.transport().playing());
    const QString playing = ui.tkbPosition->toolTip();
    ui.cboFileName->setCurrentIndex(1);
    w.dialogs.yesNoAnswers.push_back(true);
    ui.cmdDelete->trigger();
    EXPECT_FALSE(m.transport().playing());
    EXPECT_FALSE(ui.tmrTime->isActive());
    EXPECT_EQ(ui.tkbPosition->value(), 0);
    EXPECT_TRUE(ui.tkbPosition->isEnabled());
    EXPECT_EQ(ui.tkbPosition->toolTip(), playing);
    EXPECT_FALSE(exists(other));
    EXPECT_EQ(w.panel(0), QStringLiteral(" "));
    // The stopped play's notice does not start anything.
    w.processEvents();
    EXPECT_FALSE(m.transport().playing());
}

TEST_F(FileCommands, ARefusedDeleteAfterTheStopLeavesTheWindowSayingNothingPlays) {
    const QByteArray gone = playToneListedBefore("Gone.mid");
    TfrmMain& m = w.main();
    const testing::MainControls& ui = w.ui();
    ASSERT_TRUE(m.transport().playing());
    ASSERT_TRUE(QFile::remove(QFile::decodeName(gone)));
    ui.cboFileName->setCurrentIndex(1);
    w.dialogs.take();
    w.dialogs.yesNoAnswers.push_back(true);
    ui.cmdDelete->trigger();
    EXPECT_EQ(w.dialogs.texts(Kind::Message),
              QStringList{QStringLiteral("Gone.mid の削除を失敗しました。")});
    // The stop went through and the entry stays: nothing says a track still plays.
    EXPECT_FALSE(m.transport().playing());
    EXPECT_EQ(Seam::playState(m), 0);
    EXPECT_FALSE(ui.tmrTime->isActive());
    EXPECT_EQ(w.panel(0), QStringLiteral(""));
    EXPECT_EQ(ui.tkbPosition->value(), 0);
    EXPECT_FALSE(ui.tkbPosition->isEnabled());
    EXPECT_EQ(ui.tkbPosition->toolTip(), QStringLiteral(""));
    EXPECT_FALSE(m.transport().controls().position);
    EXPECT_EQ(m.trackList().count(), 2);
    w.processEvents();
    EXPECT_FALSE(m.transport().playing());
}

// One rename and what should follow. In typed, nullopt means the dialog was cancelled, which gives
// a beep, and an empty string means it was confirmed with nothing entered, which gives a message.
// The messages are those after the input dialog.
struct RenameCase {
    const char* name;
    const char* listed;
    std::optional<QString> typed;
    const char* renamedTo;  // nullptr: no file is renamed
    QStringList messages;
    bool beep;
    const char* shownAfter;
};

TEST_F(FileCommands, RenameKeepsFolderAndExtension) {
    const RenameCase cases[] = {
        {"plain",
         "Song.mid",
         QStringLiteral("Tune"),
         "Tune.mid",
         {QStringLiteral("Song は、Tune に変更されました")},
         false,
         "Tune"},
        {"wave",
         "Voice.wav",
         QStringLiteral("Hello"),
         "Hello.wav",
         {QStringLiteral("Voice は、Hello に変更されました")},
         false,
         "Hello"},
        {"five-letter extension",
         "Song.midi",
         QStringLiteral("Tune"),
         "Tune.midi",
         {QStringLiteral("Song は、Tune に変更されました")},
         false,
         "Tune"},
        {"extension case kept",
         "SONG.MID",
         QStringLiteral("Tune"),
         "Tune.MID",
         {QStringLiteral("SONG は、Tune に変更されました")},
         false,
         "Tune"},
        {"typed extension",
         "Song.mid",
         QStringLiteral("Tune.mid"),
         "Tune.mid.mid",
         {QStringLiteral("Song は、Tune.mid に変更されました")},
         false,
         "Tune.mid"},
        {"blanks are a name",
         "Song.mid",
         QStringLiteral("  "),
         "  .mid",
         {QStringLiteral("Song は、   に変更されました")},
         false,
         "  "},
        {"Japanese",
         "Song.mid",
         QStringLiteral("夜曲"),
         "夜曲.mid",
         {QStringLiteral("Song は、夜曲 に変更されました")},
         false,
         "夜曲"},
        {"empty",
         "Song.mid",
         QString(),
         nullptr,
         {QStringLiteral("新しい曲名を記入してください")},
         false,
         "Song"},
        {"cancel", "Song.mid", std::nullopt, nullptr, {}, true, "Song"},
        {"slash leaves the folder",
         "Song.mid",
         QStringLiteral("../Tune"),
         nullptr,
         {QStringLiteral("名前の変更が出来ませんでした")},
         false,
         "Song"},
        {"dot dot",
         "ab",
         QStringLiteral(".."),
         nullptr,
         {QStringLiteral("名前の変更が出来ませんでした")},
         false,
         "ab"},
        {"dot before an extension",
         "Song.mid",
         QStringLiteral("."),
         "..mid",
         {QStringLiteral("Song は、. に変更されました")},
         false,
         "."},
    };
    for (const RenameCase& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QByteArray folderPath = QFile::encodeName(dir.path());
        const QByteArray old = folderPath + '/' + c.listed;
        QFile(QFile::decodeName(old)).open(QIODevice::WriteOnly);
        Windows win;
        win.show();
        win.dialogs.openAnswers.push_back(old);
        win.ui().cmdOpen->click();
        win.dialogs.take();
        win.dialogs.inputAnswers.push_back(c.typed);
        win.ui().cmdChangeName->trigger();
        const auto shown = win.dialogs.take();
        ASSERT_FALSE(shown.isEmpty());
        EXPECT_EQ(shown[0].kind, Kind::Input);
        EXPECT_EQ(shown[0].caption, QStringLiteral("曲名の変更"));
        // The listed names' extensions are all there is after their last dot.
        const QString listed = QString::fromUtf8(c.listed);
        EXPECT_EQ(shown[0].text, listed.left(listed.lastIndexOf(u'.')) +
                                     QStringLiteral(" の新しい名前を記入してください"));
        QStringList messages;
        bool beeped = false;
        for (const auto& s : shown.mid(1)) {
            if (s.kind == Kind::Message) {
                messages << s.text;
            }
            beeped = beeped || s.kind == Kind::Beep;
        }
        EXPECT_EQ(messages, c.messages);
        EXPECT_EQ(beeped, c.beep);
        if (c.renamedTo != nullptr) {
            EXPECT_FALSE(exists(old));
            EXPECT_TRUE(exists(folderPath + '/' + c.renamedTo));
            EXPECT_EQ(testing::fileNamesOf(win.main().trackList()), QList<QByteArray>{c.renamedTo});
        } else {
            EXPECT_TRUE(exists(old));
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
        }
        EXPECT_EQ(win.ui().cboFileName->currentText(), QString::fromUtf8(c.shownAfter));
        EXPECT_EQ(testing::directoriesOf(win.main().trackList()), QList<QByteArray>{folderPath});
        EXPECT_FALSE(exists(QFile::encodeName(QFileInfo(dir.path()).path()) + "/Tune.mid"));
    }
}

TEST_F(FileCommands, AFolderSwappedAfterListingRedirectsNeitherDeleteNorRename) {
    struct Case {
        const char* name;
        bool asLink;  // the listed folder becomes a link to another, or that other folder itself
    };
    for (const Case& c : {Case{"a link", true}, Case{"another folder", false}}) {
        SCOPED_TRACE(c.name);
        QTemporaryDir m;
        const QByteArray root = QFile::encodeName(m.path());
        ASSERT_TRUE(QDir(m.path()).mkpath(QStringLiteral("music")));
        ASSERT_TRUE(QDir(m.path()).mkpath(QStringLiteral("precious")));
        QFile(m.filePath(QStringLiteral("music/three.mid"))).open(QIODevice::WriteOnly);
        QFile(m.filePath(QStringLiteral("precious/three.mid"))).open(QIODevice::WriteOnly);
        Windows win;
        win.show();
        win.dialogs.openAnswers.push_back(root + "/music/three.mid");
        win.ui().cmdOpen->click();
        ASSERT_EQ(::rename((root + "/music").constData(), (root + "/moved").constData()), 0);
        if (c.asLink) {
            ASSERT_EQ(::symlink((root + "/precious").constData(), (root + "/music").constData()),
                      0);
        } else {
            ASSERT_EQ(::rename((root + "/precious").constData(), (root + "/music").constData()), 0);
        }
        win.dialogs.take();
        win.dialogs.yesNoAnswers.push_back(true);
        win.ui().cmdDelete->trigger();
        win.dialogs.inputAnswers.push_back(QStringLiteral("four"));
        win.ui().cmdChangeName->trigger();
        EXPECT_EQ(win.dialogs.texts(Kind::Message),
                  (QStringList{QStringLiteral("three.mid の削除を失敗しました。"),
                               QStringLiteral("名前の変更が出来ませんでした")}));
        EXPECT_TRUE(exists(root + "/music/three.mid"));
        EXPECT_TRUE(exists(root + "/moved/three.mid"));
        EXPECT_FALSE(exists(root + "/music/four.mid"));
        EXPECT_EQ(win.main().trackList().count(), 1);
        EXPECT_EQ(testing::fileNamesOf(win.main().trackList()), QList<QByteArray>{"three.mid"});
    }
}

TEST_F(FileCommands, APermissionRefusalSaysSo) {
    struct Case {
        const char* name;
        mode_t folderMode;
    };
    // 0555: nothing in the folder may change; 0444: nothing in it can even be reached.
    for (const Case& c :
         {Case{"read-only folder", 0555}, Case{"folder without search permission", 0444}}) {
        SCOPED_TRACE(c.name);
        const QByteArray song = make("Song.mid");
        list(song);
        ASSERT_EQ(::chmod(folder().constData(), c.folderMode), 0);
        w.dialogs.take();
        {
            const testing::OrdinaryUser user;
            w.dialogs.yesNoAnswers.push_back(true);
            w.ui().cmdDelete->trigger();
            w.dialogs.inputAnswers.push_back(QStringLiteral("Tune"));
            w.ui().cmdChangeName->trigger();
        }
        ASSERT_EQ(::chmod(folder().constData(), 0700), 0);
        EXPECT_EQ(w.dialogs.texts(Kind::Message),
                  (QStringList{QStringLiteral("Song.mid を削除する権限がありません。"),
                               QStringLiteral("名前を変更する権限がありません")}));
        EXPECT_TRUE(exists(song));
        EXPECT_EQ(shownNames(), QStringList{QStringLiteral("Song")});
        w.main().run(&TfrmMain::cmdClearClick);
    }
}

TEST_F(FileCommands, RenameNeverReplacesAnExistingFile) {
    const QByteArray song = make("Song.mid", "song");
    const QByteArray tune = make("Tune.mid", "tune");
    list(song);
    w.dialogs.take();
    w.dialogs.inputAnswers.push_back(QStringLiteral("Tune"));
    w.ui().cmdChangeName->trigger();
    EXPECT_EQ(w.dialogs.texts(Kind::Message),
              QStringList{QStringLiteral("名前の変更が出来ませんでした")});
    QFile a(QFile::decodeName(song));
    QFile b(QFile::decodeName(tune));
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), "song");
    EXPECT_EQ(b.readAll(), "tune");
    EXPECT_EQ(shownNames(), QStringList{QStringLiteral("Song")});
}

TEST_F(FileCommands, NamesThatAreNotUtf8AreRenamedAndDeletedByTheirBytes) {
    // "テスト" in Shift-JIS, then an extension whose bytes are not UTF-8 either.
    const QByteArray sjis = "\x83\x65\x83\x58\x83\x67";
    const QByteArray oddExt = ".m\x83\x69";
    const QByteArray path = make(sjis + oddExt);
    list(path);
    EXPECT_EQ(shownNames(), QStringList{QStringLiteral("テスト")});
    w.dialogs.take();
    w.dialogs.inputAnswers.push_back(QStringLiteral("新"));
    w.ui().cmdChangeName->trigger();
    const QByteArray renamed = folder() + '/' + QStringLiteral("新").toUtf8() + oddExt;
    EXPECT_TRUE(exists(renamed));
    EXPECT_FALSE(exists(path));
    EXPECT_EQ(w.dialogs.texts(Kind::Message),
              QStringList{QStringLiteral("テスト は、新 に変更されました")});
    w.dialogs.take();
    w.dialogs.yesNoAnswers.push_back(true);
    w.ui().cmdDelete->trigger();
    EXPECT_FALSE(exists(renamed));
    EXPECT_EQ(w.main().trackList().count(), 0);
}

}  // namespace
}  // namespace tunelet
