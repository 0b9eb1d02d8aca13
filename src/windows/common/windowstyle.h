#pragma once

#include <QFont>
#include <QIcon>
#include <QStyle>

class QWidget;

namespace tunelet {

// The font of all three windows: 12 pixels, the Japanese face asked for first.
QFont windowFont();
QIcon programIcon();

// A transport glyph as Qt's own style draws it where no icon theme has one, read from the
// pictures Qt carries without the style's search of the icon theme: both sizes, 16 and 32
// pixels, as the style's icon holds them. Null when this Qt keeps its pictures elsewhere, or
// mirrors them for a right-to-left layout.
QIcon qtMediaGlyph(QStyle::StandardPixmap glyph);
// Adds the one picture of pixels (16 or 32) to icon; false when there is none.
bool addQtMediaGlyph(QIcon& icon, QStyle::StandardPixmap glyph, int pixels);

// Whether the style could find the transport glyphs in the icon theme: always with a theme the
// desktop chose; with the generic theme only if some picture of it might match.
bool iconThemeMayHoldMediaGlyphs();

// Sets or clears a window's stay-on-top state; the window keeps its place.
void setStayOnTop(QWidget* window, bool onTop);

}  // namespace tunelet
