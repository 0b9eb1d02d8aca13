// A disabled transport glyph is told from an enabled one in light and dark palettes alike, as the
// window shows them.
#include "support/windowfixture.h"
#include "windows/common/mediaglyphs.h"

#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <QStyle>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <iostream>

namespace tunelet {
namespace {

QPalette darkPalette() {
    QPalette p;
    const QColor face(0x35, 0x35, 0x35);
    for (const auto role : {QPalette::Window, QPalette::Button}) {
        p.setColor(role, face);
    }
    p.setColor(QPalette::Base, QColor(0x2a, 0x2a, 0x2a));
    // Setting a role without a group sets it for all groups, so the grey for Disabled has to come
    // after the white.
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        p.setColor(role, Qt::white);
        p.setColor(QPalette::Disabled, role, QColor(0x7f, 0x7f, 0x7f));
    }
    return p;
}

// The glyph's ink on the screen: within the glyph's square, the pixel that stands out most from
// the button's face.
QColor inkOf(const QImage& shot, QWidget& window, QPushButton* button, const QColor& face) {
    // Mapped to the window because the picture is of the whole window. The square is 13 by 13
    // pixels, and its coordinates match the picture's at a device pixel ratio of 1.
    const QPoint centre = button->mapTo(&window, button->rect().center());
    QColor ink = face;
    for (int y = centre.y() - 6; y <= centre.y() + 6; ++y) {
        for (int x = centre.x() - 6; x <= centre.x() + 6; ++x) {
            const QColor c = shot.pixelColor(x, y);
            // Blended pixels at a glyph's edge lose to its solid ones. If nothing is drawn, the
            // face itself comes back and the contrast checks against it fail.
            if (contrastRatio(c, face) > contrastRatio(ink, face)) {
                ink = c;
            }
        }
    }
    return ink;
}

TEST(GlyphContrast, DisabledGlyphsStandApartInLightAndDarkPalettes) {
    const QPalette before = QApplication::palette();
    const struct {
        const char* name;
        QPalette palette;
    } palettes[] = {
        {"light", QApplication::style()->standardPalette()},
        {"dark", darkPalette()},
    };
    for (const auto& p : palettes) {
        SCOPED_TRACE(p.name);
        QApplication::setPalette(p.palette);
        testing::Windows w;
        w.show();
        QTemporaryDir music;
        w.listWav(music.path(), QStringLiteral("Tone.wav"), 1000);
        TfrmMain& m = w.main();
        const testing::MainControls& ui = w.ui();
        ASSERT_TRUE(ui.cmdPlay->isEnabled());
        ASSERT_FALSE(ui.cmdBack->isEnabled());
        const QImage shot = m.grab().toImage();
        const QColor face = p.palette.color(QPalette::Button);
        const QColor enabled = inkOf(shot, m, ui.cmdPlay, face);
        const QColor disabled = inkOf(shot, m, ui.cmdBack, face);
        const double apart = contrastRatio(enabled, disabled);
        std::cout << p.name << ": enabled glyph " << enabled.name().toStdString()
                  << ", disabled glyph " << disabled.name().toStdString() << ", face "
                  << face.name().toStdString() << ": " << apart << ":1 apart, disabled "
                  << contrastRatio(disabled, face) << ":1 from the face\n";
        EXPECT_GE(apart, 3.0);
        EXPECT_GE(contrastRatio(disabled, face), 3.0);  // still seen
        EXPECT_GE(contrastRatio(enabled, face), 4.5);   // read as text is
    }
    QApplication::setPalette(before);
}

}  // namespace
}  // namespace tunelet
