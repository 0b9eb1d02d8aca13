#pragma once

#include <QIcon>
#include <QStyle>

namespace tunelet {

// A transport glyph as Qt's own style draws it where no icon theme has one, read from the
// pictures Qt carries without the style's search of the icon theme: both sizes, 16 and 32
// pixels, as the style's icon holds them. Null when this Qt keeps its pictures elsewhere, or
// mirrors them for a right-to-left layout.
QIcon qtMediaGlyph(QStyle::StandardPixmap glyph);
// Adds the one picture of pixels (16 or 32) to icon; false when there is none.
bool addQtMediaGlyph(QIcon& icon, QStyle::StandardPixmap glyph, int pixels);

// Whether the style could find the transport glyphs in the icon theme: always with a theme the
// desktop chose; with the generic theme only if some picture of it might match, looked up as
// the style's own lookup would (in the theme's icon cache where it trusts one).
bool iconThemeMayHoldMediaGlyphs();

}  // namespace tunelet
