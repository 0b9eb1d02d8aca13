/*
 * Checks Qt's own transport glyphs against what the style draws, and the shortcut that tells
 * whether the icon theme might supply such pictures instead. The theme cases build a hicolor
 * folder in a temporary directory, point QIcon's settings at it and ask
 * iconThemeMayHoldMediaGlyphs; two of the tests also look at what the style then draws. Those
 * settings belong to the whole process, so an IconThemeScope has to be made before they are
 * changed. The last two tests add an icon cache put together byte by byte: current, stale or cut
 * short.
 */
#include "windows/common/mediaglyphs.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QStyle>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <utility>

#include <fcntl.h>
#include <sys/stat.h>

namespace tunelet {
namespace {

constexpr QStyle::StandardPixmap kTransport[] = {QStyle::SP_MediaSkipBackward, QStyle::SP_MediaPlay,
                                                 QStyle::SP_MediaSkipForward, QStyle::SP_MediaStop};

// Both of Qt's pictures of a glyph, as the window ends up holding them; null when either is
// missing.
QIcon qtMediaGlyph(QStyle::StandardPixmap glyph) {
    QIcon icon;
    if (!addQtMediaGlyph(icon, glyph, 16) || !addQtMediaGlyph(icon, glyph, 32)) {
        return {};
    }
    return icon;
}

// The size is in logical pixels, so 12 at a ratio of 1.5 asks for 18 device pixels. Converting to
// one format lets == compare the pixels of images that may come in different formats.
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
    // The name goes back last, when the paths it is looked up on are already the old ones.
    ~IconThemeScope() {
        QIcon::setThemeSearchPaths(paths_);
        QIcon::setFallbackSearchPaths(fallbacks_);
        QIcon::setThemeName(name_);
    }
    // A copy would put the settings back a second time, perhaps in the middle of another test.
    IconThemeScope(const IconThemeScope&) = delete;
    IconThemeScope& operator=(const IconThemeScope&) = delete;

  private:
    QString name_;
    QStringList paths_;
    QStringList fallbacks_;
};

// A failed ASSERT leaves only this helper, which must return void for that; the calling test is
// marked as failed but goes on.
void writePicture(const QString& path) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QImage red(16, 16, QImage::Format_ARGB32);
    red.fill(Qt::red);
    // The format is named because one case uses a path ending in .svg, from which QImage would
    // otherwise choose the format.
    ASSERT_TRUE(red.save(path, "PNG"));
}

TEST(TransportGlyphs, QtsOwnGlyphsLookAsTheStyleDrawsThemWithoutATheme) {
    IconThemeScope scope;
    QIcon::setThemeName(QString());
    // If the theme might hold these glyphs, the style could draw the theme's pictures and the
    // comparison below would not be with Qt's own.
    ASSERT_FALSE(iconThemeMayHoldMediaGlyphs());
    for (const QStyle::StandardPixmap glyph : kTransport) {
        const QIcon ours = qtMediaGlyph(glyph);
        ASSERT_FALSE(ours.isNull()) << glyph;
        const QIcon styles = QApplication::style()->standardIcon(glyph);
        // At 12 logical pixels these ask for 12, 18 and 24 device pixels, so there are sizes on
        // both sides of the 16 pixel picture.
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
    // An empty theme name gives false even with a media picture on disk. For hicolor a media name
    // counts in its own folders or in the unthemed one, while player.png and logo.png do not.
    // Desktop gives true with no file at all, so for that name the answer does not depend on
    // finding a picture.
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
        // Made anew for each case, so the settings of one case do not carry over into the next.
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
        QIcon::setThemeSearchPaths({themes.path()});
        QIcon::setFallbackSearchPaths({unthemed.path()});
        QIcon::setThemeName(QString::fromUtf8(c.theme));
        EXPECT_EQ(iconThemeMayHoldMediaGlyphs(), c.mayHold)
            << c.theme << " " << (c.themeFile != nullptr ? c.themeFile : "-") << " "
            << (c.fallbackFile != nullptr ? c.fallbackFile : "-");
        // Only false is held against the style. True means no more than that the theme has to be
        // asked, and it may still have nothing, as in the Desktop case.
        if (!c.mayHold) {
            // What the shortcut stands in for: the style finds nothing of the theme's either.
            const QIcon styles = QApplication::style()->standardIcon(QStyle::SP_MediaPlay);
            EXPECT_EQ(drawn(styles, 12, 1.0, QIcon::Normal),
                      drawn(qtMediaGlyph(QStyle::SP_MediaPlay), 12, 1.0, QIcon::Normal))
                << c.theme;
        }
    }
}

