#include "support/windowfixture.h"

#include "engine/audiooutput.h"
#include "engine/manualclockoutput.h"
#include "support/media_fixtures.h"
#include "windows/common/statusbar.h"

#include <QCoreApplication>
#include <QFile>
#include <QPushButton>

namespace tunelet::testing {

QList<QByteArray> fileNamesOf(const TrackList& list) {
    QList<QByteArray> names;
    for (int i = 0; i < list.count(); ++i) {
        names << list.Read(i).fileName;
    }
    return names;
}

QList<QByteArray> directoriesOf(const TrackList& list) {
    QList<QByteArray> folders;
    for (int i = 0; i < list.count(); ++i) {
        folders << list.Read(i).directory;
    }
    return folders;
}

Windows::Windows(Audio audio, const std::function<void(MainWindowServices&)>& adjust) {
    MainWindowServices services;
    services.dialogs = &dialogs;
    services.programDir = programDir();
    services.setupIniPath = iniPath();
    services.startVolumeControl = [this] {
        ++volumeControlStarts;
        return mixerInstalled;
    };
    services.sleepMs = [this](int ms) { pausesMs.append(ms); };
    if (audio == Audio::ManualClock) {
        auto clock = std::make_unique<media::ManualClockOutput>();
        clock_ = clock.get();
        services.audioOutput = std::move(clock);
    } else {
        services.audioOutput = media::makeSystemAudioOutput();
    }
    if (adjust) {
        adjust(services);
    }
    main_ = std::make_unique<TfrmMain>(std::move(services));
    ui_ = std::make_unique<MainControls>(*main_);
    setup_ = std::make_unique<TfrmSetup>(*main_, dialogs);
    about_ = std::make_unique<TfrmAbout>(*main_, dialogs);
    Seam::setStartupSearchPending(*main_, false);
    setup_->setAboutWindow(about_.get());
    main_->setSecondaryWindows(setup_.get(), about_.get());
    lyrics_ = std::make_unique<LyricsWindow>(*main_, dialogs);
    main_->setLyricsWindow(lyrics_.get());
    // Drives of the test's own, not the machine's: what is mounted here is no concern of most.
    setup_->listDrivesFrom(
        [] {
            return QList<TfrmSetup::Drive>{
                {QStringLiteral("/"), QByteArray("/")},
                {QStringLiteral("data (/mnt/data)"), QByteArray("/mnt/data")}};
        },
        "/");
}

Windows::~Windows() = default;

media::ManualClockOutput& Windows::clock() {
    if (clock_ == nullptr) {
        qFatal("these windows play on the system output, not on a manual clock");
    }
    return *clock_;
}

void Windows::show() {
    main_->show();
    processEvents();
}

// The second pass handles what the first one's handlers have queued.
void Windows::processEvents() {
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

QByteArray Windows::programDir() const {
    // The trailing slash lets file names be appended directly.
    return QFile::encodeName(dir_.path()) + '/';
}

void Windows::writeIni(const QByteArray& content) const {
    QFile file(QFile::decodeName(iniPath()));
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) {
        qFatal("cannot write the test's setup.ini");
    }
}

// A file that cannot be opened reads as empty; iniExists() tells a missing one apart.
QByteArray Windows::readIni() const {
    QFile file(QFile::decodeName(iniPath()));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool Windows::iniExists() const {
    return QFile::exists(QFile::decodeName(iniPath()));
}

QString Windows::panel(int index) const {
    return ui_->sbInfo->panelText(index);
}

void Windows::open(const QByteArray& path) {
    dialogs.openAnswers.push_back(path);
    ui_->cmdOpen->click();
}

QByteArray Windows::listWav(const QString& folder, const QString& name, int lengthMs) {
    const QString path = folder + QLatin1Char('/') + name;
    writeWavMs(path, lengthMs);
    open(QFile::encodeName(path));
    return QFile::encodeName(path);
}

// Needs the manual clock; with the system output, clock() ends the test run.
void Windows::advance(int ms) {
    clock().advance(ms);
    processEvents();
}

}  // namespace tunelet::testing
