#include "tracklist/tracklist.h"
#include "platform/text.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QSignalSpy>

#include <vector>

#include <gtest/gtest.h>

namespace tunelet {
namespace {

// "テスト.mid" as Shift-JIS: not UTF-8, so it is cut by bytes and shown through CP932.
const QByteArray kSjisName("\x83\x65\x83\x58\x83\x67.mid");

TEST(TrackList, ShowsTheNameLessItsLastFourCharacters) {
    struct Case {
        QByteArray fileName;
        QByteArray display;
        QString shown;
    };
    const Case cases[] = {
        {"Song.mid", "Song", QStringLiteral("Song")},
        {"SONG.MID", "SONG", QStringLiteral("SONG")},
        {"a.b.wav", "a.b", QStringLiteral("a.b")},
        {"Song.midi", "Song", QStringLiteral("Song")},
        {"SONG.MIDI", "SONG", QStringLiteral("SONG")},
        {".midi", "", QStringLiteral("")},
        {"Song.kar", "Song", QStringLiteral("Song")},
        {"ab", "ab", QStringLiteral("ab")},
        {".mid", "", QStringLiteral("")},
        {"曲名.mid", "曲名", QStringLiteral("曲名")},
        {"曲名和", "曲名和", QStringLiteral("曲名和")},  // three characters, nine bytes
        {"\xF0\x9F\x8E\xB5.mid", "\xF0\x9F\x8E\xB5", QStringLiteral("\U0001F3B5")},
        {kSjisName, "\x83\x65\x83\x58\x83\x67", QStringLiteral("テスト")},
        {"\x83\x65\x83\x58\x83\x67", "\x83\x65", QStringLiteral("テ")},  // bytes, not characters
        {"\x83\x65", "\x83\x65", QStringLiteral("テ")},
        // An overlong form of "." is not UTF-8, so it is cut by bytes too.
        {"\xC0\xAEmid.mid", "\xC0\xAEmid", QStringLiteral("ﾀｮmid")},
    };
    QComboBox box;
    TrackList list(&box);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fileName.toHex().toStdString());
        const QByteArray display = platform::displayName(c.fileName);
        EXPECT_EQ(display, c.display);
        list.Append({display, c.fileName, "/music", {}});
        const int i = list.count() - 1;
        EXPECT_EQ(box.itemText(i), c.shown);
        EXPECT_EQ(list.Read(i).displayName(), c.display);
        EXPECT_EQ(list.FullPath(i), "/music/" + c.fileName);
    }
}

// The drop-down and the records, entry by entry, as "shown|name|folder|inode".
QStringList rows(const QComboBox& box, const TrackList& list) {
    QStringList out;
    EXPECT_EQ(box.count(), list.count());
    for (int i = 0; i < list.count(); ++i) {
        const TrackList::Entry& e = list.Read(i);
        out << box.itemText(i) + u'|' + QString::fromUtf8(e.fileName) + u'|' +
                   QString::fromUtf8(e.directory) + u'|' + QString::number(e.identity.inode);
    }
    return out;
}

TEST(TrackList, RemoveAndEmptyKeepTheDropDownInStepWithTheRecords) {
    QComboBox box;
    TrackList list(&box);
    std::uint64_t inode = 1;
    for (const char* n : {"a", "b", "c", "d", "e"}) {
        list.Append({n, QByteArray(n) + ".mid", QByteArray("/d/") + n, {7, inode++, 0}});
    }
    list.Remove(2);
    EXPECT_EQ(rows(box, list),
              QStringList({QStringLiteral("a|a.mid|/d/a|1"), QStringLiteral("b|b.mid|/d/b|2"),
                           QStringLiteral("d|d.mid|/d/d|4"), QStringLiteral("e|e.mid|/d/e|5")}));
    list.Remove(0);
    list.Remove(list.count() - 1);
    EXPECT_EQ(rows(box, list),
              QStringList({QStringLiteral("b|b.mid|/d/b|2"), QStringLiteral("d|d.mid|/d/d|4")}));
    // A rename keeps the file, so it keeps its identity.
    list.ReplaceNames(1, "x", "x.wav");
    EXPECT_EQ(rows(box, list),
              QStringList({QStringLiteral("b|b.mid|/d/b|2"), QStringLiteral("x|x.wav|/d/d|4")}));
    EXPECT_EQ(list.Read(1).displayName(), "x");
    EXPECT_EQ(list.FullPath(1), "/d/d/x.wav");

    list.Empty();
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(box.count(), 0);
    EXPECT_FALSE(list.contains(0));
    EXPECT_EQ(list.Selected(), -1);
}

