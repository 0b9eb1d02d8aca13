#include "mpris/mprisplayer.h"

#include "appid.h"
#include "engine/filetexts.h"
#include "mpris/calls.h"
#include "mpris/mprisservice.h"
#include "platform/fileurl.h"
#include "windows/main/tfrmmain.h"

#include <algorithm>
#include <chrono>
#include <limits>

namespace tunelet::mpris {

namespace {

// MPRIS counts time in microseconds, the window in milliseconds.
qint64 microsOf(qint64 ms) {
    return std::chrono::microseconds(std::chrono::milliseconds(ms)).count();
}
qint64 msOf(qint64 micros) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::microseconds(micros))
        .count();
}

using Controls = TfrmMain::Controls;

QDBusObjectPath trackId(const std::optional<TfrmMain::Track>& track) {
    if (!track) {
        return QDBusObjectPath(QString::fromLatin1(MprisPlayer::kNoTrack));
    }
    return QDBusObjectPath(QString::fromLatin1(kAppObjectPath) + QStringLiteral("/track/") +
                           QString::number(track->start));
}

// Seeking is possible only while the bar is enabled over a track the player holds: after a
// failed open the bar stays enabled with nothing to seek in.
bool seekable(const TfrmMain& w) {
    return w.controls().position && w.currentTrack().has_value();
}

// The longest words given as xesam:asText: every property change carries them whole.
constexpr int kMaxWordsChars = 64 * 1024;

// What the file says of itself, as xesam names it: the lists are lists of one name, as the file
// gives it.
void insertTexts(QVariantMap& map, const media::FileTexts& texts) {
    const auto list = [&map](const char* key, const QString& value) {
        if (!value.isEmpty()) {
            map.insert(QLatin1String(key), QStringList{value});
        }
    };
    list("xesam:artist", texts.artist);
    list("xesam:composer", texts.composer);
    list("xesam:lyricist", texts.lyricist);
    list("xesam:comment", texts.copyright);
    if (!texts.lyrics.empty()) {
        map.insert(QStringLiteral("xesam:asText"), texts.lyrics.asText(kMaxWordsChars));
    }
}

int clampToInt(qint64 ms) {
    return static_cast<int>(std::clamp<qint64>(ms, 0, std::numeric_limits<int>::max()));
}

}  // namespace

MprisPlayer::MprisPlayer(MprisService& service)
    : QDBusAbstractAdaptor(&service), service_(service) {}

QString MprisPlayer::playbackStatus() const {
    return safely([this] {
        return service_.window().playing() ? QStringLiteral("Playing") : QStringLiteral("Stopped");
    });
}

QVariantMap MprisPlayer::metadata() const {
    return safely([this] {
        const std::optional<TfrmMain::Track> track = service_.window().currentTrack();
        QVariantMap map{{QStringLiteral("mpris:trackid"), QVariant::fromValue(trackId(track))}};
        if (track) {
            const bool titled = track->texts && !track->texts->title.isEmpty();
            map.insert(QStringLiteral("mpris:length"), microsOf(track->lengthMs));
            // The file's own title where it has one; the window keeps showing its display name.
            map.insert(QStringLiteral("xesam:title"),
                       titled ? track->texts->title : track->displayName);
            map.insert(QStringLiteral("xesam:url"), platform::fileUrl(track->path));
            if (track->texts) {
                insertTexts(map, *track->texts);
            }
        }
        return map;
    });
}

qlonglong MprisPlayer::position() const {
    return safely([this] { return microsOf(service_.window().positionMs()); });
}

bool MprisPlayer::canGoNext() const {
    return safely([this] { return service_.window().controls().next; });
}

bool MprisPlayer::canGoPrevious() const {
    return safely([this] { return service_.window().controls().back; });
}

bool MprisPlayer::canPlay() const {
    return safely([this] { return service_.window().controls().play; });
}

bool MprisPlayer::canSeek() const {
    return safely([this] { return seekable(service_.window()); });
}

QVariantMap MprisPlayer::signalledProperties() const {
    return {
        {QStringLiteral("PlaybackStatus"), playbackStatus()},
        {QStringLiteral("Metadata"), metadata()},
        {QStringLiteral("CanGoNext"), canGoNext()},
        {QStringLiteral("CanGoPrevious"), canGoPrevious()},
        {QStringLiteral("CanPlay"), canPlay()},
        {QStringLiteral("CanSeek"), canSeek()},
    };
}

// Each command checks its control when it runs, not when the call came: the window may have
// moved on in between.

void MprisPlayer::Next() {
    later(service_, [](TfrmMain& w) { press(w, &Controls::next, &TfrmMain::cmdNextClick); });
}

void MprisPlayer::Previous() {
    later(service_, [](TfrmMain& w) { press(w, &Controls::back, &TfrmMain::cmdBackClick); });
}

void MprisPlayer::Pause() {
    // Nothing to do: the player cannot pause, and says so with CanPause.
}

void MprisPlayer::PlayPause() {
    later(service_, [](TfrmMain& w) {
        if (w.playing()) {
            press(w, &Controls::stop, &TfrmMain::cmdStopClick);
        } else {
            press(w, &Controls::play, &TfrmMain::cmdPlayClick);
        }
    });
}

void MprisPlayer::Stop() {
    later(service_, [](TfrmMain& w) { press(w, &Controls::stop, &TfrmMain::cmdStopClick); });
}

void MprisPlayer::Play() {
    // Play restarts a playing track in the window; from the bus it only starts one.
    later(service_, [](TfrmMain& w) {
        if (!w.playing()) {
            press(w, &Controls::play, &TfrmMain::cmdPlayClick);
        }
    });
}

void MprisPlayer::Seek(qlonglong Offset) {
    later(service_, [Offset](TfrmMain& w) {
        const std::optional<TfrmMain::Track> track = w.currentTrack();
        if (!track || !seekable(w)) {
            return;
        }
        const qint64 targetMs = qint64{w.positionMs()} + msOf(Offset);
        if (targetMs > track->lengthMs) {
            press(w, &Controls::next, &TfrmMain::cmdNextClick);
            return;
        }
        w.movePositionBar(clampToInt(targetMs));
    });
}

void MprisPlayer::SetPosition(const QDBusObjectPath& TrackId, qlonglong Position) {
    later(service_, [TrackId, Position](TfrmMain& w) {
        const std::optional<TfrmMain::Track> track = w.currentTrack();
        // A call meant for a track that has gone since is stale.
        if (!track || !seekable(w) || TrackId != trackId(track) || Position < 0 ||
            Position > microsOf(track->lengthMs)) {
            return;
        }
        w.movePositionBar(clampToInt(msOf(Position)));
    });
}

void MprisPlayer::OpenUri(const QString& Uri) {
    safely([this, &Uri] {
        const MprisService::OpenFiles& open = service_.openFiles();
        const std::optional<QByteArray> path = platform::pathOfFileUrl(Uri);
        if (!open || !path) {
            return;
        }
        later(service_, [open, path = *path](TfrmMain& w) { w.runGuarded([&] { open({path}); }); });
    });
}

}  // namespace tunelet::mpris
