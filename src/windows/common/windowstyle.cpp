#include "windows/common/windowstyle.h"

#include "windows/common/programicon_pixels.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>

#include <dirent.h>
#include <sys/stat.h>

namespace tunelet {

QFont windowFont() {
    QFont font;
    font.setFamilies({QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("Noto Sans CJK JP")});
    font.setPixelSize(12);
    return font;
}

QIcon programIcon() {
    const QImage image(reinterpret_cast<const uchar*>(kProgramIconArgb), kProgramIconSize,
                       kProgramIconSize, QImage::Format_ARGB32);
    return QIcon(QPixmap::fromImage(image));
}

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
    if (named == std::end(names)) {
        return false;
    }
    if (QGuiApplication::isRightToLeft()) {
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

QIcon qtMediaGlyph(QStyle::StandardPixmap glyph) {
    QIcon icon;
    if (!addQtMediaGlyph(icon, glyph, 16) || !addQtMediaGlyph(icon, glyph, 32)) {
        return {};
    }
    return icon;
}

namespace {

// Whether the folder path names, or a folder below it down to depth levels, holds a file whose
// name starts with "media" (the theme lookup also tries a name's shorter forms: "media-playback",
// "media"). The generic theme has folders of that name, empty as a rule. Plain reads into one
// path buffer: QDir would build and sort a file record for every entry.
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
        found = isFolder ? depth > 0 && holdsMediaPictures(path, depth - 1)
                         : std::strncmp(name, "media", 5) == 0;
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

bool iconThemeMayHoldMediaGlyphs() {
    const QString theme = QIcon::themeName();
    if (theme.isEmpty()) {
        return false;
    }
    if (theme != QLatin1String("hicolor")) {
        return true;
    }
    // The generic theme seldom has them; looking costs far less than the style's reading of the
    // theme's index. Its folders go down to size/stock/media.
    for (const QString& base : QIcon::themeSearchPaths()) {
        if (holdsMediaPictures(base + QLatin1String("/hicolor"), 3)) {
            return true;
        }
    }
    for (const QString& folder : QIcon::fallbackSearchPaths()) {
        if (holdsMediaPictures(folder, 0)) {
            return true;
        }
    }
    return false;
}

void setStayOnTop(QWidget* window, bool onTop) {
    Qt::WindowFlags flags = window->windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, onTop);
    if (flags == window->windowFlags()) {
        return;
    }
    // Told to the native window directly: setting a widget's flags would hide and recreate it,
    // which ends a modal dialog's loop and loses the window's place.
    window->overrideWindowFlags(flags);
    if (QWindow* handle = window->windowHandle()) {
        handle->setFlags(flags);
    }
}

}  // namespace tunelet
