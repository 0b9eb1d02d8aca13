// Files handed to the window from outside: the command line, a second start, a drop.
#include "windows/main/tfrmmain.h"

#include "engine/mediaplayer.h"
#include "platform/dialogs.h"
#include "platform/playablefile.h"
#include "platform/text.h"
#include "windows/common/guard.h"
#include "windows/main/setupkeys.h"

#include <QComboBox>

namespace tunelet {

void TfrmMain::openFiles(const QList<QByteArray>& paths, FirstPlays when) {
    runGuarded([&] { listAndPlay(paths, when); });
}

void TfrmMain::openFilesAtStart(const QList<QByteArray>& paths) {
    startFiles_ = paths;
}

void TfrmMain::listAndPlay(const QList<QByteArray>& paths, FirstPlays when) {
    const int first = trackList_.count();
    int leftOut = 0;
    QList<QByteArray> missing;
    QList<QByteArray> soundFonts;
    for (const QByteArray& path : paths) {
        if (platform::isMissing(path)) {
            missing << path;
        } else if (platform::hasSoundFontName(path)) {
            soundFonts << path;
        } else if (platform::isMidiOrWavFile(path)) {
            appendOpened(path);
        } else {
            ++leftOut;
        }
    }
    // The first of these files, not entry 0 as Open selects: it is what the user just asked for.
    if (trackList_.contains(first) && (when == FirstPlays::Always || intPlayState != 1)) {
        trackList_.Select(first);
        cboFileName->setToolTip(cboFileName->itemText(first));
        // A file that cannot be played must not keep the count of those left out from showing.
        guarded(*services_.dialogs, [this] { cmdPlayClick(nullptr); });
    }
    if (!missing.isEmpty()) {
        const QString name = platform::decodeName(missing.first());
        services_.dialogs->showMessage(
            missing.size() == 1
                ? tr("%1 が見つかりません。").arg(name)
                : tr("%1 ほか %2 個のﾌｧｲﾙが見つかりません。").arg(name).arg(missing.size() - 1));
    }
    if (leftOut > 0) {
        services_.dialogs->showMessage(
            tr("%1 個のﾌｧｲﾙは MIDI ﾌｧｲﾙでも WAV ﾌｧｲﾙでもないため、追加しませんでした。")
                .arg(leftOut));
    }
    for (const QByteArray& path : soundFonts) {
        offerSoundFont(path);
    }
}

void TfrmMain::offerSoundFont(const QByteArray& path) {
    const QString question =
        tr("%1 を MIDI の音源 (SoundFont) として使いますか？\n\n次の曲から、この音源で再生します。")
            .arg(platform::decodeName(path));
    if (!services_.dialogs->askYesNo(question, tr("音源の変更"))) {
        services_.dialogs->beep();
        return;
    }
    // Checked and loaded in the background: the window goes on meanwhile.
    mpPlayer->changeSoundFont(path);
}

void TfrmMain::preloadSoundFont() {
    mpPlayer->preloadSoundFont();
}

void TfrmMain::soundFontTaken(const QByteArray& path) {
    soundFont_ = path;
    writeSetting(setupkeys::kSoundFont, path);
}

}  // namespace tunelet
