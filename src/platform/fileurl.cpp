#include "platform/fileurl.h"

#include <QUrl>

namespace tunelet::platform {

QString fileUrl(const QByteArray& path) {
    return QStringLiteral("file://") + QString::fromLatin1(path.toPercentEncoding("/"));
}

std::optional<QByteArray> pathOfFileUrl(const QString& url) {
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.scheme() != QLatin1String("file") ||
        !(parsed.host().isEmpty() || parsed.host() == QLatin1String("localhost")) ||
        parsed.hasQuery() || parsed.hasFragment()) {
        return std::nullopt;
    }
    // The path's bytes as they were encoded: a name need not be UTF-8.
    const QByteArray path =
        QByteArray::fromPercentEncoding(parsed.path(QUrl::FullyEncoded).toLatin1());
    // A caller's own folder means nothing here: "file:a.wav" names no file.
    if (!path.startsWith('/') || path.contains('\0')) {
        return std::nullopt;
    }
    return path;
}

}  // namespace tunelet::platform
