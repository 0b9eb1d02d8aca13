#include "windows/common/guard.h"

namespace tunelet {

QString errorBoxText(const QString& message) {
    if (!message.isEmpty() && message.back() > QLatin1Char('.')) {
        return message + QLatin1Char('.');
    }
    return message;
}

void showException(platform::Dialogs& dialogs, const std::exception& e) {
    // A box that cannot be shown must not take the program down with it.
    try {
        dialogs.showError(errorBoxText(QString::fromUtf8(e.what())));
    } catch (...) {
    }
}

}  // namespace tunelet