// A file's or folder's change time.
void setModified(const QString& path, const QDateTime& when) {
    const qint64 ms = when.toMSecsSinceEpoch();
    // Access time first, then modification time, both set alike. The milliseconds are split into
    // seconds and nanoseconds: 1500 ms becomes 1 s and 500000000 ns.
    const timespec times[2] = {{ms / 1000, (ms % 1000) * 1000000},
                               {ms / 1000, (ms % 1000) * 1000000}};
    ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0)
        << path.toStdString();
}

// An icon cache as GTK writes it into a theme folder: icons (in one bucket), each with its one
// picture in the folder of that index in folders.
QByteArray iconCache(const QList<std::pair<QByteArray, int>>& icons,
                     const QList<QByteArray>& folders) {
    QByteArray data;
    // Highest byte first, whatever the machine's own order: 1U << 16 is stored as 00 01 00 00.
    const auto put32 = [&data](qsizetype at, quint32 v) {
        data[at] = char(v >> 24);
        data[at + 1] = char(v >> 16);
        data[at + 2] = char(v >> 8);
        data[at + 3] = char(v);
    };
    const auto add32 = [&](quint32 v) {
        data.resize(data.size() + 4);
        put32(data.size() - 4, v);
    };
    const auto addName = [&data](const QByteArray& name) {  // padded to whole words
        // With its closing zero "player" takes 7 bytes and is padded to 8; "media-stop" takes 11
        // and is padded to 12. The words that follow thus stay at multiples of four.
        data += name + '\0';
        data.resize((data.size() + 3) / 4 * 4, '\0');
    };
    add32(1U << 16);  // version 1.0
    add32(12);        // the hash table
    add32(0);         // the folder list, filled in below
    add32(1);         // one bucket
    // The bucket holds the offset of its first icon. Five words come before that record, hence 20,
    // and 0xFFFFFFFF stands for no icon.
    add32(icons.isEmpty() ? 0xFFFFFFFF : 20);
    const qsizetype entries = data.size();
    // Space for all the records, three words each, is set aside first, and the names and picture
    // lists follow behind them. Two icons have their records at 20 and 32, and the data after them
    // starts at 44.
    data.resize(entries + 12 * icons.size());
    for (qsizetype i = 0; i < icons.size(); ++i) {
        const qsizetype at = entries + 12 * i;
        // The first word links to the next icon in the bucket; the last icon ends the chain.
        put32(at, i + 1 < icons.size() ? quint32(at + 12) : 0xFFFFFFFF);
        put32(at + 8, quint32(data.size()));  // its pictures: one, in the folder named
        add32(1);
        add32(quint32(icons[i].second) << 16);  // the folder's index, no flags
        add32(0);
        put32(at + 4, quint32(data.size()));
        addName(icons[i].first);
    }
    // Only now is the place of the folder list known, so the zero left in the header at byte 8 is
    // replaced.
    put32(8, quint32(data.size()));
    const qsizetype list = data.size();
    add32(quint32(folders.size()));
    data.resize(data.size() + 4 * folders.size());
    for (qsizetype i = 0; i < folders.size(); ++i) {
        // Each slot in the table gets the offset at which its name is about to be added, so it
        // must be filled before addName makes the data grow.
        put32(list + 4 + 4 * i, quint32(data.size()));
        addName(folders[i]);
    }
    return data;
}

