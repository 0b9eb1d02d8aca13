// Deleting and renaming the file behind the selected track.
#include "windows/main/tfrmmain.h"

#include "engine/mediaplayer.h"
#include "platform/dialogs.h"
#include "platform/fileops.h"
#include "platform/text.h"
#include "windows/common/statusbar.h"
#include "windows/common/trackbar.h"

#include <QLineEdit>
#include <QTimer>

namespace tunelet {

void TfrmMain::cmdDeleteClick(QObject* /*Sender*/) {
    intDelIndex = trackList_.Selected();
    if (!trackList_.contains(intDelIndex)) {
        return;  // the list was emptied under the menu item
    }
    const TrackList::Entry& entry = trackList_.Read(intDelIndex);
    strDelName = entry.fileName;
    strDelPath = entry.directory;
    const platform::FileIdentity listed = entry.identity;
    const QString name = platform::decodeName(strDelName);
    const QString question = tr("削除したファイルは元に戻すことはできません。\n\n") + name +
                             tr(" を削除してもよろしいですか？");
    if (!services_.dialogs->askYesNo(question, tr("削除の確認"))) {
        services_.dialogs->beep();
        return;
    }
    const bool stopped = intPlayState == 1;
    if (stopped) {
        if (mpPlayer->isOpen()) {
            mpPlayer->stop();
        }
        intPlayState = 0;
        paused_ = false;
        tmrTime->stop();
        tkbPosition->setPosition(0);
    }
    const platform::FileOpResult result =
        platform::DeleteListedFile(strDelPath, strDelName, listed);
    if (result != platform::FileOpResult::Done) {
        // The entry stays, and the playing text with it would say it still plays.
        if (stopped) {
            showStopped();
        }
        services_.dialogs->showMessage(name + (result == platform::FileOpResult::Denied
                                                   ? tr(" を削除する権限がありません。")
                                                   : tr(" の削除を失敗しました。")));
        return;
    }
    services_.dialogs->showMessage(name + tr(" は削除されました。"));
    trackList_.Remove(intDelIndex);
    txtFilePath->setText(trackList_.topDirectory());
    trackList_.Select(0);
    sbInfo->setPanelText(0, QStringLiteral(" "));
    intNowIndex = 0;
}

void TfrmMain::cmdChangeNameClick(QObject* /*Sender*/) {
    const int i = trackList_.Selected();
    if (!trackList_.contains(i)) {
        return;  // the list was emptied under the menu item
    }
    // A copy: the list may change while the box waits for its user.
    const TrackList::Entry entry = trackList_.Read(i);
    const QByteArray display = platform::displayName(entry.fileName);
    const QByteArray extension = entry.fileName.mid(display.size());
    const platform::FileIdentity listed = entry.identity;
    const std::optional<QString> typed = services_.dialogs->inputQuery(
        tr("曲名の変更"), platform::decodeName(display) + tr(" の新しい名前を記入してください"),
        QString());
    if (!typed) {
        services_.dialogs->beep();
        return;
    }
    if (typed->isEmpty()) {
        services_.dialogs->showMessage(tr("新しい曲名を記入してください"));
        return;
    }
    const QByteArray typedName = platform::encodeName(*typed);
    const QByteArray newFileName = typedName + extension;
    const platform::FileOpResult result =
        platform::RenameListedFile(entry.directory, entry.fileName, newFileName, listed);
    if (result == platform::FileOpResult::Denied) {
        services_.dialogs->showMessage(tr("名前を変更する権限がありません"));
        return;
    }
    if (result != platform::FileOpResult::Done) {
        services_.dialogs->showMessage(tr("名前の変更が出来ませんでした"));
        return;
    }
    services_.dialogs->showMessage(platform::decodeName(display) + tr(" は、") + *typed +
                                   tr(" に変更されました"));
    trackList_.ReplaceNames(i, typedName, newFileName);
    trackList_.Select(i);
}

}  // namespace tunelet
