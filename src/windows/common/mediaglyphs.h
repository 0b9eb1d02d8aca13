#pragma once

#include <QColor>
#include <QIcon>
#include <QPalette>
#include <QStyle>

namespace tunelet {

// A transport glyph as Qt's own style draws it where no icon theme has one, read from the
// pictures Qt carries without the style's search of the icon theme: adds the one picture of
// pixels (16 or 32; the style's icon holds both) to icon. False when there is none: this Qt keeps
// its pictures elsewhere, or mirrors them for a right-to-left layout.
bool addQtMediaGlyph(QIcon& icon, QStyle::StandardPixmap glyph, int pixels);

// Qt's own glyph as the button shows it. Qt's pictures are one dark grey whatever the colours:
// where that does not read on the button's face (a dark palette) the glyph takes the button's
// ink instead. Disabled, it is drawn in an ink as far in contrast from the enabled one as from
// the face; the style's own disabled look can hardly be told from the enabled one.
QIcon inkedGlyph(const QIcon& glyph, const QPalette& palette);
// That ink: with the face and the enabled ink at least 9:1 apart, as usual palettes have them, it
// stands at least 3:1 from each.
QColor disabledGlyphInk(const QColor& enabledInk, const QColor& face);
// The contrast ratio of two colours, from their relative luminance: 1 to 21.
double contrastRatio(const QColor& a, const QColor& b);

// Whether the style could find the transport glyphs in the icon theme: always with a theme the
// desktop chose; with the generic theme only if some picture of it might match, looked up as
// the style's own lookup would (in the theme's icon cache where it trusts one).
bool iconThemeMayHoldMediaGlyphs();

}  // namespace tunelet
