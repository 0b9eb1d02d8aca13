#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusObjectPath>
#include <QVariantMap>

namespace tunelet::mpris {

class MprisService;

// org.mpris.MediaPlayer2.Player: what plays and the transport, as the transport model holds them.
// Pause holds the track where it is; Play and PlayPause play it on. LoopStatus is the play modes:
// Track for repeat one, Playlist for repeat all, None otherwise (continuous play alone plays the
// list through once). Volume is the player's own, linear. Times on the bus are microseconds.
class MprisPlayer : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
    Q_PROPERTY(double Rate READ rate)
    Q_PROPERTY(QVariantMap Metadata READ metadata)
    Q_PROPERTY(QString LoopStatus READ loopStatus WRITE setLoopStatus)
    Q_PROPERTY(double Volume READ volume WRITE setVolume)
    Q_PROPERTY(qlonglong Position READ position)
    Q_PROPERTY(double MinimumRate READ rate)
    Q_PROPERTY(double MaximumRate READ rate)
    Q_PROPERTY(bool CanGoNext READ canGoNext)
    Q_PROPERTY(bool CanGoPrevious READ canGoPrevious)
    Q_PROPERTY(bool CanPlay READ canPlay)
    Q_PROPERTY(bool CanPause READ canPause)
    Q_PROPERTY(bool CanSeek READ canSeek)
    Q_PROPERTY(bool CanControl READ canControl)

  public:
    static constexpr auto kNoTrack = "/org/mpris/MediaPlayer2/TrackList/NoTrack";

    explicit MprisPlayer(MprisService& service);

    // The interface's name, as the class info above gives it to QtDBus.
    [[nodiscard]] static QString interfaceName();

    [[nodiscard]] QString playbackStatus() const;
    [[nodiscard]] double rate() const { return 1.0; }
    [[nodiscard]] QVariantMap metadata() const;
    [[nodiscard]] QString loopStatus() const;
    // A name MPRIS does not know changes nothing.
    void setLoopStatus(const QString& status);
    [[nodiscard]] double volume() const;
    // Outside 0.0 to 1.0, the nearest end.
    void setVolume(double volume);
    [[nodiscard]] qlonglong position() const;
    [[nodiscard]] bool canGoNext() const;
    [[nodiscard]] bool canGoPrevious() const;
    [[nodiscard]] bool canPlay() const;
    // Every track can be paused: whenever one can be played, or is held.
    [[nodiscard]] bool canPause() const;
    [[nodiscard]] bool canSeek() const;
    // Always: the interface is there to be used, whatever the controls allow at the moment.
    [[nodiscard]] bool canControl() const { return true; }

    // The properties that PropertiesChanged reports; Position is followed through Seeked.
    [[nodiscard]] QVariantMap signalledProperties() const;
    // Sends Seeked: the playing track plays on from positionMs.
    void tellSeek(int positionMs);

  public slots:
    void Next();
    void Previous();
    void Pause();
    void PlayPause();
    void Stop();
    void Play();
    void Seek(qlonglong Offset);
    void SetPosition(const QDBusObjectPath& TrackId, qlonglong Position);
    void OpenUri(const QString& Uri);

  signals:
    void Seeked(qlonglong Position);

  private:
    MprisService& service_;
};

}  // namespace tunelet::mpris
