#include "tracklist/trackitems.h"

#include "platform/text.h"

namespace tunelet {

TrackItems::TrackItems(QObject* parent) : QAbstractListModel(parent) {}

int TrackItems::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(entries_.size());
}

QVariant TrackItems::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() ||
        (role != Qt::DisplayRole && role != Qt::EditRole)) {
        return {};
    }
    return platform::decodeName(entries_.at(index.row()).displayName());
}

void TrackItems::append(std::span<const TrackEntry> entries) {
    if (entries.empty()) {
        return;
    }
    const auto first = static_cast<int>(entries_.size());
    beginInsertRows({}, first, first + static_cast<int>(entries.size()) - 1);
    entries_.insert(entries_.end(), entries.begin(), entries.end());
    endInsertRows();
}

void TrackItems::replaceNames(int row, const QByteArray& displayName, const QByteArray& fileName) {
    TrackEntry& entry = entries_[row];
    entry = TrackEntry(displayName, fileName, entry.directory, entry.identity);
    const QModelIndex changed = index(row);
    emit dataChanged(changed, changed);
}

void TrackItems::remove(int row) {
    beginRemoveRows({}, row, row);
    entries_.erase(entries_.begin() + row);
    endRemoveRows();
}

void TrackItems::clear() {
    if (entries_.empty()) {
        return;
    }
    beginRemoveRows({}, 0, static_cast<int>(entries_.size()) - 1);
    entries_.clear();
    endRemoveRows();
}

}  // namespace tunelet
