#include "app/application.h"

#include "app/commandline.h"
#include "app/exportcommand.h"
#include "app/filedrop.h"
#include "app/filehandover.h"
#include "app/sessionbus.h"
#include "app/signalrelay.h"
#include "app/startup.h"
#include "appid.h"
#include "engine/audiooutput.h"
#include "engine/mediaplayer.h"
#include "engine/soundfontfile.h"
#include "mpris/mprisservice.h"
#include "platform/programdir.h"
#include "platform/qtdialogs.h"
#include "platform/settingsplace.h"
#include "platform/volumecontrol.h"
#include "transport/transport.h"
#include "windows/about/tfrmabout.h"
#include "windows/common/afterfirstpaint.h"
#include "windows/common/guard.h"
#include "windows/lyrics/lyricswindow.h"
#include "windows/main/tfrmmain.h"
#include "windows/setup/tfrmsetup.h"

#include <QApplication>
#include <QDBusConnection>
#include <QLocale>

#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

namespace tunelet {

namespace {

// Whether the whole text reached the stream (a closed or full output is worth an exit status).
bool printed(FILE* stream, const QString& text) {
    const QByteArray bytes = text.toLocal8Bit();
    return std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream) ==
               static_cast<size_t>(bytes.size()) &&
           std::fflush(stream) == 0;
}

// A second start whose files the running copy did not take. Started from a file manager it has
// no terminal to show standard error: on a desktop a box says it too.
constexpr int kNotTakenStatus = 1;

void tellNotTaken(const QList<QByteArray>& files) {
    const QString text = FileHandOver::noAnswerText(files);
    printed(stderr, QStringLiteral("tunelet: ") + text + QLatin1Char('\n'));
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("xcb") || platform.startsWith(QLatin1String("wayland"))) {
        platform::QtDialogs().showError(text);
    }
}

}  // namespace

int runApplication(int argc, char** argv, const std::function<void(TfrmMain&)>& afterShow) {
    // Answered before Qt starts: no window, no display needed, nothing handed to a running copy.
    CommandLine commandLine = parseCommandLine(argc, argv, platform::currentDir());
    if (commandLine.action != CommandLine::Action::Run) {
        // Qt's core alone, for the texts in the user's language.
        int coreArgc = 1;
        const QCoreApplication core(coreArgc, argv);
        installTranslations(QCoreApplication::instance(), languageOf(QLocale::system()));
        if (commandLine.action == CommandLine::Action::Help) {
            return printed(stdout, usageText()) ? 0 : 1;
        }
        if (commandLine.action == CommandLine::Action::Version) {
            return printed(stdout, versionText()) ? 0 : 1;
        }
        if (commandLine.action == CommandLine::Action::Export) {
            return runExport(commandLine);
        }
        printed(stderr, errorText(commandLine));
        return 2;
    }
    const QList<QByteArray>& files = commandLine.files;

    // Qt sees its own options alone, so that no file is ever read as one of them.
    std::vector<char*> qtArgv{argv[0]};
    for (QByteArray& argument : commandLine.qtArguments) {
        qtArgv.push_back(argument.data());
    }
    int qtArgc = static_cast<int>(qtArgv.size());
    qtArgv.push_back(nullptr);

    const bool platformAsked = prepareEnvironment();
    QApplication app(qtArgc, qtArgv.data());
    if (platformAsked) {
        forgetPlatformRequest();
    }
    QApplication::setApplicationName(QStringLiteral("Tunelet"));
    QGuiApplication::setDesktopFileName(QString::fromLatin1(kAppId));
    // The running copy asks whether to keep playing with a SoundFont given along with files.
    QList<QByteArray> handed = files;
    if (!commandLine.soundFont.isEmpty()) {
        handed.append(commandLine.soundFont);
    }
    const FileHandOver::Outcome handedOver =
        files.isEmpty() ? FileHandOver::Outcome::NoCopy : FileHandOver::handToRunningCopy(handed);
    installTranslations(&app, languageOf(QLocale::system()));
    if (handedOver == FileHandOver::Outcome::Taken) {
        return 0;
    }
    if (handedOver == FileHandOver::Outcome::NoAnswer) {
        tellNotTaken(files);
        return kNotTakenStatus;
    }
    SignalRelay signalRelay;
    platform::QtDialogs dialogs;
    try {
        const platform::SettingsPlaces places = platform::currentSettingsPlaces();
        platform::prepareSettingsFolder(places);
        MainWindowServices services;
        services.dialogs = &dialogs;
        services.programDir = places.programDir;
        services.setupIniPath = platform::setupIniPath(places);
        services.audioOutput = media::makeSystemAudioOutput();
        services.startVolumeControl = [] {
            return platform::startVolumeControl(childEnvironment());
        };
        services.soundFontOption = commandLine.soundFont;
        services.soundFontVariable = qgetenv(media::kSoundFontVariable);
        TfrmMain frmMain(std::move(services));
        TfrmSetup frmSetup(frmMain, dialogs);
        TfrmAbout frmAbout(frmMain, dialogs);
        frmSetup.setAboutWindow(&frmAbout);
        frmMain.setSecondaryWindows(&frmSetup, &frmAbout);
        LyricsWindow frmLyrics(frmMain, dialogs);
        frmMain.setLyricsWindow(&frmLyrics);

        // Ending from outside (a signal, the desktop's Quit) as Exit does: stop, store the place.
        // Boxes open at that moment give way as if cancelled, and none waits from then on, so
        // that a logout is not held up by a question nobody will answer; what the exit's write
        // would have shown goes to standard error.
        bool ending = false;
        auto endNow = [&frmMain, &dialogs, &ending] {
            if (std::exchange(ending, true)) {
                return;
            }
            dialogs.giveWay();
            frmMain.close();
            QCoreApplication::exit(0);
        };
        QObject::connect(&signalRelay, &SignalRelay::received, &frmMain, endNow);
        // The desktop's Quit too.
        Transport& transport = frmMain.transport();
        transport.setEnding(endNow);

        // Files from outside: the command line at the first idle moment, a second start at once,
        // a drop when nothing plays.
        if (!files.isEmpty()) {
            frmMain.openFilesAtStart(files);
        }
        // Calls from the session bus reach the window through the transport model's intents, one at
        // a time, never inside a box.
        FileHandOver handOver(transport);
        FileDrop drop(&frmMain, [&frmMain](const QList<QByteArray>& paths) {
            frmMain.openFiles(paths, TfrmMain::FirstPlays::WhenNothingPlays);
        });

        // The desktop's media controls and keys reach the player over MPRIS; without a session
        // bus the player simply runs without them.
        std::unique_ptr<mpris::MprisService> mediaControls;

        // Behind the first paint: the SoundFont loads, so that the first MIDI play does not wait
        // for it, and the session bus is joined to take the files of later starts and to show
        // the player to the desktop.
        AfterFirstPaint afterPaint(&frmMain, [&frmMain, &handOver, &mediaControls, &transport] {
            frmMain.preloadSoundFont();
            handOver.serve();
            mediaControls = std::make_unique<mpris::MprisService>(transport, sessionBus());
            mediaControls->start();
        });
        frmMain.show();
        if (afterShow) {
            afterShow(frmMain);
        }
        QApplication::exec();
    } catch (const std::exception& e) {
        showException(dialogs, e);
    }
    return 0;
}

}  // namespace tunelet
