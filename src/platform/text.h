#pragma once

#include <QByteArray>
#include <QString>

namespace tunelet::platform {

// File names are bytes and need not be UTF-8. What the user sees: UTF-8 as it is; otherwise the
// bytes read as Shift-JIS (CP932), which old archives often carry; otherwise replacement marks.
QString decodeName(const QByteArray& bytes);

// The text typed by the user as the bytes of a file name.
QByteArray encodeName(const QString& text);

[[nodiscard]] bool isUtf8(const QByteArray& bytes);

// A file name less its last four characters (Song.mid -> Song): four UTF-8 characters for a
// UTF-8 name, four bytes otherwise; a shorter name stays whole. A name ending in ".midi" (any
// case) loses those five.
QByteArray displayName(const QByteArray& fileName);

}  // namespace tunelet::platform
