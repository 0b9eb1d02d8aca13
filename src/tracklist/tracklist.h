#pragma once

#include "tracklist/trackentry.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <span>

class QComboBox;

namespace tunelet {

class TrackItems;

// The list of playable files: one record per track, which the drop-down shows as its items (the
// display names, decoded). Names and folders are bytes. Callers keep indexes within
// 0..count()-1.
class TrackList {
  public:
    using Entry = TrackEntry;

    // The records become the drop-down's model. beforeFirstEntry runs once, as the first entry
    // is added: what only a list with entries needs (the drop-down's own list) need not be built
    // before.
    explicit TrackList(QComboBox* cboFileName, std::function<void()> beforeFirstEntry = {});

    void Append(const Entry& entry);
    // The same for each entry in turn, the drop-down taking them in one insertion: a Find lists
    // tens of thousands of files, and each insertion costs the box's signals and layout.
    void Append(std::span<const Entry> entries);
    [[nodiscard]] const Entry& Read(int i) const;
    [[nodiscard]] QByteArray FullPath(int i) const;
    // The folder of entry 0, decoded as the user reads it; empty when the list is.
    [[nodiscard]] QString topDirectory() const;
    void ReplaceNames(int i, const QByteArray& displayName, const QByteArray& fileName);
    void Remove(int i);
    void Empty();
    void Select(int i);
    [[nodiscard]] int Selected() const;

    [[nodiscard]] int count() const;
    [[nodiscard]] bool contains(int i) const { return i >= 0 && i < count(); }

  private:
    // What only the first entry needs, once.
    void takeFirstEntry();

    QComboBox* cboFileName_;
    TrackItems* items_;  // owned by the drop-down
    std::function<void()> beforeFirstEntry_;
};

}  // namespace tunelet
