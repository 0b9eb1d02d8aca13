#include "tracklist/tracklist.h"

#include "platform/text.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <QStandardItemModel>

#include <memory>
#include <utility>

namespace tunelet {

TrackList::TrackList(QComboBox* cboFileName, std::function<void()> beforeFirstEntry)
    : cboFileName_(cboFileName), beforeFirstEntry_(std::move(beforeFirstEntry)) {}

void TrackList::takeFirstEntry() {
    if (beforeFirstEntry_) {
        std::exchange(beforeFirstEntry_, {})();
    }
}

void TrackList::Append(const Entry& entry) {
    takeFirstEntry();
    entries_.append(entry);
    const QSignalBlocker blocker(cboFileName_);
    const int selected = cboFileName_->currentIndex();
    cboFileName_->addItem(platform::decodeName(entry.displayName));
    // Adding to an empty box selects the new item by itself; the selection is the callers' to make.
    if (cboFileName_->currentIndex() != selected) {
        cboFileName_->setCurrentIndex(selected);
    }
}

void TrackList::Append(std::span<const Entry> entries) {
    if (entries.empty()) {
        return;
    }
    takeFirstEntry();
    auto* model = qobject_cast<QStandardItemModel*>(cboFileName_->model());
    const auto room = static_cast<std::size_t>(cboFileName_->maxCount() - cboFileName_->count());
    if (model == nullptr || cboFileName_->rootModelIndex().isValid() || entries.size() > room) {
        for (const Entry& entry : entries) {
            Append(entry);
        }
        return;
    }
    // Holding the same data as the box's own insertItem gives: the shown text.
    QList<QStandardItem*> rows;
    rows.reserve(static_cast<qsizetype>(entries.size()));
    for (const Entry& entry : entries) {
        auto row = std::make_unique<QStandardItem>();
        row->setData(platform::decodeName(entry.displayName), Qt::DisplayRole);
        rows.append(row.release());
    }
    entries_.append(QList<Entry>(entries.begin(), entries.end()));
    const QSignalBlocker blocker(cboFileName_);
    const int selected = cboFileName_->currentIndex();
    model->invisibleRootItem()->appendRows(rows);
    if (cboFileName_->currentIndex() != selected) {
        cboFileName_->setCurrentIndex(selected);
    }
}

QByteArray TrackList::FullPath(int i) const {
    const Entry& entry = entries_.at(i);
    return entry.directory + '/' + entry.fileName;
}

QString TrackList::topDirectory() const {
    return contains(0) ? platform::decodeName(Read(0).directory) : QString();
}

void TrackList::ReplaceNames(int i, const QByteArray& displayName, const QByteArray& fileName) {
    cboFileName_->setItemText(i, platform::decodeName(displayName));
    Entry& entry = entries_[i];
    entry.displayName = displayName;
    entry.fileName = fileName;
}

void TrackList::Remove(int i) {
    {
        const QSignalBlocker blocker(cboFileName_);
        cboFileName_->removeItem(i);
    }
    entries_.removeAt(i);
}

void TrackList::Empty() {
    {
        const QSignalBlocker blocker(cboFileName_);
        cboFileName_->clear();
    }
    entries_.clear();
}

void TrackList::Select(int i) {
    const QSignalBlocker blocker(cboFileName_);
    cboFileName_->setCurrentIndex(contains(i) ? i : -1);
}

int TrackList::Selected() const {
    return cboFileName_->currentIndex();
}

}  // namespace tunelet
