#pragma once

#include "tracklist/trackentry.h"

#include <QAbstractListModel>

#include <deque>
#include <span>

namespace tunelet {

// The track list's records, and the drop-down's rows: each shows its display name, decoded only
// when a view asks for it. Qt's own model for a box would keep an item object and a decoded copy
// of every name beside the records.
class TrackItems : public QAbstractListModel {
    Q_OBJECT
  public:
    explicit TrackItems(QObject* parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;

    [[nodiscard]] const TrackEntry& at(int row) const { return entries_.at(row); }

    // Each change is told to the views as Qt's own model tells them.
    void append(std::span<const TrackEntry> entries);
    void replaceNames(int row, const QByteArray& displayName, const QByteArray& fileName);
    void remove(int row);
    void clear();

  private:
    // In blocks: a list grown by doubling would hold up to twice the room it needs, and copy it
    // all at each step.
    std::deque<TrackEntry> entries_;
};

}  // namespace tunelet
