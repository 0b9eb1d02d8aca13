#include "mpris/mprisplayer.h"

#include "appid.h"
#include "engine/filetexts.h"
#include "mpris/calls.h"
#include "mpris/mprisservice.h"
#include "platform/fileurl.h"
#include "transport/transport.h"

#include <QMetaClassInfo>

#include <chrono>
#include <optional>
#include <utility>

namespace tunelet::mpris {

namespace {

using std::chrono::microseconds;

// MPRIS counts time in microseconds, the transport in milliseconds.
qint64 microsOf(qint64 ms) {
    return microseconds(std::chrono::milliseconds(ms)).count();
}

QString trackPathPrefix() {
    return QString::fromLatin1(kAppObjectPath) + QStringLiteral("/track/");
}

QDBusObjectPath trackIdOf(int start) {
    return QDBusObjectPath(trackPathPrefix() + QString::number(start));
}

QDBusObjectPath trackId(const std::optional<Track>& track) {
    return track ? trackIdOf(track->start)
                 : QDBusObjectPath(QString::fromLatin1(MprisPlayer::kNoTrack));
}

constexpr std::pair<Loop, const char*> kLoopNames[] = {
    {Loop::Nothing, "None"},
    {Loop::Track, "Track"},
    {Loop::List, "Playlist"},
};

// The start a track id names; none for an id that no track of the player could have.
std::optional<int> startOf(const QDBusObjectPath& id) {
    const QString prefix = trackPathPrefix();
    if (!id.path().startsWith(prefix)) {
        return std::nullopt;
    }
    bool number = false;
    const int start = QStringView(id.path()).sliced(prefix.size()).toInt(&number);
    // Only the spelling the player gives: "track/01" names no track.
    if (!number || trackIdOf(start) != id) {
        return std::nullopt;
    }
    return start;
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

}  // namespace

MprisPlayer::MprisPlayer(MprisService& service)
    : QDBusAbstractAdaptor(&service), service_(service) {}

QString MprisPlayer::interfaceName() {
    const QMetaObject& meta = staticMetaObject;
    return QString::fromLatin1(meta.classInfo(meta.indexOfClassInfo("D-Bus Interface")).value());
}

QString MprisPlayer::playbackStatus() const {
    return safely([this] {
        switch (service_.transport().status()) {
            case PlayStatus::Playing:
                return QStringLiteral("Playing");
            case PlayStatus::Paused:
                return QStringLiteral("Paused");
            case PlayStatus::Stopped:
                break;
        }
        return QStringLiteral("Stopped");
    });
}

QVariantMap MprisPlayer::metadata() const {
    return safely([this] {
        const std::optional<Track>& track = service_.transport().track();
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

QString MprisPlayer::loopStatus() const {
    return safely([this] {
        const Loop loop = service_.transport().loop();
        for (const auto& [mode, name] : kLoopNames) {
            if (mode == loop) {
                return QString::fromLatin1(name);
            }
        }
        return QString();
    });
}

void MprisPlayer::setLoopStatus(const QString& status) {
    safely([this, &status] {
        for (const auto& [mode, name] : kLoopNames) {
            if (status == QLatin1StringView(name)) {
                (void)service_.transport().setLoop(mode);
            }
        }
    });
}

double MprisPlayer::volume() const {
    return safely([this] { return service_.transport().volume(); });
}

void MprisPlayer::setVolume(double volume) {
    safely([this, volume] { (void)service_.transport().setVolume(volume); });
}

qlonglong MprisPlayer::position() const {
    return safely([this] { return microsOf(service_.transport().positionMs()); });
}

bool MprisPlayer::canGoNext() const {
    return safely([this] { return service_.transport().controls().next; });
}

bool MprisPlayer::canGoPrevious() const {
    return safely([this] { return service_.transport().controls().back; });
}

bool MprisPlayer::canPlay() const {
    return safely([this] { return service_.transport().controls().play; });
}

bool MprisPlayer::canPause() const {
    return safely([this] {
        const Transport& transport = service_.transport();
        return transport.controls().play || transport.status() != PlayStatus::Stopped;
    });
}

bool MprisPlayer::canSeek() const {
    return safely([this] { return service_.transport().seekable(); });
}

QVariantMap MprisPlayer::signalledProperties() const {
    return {
        {QStringLiteral("PlaybackStatus"), playbackStatus()},
        {QStringLiteral("Metadata"), metadata()},
        {QStringLiteral("LoopStatus"), loopStatus()},
        {QStringLiteral("Volume"), volume()},
        {QStringLiteral("CanGoNext"), canGoNext()},
        {QStringLiteral("CanGoPrevious"), canGoPrevious()},
        {QStringLiteral("CanPlay"), canPlay()},
        {QStringLiteral("CanPause"), canPause()},
        {QStringLiteral("CanSeek"), canSeek()},
    };
}

void MprisPlayer::tellSeek(int positionMs) {
    emit Seeked(microsOf(positionMs));
}

// Each command is an intent of the transport model: it waits its turn and runs as a click on its
// control does. A call past the queue's limit is dropped.

void MprisPlayer::Next() {
    safely([this] { (void)service_.transport().next(); });
}

void MprisPlayer::Previous() {
    safely([this] { (void)service_.transport().previous(); });
}

void MprisPlayer::Pause() {
    safely([this] { (void)service_.transport().pause(); });
}

void MprisPlayer::PlayPause() {
    safely([this] { (void)service_.transport().playPause(); });
}

void MprisPlayer::Stop() {
    safely([this] { (void)service_.transport().stop(); });
}

void MprisPlayer::Play() {
    safely([this] { (void)service_.transport().play(); });
}

void MprisPlayer::Seek(qlonglong Offset) {
    safely([this, Offset] { (void)service_.transport().seekBy(microseconds(Offset)); });
}

void MprisPlayer::SetPosition(const QDBusObjectPath& TrackId, qlonglong Position) {
    safely([this, &TrackId, Position] {
        if (const std::optional<int> start = startOf(TrackId)) {
            (void)service_.transport().setPosition(*start, microseconds(Position));
        }
    });
}

void MprisPlayer::OpenUri(const QString& Uri) {
    safely([this, &Uri] {
        if (const std::optional<QByteArray> path = platform::pathOfFileUrl(Uri)) {
            (void)service_.transport().openFiles({*path});
        }
    });
}

}  // namespace tunelet::mpris
