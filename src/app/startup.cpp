#include "app/startup.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>
#include <utility>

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

Language languageOf(const QLocale& locale) {
    const QString first = locale.uiLanguages().value(0);
    if (first.isEmpty() || first == QLatin1String("C") || first == QLatin1String("POSIX") ||
        first == QLatin1String("ja") || first.startsWith(QLatin1String("ja-")) ||
        first.startsWith(QLatin1String("ja_"))) {
        return Language::Japanese;
    }
    return Language::English;
}

bool installTranslations(QObject* owner, Language language) {
    // The window's source texts are Japanese: only English needs the program's catalogue, and
    // under English Qt's own texts need none.
    const auto [name, folder] =
        language == Language::English
            ? std::pair{QStringLiteral("tunelet_en"), QStringLiteral(":/i18n")}
            : std::pair{QStringLiteral("qtbase_ja"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
    auto translator = std::make_unique<QTranslator>(owner);
    if (!translator->load(name, folder)) {
        return false;
    }
    QCoreApplication::installTranslator(translator.release());
    return true;
}

}  // namespace tunelet
