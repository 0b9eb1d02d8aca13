#include "windows/common/mediaglyphs.h"

#include <QByteArrayView>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <optional>
#include <string>
#include <utility>

#include <dirent.h>
#include <sys/stat.h>

namespace tunelet {

namespace {

// A name the theme lookup may take for a transport glyph: it also tries a name's shorter forms
// ("media-playback", "media").
bool mediaName(const char* name) {
    return std::strncmp(name, "media", 5) == 0;
}

// A file's change time in whole milliseconds, as Qt compares them; null when it cannot be read.
std::optional<qint64> modifiedMs(const QByteArray& path) {
    struct stat status {};
    if (stat(path.constData(), &status) != 0) {
        return std::nullopt;
    }
    return qint64{status.st_mtim.tv_sec} * 1000 + status.st_mtim.tv_nsec / 1000000;
}

// The icon cache GTK writes into a theme's folder (big-endian offsets into the file), read with
// every offset checked: the file is the system's, not ours.
class IconCache {
  public:
    explicit IconCache(QByteArrayView data) : data_(data) {}

    // As the lookup reads them: aligned, or the cache is broken.
    std::optional<quint32> read32(quint32 at) const {
        if (qsizetype{at} + 4 > data_.size() || at % 4 != 0) {
            return std::nullopt;
        }
        const auto* p = reinterpret_cast<const uchar*>(data_.data()) + at;
        return quint32{p[0]} << 24 | quint32{p[1]} << 16 | quint32{p[2]} << 8 | quint32{p[3]};
    }
    // A name ending inside the file, or null.
    const char* name(quint32 at) const {
        if (qsizetype{at} >= data_.size()) {
            return nullptr;
        }
        const void* end = std::memchr(data_.data() + at, '\0', data_.size() - at);
        return end != nullptr ? data_.data() + at : nullptr;
    }
    qsizetype size() const { return data_.size(); }

  private:
    QByteArrayView data_;
};

constexpr quint32 kNoEntry = 0xFFFFFFFF;

// Whether no folder the cache lists changed after it, as the lookup checks before it trusts
// the cache; otherwise it looks in the folders themselves.
bool dirsTrusted(const IconCache& cache, const QByteArray& folder, qint64 cacheMs) {
    const auto listAt = cache.read32(8);
    const auto count = listAt ? cache.read32(*listAt) : std::nullopt;
    if (!count) {
        return false;
    }
    for (quint32 i = 0; i < *count; ++i) {
        const auto at = cache.read32(*listAt + 4 + 4 * i);
        const char* dir = at ? cache.name(*at) : nullptr;
        if (dir == nullptr) {
            return false;
        }
        // A folder gone or unreadable is passed over, as the lookup passes it over.
        const auto dirMs = modifiedMs(folder + '/' + dir);
        if (dirMs && cacheMs < *dirMs) {
            return false;
        }
    }
    return true;
}

// What the theme folder's icon cache says: whether it names a picture the lookup may take for
// a transport glyph; null when there is no cache the lookup would trust, or it cannot be read.
std::optional<bool> cachedMediaPictures(const QByteArray& folder) {
    const QByteArray cachePath = folder + "/icon-theme.cache";
    const auto folderMs = modifiedMs(folder);
    const auto cacheMs = modifiedMs(cachePath);
    if (!folderMs || !cacheMs || *cacheMs < *folderMs) {
        return std::nullopt;
    }
    QFile file(QFile::decodeName(cachePath));
    if (!file.open(QIODevice::ReadOnly) || file.size() < 12) {
        return std::nullopt;
    }
    const uchar* mapped = file.map(0, file.size());
    if (mapped == nullptr) {
        return std::nullopt;
    }
    const IconCache cache(QByteArrayView(reinterpret_cast<const char*>(mapped), file.size()));
    const auto version = cache.read32(0);
    if (!version || *version >> 16 != 1 || !dirsTrusted(cache, folder, *cacheMs)) {
        return std::nullopt;
    }
    const auto hashAt = cache.read32(4);
    const auto buckets = hashAt ? cache.read32(*hashAt) : std::nullopt;
    if (!buckets) {
        return std::nullopt;
    }
    // Every entry of every bucket's chain; a chain longer than the file has entries loops.
    qsizetype steps = cache.size() / 12;
    for (quint32 b = 0; b < *buckets; ++b) {
        auto entry = cache.read32(*hashAt + 4 + 4 * b);
        while (entry && *entry != kNoEntry) {
            const auto nameAt = cache.read32(*entry + 4);
            const char* name = nameAt ? cache.name(*nameAt) : nullptr;
            if (name == nullptr || --steps < 0) {
                return std::nullopt;
            }
            if (mediaName(name)) {
                return true;
            }
            entry = cache.read32(*entry);
        }
        if (!entry) {
            return std::nullopt;
        }
    }
    return false;
}

// Whether the folder path names, or a folder below it down to depth levels, holds a file with
// a media name; for a theme folder without a trusted cache, where the lookup looks in every
// folder. Plain reads into one path buffer: QDir would build and sort a file record for every
// entry.
bool holdsMediaPictures(std::string& path, int depth) {
    DIR* dir = opendir(path.c_str());
    if (dir == nullptr) {
        return false;
    }
    const std::size_t length = path.size();
    bool found = false;
    while (const dirent* entry = readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) {
            continue;
        }
        path.append(1, '/').append(name);
        bool isFolder = entry->d_type == DT_DIR;
        if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
            struct stat status {};
            isFolder = stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
        }
        // The generic theme has folders of a media name, empty as a rule.
        found = isFolder ? depth > 0 && holdsMediaPictures(path, depth - 1) : mediaName(name);
        path.resize(length);
        if (found) {
            break;
        }
    }
    closedir(dir);
    return found;
}

