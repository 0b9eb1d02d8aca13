#pragma once

#include <QIcon>
#include <QStyle>

namespace tunelet {

// A transport glyph as Qt's own style draws it where no icon theme has one, read from the
// pictures Qt carries without the style's search of the icon theme: adds the one picture of
// pixels (16 or 32; the style's icon holds both) to icon. False when there is none: this Qt keeps
// its pictures elsewhere, or mirrors them for a right-to-left layout.
bool addQtMediaGlyph(QIcon& icon, QStyle::StandardPixmap glyph, int pixels);

// Whether the style could find the transport glyphs in the icon theme: always with a theme the
// desktop chose; with the generic theme only if some picture of it might match, looked up as
// the style's own lookup would (in the theme's icon cache where it trusts one).
bool iconThemeMayHoldMediaGlyphs();

}  // namespace tunelet
