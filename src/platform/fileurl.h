#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class QUrl;

namespace tunelet::platform {

// A file's path as a file:// URL: its bytes percent-encoded, so that a name that is not UTF-8
// comes back whole.
QString fileUrl(const QByteArray& path);

// The file a URL from outside names: only an absolute file: URL on this machine (host "" or
// "localhost"), with no query or fragment and no NUL, no longer than a path can be; its path's
// bytes as they were encoded.
std::optional<QByteArray> pathOfFileUrl(const QString& url);

// The path of a URL as the bytes it encodes, taken from the encoded form: decoding it to text
// would lose a name that is not UTF-8. Checks nothing: the caller decides which URLs it takes.
QByteArray urlPathBytes(const QUrl& url);

}  // namespace tunelet::platform
