#pragma once

#include "platform/dialogs.h"

#include <QString>

#include <exception>
#include <utility>

namespace tunelet {

// The text of the standard error box: the message, with a full stop appended when its last
// character sorts after ".".
QString errorBoxText(const QString& message);

void showException(platform::Dialogs& dialogs, const std::exception& e);

// Every handler runs behind this: what escapes it ends the command, shows the error box, and
// the program goes on.
template <class F>
void guarded(platform::Dialogs& dialogs, F&& handler) noexcept {
    try {
        std::forward<F>(handler)();
    } catch (const std::exception& e) {
        showException(dialogs, e);
    }
}

}  // namespace tunelet