bool holdsMediaPictures(const QString& folder, int depth) {
    if (folder.startsWith(QLatin1Char(':'))) {  // Qt's resources
        QDirIterator it(folder, {QStringLiteral("media*")}, QDir::Files,
                        depth > 0 ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
        return it.hasNext();
    }
    std::string path = QFile::encodeName(folder).toStdString();
    return holdsMediaPictures(path, depth);
}

}  // namespace

bool addQtMediaGlyph(QIcon& icon, QStyle::StandardPixmap glyph, int pixels) {
    // The names of Qt's pictures for the glyphs the style draws from them.
    constexpr std::pair<QStyle::StandardPixmap, const char*> names[] = {
        {QStyle::SP_MediaPlay, "media-play"},
        {QStyle::SP_MediaStop, "media-stop"},
        {QStyle::SP_MediaSkipForward, "media-skip-forward"},
        {QStyle::SP_MediaSkipBackward, "media-skip-backward"},
    };
    const auto* named = std::find_if(std::begin(names), std::end(names),
                                     [glyph](const auto& n) { return n.first == glyph; });
    if (named == std::end(names) || QGuiApplication::isRightToLeft()) {
        return false;
    }
    QImageReader reader(QStringLiteral(":/qt-project.org/styles/commonstyle/images/%1-%2.png")
                            .arg(QLatin1String(named->second))
                            .arg(pixels),
                        "png");
    // Qt's own PNG reader: left to guess, Qt would load every image plugin to ask it.
    reader.setAutoDetectImageFormat(false);
    const QImage image = reader.read();
    if (image.isNull()) {
        return false;
    }
    icon.addPixmap(QPixmap::fromImage(image));
    return true;
}

namespace {

double relativeLuminance(const QColor& c) {
    const auto linear = [](double v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    const QColor rgb = c.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) +
           0.0722 * linear(rgb.blueF());
}

QColor mixed(const QColor& from, const QColor& to, double t) {
    const QColor a = from.toRgb();
    const QColor b = to.toRgb();
    const auto channel = [t](double x, double y) { return x + (y - x) * t; };
    return QColor::fromRgbF(static_cast<float>(channel(a.redF(), b.redF())),
                            static_cast<float>(channel(a.greenF(), b.greenF())),
                            static_cast<float>(channel(a.blueF(), b.blueF())));
}

QPixmap tinted(const QPixmap& shape, const QColor& ink) {
    QImage image = shape.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), ink);
    painter.end();
    return QPixmap::fromImage(image);
}

// A one-colour picture's colour: that of its most opaque pixel.
QColor inkOf(const QPixmap& picture) {
    const QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32);
    QRgb ink = qRgba(0, 0, 0, 0);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qAlpha(p) > qAlpha(ink)) {
                ink = p;
            }
        }
    }
    return QColor::fromRgb(qRed(ink), qGreen(ink), qBlue(ink));
}

}  // namespace

double contrastRatio(const QColor& a, const QColor& b) {
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor disabledGlyphInk(const QColor& ink, const QColor& face) {
    // On the way from the ink to the face, the point as far in contrast from either.
    double low = 0.0;
    double high = 1.0;
    for (int i = 0; i < 24; ++i) {
        const double t = (low + high) / 2;
        const QColor c = mixed(ink, face, t);
        (contrastRatio(ink, c) < contrastRatio(c, face) ? low : high) = t;
    }
    return mixed(ink, face, low);
}

QIcon inkedGlyph(const QIcon& glyph, const QPalette& palette) {
    const QList<QSize> sizes = glyph.availableSizes();
    if (sizes.isEmpty()) {
        return glyph;
    }
    const QColor face = palette.color(QPalette::Active, QPalette::Button);
    const QColor own = inkOf(glyph.pixmap(sizes.first(), 1.0));
    // As easy to read as text, or the button's own ink.
    const bool ownReads = contrastRatio(own, face) >= 4.5;
    const QColor ink = ownReads ? own : palette.color(QPalette::Active, QPalette::ButtonText);
    const QColor dim = disabledGlyphInk(ink, face);
    QIcon inked;
    for (const QSize& size : sizes) {
        const QPixmap shape = glyph.pixmap(size, 1.0);
        inked.addPixmap(ownReads ? shape : tinted(shape, ink), QIcon::Normal);
        inked.addPixmap(tinted(shape, dim), QIcon::Disabled);
    }
    return inked;
}

bool iconThemeMayHoldMediaGlyphs() {
    const QString theme = QIcon::themeName();
    if (theme.isEmpty()) {
        return false;
    }
    if (theme != QLatin1String("hicolor")) {
        return true;
    }
    // The generic theme seldom has them, and the style's lookup reads the theme's whole index
    // before it looks. Its folders go down to size/stock/media.
    for (const QString& base : QIcon::themeSearchPaths()) {
        const QString folder = base + QLatin1String("/hicolor");
        const std::optional<bool> cached = folder.startsWith(QLatin1Char(':'))
                                               ? std::nullopt
                                               : cachedMediaPictures(QFile::encodeName(folder));
        if (cached ? *cached : holdsMediaPictures(folder, 3)) {
            return true;
        }
    }
    return std::ranges::any_of(QIcon::fallbackSearchPaths(),
                               [](const QString& folder) { return holdsMediaPictures(folder, 0); });
}

}  // namespace tunelet
