/*
 * Keeps a drop-down and three lists in step, so that one index means the same file in all of them.
 * The box item holds the decoded name and its bytes; the lists hold file name, folder and
 * identity. Whatever adds or removes an entry must therefore change all four. Adding, removing and
 * selecting block the box's signals, so slots connected to the box do not hear of them.
 */
#include "tracklist/tracklist.h"

#include "platform/text.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <QStandardItemModel>

#include <memory>
#include <utility>

namespace tunelet {

namespace {

// The display name's bytes ride along with the shown text so that nothing is lost in decoding.
constexpr int kDisplayBytesRole = Qt::UserRole;

}  // namespace

TrackList::TrackList(QComboBox* cboFileName, std::function<void()> beforeFirstEntry)
    : cboFileName_(cboFileName), beforeFirstEntry_(std::move(beforeFirstEntry)) {}

void TrackList::Append(const QByteArray& displayName, const QByteArray& fileName,
                       const QByteArray& directory, platform::FileIdentity identity) {
    if (beforeFirstEntry_) {
        // The member is emptied before the call, so the function cannot run a second time, even if
        // it adds an entry itself.
        std::exchange(beforeFirstEntry_, {})();
    }
    identities_.append(identity);
    moFilePath_.append(directory);
    moFileName_.append(fileName);
    const QSignalBlocker blocker(cboFileName_);
    const int selected = cboFileName_->currentIndex();
    cboFileName_->addItem(platform::decodeName(displayName), displayName);
    // Adding to an empty box selects the new item by itself; the selection is the callers' to make.
    if (cboFileName_->currentIndex() != selected) {
        cboFileName_->setCurrentIndex(selected);
    }
}

void TrackList::Append(std::span<const Item> items) {
    if (items.empty()) {
        return;
    }
    if (beforeFirstEntry_) {
        std::exchange(beforeFirstEntry_, {})();
    }
    // Looked up after beforeFirstEntry_ has run, so that a change it makes to the box counts.
    auto* model = qobject_cast<QStandardItemModel*>(cboFileName_->model());
    const auto room = static_cast<std::size_t>(cboFileName_->maxCount() - cboFileName_->count());
    // appendRows goes past the box's own insertion, which heeds maxCount and adds under the box's
    // root index. Where either matters, or the model is of another kind, the items go through the
    // box one by one.
    if (model == nullptr || cboFileName_->rootModelIndex().isValid() || items.size() > room) {
        for (const Item& item : items) {
            Append(item.displayName, item.fileName, item.directory, item.identity);
        }
        return;
    }
    // Holding the same data as the box's own insertItem gives, the shown text and the bytes under
    // kDisplayBytesRole, in that order.
    QList<QStandardItem*> rows;
    rows.reserve(static_cast<qsizetype>(items.size()));
    for (const Item& item : items) {
        // Owned here until it is filled; appendRows below hands the rows to the model, which
        // deletes them.
        auto row = std::make_unique<QStandardItem>();
        row->setData(platform::decodeName(item.displayName), Qt::DisplayRole);
        row->setData(item.displayName, kDisplayBytesRole);
        rows.append(row.release());
    }
    // The lists grow before the rows go in: the blocker silences the box but not its model, so a
    // listener of the model already finds the names and folders of the new rows.
    for (const Item& item : items) {
        identities_.append(item.identity);
        moFilePath_.append(item.directory);
        moFileName_.append(item.fileName);
    }
    const QSignalBlocker blocker(cboFileName_);
    const int selected = cboFileName_->currentIndex();
    model->invisibleRootItem()->appendRows(rows);
    if (cboFileName_->currentIndex() != selected) {
        cboFileName_->setCurrentIndex(selected);
    }
}

TrackList::Entry TrackList::Read(int i) const {
    return {cboFileName_->itemData(i, kDisplayBytesRole).toByteArray(), moFileName_.at(i),
            moFilePath_.at(i)};
}

QByteArray TrackList::FullPath(int i) const {
    return moFilePath_.at(i) + '/' + moFileName_.at(i);
}

QString TrackList::topDirectory() const {
    return contains(0) ? platform::decodeName(Read(0).directory) : QString();
}

// Text and bytes are set together, or Read would go on returning the old name. Folder and identity
// stay, and unlike the other changes this one leaves the box's signals on.
void TrackList::ReplaceNames(int i, const QByteArray& displayName, const QByteArray& fileName) {
    cboFileName_->setItemText(i, platform::decodeName(displayName));
    cboFileName_->setItemData(i, displayName, kDisplayBytesRole);
    moFileName_[i] = fileName;
}

void TrackList::Remove(int i) {
    {
        // Removing an item at or before the selected one can shift the box's index without a
        // signal; a caller that depends on it asks Selected() afterwards.
        const QSignalBlocker blocker(cboFileName_);
        cboFileName_->removeItem(i);
    }
    moFileName_.removeAt(i);
    moFilePath_.removeAt(i);
    identities_.removeAt(i);
}

void TrackList::Empty() {
    {
        const QSignalBlocker blocker(cboFileName_);
        cboFileName_->clear();
    }
    moFileName_.clear();
    moFilePath_.clear();
    identities_.clear();
}

void TrackList::Select(int i) {
    const QSignalBlocker blocker(cboFileName_);
    // An index outside the list clears the selection.
    cboFileName_->setCurrentIndex(contains(i) ? i : -1);
}

// Gives -1 when nothing is selected, so test it with contains() before passing it to Read or
// FullPath.
int TrackList::Selected() const {
    return cboFileName_->currentIndex();
}

}  // namespace tunelet
