#include "platform/fileurl.h"

#include <QUrl>

#include <climits>

namespace tunelet::platform {

QString fileUrl(const QByteArray& path) {
    return QStringLiteral("file://") + QString::fromLatin1(path.toPercentEncoding("/"));
}

QByteArray urlPathBytes(const QUrl& url) {
    return QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
}

namespace {

// "file://localhost" and a path of PATH_MAX bytes, each percent-encoded: no file's URL is longer.
constexpr qsizetype kMaxFileUrlChars = 16 + 3 * PATH_MAX;

}  // namespace

std::optional<QByteArray> pathOfFileUrl(const QString& url) {
    // Before it is parsed: parsing a string of megabytes holds the caller for as long.
    if (url.size() > kMaxFileUrlChars) {
        return std::nullopt;
    }
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.scheme() != QLatin1String("file") ||
        !(parsed.host().isEmpty() || parsed.host() == QLatin1String("localhost")) ||
        parsed.hasQuery() || parsed.hasFragment()) {
        return std::nullopt;
    }
    const QByteArray path = urlPathBytes(parsed);
    // A caller's own folder means nothing here: "file:a.wav" names no file.
    if (!path.startsWith('/') || path.size() >= PATH_MAX || path.contains('\0')) {
        return std::nullopt;
    }
    return path;
}

}  // namespace tunelet::platform
