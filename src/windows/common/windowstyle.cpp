#include "windows/common/windowstyle.h"

#include "windows/common/programicon_pixels.h"

#include <QImage>
#include <QLabel>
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

QLabel* makeCaptionLabel(QWidget* parent, const QString& caption) {
    auto* label = new QLabel(caption, parent);
    QFont font = label->font();
    font.setBold(true);
    font.setPixelSize(13);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    label->setAccessibleName(caption);
    // White text needs a dark ground to be read.
    label->setAutoFillBackground(true);
    QPalette pal = label->palette();
    pal.setColor(QPalette::Window, QColor(0x00, 0x00, 0x80));
    pal.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(pal);
    return label;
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
