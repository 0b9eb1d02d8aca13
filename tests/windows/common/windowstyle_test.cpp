/*
 * Checks when Qt's own transport glyphs may be drawn directly and when the style has to be asked
 * because an icon theme might supply the picture. The tests build throwaway theme folders, point
 * Qt's process-wide icon settings at them, and compare rendered pixels of both sources. A scope
 * object must be made before those settings change, since it saves them on construction and puts
 * them back at the end of the test or of the loop pass.
 */
#include "windows/common/windowstyle.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QStyle>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tunelet {
namespace {

constexpr QStyle::StandardPixmap kTransport[] = {QStyle::SP_MediaSkipBackward, QStyle::SP_MediaPlay,
                                                 QStyle::SP_MediaSkipForward, QStyle::SP_MediaStop};

// px is in logical pixels: 12 at a ratio of 1.5 asks for 18 device pixels a side. The conversion
// matters because QImage compares unequal when the formats differ, even with the same colours.
QImage drawn(const QIcon& icon, int px, qreal ratio, QIcon::Mode mode) {
    return icon.pixmap(QSize(px, px), ratio, mode).toImage().convertToFormat(QImage::Format_ARGB32);
}

// The icon theme settings as a test changes them, put back afterwards.
class IconThemeScope {
  public:
    IconThemeScope()
        : name_(QIcon::themeName()),
          paths_(QIcon::themeSearchPaths()),
          fallbacks_(QIcon::fallbackSearchPaths()) {}
    // Runs on an early return from a failed ASSERT too, so a failing test does not pass its theme
    // on to the next one.
    ~IconThemeScope() {
        QIcon::setThemeSearchPaths(paths_);
        QIcon::setFallbackSearchPaths(fallbacks_);
        QIcon::setThemeName(name_);
    }
    // A copy would put the same settings back a second time, possibly in the middle of a test.
    IconThemeScope(const IconThemeScope&) = delete;
    IconThemeScope& operator=(const IconThemeScope&) = delete;

  private:
    QString name_;
    QStringList paths_;
    QStringList fallbacks_;
};

// A failed ASSERT leaves just this function; the calling test goes on without the picture. The
// square is plain red so that a single pixel can tell it from a glyph.
void writePicture(const QString& path) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QImage red(16, 16, QImage::Format_ARGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(path, "PNG"));
}

TEST(TransportGlyphs, QtsOwnGlyphsLookAsTheStyleDrawsThemWithoutATheme) {
    IconThemeScope scope;
    QIcon::setThemeName(QString());
    // The comparison below holds just without a theme, for otherwise the style could draw a
    // theme's picture and differ rightly.
    ASSERT_FALSE(iconThemeMayHoldMediaGlyphs());
    for (const QStyle::StandardPixmap glyph : kTransport) {
        const QIcon ours = qtMediaGlyph(glyph);
        ASSERT_FALSE(ours.isNull()) << glyph;
        const QIcon styles = QApplication::style()->standardIcon(glyph);
        // Three ratios in two modes for each of the four glyphs make 24 comparisons.
        for (const qreal ratio : {1.0, 1.5, 2.0}) {
            for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled}) {
                EXPECT_EQ(drawn(ours, 12, ratio, mode), drawn(styles, 12, ratio, mode))
                    << glyph << " at " << ratio << " in mode " << mode;
            }
        }
    }
    EXPECT_TRUE(qtMediaGlyph(QStyle::SP_DirIcon).isNull());  // not a transport glyph
}

