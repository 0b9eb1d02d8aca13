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
    // SDL installs SIGINT and SIGTERM handlers of its own when its audio starts, unless told.
    qputenv("SDL_NO_SIGNAL_HANDLERS", "1");
    for (const char* name : {"SDL_APP_NAME", "SDL_AUDIO_DEVICE_APP_NAME"}) {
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
