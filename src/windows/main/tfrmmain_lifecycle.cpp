// The main window's life: first show, activation, the one idle moment, closing; and setup.ini.
#include "windows/main/tfrmmain.h"

#include "engine/mediaplayer.h"
#include "engine/soundfontfile.h"
#include "platform/error.h"
#include "platform/inifile.h"
#include "platform/strtoint.h"
#include "platform/volumes.h"
#include "windows/about/tfrmabout.h"
#include "windows/common/trackbar.h"
#include "windows/common/windowstyle.h"
#include "windows/lyrics/lyricswindow.h"
#include "windows/main/setupkeys.h"
#include "windows/setup/tfrmsetup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTimer>

namespace tunelet {

namespace {

// The lyrics window's place as setup.ini keeps it; none unless all four keys hold numbers.
std::optional<QRect> storedLyricsPlace(platform::IniFile& ini) {
    const auto read = [&ini](const char* key) {
        return platform::StrToInt(ini.ReadString(setupkeys::kSection, key, QByteArray()));
    };
    try {
        return QRect(read(setupkeys::kLyricsLeft), read(setupkeys::kLyricsTop),
                     read(setupkeys::kLyricsWidth), read(setupkeys::kLyricsHeight));
    } catch (const Error&) {
        return std::nullopt;
    }
}

}  // namespace

QByteArray TfrmMain::setupIniPath() const {
    return services_.setupIniPath;
}

void TfrmMain::writeSetting(const char* key, int value) {
    writeSetting(key, platform::IntToStr(value));
}

void TfrmMain::writeSetting(const char* key, const QByteArray& value) {
    platform::IniFile ini(setupIniPath());
    ini.WriteString(setupkeys::kSection, key, value);
}

void TfrmMain::readSettings() {
    using platform::StrToInt;
    namespace key = setupkeys;
    platform::IniFile ini(setupIniPath());
    auto read = [&ini](const char* name) {
        return ini.ReadString(key::kSection, name, QByteArray());
    };
    // Kept here rather than read back from the window, whose frame is not yet known.
    QPoint place(kDesignLeft, kDesignTop);
    try {
        place.setY(StrToInt(read(key::kTop)));
        move(place);
        place.setX(StrToInt(read(key::kLeft)));
        move(place);
        intFileType = StrToInt(read(key::kFileType));
        intContinue = StrToInt(read(key::kContinue));
        intRepeat = StrToInt(read(key::kRepeat));
        intAllRepeat = StrToInt(read(key::kAllRepeat));
        strOpenDir = read(key::kOpenDir);
        intAutoFind = StrToInt(read(key::kAutoFind));
        intAutoPlay = StrToInt(read(key::kAutoPlay));
        intFront = StrToInt(read(key::kFront));
    } catch (const Error&) {
        // A missing or malformed file falls back as a whole; a place already applied stays.
        intFileType = 0;
        intContinue = 0;
        intRepeat = 0;
        intAllRepeat = 0;
        intAutoFind = 0;
        intAutoPlay = 0;
        intFront = 0;
        strOpenDir = services_.programDir;
    }
    if (lyricsWindow_ != nullptr) {
        lyricsWindow_->setStoredPlace(storedLyricsPlace(ini));
    }
    // Apart from the keys above, whose fallback they do not share.
    soundFont_ = media::soundFontInForce(services_.soundFontOption, services_.soundFontVariable,
                                         read(key::kSoundFont));
    mpPlayer->setSoundFont(soundFont_);
    // Apart from them too: full where the file has no number, the nearest end where it has one
    // outside.
    int volume = kFullVolume;
    try {
        volume = StrToInt(read(key::kVolume));
    } catch (const Error&) {
    }
    hearVolume(volume);
    loops_ = platform::StrToIntDef(read(key::kLoops), 0);
    cmdLoops->setChecked(loops_ > 0);
    mpPlayer->setLoops(loops_);
}

void TfrmMain::applyStayOnTop() {
    setStayOnTop(this, intFront == 1);
}

void TfrmMain::FormShow(QObject* /*Sender*/) {
    if (setupWindow_ != nullptr) {
        setupWindow_->setFixedSize(225, 236);
    }
    if (aboutWindow_ != nullptr) {
        aboutWindow_->setFixedSize(225, 140);
    }
    readSettings();

    takeStoredMode(Mode::Continue);
    showContinuePanel();
    if (intContinue != 1) {
        if (setupWindow_ != nullptr) {
            setupWindow_->ckbAllRepeat->setEnabled(false);
            setupWindow_->ckbAllRepeat->setChecked(false);
        }
        allRepeatFollowsContinue(false);
    }
    takeStoredMode(Mode::Repeat);
    takeStoredMode(Mode::AllRepeat);
    showRepeatPanel();

    applyStayOnTop();
    strFindDrive = platform::homeVolume();
    opdFileOpen.InitialDir = strOpenDir;
    intPlayState = 0;
    for (QWidget* control : {static_cast<QWidget*>(cboFileName), static_cast<QWidget*>(tkbPosition),
                             static_cast<QWidget*>(cmdBack), static_cast<QWidget*>(cmdPlay),
                             static_cast<QWidget*>(cmdNext), static_cast<QWidget*>(cmdStop),
                             static_cast<QWidget*>(cmdClear)}) {
        control->setEnabled(false);
    }
}

void TfrmMain::FormActivate(QObject* /*Sender*/) {
    applyStayOnTop();
}

void TfrmMain::AppIdle(QObject* /*Sender*/) {
    if (!idleAttached_) {
        return;
    }
    idleAttached_ = false;  // never again, even when the commands below open boxes of their own
    if (startFiles_) {
        // Files given at start take the search's place, even when none of them can be listed.
        listAndPlay(*std::exchange(startFiles_, std::nullopt), FirstPlays::Always);
        return;
    }
    if (intAutoFind == 1) {
        cmdFindClick(nullptr);
        if (intAutoPlay == 1) {
            cmdPlayClick(nullptr);
        }
    }
}

void TfrmMain::FormClose(QObject* /*Sender*/) {
    // After a failed open nothing is loaded to stop, and the place must still be stored.
    if (intPlayState == 1 && mpPlayer->isOpen()) {
        mpPlayer->stop();
    }
    tmrTime->stop();
    const QPoint place = framePlace(this);
    platform::IniFile ini(setupIniPath());
    ini.WriteString(setupkeys::kSection, setupkeys::kTop, platform::IntToStr(place.y()));
    ini.WriteString(setupkeys::kSection, setupkeys::kLeft, platform::IntToStr(place.x()));
    if (lyricsWindow_ != nullptr) {
        lyricsWindow_->storePlace();  // the program ends with it open
    }
}

void TfrmMain::cmdExitClick(QObject* /*Sender*/) {
    close();
}

}  // namespace tunelet