TEST(TransportGlyphs, TheGenericThemesIconCacheIsTrustedWhereTheStyleTrustsIt) {
    struct Case {
        const char* name;
        QList<std::pair<QByteArray, int>> cached;  // icon names the cache holds, and where
        QList<QByteArray> folders;                 // the folders it lists
        bool stale;                                // the first folder changed after it
        bool mayHold;
        bool themesPicture;  // what the style then shows: the theme's, or Qt's own
    };
    const Case cases[] = {
        {"cache without it, picture in an unlisted folder",
         {{"player", 0}},
         {"16x16/apps"},
         false,
         false,
         false},
        {"cache naming it",
         {{"player", 0}, {"media-playback-start", 1}},
         {"16x16/apps", "16x16/actions"},
         false,
         true,
         true},
        {"stale cache without it", {{"player", 0}}, {"16x16/apps"}, true, true, true},
    };
    for (const Case& c : cases) {
        IconThemeScope scope;
        QTemporaryDir themes;
        const QDir hicolor(themes.filePath(QStringLiteral("hicolor")));
        writePicture(hicolor.filePath(QStringLiteral("16x16/apps/player.png")));
        // This picture is on disk in every case. What differs is whether the cache names it and
        // whether the cache is newer than the folders it lists.
        writePicture(hicolor.filePath(QStringLiteral("16x16/actions/media-playback-start.png")));
        QFile index(hicolor.filePath(QStringLiteral("index.theme")));
        ASSERT_TRUE(index.open(QIODevice::WriteOnly));
        index.write(
            "[Icon Theme]\nName=Hicolor\nDirectories=16x16/actions,16x16/apps\n\n"
            "[16x16/actions]\nSize=16\nContext=Actions\nType=Threshold\n\n"
            "[16x16/apps]\nSize=16\nContext=Applications\nType=Threshold\n");
        index.close();
        QFile cache(hicolor.filePath(QStringLiteral("icon-theme.cache")));
        ASSERT_TRUE(cache.open(QIODevice::WriteOnly));
        cache.write(iconCache(c.cached, c.folders));
        cache.close();
        // The folders older than the cache for certain, whatever the clock's steps; or not.
        const QDateTime cacheTime = QFileInfo(cache).lastModified();
        // Creating the cache file changed the time of the hicolor folder as well, so that is set
        // back too. The times are set after the last file is written, since a new file would move
        // its folder's time again.
        setModified(hicolor.path(), cacheTime.addSecs(-60));
        for (const QByteArray& folder : c.folders) {
            setModified(hicolor.filePath(QString::fromUtf8(folder)),
                        cacheTime.addSecs(c.stale && folder == c.folders.first() ? 60 : -60));
        }
        QIcon::setThemeSearchPaths({themes.path()});
        QIcon::setFallbackSearchPaths({});
        QIcon::setThemeName(QStringLiteral("hicolor"));
        EXPECT_EQ(iconThemeMayHoldMediaGlyphs(), c.mayHold) << c.name;
        const QImage styles = drawn(QApplication::style()->standardIcon(QStyle::SP_MediaPlay), 12,
                                    1.0, QIcon::Normal);
        // The theme's picture is red all over, so one pixel in the middle is enough to tell it
        // from Qt's own glyph.
        EXPECT_EQ(styles.pixelColor(6, 6) == QColor(Qt::red), c.themesPicture) << c.name;
        if (!c.mayHold) {
            EXPECT_EQ(styles, drawn(qtMediaGlyph(QStyle::SP_MediaPlay), 12, 1.0, QIcon::Normal))
                << c.name;
        }
    }
}

TEST(TransportGlyphs, ABrokenIconCacheLeavesTheLookToTheFolders) {
    // The whole cache names media-stop, so the answer would be true if that entry were still
    // believed after the cut. The folder made below is empty, so looking there gives false.
    const QByteArray whole = iconCache({{"player", 0}, {"media-stop", 0}}, {"16x16/apps"});
    // The whole is 108 bytes. The cuts end it after the version, within the bucket count at 12 to
    // 15, within the first icon's record at 20 to 31, and at 105, where the folder name has lost
    // its last letter and its closing zero.
    for (const qsizetype cut : {qsizetype{4}, qsizetype{14}, qsizetype{30}, whole.size() - 3}) {
        IconThemeScope scope;
        QTemporaryDir themes;
        const QDir hicolor(themes.filePath(QStringLiteral("hicolor")));
        ASSERT_TRUE(hicolor.mkpath(QStringLiteral("16x16/apps")));
        QFile cache(hicolor.filePath(QStringLiteral("icon-theme.cache")));
        ASSERT_TRUE(cache.open(QIODevice::WriteOnly));
        cache.write(whole.left(cut));
        cache.close();
        QIcon::setThemeSearchPaths({themes.path()});
        QIcon::setFallbackSearchPaths({});
        QIcon::setThemeName(QStringLiteral("hicolor"));
        // Nothing of a media name in the folders themselves, and nothing read past the end.
        EXPECT_FALSE(iconThemeMayHoldMediaGlyphs()) << cut;
    }
}

}  // namespace
}  // namespace tunelet
