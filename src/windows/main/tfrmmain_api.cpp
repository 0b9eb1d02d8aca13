// The way in for the other windows and desktop callers: guarded commands and the settings.
#include "windows/main/tfrmmain.h"

#include "platform/inifile.h"
#include "platform/strtoint.h"
#include "windows/common/guard.h"

namespace tunelet {

void TfrmMain::run(Handler handler, QObject* sender) {
    runGuarded([this, handler, sender] { (this->*handler)(sender); });
}

void TfrmMain::runGuarded(const std::function<void()>& command) {
    guarded(*services_.dialogs, command);
}

void TfrmMain::storeSettings(std::initializer_list<std::pair<const char*, int>> keys) {
    platform::IniFile ini(setupIniPath());
    for (const auto& [key, value] : keys) {
        ini.WriteString(kSetupSection, key, platform::IntToStr(value));
    }
}

}  // namespace tunelet
