// The player on a private session bus, driven and read the way the desktop does it: over the
// bus, from a connection of its own.
#include "appid.h"
#include "engine/manualclockoutput.h"
#include "mpris/mprisplayer.h"
#include "mpris/mprisservice.h"
#include "support/media_fixtures.h"
#include "support/windowtest.h"
#include "windows/common/trackbar.h"

#include <QAction>
#include <QDBusAbstractInterface>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QEventLoop>
#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <climits>

#include <cstdio>
#include <limits>
#include <memory>

namespace tunelet {
namespace {

using mpris::MprisPlayer;
using mpris::MprisService;
using testing::Windows;

constexpr auto kPath = "/org/mpris/MediaPlayer2";
constexpr auto kRoot = "org.mpris.MediaPlayer2";
constexpr auto kPlayer = "org.mpris.MediaPlayer2.Player";
constexpr int kSignalWaitMs = 10000;  // a guard against a lost signal, not a measure

// The D-Bus signals a desktop listens to, as Qt signals of this proxy.
class PropertiesProxy : public QDBusAbstractInterface {
    Q_OBJECT
  public:
    // A Qt signal declared on such a proxy is tied to the bus signal of the same name and argument
    // types once something connects to it. Renaming it or changing its parameters would cut that
    // tie.
    PropertiesProxy(const QString& service, const QDBusConnection& bus)
        : QDBusAbstractInterface(service, QString::fromLatin1(kPath),
                                 "org.freedesktop.DBus.Properties", bus, nullptr) {}
  signals:
    // moc writes the signal's body with parameter names of its own.
    void PropertiesChanged(  // NOLINT(readability-inconsistent-declaration-parameter-name)
        const QString& interface, const QVariantMap& changed, const QStringList& invalidated);
};

class PlayerProxy : public QDBusAbstractInterface {
    Q_OBJECT
  public:
    PlayerProxy(const QString& service, const QDBusConnection& bus)
        : QDBusAbstractInterface(service, QString::fromLatin1(kPath), kPlayer, bus, nullptr) {}
  signals:
    // The type must stay a 64-bit integer to match the bus signal's argument. The value is in
    // microseconds, while the position bar counts milliseconds.
    void Seeked(qlonglong Position);  // NOLINT(readability-inconsistent-declaration-parameter-name)
};

// A client on its own connection, as a panel applet or playerctl is. Its calls wait in an event
// loop, so that the player in this same thread can answer. (QDBus::BlockWithGui would do the
// same, but hangs when the answer comes before it starts waiting.)
class Client {
  public:
    explicit Client(QString service, const QString& connectionName = QStringLiteral("client"))
        : bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName)),
          service_(std::move(service)) {}

    QDBusMessage call(const char* interface, const QString& method,
                      const QVariantList& args = {}) const {
        QDBusMessage message = QDBusMessage::createMethodCall(
            service_, QString::fromLatin1(kPath), QString::fromLatin1(interface), method);
        message.setArguments(args);
        QDBusPendingCallWatcher watcher(bus_.asyncCall(message));
        QEventLoop loop;
        QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
        if (!watcher.isFinished()) {
            loop.exec();
        }
        return watcher.reply();
    }
    // A method of the player; the command it asks for has run once this returns.
    void command(const QString& method, const QVariantList& args = {}) const {
        const QDBusMessage reply = call(kPlayer, method, args);
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        settle();
    }
    QVariant get(const char* interface, const char* name) const {
        const QDBusMessage reply =
            call("org.freedesktop.DBus.Properties", QStringLiteral("Get"),
                 {QString::fromLatin1(interface), QString::fromLatin1(name)});
        if (reply.type() != QDBusMessage::ReplyMessage) {
            return {};
        }
        return reply.arguments().value(0).value<QDBusVariant>().variant();
    }
    QVariant player(const char* name) const { return get(kPlayer, name); }
    // Sets a property of the player; what it asks for has run once this returns.
    QDBusMessage set(const char* name, const QVariant& value) const {
        const QDBusMessage reply = call("org.freedesktop.DBus.Properties", QStringLiteral("Set"),
                                        {QString::fromLatin1(kPlayer), QString::fromLatin1(name),
                                         QVariant::fromValue(QDBusVariant(value))});
        settle();
        return reply;
    }
    qlonglong position() const { return player("Position").toLongLong(); }
    QString status() const { return player("PlaybackStatus").toString(); }
    QVariantMap metadata() const { return qdbus_cast<QVariantMap>(player("Metadata")); }
    QString title() const { return metadata().value(QStringLiteral("xesam:title")).toString(); }
    QString trackId() const {
        return metadata().value(QStringLiteral("mpris:trackid")).value<QDBusObjectPath>().path();
    }
    // One more round trip: what the player sent before it has arrived and been handled here.
    void settle() const {
        QCoreApplication::processEvents();  // the commands the player has queued
        call("org.freedesktop.DBus.Peer", QStringLiteral("Ping"));
        QCoreApplication::processEvents();  // the signals that came before the answer
    }

    QDBusConnection bus_;
    QString service_;
};

// The id of the track the player started the nth time in this run.
QString trackPath(int start) {
    return QString::fromLatin1(kAppObjectPath) + QStringLiteral("/track/") + QString::number(start);
}

// Waits until the spy holds at least count signals, counting those already there. The time limit
// starts anew with each signal, and false means that one wait ran out. Tests take signals out of
// the spy with takeFirst, so waiting for 1 then means the next one.
bool waitFor(QSignalSpy& spy, qsizetype count) {
    while (spy.count() < count) {
        if (!spy.wait(kSignalWaitMs)) {
            return false;
        }
    }
    return true;
}

