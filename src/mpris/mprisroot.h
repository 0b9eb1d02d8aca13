/*
 * Qt turns the properties and public slots of this adaptor into one D-Bus interface, which reaches
 * the bus when the service object is registered with its adaptors exported.
 */
#pragma once

#include <QDBusAbstractAdaptor>
#include <QStringList>

namespace tunelet::mpris {

class MprisService;

// org.mpris.MediaPlayer2: who the player is, and raising and quitting it.
class MprisRoot : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ canQuit)
    Q_PROPERTY(bool CanRaise READ canRaise)
    Q_PROPERTY(bool HasTrackList READ hasTrackList)
    Q_PROPERTY(QString Identity READ identity)
    Q_PROPERTY(QString DesktopEntry READ desktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ supportedUriSchemes)
    Q_PROPERTY(QStringList SupportedMimeTypes READ supportedMimeTypes)

  public:
    explicit MprisRoot(MprisService& service);

    [[nodiscard]] bool canQuit() const { return true; }
    [[nodiscard]] bool canRaise() const { return true; }
    // With false here, clients do not look for the optional TrackList interface.
    [[nodiscard]] bool hasTrackList() const { return false; }
    [[nodiscard]] QString identity() const;
    [[nodiscard]] QString desktopEntry() const;
    [[nodiscard]] QStringList supportedUriSchemes() const;
    [[nodiscard]] QStringList supportedMimeTypes() const;

  public slots:
    // Qt exports slots under their C++ names, so the capitals are part of the bus interface.
    void Raise();
    void Quit();

  private:
    MprisService& service_;
};

}  // namespace tunelet::mpris
