#pragma once

#include <QFont>
#include <QIcon>

class QWidget;

namespace tunelet {

// The font of all three windows: 12 pixels, the Japanese face asked for first.
QFont windowFont();
QIcon programIcon();

// Sets or clears a window's stay-on-top state; the window keeps its place.
void setStayOnTop(QWidget* window, bool onTop);

}  // namespace tunelet
