#include "tracklist/tracklist.h"

#include "platform/text.h"
#include "tracklist/trackitems.h"

#include <QComboBox>
#include <QSignalBlocker>

#include <utility>

namespace tunelet {

TrackList::TrackList(QComboBox* cboFileName, std::function<void()> beforeFirstEntry)
    : cboFileName_(cboFileName),
      items_(new TrackItems(cboFileName)),
      beforeFirstEntry_(std::move(beforeFirstEntry)) {
    const QSignalBlocker blocker(cboFileName_);
    cboFileName_->setModel(items_);
}

void TrackList::takeFirstEntry() {
    if (beforeFirstEntry_) {
        std::exchange(beforeFirstEntry_, {})();
    }
}

void TrackList::Append(const Entry& entry) {
    Append(std::span(&entry, 1));
}

void TrackList::Append(std::span<const Entry> entries) {
    if (entries.empty()) {
        return;
    }
    takeFirstEntry();
    const QSignalBlocker blocker(cboFileName_);
    const int selected = cboFileName_->currentIndex();
    items_->append(entries);
    // Adding to an empty box selects the new item by itself; the selection is the callers' to make.
    if (cboFileName_->currentIndex() != selected) {
        cboFileName_->setCurrentIndex(selected);
    }
}

const TrackList::Entry& TrackList::Read(int i) const {
    return items_->at(i);
}

QByteArray TrackList::FullPath(int i) const {
    const Entry& entry = Read(i);
    return entry.directory + '/' + entry.fileName;
}

QString TrackList::topDirectory() const {
    return contains(0) ? platform::decodeName(Read(0).directory) : QString();
}

void TrackList::ReplaceNames(int i, const QByteArray& displayName, const QByteArray& fileName) {
    items_->replaceNames(i, displayName, fileName);
}

void TrackList::Remove(int i) {
    const QSignalBlocker blocker(cboFileName_);
    items_->remove(i);
}

void TrackList::Empty() {
    const QSignalBlocker blocker(cboFileName_);
    items_->clear();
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

int TrackList::count() const {
    return items_->rowCount();
}

}  // namespace tunelet