// The changes of one PropertiesChanged of the Player interface.
QVariantMap playerChanges(const QList<QVariant>& signal) {
    EXPECT_EQ(signal.value(0).toString(), QLatin1StringView(kPlayer));
    return signal.value(1).toMap();
}

class Mpris : public testing::WindowTest {
  protected:
    void SetUp() override {
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "run under dbus-run-session";
        WindowTest::SetUp();
        service = std::make_unique<MprisService>(w.transport(), QDBusConnection::sessionBus());
        ASSERT_TRUE(service->start());
        client = std::make_unique<Client>(service->serviceName());
    }

    // Members are destroyed in reverse order, and before the base class: first the client, then
    // the service, then the window the service was made with.
    std::unique_ptr<MprisService> service;
    std::unique_ptr<Client> client;
};

TEST_F(Mpris, SaysWhoItIsAndTakesAnInstanceNameWhenItsOwnIsTaken) {
    EXPECT_EQ(service->serviceName(), QStringLiteral("org.mpris.MediaPlayer2.tunelet"));
    EXPECT_EQ(client->get(kRoot, "Identity"), QStringLiteral("Tunelet"));
    EXPECT_EQ(client->get(kRoot, "DesktopEntry"), QString::fromLatin1(kAppId));
    EXPECT_EQ(client->get(kRoot, "CanQuit"), true);
    EXPECT_EQ(client->get(kRoot, "CanRaise"), true);
    EXPECT_EQ(client->get(kRoot, "HasTrackList"), false);
    EXPECT_EQ(client->get(kRoot, "SupportedMimeTypes").toStringList(),
              (QStringList{QStringLiteral("audio/midi"), QStringLiteral("audio/x-midi"),
                           QStringLiteral("audio/x-wav"), QStringLiteral("audio/wav")}));
    EXPECT_EQ(client->get(kRoot, "SupportedUriSchemes").toStringList(),
              QStringList{QStringLiteral("file")});
    EXPECT_EQ(client->player("CanPause"), false) << "nothing listed to pause";
    EXPECT_EQ(client->player("CanControl"), true);

    // A second copy, on a connection of its own as a second process has.
    Windows second;
    second.show();
    MprisService other(
        second.transport(),
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("second")));
    ASSERT_TRUE(other.start());
    EXPECT_EQ(other.serviceName(), QStringLiteral("org.mpris.MediaPlayer2.tunelet.instance%1")
                                       .arg(QCoreApplication::applicationPid()));
    EXPECT_EQ(Client(other.serviceName()).get(kRoot, "Identity"), QStringLiteral("Tunelet"));
}

