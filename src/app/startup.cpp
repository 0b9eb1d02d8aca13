#include "app/startup.h"

#include "appid.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace tunelet {

namespace {

constexpr auto kPlatformVariable = "QT_QPA_PLATFORM";

// The variables set here for the program's own sake, with what they held before: the programs
// it starts get them back as they were (the volume control would show its own streams as
// Tunelet's).
std::vector<std::pair<const char*, std::optional<QByteArray>>>& ownVariables() {
    static std::vector<std::pair<const char*, std::optional<QByteArray>>> variables;
    return variables;
}

void setForOurselves(const char* name, const char* value) {
    const bool noted =
        std::any_of(ownVariables().cbegin(), ownVariables().cend(),
                    [name](const auto& v) { return std::strcmp(v.first, name) == 0; });
    if (!noted) {
        ownVariables().emplace_back(name, qEnvironmentVariableIsSet(name)
                                              ? std::optional<QByteArray>(qgetenv(name))
                                              : std::nullopt);
    }
    qputenv(name, value);
}

void setUnlessGiven(const char* name, const char* value) {
    if (qEnvironmentVariableIsEmpty(name)) {
        setForOurselves(name, value);
    }
}

}  // namespace

bool prepareEnvironment() {
    ownVariables().clear();
    // SDL's hints, the one place they are set: SDL reads them from the environment when it starts.
    // It would turn SIGINT and SIGTERM into a quit event nobody reads here; the program handles
    // its signals itself.
    setForOurselves("SDL_NO_SIGNAL_HANDLERS", "1");
    // The sound server shows the stream under our name and icon, as music (for ducking and the
    // desktop's volume per role). SDL 2.26 passes the name on; icon and role reach the server
    // through the variables PulseAudio's client library reads for every connection, which the
    // server gives each stream of it, on PulseAudio and on PipeWire's server alike. SDL's own
    // PipeWire driver takes the role from its hint.
    for (const char* name :
         {"SDL_APP_NAME", "SDL_AUDIO_DEVICE_APP_NAME", "SDL_AUDIO_DEVICE_STREAM_NAME"}) {
        setUnlessGiven(name, "Tunelet");
    }
    setUnlessGiven("SDL_AUDIO_DEVICE_STREAM_ROLE", "music");
    setUnlessGiven("PULSE_PROP_media.role", "music");
    setUnlessGiven("PULSE_PROP_application.icon_name", kAppId);
    if (qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty(kPlatformVariable)) {
        return false;
    }
    // Wayland stays the fallback when the X server cannot be reached.
    setUnlessGiven(kPlatformVariable, "xcb;wayland");
    return true;
}

void forgetPlatformRequest() {
    qunsetenv(kPlatformVariable);
}

QProcessEnvironment childEnvironment() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const auto& [name, before] : ownVariables()) {
        if (before) {
            env.insert(QString::fromLatin1(name), QString::fromLocal8Bit(*before));
        } else {
            env.remove(QString::fromLatin1(name));
        }
    }
    return env;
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
