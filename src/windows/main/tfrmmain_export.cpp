// Exporting the selected track to a sound file, as it plays.
#include "windows/main/tfrmmain.h"

#include "engine/exportrun.h"
#include "engine/messages.h"
#include "platform/dialogs.h"
#include "platform/text.h"
#include "windows/main/exportwindow.h"

#include <sys/stat.h>

namespace tunelet {

namespace {
// A file's name less its extension, with another.
QByteArray withExtension(const QByteArray& fileName, const QByteArray& extension) {
    const qsizetype dot = fileName.lastIndexOf('.');
    return (dot > 0 ? fileName.left(dot) : fileName) + '.' + extension;
}

bool taken(const QByteArray& path) {
    struct stat st {};
    return ::lstat(path.constData(), &st) == 0;
}
}  // namespace

void TfrmMain::cmdExportClick(QObject* /*Sender*/) {
    const int i = trackList_.Selected();
    if (!trackList_.contains(i)) {
        return;  // the list was emptied under the menu item
    }
    // Copies: the list may change while the dialog waits for its user.
    const TrackList::Entry entry = trackList_.Read(i);
    const QByteArray source = trackList_.FullPath(i);
    const QByteArray suggested =
        entry.directory + '/' +
        withExtension(entry.fileName, media::extensionOf(media::SoundFormat::Flac));
    //: Pairs of a name shown and its patterns (parted by ";"), all parted by "|".
    const std::optional<QByteArray> chosen = services_.dialogs->saveFile(
        suggested,
        tr("FLAC ﾌｧｲﾙ (*.flac)|*.flac|WAV ﾌｧｲﾙ (*.wav)|*.wav|Ogg Vorbis ﾌｧｲﾙ (*.ogg)|*.ogg"));
    if (!chosen) {
        return;
    }
    const QString name = platform::decodeName(chosen->mid(chosen->lastIndexOf('/') + 1));
    const std::optional<media::SoundFormat> format =
        media::formatNamed(chosen->mid(chosen->lastIndexOf('.') + 1));
    if (!format || chosen->lastIndexOf('.') < chosen->lastIndexOf('/')) {
        services_.dialogs->showMessage(
            name +
            tr(" には書き出せません。名前の終わりを .flac、.wav、.ogg のどれかにしてください。"));
        return;
    }
    if (taken(*chosen)) {
        services_.dialogs->showMessage(media::messages::text(media::messages::kTargetExists)
                                           .arg(platform::decodeName(*chosen)));
        return;
    }
    media::ExportRun::Options options;
    options.soundFont = soundFont_;
    options.loops = loops_;
    options.lowPriority = true;  // the track playing comes first
    new ExportWindow(this, {source, *chosen, *format}, options,
                     [this, name](const media::ExportRun::Status& status) {
                         runGuarded([&] {
                             if (status.state == media::ExportRun::State::Written) {
                                 services_.dialogs->showMessage(name + tr(" を書き出しました。"));
                             } else if (status.state == media::ExportRun::State::Failed) {
                                 services_.dialogs->showMessage(status.error);
                             }
                         });
                     });
}

}  // namespace tunelet
