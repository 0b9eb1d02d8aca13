#pragma once

#include <QString>

#include <stdexcept>

namespace tunelet {

// A failure of the platform: ends the command and reaches the standard error box.
// The message is UTF-8 text meant for the user.
class Error : public std::runtime_error {
  public:
    explicit Error(const QString& message) : std::runtime_error(message.toStdString()) {}
    [[nodiscard]] QString message() const { return QString::fromUtf8(what()); }
};

}  // namespace tunelet
