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

#include <cstring>
#include <string>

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

QIcon qtMediaGlyph(QStyle::StandardPixmap glyph) {
    const char* name = nullptr;
    switch (glyph) {
        case QStyle::SP_MediaPlay:
            name = "media-play";
            break;
        case QStyle::SP_MediaStop:
            name = "media-stop";
            break;
        case QStyle::SP_MediaSkipForward:
            name = "media-skip-forward";
            break;
        case QStyle::SP_MediaSkipBackward:
            name = "media-skip-backward";
            break;
        default:
            return {};
    }
    if (QGuiApplication::isRightToLeft()) {
        return {};
    }
    // Both sizes Qt carries, as the style's icon holds them, so that every scale picks alike.
    QIcon icon;
    for (const int pixels : {16, 32}) {
        QImageReader reader(QStringLiteral(":/qt-project.org/styles/commonstyle/images/%1-%2.png")
                                .arg(QLatin1String(name))
                                .arg(pixels),
                            "png");
        // Qt's own PNG reader: left to guess, Qt would load every image plugin to ask it.
        reader.setAutoDetectImageFormat(false);
        const QImage image = reader.read();
        if (image.isNull()) {
            return {};
        }
        icon.addPixmap(QPixmap::fromImage(image));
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