TEST_F(Mpris, ShowsPlayingAndStoppedWithTheTracksTitleLengthAndUrl) {
    // A Shift-JIS name, as old archives carry: shown decoded, its URL made from its bytes.
    const QByteArray sjisName("\x83\x65\x83\x58\x83\x67.wav");
    const QByteArray folder = QFile::encodeName(music.path());
    testing::writeWavMs(music.filePath(QStringLiteral("x.wav")), 700);
    ASSERT_EQ(std::rename(QFile::encodeName(music.filePath(QStringLiteral("x.wav"))).constData(),
                          (folder + '/' + sjisName).constData()),
              0);
    w.open(folder + '/' + sjisName);
    EXPECT_EQ(client->player("PlaybackStatus"), QStringLiteral("Stopped"));
    EXPECT_EQ(client->trackId(), QLatin1StringView(MprisPlayer::kNoTrack));
    EXPECT_EQ(client->metadata().size(), 1);
    EXPECT_EQ(client->player("CanPlay"), true);

    client->command(QStringLiteral("Play"));
    EXPECT_EQ(client->player("PlaybackStatus"), QStringLiteral("Playing"));
    const QVariantMap meta = client->metadata();
    EXPECT_EQ(meta.value(QStringLiteral("xesam:title")).toString(), QStringLiteral("テスト"));
    EXPECT_EQ(meta.value(QStringLiteral("mpris:length")).toLongLong(), 700'000);
    EXPECT_EQ(meta.value(QStringLiteral("xesam:url")).toString(),
              QStringLiteral("file://") + QString::fromLatin1(folder.toPercentEncoding("/")) +
                  QStringLiteral("/%83e%83X%83g.wav"));
    EXPECT_EQ(client->trackId(), trackPath(1));
    advance(250);
    EXPECT_EQ(client->player("Position").toLongLong(), 250'000);

    client->command(QStringLiteral("Play"));  // already playing: no restart
    EXPECT_EQ(client->player("Position").toLongLong(), 250'000);
    client->command(QStringLiteral("Stop"));
    EXPECT_EQ(client->player("PlaybackStatus"), QStringLiteral("Stopped"));
    EXPECT_EQ(client->title(), QStringLiteral("テスト"));  // the track last played is still shown
    client->command(QStringLiteral("PlayPause"));
    EXPECT_EQ(client->player("PlaybackStatus"), QStringLiteral("Playing"));
    client->command(QStringLiteral("Stop"));
    EXPECT_EQ(client->player("PlaybackStatus"), QStringLiteral("Stopped"));
    EXPECT_EQ(client->player("CanSeek"), false);

    ui().cmdClear->click();
    EXPECT_EQ(client->trackId(), QLatin1StringView(MprisPlayer::kNoTrack));
    EXPECT_EQ(client->player("CanPlay"), false);
    client->command(QStringLiteral("PlayPause"));
    EXPECT_EQ(client->player("PlaybackStatus"), QStringLiteral("Stopped"));
    std::remove((folder + '/' + sjisName).constData());  // a name QTemporaryDir cannot remove
}

struct FileMetadata {
    const char* name;
    const char* fileName;
    QByteArray bytes;
    QVariantMap expected;  // beyond the track id, the length and the URL
};

class MprisMetadata : public Mpris, public ::testing::WithParamInterface<FileMetadata> {};

TEST_P(MprisMetadata, GivesWhatTheFileSaysOfItselfAndTheWindowKeepsItsName) {
    const FileMetadata& file = GetParam();
    const QString path = music.filePath(QString::fromLatin1(file.fileName));
    testing::writeBytes(path, file.bytes);
    w.open(QFile::encodeName(path));
    client->command(QStringLiteral("Play"));
    QVariantMap meta = client->metadata();
    for (const char* known : {"mpris:trackid", "mpris:length", "xesam:url"}) {
        EXPECT_EQ(meta.take(QLatin1String(known)).isValid(), true) << known;
    }
    EXPECT_EQ(meta, file.expected);
    const QString displayName = QString::fromLatin1(file.fileName).chopped(4);
    EXPECT_EQ(w.panel(0), QStringLiteral(" %1 を再生中････").arg(displayName));
}

QVariantMap xesam(std::initializer_list<std::pair<const char*, QVariant>> values) {
    QVariantMap map;
    for (const auto& [key, value] : values) {
        map.insert(QLatin1String(key), value);
    }
    return map;
}

QByteArray titledMidi() {
    using testing::MidiTrack;
    return testing::midiFile(96, {MidiTrack()
                                      .meta(0, 0x03, "Moonlight")
                                      .meta(0, 0x02, "(C) 1801 Someone")
                                      .noteOn(0, 0, 60)
                                      .noteOff(96, 0, 60)
                                      .chunk(),
                                  MidiTrack().meta(0, 0x03, "Piano").chunk()});
}

QByteArray karaokeMidi() {
    using testing::MidiTrack;
    return testing::midiFile(96, {MidiTrack().noteOn(0, 0, 60).noteOff(96, 0, 60).chunk(),
                                  MidiTrack()
                                      .meta(0, 0x01, "@KMIDI KARAOKE FILE")
                                      .meta(0, 0x01, "@TAway")
                                      .meta(0, 0x01, "@TThe Band")
                                      .meta(10, 0x01, "\\Far")
                                      .meta(10, 0x01, " a")
                                      .meta(10, 0x01, "way")
                                      .meta(10, 0x01, "/so far")
                                      .chunk()});
}

INSTANTIATE_TEST_SUITE_P(
    Files, MprisMetadata,
    ::testing::Values(
        FileMetadata{"MidiWithTitleAndCopyright", "sonata.mid", titledMidi(),
                     xesam({{"xesam:title", QStringLiteral("Moonlight")},
                            {"xesam:comment", QStringList{QStringLiteral("(C) 1801 Someone")}}})},
        FileMetadata{"Karaoke", "away.kar", karaokeMidi(),
                     xesam({{"xesam:title", QStringLiteral("Away")},
                            {"xesam:artist", QStringList{QStringLiteral("The Band")}},
                            {"xesam:asText", QStringLiteral("Far away\nso far\n")}})},
        // 春の歌 by 佐藤 in Shift-JIS.
        FileMetadata{"WavWithRiffInfo", "spring.wav",
                     testing::wavWithInfo(300, {{"INAM", QByteArray::fromHex("8f7482cc89cc")},
                                                {"IART", QByteArray::fromHex("8db293a1")},
                                                {"ICOP", "(C) 2001"}}),
                     xesam({{"xesam:title", QStringLiteral("春の歌")},
                            {"xesam:artist", QStringList{QStringLiteral("佐藤")}},
                            {"xesam:comment", QStringList{QStringLiteral("(C) 2001")}}})},
        FileMetadata{"None", "plain.wav", testing::wavWithInfo(300, {}),
                     xesam({{"xesam:title", QStringLiteral("plain")}})}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(Mpris, NextAndPreviousFollowTheEnabledStates) {
    list(QStringLiteral("a.wav"), 300);
    list(QStringLiteral("b.wav"), 300);
    list(QStringLiteral("c.wav"), 300);
    struct Step {
        const char* call;
        const char* title;
        int start;  // 0: nothing started yet; a call on a disabled control starts nothing
        bool canNext, canPrevious;
    };
    const Step steps[] = {
        // Open leaves Next disabled over a list of three, so Next plays nothing.
        {"Next", "", 0, false, false},     {"Play", "a", 1, true, false},
        {"Previous", "a", 1, true, false}, {"Next", "b", 2, true, true},
        {"Next", "c", 3, false, true},     {"Next", "c", 3, false, true},
        {"Previous", "b", 4, true, true},  {"Previous", "a", 5, true, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.call);
        client->command(QString::fromLatin1(s.call));
        EXPECT_EQ(client->title(), QString::fromUtf8(s.title));
        EXPECT_EQ(client->trackId(),
                  s.start == 0 ? QString::fromLatin1(MprisPlayer::kNoTrack) : trackPath(s.start));
        EXPECT_EQ(client->player("CanGoNext"), s.canNext);
        EXPECT_EQ(client->player("CanGoPrevious"), s.canPrevious);
        EXPECT_EQ(client->player("PlaybackStatus"),
                  s.start == 0 ? QStringLiteral("Stopped") : QStringLiteral("Playing"));
    }
    EXPECT_TRUE(w.dialogs.texts(testing::ScriptedDialogs::Kind::Error).isEmpty());
}

TEST_F(Mpris, SetPositionAndSeekMoveTheBar) {
    list(QStringLiteral("a.wav"), 1000);
    client->command(QStringLiteral("Play"));
    const QDBusObjectPath current(client->trackId());
    PlayerProxy proxy(service->serviceName(), client->bus_);
    QSignalSpy seeked(&proxy, &PlayerProxy::Seeked);

    struct Step {
        const char* what;
        QString method;
        QVariantList args;
        int barMs;  // where the bar stands afterwards
    };
    const QDBusObjectPath stale(trackPath(99));
    const qlonglong huge = std::numeric_limits<qlonglong>::max();
    const Step steps[] = {
        {"set",
         QStringLiteral("SetPosition"),
         {QVariant::fromValue(current), qlonglong{400'000}},
         400},
        {"stale track",
         QStringLiteral("SetPosition"),
         {QVariant::fromValue(stale), qlonglong{100'000}},
         400},
        {"before the start",
         QStringLiteral("SetPosition"),
         {QVariant::fromValue(current), qlonglong{-1}},
         400},
        {"past the end",
         QStringLiteral("SetPosition"),
         {QVariant::fromValue(current), qlonglong{1'000'001}},
         400},
        {"forward", QStringLiteral("Seek"), {qlonglong{150'000}}, 550},
        {"back past the start", QStringLiteral("Seek"), {qlonglong{-10'000'000}}, 0},
        {"past the end, no next track", QStringLiteral("Seek"), {huge}, 0},
        {"the lowest offset", QStringLiteral("Seek"), {std::numeric_limits<qlonglong>::min()}, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        client->command(s.method, s.args);
        EXPECT_EQ(ui().tkbPosition->value(), s.barMs);
        EXPECT_EQ(client->player("Position").toLongLong(), qlonglong{s.barMs} * 1000);
    }
    // Seeked for each move, with where the track plays from.
    ASSERT_TRUE(waitFor(seeked, 4));
    const qlonglong expected[] = {400'000, 550'000, 0, 0};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(seeked[i][0].toLongLong(), expected[i]) << i;
    }
    EXPECT_EQ(client->player("PlaybackStatus"), QStringLiteral("Playing"));

    client->command(QStringLiteral("Stop"));
    client->command(QStringLiteral("SetPosition"),
                    {QVariant::fromValue(current), qlonglong{300'000}});
    EXPECT_EQ(ui().tkbPosition->value(), 0);
    EXPECT_EQ(client->player("PlaybackStatus"), QStringLiteral("Stopped"));
}

TEST_F(Mpris, PropertiesChangedFollowsEveryChangeAndTheEndOfATrack) {
    list(QStringLiteral("a.wav"), 300);
    list(QStringLiteral("b.wav"), 400);
    ui().cmdContinue->trigger();
    PropertiesProxy proxy(service->serviceName(), client->bus_);
    QSignalSpy changed(&proxy, &PropertiesProxy::PropertiesChanged);
    client->settle();
    changed.clear();  // what listing the files changed

    ui().cmdPlay->click();
    ASSERT_TRUE(waitFor(changed, 1));
    QVariantMap c = playerChanges(changed.takeFirst());
    EXPECT_EQ(c.value(QStringLiteral("PlaybackStatus")), QStringLiteral("Playing"));
    EXPECT_EQ(c.value(QStringLiteral("CanSeek")), true);
    EXPECT_EQ(c.value(QStringLiteral("CanGoNext")), true);
    EXPECT_EQ(qdbus_cast<QVariantMap>(c.value(QStringLiteral("Metadata")))
                  .value(QStringLiteral("xesam:title")),
              QStringLiteral("a"));

    advance(300);  // continuous play moves on to b
    ASSERT_TRUE(waitFor(changed, 1));
    c = playerChanges(changed.takeFirst());
    EXPECT_EQ(qdbus_cast<QVariantMap>(c.value(QStringLiteral("Metadata")))
                  .value(QStringLiteral("xesam:title")),
              QStringLiteral("b"));
    EXPECT_EQ(c.value(QStringLiteral("CanGoNext")), false);
    EXPECT_EQ(c.value(QStringLiteral("CanGoPrevious")), true);
    EXPECT_FALSE(c.contains(QStringLiteral("PlaybackStatus")));

    advance(400);  // the end of the list: stopped
    ASSERT_TRUE(waitFor(changed, 1));
    c = playerChanges(changed.takeFirst());
    EXPECT_EQ(c.value(QStringLiteral("PlaybackStatus")), QStringLiteral("Stopped"));
    EXPECT_EQ(c.value(QStringLiteral("CanSeek")), false);
    EXPECT_FALSE(c.contains(QStringLiteral("Metadata")));
    EXPECT_FALSE(c.contains(QStringLiteral("Position")));
    client->settle();
    EXPECT_TRUE(changed.isEmpty());
}

TEST_F(Mpris, QuitStoresThePlaceAndRaiseShowsTheWindow) {
    m().showMinimized();
    // call is used without a check of the reply; what counts is the state of the window after
    // settle.
    client->call(kRoot, QStringLiteral("Raise"));
    client->settle();
    EXPECT_FALSE(m().isMinimized());
    EXPECT_TRUE(m().isVisible());

    list(QStringLiteral("a.wav"), 1000);
    client->command(QStringLiteral("Play"));
    m().move(321, 123);
    // The caller must get its answer although the command closes the program's window.
    EXPECT_EQ(client->call(kRoot, QStringLiteral("Quit")).type(), QDBusMessage::ReplyMessage);
    client->settle();
    EXPECT_FALSE(m().isVisible());
    // The settings are written on quitting: y goes to TOP and x to LEFT. The line breaks in the
    // search text make it match a whole line, so TOP=1234 would not pass.
    const QByteArray ini = w.readIni();
    EXPECT_TRUE(ini.contains("\nTOP=123\n")) << ini.toStdString();
    EXPECT_TRUE(ini.contains("\nLEFT=321\n")) << ini.toStdString();
}

TEST_F(Mpris, BadCallsChangeNothingAndThePlayerGoesOn) {
    list(QStringLiteral("a.wav"), 1000);
    client->command(QStringLiteral("Play"));
    advance(100);
    struct Bad {
        const char* interface;
        const char* method;
        QVariantList args;
    };
    const Bad calls[] = {
        {kPlayer, "SetPosition", {QStringLiteral("not a path"), QStringLiteral("nor a number")}},
        {kPlayer, "Seek", {}},
        {kPlayer, "OpenUri", {QStringLiteral("file:///etc/passwd")}},  // neither MIDI nor WAV
        {kPlayer, "NoSuchMethod", {}},
        {"org.freedesktop.DBus.Properties",
         "Set",
         {QString::fromLatin1(kPlayer), QStringLiteral("PlaybackStatus"),
          QVariant::fromValue(QDBusVariant(QStringLiteral("Paused")))}},
        {"org.freedesktop.DBus.Properties",
         "Set",
         {QString::fromLatin1(kPlayer), QStringLiteral("LoopStatus"),
          QVariant::fromValue(QDBusVariant(QStringLiteral("Forever")))}},
        {"org.freedesktop.DBus.Properties",
         "Set",
         {QString::fromLatin1(kPlayer), QStringLiteral("Volume"),
          QVariant::fromValue(QDBusVariant(QStringLiteral("loud")))}},
        {"org.freedesktop.DBus.Properties",
         "Set",
         {QString::fromLatin1(kPlayer), QStringLiteral("Volume"),
          QVariant::fromValue(QDBusVariant(std::numeric_limits<double>::quiet_NaN()))}},
        {"org.freedesktop.DBus.Properties",
         "Get",
         {QString::fromLatin1(kPlayer), QStringLiteral("NoSuchProperty")}},
    };
    for (const Bad& b : calls) {
        SCOPED_TRACE(b.method);
        client->call(b.interface, QString::fromLatin1(b.method), b.args);
        client->settle();
        EXPECT_EQ(client->player("PlaybackStatus"), QStringLiteral("Playing"));
        EXPECT_EQ(client->player("Position").toLongLong(), 100'000);
        EXPECT_EQ(m().trackList().count(), 1);
        EXPECT_EQ(client->player("LoopStatus"), QStringLiteral("None"));
        EXPECT_EQ(client->player("Volume").toDouble(), 1.0);
    }
    EXPECT_TRUE(w.dialogs.texts(testing::ScriptedDialogs::Kind::Error).isEmpty());
    EXPECT_FALSE(w.readIni().contains("VOLUME")) << w.readIni().toStdString();
}

TEST_F(Mpris, OpenUriListsTheFilesByTheirBytesAndPlaysTheFirst) {
    EXPECT_EQ(client->get(kRoot, "SupportedUriSchemes").toStringList(),
              QStringList{QStringLiteral("file")});
    // A Shift-JIS name, as old archives carry, and a name with a blank.
    const QByteArray folder = QFile::encodeName(music.path());
    const QByteArray sjisName("\x83\x65\x83\x58\x83\x67.wav");
    const QByteArray sjisPath = folder + '/' + sjisName;
    testing::writeWavMs(music.filePath(QStringLiteral("x.wav")), 300);
    ASSERT_EQ(std::rename((folder + "/x.wav").constData(), sjisPath.constData()), 0);
    testing::writeWavMs(music.filePath(QStringLiteral("a b.wav")), 400);
    const QString at = QString::fromLatin1(folder.toPercentEncoding("/"));
    const QString uris[] = {
        QStringLiteral("file://") + at + QStringLiteral("/%83e%83X%83g.wav"),
        QStringLiteral("file://localhost") + at + QStringLiteral("/a%20b.wav"),
        QStringLiteral("http://example.com") + at + QStringLiteral("/a%20b.wav"),
        QStringLiteral("file://elsewhere") + at + QStringLiteral("/a%20b.wav"),
        QStringLiteral("file://") + at + QStringLiteral("/a%20b.wav%00.wav"),
        QStringLiteral("not a uri at all"),
        QStringLiteral("file:a%20b.wav"),  // relative: no folder of the caller's means anything
        QStringLiteral("file:") + at.mid(1) + QStringLiteral("/a%20b.wav"),
        QStringLiteral("file://") + at + QStringLiteral("/a%20b.wav?x=1"),
        QStringLiteral("file://") + at + QStringLiteral("/a%20b.wav#part"),
    };
    for (const QString& uri : uris) {
        SCOPED_TRACE(uri.toStdString());
        client->command(QStringLiteral("OpenUri"), {uri});
    }
    const TrackList& list = m().trackList();
    EXPECT_EQ(testing::fileNamesOf(list), (QList<QByteArray>{sjisName, "a b.wav"}));
    EXPECT_EQ(testing::directoriesOf(list), (QList<QByteArray>{folder, folder}));
    // Each file from outside plays as it comes.
    EXPECT_EQ(client->player("PlaybackStatus"), QStringLiteral("Playing"));
    EXPECT_EQ(client->title(), QStringLiteral("a b"));
    EXPECT_EQ(client->metadata().value(QStringLiteral("mpris:length")).toLongLong(), 400'000);
    EXPECT_TRUE(w.dialogs.shown.isEmpty());

    // A file the player cannot play fails as a command does: in the error box.
    testing::writeBytes(music.filePath(QStringLiteral("bad.wav")), "not a wave");
    client->command(QStringLiteral("OpenUri"),
                    {QStringLiteral("file://") + at + QStringLiteral("/bad.wav")});
    EXPECT_EQ(list.count(), 3);
    EXPECT_EQ(w.dialogs.texts(testing::ScriptedDialogs::Kind::Error).size(), 1);
    EXPECT_EQ(client->player("PlaybackStatus"), QStringLiteral("Stopped"));

    // A name as long as a path may be reaches the window, every byte of it percent-encoded (and is
    // left out there, said in a message: no such file); a longer one, or a URI longer than any
    // path's, not.
    w.dialogs.take();
    const QByteArray longest = '/' + QByteArray(PATH_MAX - 2, 'a');
    const auto encoded = [](const QByteArray& path) {
        return QStringLiteral("file://") +
               QString::fromLatin1(path.toPercentEncoding("/", "abcdefghijklmnopqrstuvwxyz"));
    };
    for (const QString& uri : {encoded(longest), encoded(longest + "/b.wav"),
                               QStringLiteral("file:///") + QString(20000, QLatin1Char('a'))}) {
        client->command(QStringLiteral("OpenUri"), {uri});
    }
    EXPECT_EQ(w.dialogs.shown.size(), 1);
    EXPECT_EQ(w.dialogs.texts(testing::ScriptedDialogs::Kind::Message).size(), 1);
    EXPECT_EQ(list.count(), 3);
    std::remove(sjisPath.constData());  // a name QTemporaryDir cannot remove
}

// What the desktop's pause button does: the track holds where it is, silent, and plays on from
// there; the window says so and its own buttons keep their ways.
TEST_F(Mpris, PauseHoldsTheTrackWhereItIsAndPlayGoesOnFromThere) {
    list(QStringLiteral("a.wav"), 4000);
    PropertiesProxy proxy(service->serviceName(), client->bus_);
    QSignalSpy changed(&proxy, &PropertiesProxy::PropertiesChanged);
    PlayerProxy player(service->serviceName(), client->bus_);
    QSignalSpy seeked(&player, &PlayerProxy::Seeked);
    const QString playing = QStringLiteral(" a を再生中････");
    const QString paused = QStringLiteral(" a を一時停止中");
    const auto& samples = w.clock().samples();
    // The loudest sample of the last ms milliseconds that came out.
    auto lastPeak = [&samples](int ms) {
        const auto end = static_cast<std::int64_t>(samples.size() / 2);
        return testing::peak(samples, end - testing::frameAt(ms), end);
    };
    auto shows = [this](const QString& status, const QString& panel) {
        EXPECT_EQ(client->status(), status);
        EXPECT_EQ(w.panel(0), panel);
        EXPECT_EQ(ui().tkbPosition->toolTip(), panel);
    };

    client->command(QStringLiteral("PlayPause"));
    advance(1000);
    shows(QStringLiteral("Playing"), playing);
    EXPECT_EQ(client->player("CanPause"), true);
    const QString firstPlay = client->trackId();

    client->command(QStringLiteral("Pause"));
    advance(1000);
    shows(QStringLiteral("Paused"), paused);
    const qlonglong held = client->position();
    EXPECT_EQ(held, 1'000'000) << "held where the pause came";
    // At once, but for a fade of a few milliseconds that keeps the stop from clicking.
    EXPECT_EQ(lastPeak(950), 0.0F) << "silent while paused";
    const int barMs = ui().tkbPosition->value();
    EXPECT_EQ(qlonglong{barMs} * 1000, held);
    EXPECT_TRUE(ui().tkbPosition->isEnabled());
    EXPECT_EQ(client->player("CanPause"), true);
    EXPECT_EQ(client->player("CanSeek"), true);
    advance(1000);
    EXPECT_EQ(client->position(), held);
    EXPECT_EQ(ui().tkbPosition->value(), barMs) << "the bar stays where it is";
    EXPECT_EQ(client->trackId(), firstPlay);

    client->command(QStringLiteral("Seek"), {qlonglong{500'000}});
    advance(500);
    shows(QStringLiteral("Paused"), paused);
    EXPECT_EQ(client->position(), held + 500'000) << "a seek moves the track and it stays held";
    EXPECT_EQ(qlonglong{ui().tkbPosition->value()} * 1000, held + 500'000);
    EXPECT_EQ(lastPeak(500), 0.0F);

    client->command(QStringLiteral("Play"));
    advance(250);
    shows(QStringLiteral("Playing"), playing);
    EXPECT_EQ(client->position(), held + 750'000) << "on from where it was held";
    EXPECT_GT(lastPeak(200), 0.1F) << "heard again";
    EXPECT_EQ(client->trackId(), firstPlay) << "the same play";

    client->command(QStringLiteral("PlayPause"));
    advance(200);
    shows(QStringLiteral("Paused"), paused);
    const qlonglong heldAgain = client->position();
    EXPECT_EQ(heldAgain, held + 750'000);
    client->command(QStringLiteral("PlayPause"));
    advance(100);
    shows(QStringLiteral("Playing"), playing);
    // On from there, and from the few milliseconds the fade out played.
    EXPECT_GE(client->position(), heldAgain + 100'000);
    EXPECT_LE(client->position(), heldAgain + 110'000);

    client->command(QStringLiteral("Pause"));
    advance(100);
    client->command(QStringLiteral("Stop"));
    shows(QStringLiteral("Stopped"), QString());
    EXPECT_EQ(client->position(), 0);
    EXPECT_FALSE(ui().tkbPosition->isEnabled());
    EXPECT_EQ(ui().tkbPosition->value(), 0);

    // The window's own Play, after a pause, starts the track from its beginning.
    client->command(QStringLiteral("Play"));
    advance(300);
    client->command(QStringLiteral("Pause"));
    ui().cmdPlay->click();
    client->settle();
    shows(QStringLiteral("Playing"), playing);
    EXPECT_EQ(client->position(), 0);
    advance(200);
    EXPECT_EQ(client->position(), 200'000);
    EXPECT_EQ(client->trackId(), trackPath(3));

    QStringList statuses;
    for (const QList<QVariant>& signal : changed) {
        const QVariantMap c = playerChanges(signal);
        if (c.contains(QStringLiteral("PlaybackStatus"))) {
            statuses << c.value(QStringLiteral("PlaybackStatus")).toString();
        }
    }
    EXPECT_EQ(statuses, QString::fromLatin1("Playing Paused Playing Paused Playing Paused Stopped "
                                            "Playing Paused Playing")
                            .split(QLatin1Char(' ')));
    ASSERT_TRUE(waitFor(seeked, 1));
    EXPECT_EQ(seeked[0][0].toLongLong(), held + 500'000);
    EXPECT_TRUE(w.dialogs.texts(testing::ScriptedDialogs::Kind::Error).isEmpty());
}

// The repeat button of the desktop is the pop-up menu's mode items: a change either way is the
// same clicks, check marks, letters and stored keys.
TEST_F(Mpris, LoopStatusIsThePlayModesBothWays) {
    PropertiesProxy proxy(service->serviceName(), client->bus_);
    QSignalSpy changed(&proxy, &PropertiesProxy::PropertiesChanged);
    struct Step {
        const char* set;   // the LoopStatus the desktop sets, or none for a click
        QAction* click;    // the menu item the user clicks, or none
        const char* loop;  // what LoopStatus reads afterwards
        bool continueChecked, allChecked, repeatChecked;
        const char* panels;   // status panels 1 and 2
        const char* written;  // setup.ini, written afresh by the step
    };
    const Step steps[] = {
        {"Track", nullptr, "Track", false, false, true, "|R", "RPLY=1\n"},
        {"Playlist", nullptr, "Playlist", true, true, false, "C|A", "RPLY=0\nCPLY=1\nARPLY=1\n"},
        {"Playlist", nullptr, "Playlist", true, true, false, "C|A", ""},
        {"None", nullptr, "None", true, false, false, "C|", "ARPLY=0\n"},
        {"Track", nullptr, "Track", true, false, true, "C|R", "RPLY=1\n"},
        {"Playlist", nullptr, "Playlist", true, true, false, "C|A", "RPLY=0\nARPLY=1\n"},
        {"Shuffle", nullptr, "Playlist", true, true, false, "C|A", ""},
        {nullptr, ui().cmdRepeat, "Track", true, true, true, "C|R", "RPLY=1\n"},
        {nullptr, ui().cmdContinue, "Track", false, false, true, "|R", "CPLY=0\n"},
        {nullptr, ui().cmdRepeat, "None", false, false, false, "|", "RPLY=0\n"},
        {"Playlist", nullptr, "Playlist", true, true, false, "C|A", "CPLY=1\nARPLY=1\n"},
    };
    EXPECT_EQ(client->player("LoopStatus"), QStringLiteral("None"));
    QString before = client->player("LoopStatus").toString();
    for (const Step& s : steps) {
        SCOPED_TRACE(s.set != nullptr ? s.set : s.click->objectName().toStdString().c_str());
        QFile::remove(QFile::decodeName(w.iniPath()));
        changed.clear();
        if (s.set != nullptr) {
            EXPECT_EQ(client->set("LoopStatus", QString::fromLatin1(s.set)).type(),
                      QDBusMessage::ReplyMessage);
        } else {
            s.click->trigger();
            client->settle();
        }
        EXPECT_EQ(client->player("LoopStatus"), QString::fromLatin1(s.loop));
        EXPECT_EQ(ui().cmdContinue->isChecked(), s.continueChecked);
        EXPECT_EQ(ui().cmdAllRepeat->isChecked(), s.allChecked);
        EXPECT_EQ(ui().cmdAllRepeat->isEnabled(), s.continueChecked);
        EXPECT_EQ(ui().cmdRepeat->isChecked(), s.repeatChecked);
        EXPECT_EQ(w.panel(1) + QLatin1Char('|') + w.panel(2), QString::fromLatin1(s.panels));
        EXPECT_EQ(w.readIni(),
                  *s.written == '\0' ? QByteArray() : "[SETUP]\n" + QByteArray(s.written));
        // Signalled when it changed, whoever changed it.
        QStringList told;
        for (const QList<QVariant>& signal : changed) {
            const QVariantMap c = playerChanges(signal);
            if (c.contains(QStringLiteral("LoopStatus"))) {
                told << c.value(QStringLiteral("LoopStatus")).toString();
            }
        }
        EXPECT_EQ(told, before == QLatin1StringView(s.loop)
                            ? QStringList()
                            : QStringList{QString::fromLatin1(s.loop)});
        before = QString::fromLatin1(s.loop);
    }
    EXPECT_TRUE(w.dialogs.shown.isEmpty());
}

// The desktop's volume slider: heard at once on the whole output, told to the desktop, kept for
// the next start.
TEST_F(Mpris, VolumeIsHeardToldAndKeptForTheNextStart) {
    list(QStringLiteral("a.wav"), 5000);  // a steady 0.2 on both channels
    PropertiesProxy proxy(service->serviceName(), client->bus_);
    QSignalSpy changed(&proxy, &PropertiesProxy::PropertiesChanged);
    ui().cmdPlay->click();
    const auto& samples = w.clock().samples();
    auto lastPeak = [&samples] {
        const auto end = static_cast<std::int64_t>(samples.size() / 2);
        return testing::peak(samples, end - testing::frameAt(100), end);
    };
    advance(300);
    const float full = lastPeak();
    ASSERT_GT(full, 0.1F);
    EXPECT_EQ(client->player("Volume").toDouble(), 1.0);
    const struct {
        double set;
        double volume;  // what it reads, and what the level is of full
        const char* stored;
    } cases[] = {
        {0.5, 0.5, "VOLUME=50"}, {0.25, 0.25, "VOLUME=25"},  {1.7, 1.0, "VOLUME=100"},
        {-0.3, 0.0, "VOLUME=0"}, {0.333, 0.33, "VOLUME=33"}, {0.8, 0.8, "VOLUME=80"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set);
        changed.clear();
        EXPECT_EQ(client->set("Volume", c.set).type(), QDBusMessage::ReplyMessage);
        advance(300);
        EXPECT_DOUBLE_EQ(client->player("Volume").toDouble(), c.volume);
        EXPECT_NEAR(lastPeak(), full * c.volume, 1e-4) << "heard on the whole output";
        EXPECT_TRUE(w.readIni().contains("\n" + QByteArray(c.stored) + '\n'))
            << w.readIni().toStdString();
        ASSERT_TRUE(waitFor(changed, 1));
        EXPECT_DOUBLE_EQ(playerChanges(changed.first()).value(QStringLiteral("Volume")).toDouble(),
                         c.volume);
    }
    EXPECT_EQ(m().volume(), 80);

    // The next start reads it back, and plays at it.
    testing::Windows next;
    next.writeIni(w.readIni());
    next.show();
    EXPECT_DOUBLE_EQ(next.transport().volume(), 0.8);
    EXPECT_EQ(next.main().volume(), 80);
    next.listWav(music.path(), QStringLiteral("b.wav"), 1000);
    next.ui().cmdPlay->click();
    next.advance(300);
    const auto end = static_cast<std::int64_t>(next.clock().samples().size() / 2);
    EXPECT_NEAR(testing::peak(next.clock().samples(), end - testing::frameAt(100), end), full * 0.8,
                1e-4);
    EXPECT_TRUE(w.dialogs.texts(testing::ScriptedDialogs::Kind::Error).isEmpty());
}

// The whole way on the system output (SDL's dummy driver): real time passes and the track ends
// by itself.
TEST(MprisOnTheSystemOutput, ATrackPlaysToItsEndAndTheDesktopHearsOfIt) {
    Windows w(Windows::Audio::System);
    w.show();
    QTemporaryDir music;
    w.listWav(music.path(), QStringLiteral("a.wav"), 200);
    MprisService service(w.transport(), QDBusConnection::sessionBus());
    ASSERT_TRUE(service.start());
    Client client(service.serviceName());
    PropertiesProxy proxy(service.serviceName(), client.bus_);
    QSignalSpy changed(&proxy, &PropertiesProxy::PropertiesChanged);

    client.command(QStringLiteral("PlayPause"));
    EXPECT_TRUE(w.dialogs.texts(testing::ScriptedDialogs::Kind::Error).isEmpty());
    QStringList statuses;
    while (!statuses.contains(QStringLiteral("Stopped")) && waitFor(changed, 1)) {
        const QVariantMap c = playerChanges(changed.takeFirst());
        if (c.contains(QStringLiteral("PlaybackStatus"))) {
            statuses << c.value(QStringLiteral("PlaybackStatus")).toString();
        }
    }
    EXPECT_EQ(statuses, (QStringList{QStringLiteral("Playing"), QStringLiteral("Stopped")}));
    EXPECT_EQ(client.title(), QStringLiteral("a"));
    EXPECT_EQ(client.player("Position").toLongLong(), 0);
}

// Run with DBUS_SESSION_BUS_ADDRESS pointing nowhere.
TEST(MprisWithoutABus, ThePlayerRunsWithoutIt) {
    ASSERT_FALSE(QDBusConnection::sessionBus().isConnected());
    Windows w;
    w.show();
    MprisService service(w.transport(), QDBusConnection::sessionBus());
    EXPECT_FALSE(service.start());
    QTemporaryDir music;
    w.listWav(music.path(), QStringLiteral("a.wav"), 300);
    w.ui().cmdPlay->click();
    EXPECT_TRUE(w.transport().playing());
    EXPECT_TRUE(w.dialogs.texts(testing::ScriptedDialogs::Kind::Error).isEmpty());
}

}  // namespace
}  // namespace tunelet

#include "mpris_test.moc"
