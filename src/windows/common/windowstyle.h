#pragma once

#include <QFont>
#include <QIcon>

class QLabel;
class QPoint;
class QString;
class QWidget;

namespace tunelet {

// The font of all three windows: 12 pixels, the Japanese face asked for first.
QFont windowFont();
QIcon programIcon();
// A label that names the control beside it: bold white on dark blue, centred.
QLabel* makeCaptionLabel(QWidget* parent, const QString& caption);

// The top-left corner of a window's frame, as the window system knows it now. A widget's own pos()
// can lag behind: it keeps the frame size it saw before the window manager framed the window.
QPoint framePlace(const QWidget* window);

// Sets or clears a window's stay-on-top state; the window keeps its place.
void setStayOnTop(QWidget* window, bool onTop);

}  // namespace tunelet