TEST(TrackList, SelectionIsOnlyTheCallersToMake) {
    QComboBox box;
    TrackList list(&box);
    QSignalSpy changes(&box, &QComboBox::currentIndexChanged);
    list.Select(0);
    EXPECT_EQ(list.Selected(), -1);
    list.Append({"a", "a.mid", "/d", {}});
    EXPECT_EQ(list.Selected(), -1);  // a combo box would select its first item by itself
    list.Append({"b", "b.mid", "/d", {}});
    list.Select(1);
    EXPECT_EQ(list.Selected(), 1);
    list.Append({"c", "c.mid", "/d", {}});
    EXPECT_EQ(list.Selected(), 1);
    list.Select(5);
    EXPECT_EQ(list.Selected(), -1);
    list.Select(2);
    list.Select(-1);
    EXPECT_EQ(list.Selected(), -1);
    EXPECT_EQ(changes.count(), 0);
}

TEST(TrackList, TopDirectoryIsEntryZerosFolderDecoded) {
    QComboBox box;
    TrackList list(&box);
    EXPECT_EQ(list.topDirectory(), QString());
    // A folder named in Shift-JIS reads as the drop-down reads names; the selection plays no part.
    list.Append({"a", "a.mid", "/music/\x83\x65\x83\x58\x83\x67", {}});
    list.Append({"b", "b.mid", "/other", {}});
    list.Select(1);
    EXPECT_EQ(list.topDirectory(), QStringLiteral("/music/テスト"));
    list.Remove(0);
    EXPECT_EQ(list.topDirectory(), QStringLiteral("/other"));
    list.Empty();
    EXPECT_EQ(list.topDirectory(), QString());
}

TEST(TrackList, AppendingManyAtOnceListsWhatOneAtATimeDoes) {
    std::vector<TrackList::Entry> items;
    std::uint64_t inode = 1;
    for (const QByteArray& name : {QByteArray("a.mid"), kSjisName, QByteArray("曲名.wav")}) {
        items.push_back({platform::displayName(name), name, "/d/" + name.left(1), {7, inode++, 0}});
    }
    // What only a list with entries needs is made once, before the first entry lands, however
    // the entries come.
    int oneBuilt = 0;
    int manyBuilt = 0;
    QComboBox one;
    TrackList singly(&one, [&] {
        EXPECT_EQ(one.count(), 0);
        ++oneBuilt;
    });
    QComboBox many;
    TrackList together(&many, [&] {
        EXPECT_EQ(many.count(), 0);
        ++manyBuilt;
    });
    const std::vector<TrackList::Entry> none;
    together.Append(none);
    EXPECT_EQ(manyBuilt, 0);
    QSignalSpy changes(&many, &QComboBox::currentIndexChanged);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        for (const TrackList::Entry& item : items) {
            singly.Append(item);
        }
        together.Append(items);
        EXPECT_EQ(rows(many, together), rows(one, singly));
        for (int i = 0; i < together.count(); ++i) {
            EXPECT_EQ(together.Read(i).displayName(), singly.Read(i).displayName());
        }
        // Into an empty box as into a full one, the selection stays the caller's.
        EXPECT_EQ(together.Selected(), round == 0 ? -1 : 1);
        together.Select(1);
    }
    together.Append(none);
    EXPECT_EQ(together.count(), 6);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(oneBuilt, 1);
    EXPECT_EQ(manyBuilt, 1);
}

// What a screen reader or a sort could read of an item is its roles, not only its text.
TEST(TrackList, ItemsAppendedManyAtOnceHoldTheRolesOfOneAppendedAlone) {
    std::vector<TrackList::Entry> items;
    for (const QByteArray& name : {QByteArray(".mid"), QByteArray("Song.mid"), kSjisName,
                                   QByteArray("曲名.wav"), QByteArray("\xC0\xAEmid.mid")}) {
        items.push_back({platform::displayName(name), name, "/d", {}});
    }
    QComboBox one;
    TrackList singly(&one);
    QComboBox many;
    TrackList together(&many);
    for (const TrackList::Entry& item : items) {
        singly.Append(item);
    }
    together.Append(items);
    ASSERT_EQ(many.count(), one.count());
    for (int i = 0; i < one.count(); ++i) {
        SCOPED_TRACE(i);
        const QMap<int, QVariant> alone = one.model()->itemData(one.model()->index(i, 0));
        const QMap<int, QVariant> batched = many.model()->itemData(many.model()->index(i, 0));
        EXPECT_EQ(batched, alone);
        for (auto it = alone.cbegin(); it != alone.cend(); ++it) {
            const QVariant other = batched.value(it.key());
            EXPECT_EQ(other.metaType(), it.value().metaType());
            EXPECT_EQ(other.toString().isNull(), it.value().toString().isNull());
            EXPECT_EQ(other.toByteArray().isNull(), it.value().toByteArray().isNull());
        }
        EXPECT_EQ(many.model()->flags(many.model()->index(i, 0)),
                  one.model()->flags(one.model()->index(i, 0)));
    }
}

}  // namespace
}  // namespace tunelet
