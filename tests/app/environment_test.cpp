// What the program tells Qt and SDL through the environment before Qt starts.
#include "app/startup.h"

#include "appid.h"

#include <QByteArray>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace tunelet {
namespace {

constexpr const char* kNames[] = {"DISPLAY",
                                  "QT_QPA_PLATFORM",
                                  "SDL_NO_SIGNAL_HANDLERS",
                                  "SDL_APP_NAME",
                                  "SDL_AUDIO_DEVICE_APP_NAME",
                                  "SDL_AUDIO_DEVICE_STREAM_ROLE",
                                  "PULSE_PROP_media.role",
                                  "PULSE_PROP_application.icon_name"};

// The test's own environment back as it was, whatever a case changed.
class EnvironmentTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* name : kNames) {
            // nullopt stands for unset. A plain QByteArray would not do, since its == takes the
            // null one of an unset variable and an empty one as equal.
            saved_.push_back(qEnvironmentVariableIsSet(name)
                                 ? std::optional<QByteArray>(qgetenv(name))
                                 : std::nullopt);
        }
    }
    void TearDown() override {
        for (size_t i = 0; i < std::size(kNames); ++i) {
            set(kNames[i], saved_[i]);
        }
    }
    static void set(const char* name, const std::optional<QByteArray>& value) {
        if (value) {
            qputenv(name, *value);
        } else {
            qunsetenv(name);
        }
    }
    static std::optional<QByteArray> get(const char* name) {
        return qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name))
                                               : std::nullopt;
    }

  private:
    // One entry for each of kNames, in the same order; TearDown pairs them by index.
    std::vector<std::optional<QByteArray>> saved_;
};

TEST_F(EnvironmentTest, AsksForX11OnlyWhenThereIsOneAndTheUserChoseNothing) {
    const struct {
        const char* name;
        std::optional<QByteArray> display, platform;
        bool asked;
        std::optional<QByteArray> platformAfter;
    } cases[] = {
        {"Wayland session with XWayland", ":0", std::nullopt, true, "xcb;wayland"},
        {"user's choice", ":0", "wayland", false, "wayland"},
        {"an empty choice is none", ":0", "", true, "xcb;wayland"},
        {"no X server", std::nullopt, std::nullopt, false, std::nullopt},
        {"DISPLAY empty", "", std::nullopt, false, std::nullopt},
    };
    // Both variables are set anew for each row, the absent ones removed, so no row sees what
    // prepareEnvironment left in the one before.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        set("DISPLAY", c.display);
        set("QT_QPA_PLATFORM", c.platform);
        EXPECT_EQ(prepareEnvironment(), c.asked);
        EXPECT_EQ(get("QT_QPA_PLATFORM"), c.platformAfter);
        if (c.asked) {
            // Taking the request back leaves the variable unset, even in the row where it was set
            // but empty before.
            forgetPlatformRequest();
            EXPECT_EQ(get("QT_QPA_PLATFORM"), std::nullopt);
        }
    }
}

TEST_F(EnvironmentTest, SdlKeepsOutOfTheSignalsAndNamesTheStream) {
    set("SDL_NO_SIGNAL_HANDLERS", "0");
    set("SDL_APP_NAME", std::nullopt);
    set("SDL_AUDIO_DEVICE_APP_NAME", "Chosen");
    prepareEnvironment();
    // The "0" set above becomes "1": this variable is overwritten although it had a value, while a
    // stream name already chosen is kept.
    EXPECT_EQ(get("SDL_NO_SIGNAL_HANDLERS"), "1");
    EXPECT_EQ(get("SDL_APP_NAME"), "Tunelet");
    EXPECT_EQ(get("SDL_AUDIO_DEVICE_APP_NAME"), "Chosen") << "a name the user set stays";
}

TEST_F(EnvironmentTest, TheSoundServerHearsMusicWithOurIconAndStartedProgramsDoNot) {
    set("SDL_NO_SIGNAL_HANDLERS", "0");
    set("SDL_AUDIO_DEVICE_STREAM_ROLE", std::nullopt);
    set("PULSE_PROP_application.icon_name", std::nullopt);
    set("PULSE_PROP_media.role", std::nullopt);
    set("SDL_AUDIO_DEVICE_APP_NAME", "Chosen");
    prepareEnvironment();
    EXPECT_EQ(get("SDL_AUDIO_DEVICE_STREAM_ROLE"), "music");
    EXPECT_EQ(get("PULSE_PROP_media.role"), "music");
    EXPECT_EQ(get("PULSE_PROP_application.icon_name"), QByteArray(kAppId));

    const QProcessEnvironment child = childEnvironment();
    EXPECT_EQ(child.value(QStringLiteral("SDL_NO_SIGNAL_HANDLERS")), QStringLiteral("0"))
        << "what the user had comes back";
    EXPECT_FALSE(child.contains(QStringLiteral("SDL_AUDIO_DEVICE_STREAM_ROLE")));
    EXPECT_FALSE(child.contains(QStringLiteral("PULSE_PROP_application.icon_name")));
    EXPECT_FALSE(child.contains(QStringLiteral("PULSE_PROP_media.role")));
    EXPECT_EQ(child.value(QStringLiteral("SDL_AUDIO_DEVICE_APP_NAME")), QStringLiteral("Chosen"));
}

}  // namespace
}  // namespace tunelet