TEST(TransportGlyphs, TheGenericThemeIsAskedOnlyWhenAPictureOfItMightMatch) {
    struct Case {
        const char* theme;
        const char* themeFile;     // below the theme folder; null: none
        const char* fallbackFile;  // in the unthemed folder; null: none
        bool mayHold;
    };
    // The answer is about what might match, not what does: an empty theme name gives false even
    // with a fitting picture on disk, media.svg gives true though it names no particular glyph,
    // and a theme other than hicolor gives true with no picture at all. Pictures such as
    // player.png and logo.png do not count.
    const Case cases[] = {
        {"", "hicolor/16x16/actions/media-playback-start.png", nullptr, false},
        {"hicolor", nullptr, nullptr, false},
        {"hicolor", "hicolor/16x16/apps/player.png", "logo.png", false},
        {"hicolor", "hicolor/16x16/actions/media-playback-start.png", nullptr, true},
        {"hicolor", "hicolor/48x48/stock/media/media-stop.png", nullptr, true},
        {"hicolor", "hicolor/scalable/actions/media.svg", nullptr, true},
        {"hicolor", nullptr, "media-skip-forward.png", true},
        {"Desktop", nullptr, nullptr, true},
    };
    for (const Case& c : cases) {
        IconThemeScope scope;
        QTemporaryDir themes;
        QTemporaryDir unthemed;
        // The generic theme's usual skeleton: empty folders named after the contexts.
        ASSERT_TRUE(QDir(themes.path()).mkpath(QStringLiteral("hicolor/48x48/stock/media")));
        if (c.themeFile != nullptr) {
            writePicture(themes.filePath(QString::fromUtf8(c.themeFile)));
        }
        if (c.fallbackFile != nullptr) {
            writePicture(unthemed.filePath(QString::fromUtf8(c.fallbackFile)));
        }
        // Both lists are replaced rather than extended, so themes installed on the machine cannot
        // sway the result.
        QIcon::setThemeSearchPaths({themes.path()});
        QIcon::setFallbackSearchPaths({unthemed.path()});
        QIcon::setThemeName(QString::fromUtf8(c.theme));
        EXPECT_EQ(iconThemeMayHoldMediaGlyphs(), c.mayHold)
            << c.theme << " " << (c.themeFile ? c.themeFile : "-") << " "
            << (c.fallbackFile ? c.fallbackFile : "-");
        if (!c.mayHold) {
            // What the shortcut stands in for: the style finds nothing of the theme's either.
            const QIcon styles = QApplication::style()->standardIcon(QStyle::SP_MediaPlay);
            EXPECT_EQ(drawn(styles, 12, 1.0, QIcon::Normal),
                      drawn(qtMediaGlyph(QStyle::SP_MediaPlay), 12, 1.0, QIcon::Normal))
                << c.theme;
        }
    }
}

TEST(TransportGlyphs, AGlyphOfTheGenericThemeIsWhatTheStyleShows) {
    IconThemeScope scope;
    QTemporaryDir themes;
    ASSERT_TRUE(QDir(themes.path()).mkpath(QStringLiteral("hicolor/16x16/actions")));
    writePicture(themes.filePath(QStringLiteral("hicolor/16x16/actions/media-playback-start.png")));
    // Qt learns a theme's picture folders from its index.theme; without this entry for
    // 16x16/actions the style would not find the picture.
    QFile index(themes.filePath(QStringLiteral("hicolor/index.theme")));
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    index.write(
        "[Icon Theme]\nName=Hicolor\nDirectories=16x16/actions\n\n"
        "[16x16/actions]\nSize=16\nContext=Actions\nType=Threshold\n");
    index.close();
    QIcon::setThemeSearchPaths({themes.path()});
    QIcon::setThemeName(QStringLiteral("hicolor"));
    EXPECT_TRUE(iconThemeMayHoldMediaGlyphs());
    // The theme's red square, not Qt's triangle: the reason the style must then be asked.
    const QImage styles =
        drawn(QApplication::style()->standardIcon(QStyle::SP_MediaPlay), 12, 1.0, QIcon::Normal);
    // The middle of the 12 by 12 drawing, well away from edges that scaling down from 16 could
    // blend.
    EXPECT_EQ(styles.pixelColor(6, 6), QColor(Qt::red));
}

}  // namespace
}  // namespace tunelet
