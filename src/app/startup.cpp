#include "app/startup.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

namespace tunelet {

namespace {
constexpr auto kPlatformVariable = "QT_QPA_PLATFORM";
}  // namespace

bool prepareEnvironment() {
    // SDL's hints, the one place they are set: SDL reads them from the environment when it starts.
    // It would turn SIGINT and SIGTERM into a quit event nobody reads here; the program handles
    // its signals itself. The sound server shows the stream under our name.
    qputenv("SDL_NO_SIGNAL_HANDLERS", "1");
    for (const char* name :
         {"SDL_APP_NAME", "SDL_AUDIO_DEVICE_APP_NAME", "SDL_AUDIO_DEVICE_STREAM_NAME"}) {
        if (qEnvironmentVariableIsEmpty(name)) {
            qputenv(name, "Tunelet");
        }
    }
    if (qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty(kPlatformVariable)) {
        return false;
    }
    // Wayland stays the fallback when the X server cannot be reached.
    qputenv(kPlatformVariable, "xcb;wayland");
    return true;
}

void forgetPlatformRequest() {
    qunsetenv(kPlatformVariable);
}

bool installQtTranslations(QCoreApplication& app) {
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QStringLiteral("qtbase_ja"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        return false;
    }
    QCoreApplication::installTranslator(translator.get());
    translator.release()->setParent(&app);
    return true;
}

}  // namespace tunelet
