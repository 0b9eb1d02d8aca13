#include "windows/common/windowstyle.h"

#include "windows/common/programicon_pixels.h"

#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <QWindow>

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

QPoint framePlace(const QWidget* window) {
    const QWindow* handle = window->windowHandle();
    return handle != nullptr && handle->handle() != nullptr ? handle->framePosition()
                                                            : window->pos();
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
