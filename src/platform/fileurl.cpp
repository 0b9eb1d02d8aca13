#include "platform/fileurl.h"

#include <QUrl>

namespace tunelet::platform {

QString fileUrl(const QByteArray& path) {
    return QStringLiteral("file://") + QString::fromLatin1(path.toPercentEncoding("/"));
}

QByteArray urlPathBytes(const QUrl& url) {
    return QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
}

std::optional<QByteArray> pathOfFileUrl(const QString& url) {
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.scheme() != QLatin1String("file") ||
        !(parsed.host().isEmpty() || parsed.host() == QLatin1String("localhost")) ||
        parsed.hasQuery() || parsed.hasFragment()) {
        return std::nullopt;
    }
    const QByteArray path = urlPathBytes(parsed);
    // A caller's own folder means nothing here: "file:a.wav" names no file.
    if (!path.startsWith('/') || path.contains('\0')) {
        return std::nullopt;
    }
    return path;
}

}  // namespace tunelet::platform
