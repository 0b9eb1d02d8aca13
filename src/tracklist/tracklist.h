#pragma once

#include "platform/fileidentity.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <span>

class QComboBox;

namespace tunelet {

// The list of playable files: the drop-down's items (display names) and two hidden lists of file
// names and folders, always in step. Names and folders are bytes; the drop-down shows them
// decoded. Callers keep indexes within 0..count()-1.
class TrackList {
  public:
    struct Entry {
        QByteArray displayName;
        QByteArray fileName;
        QByteArray directory;
    };

    struct Item {
        QByteArray displayName;
        QByteArray fileName;
        QByteArray directory;
        platform::FileIdentity identity;
    };

    // beforeFirstEntry runs once, as the first entry is added: what only a list with entries
    // needs (the drop-down's own list) need not be built before.
    explicit TrackList(QComboBox* cboFileName, std::function<void()> beforeFirstEntry = {});

    // identity: the file the name stood for when it was listed, checked before a delete or rename.
    void Append(const QByteArray& displayName, const QByteArray& fileName,
                const QByteArray& directory, platform::FileIdentity identity = {});
    // The same for each item in turn, the drop-down taking them in one insertion: a Find lists
    // tens of thousands of files, and each insertion costs the box's signals and layout.
    void Append(std::span<const Item> items);
    [[nodiscard]] Entry Read(int i) const;
    [[nodiscard]] QByteArray FullPath(int i) const;
    // The folder of entry 0, decoded as the user reads it; empty when the list is.
    [[nodiscard]] QString topDirectory() const;
    void ReplaceNames(int i, const QByteArray& displayName, const QByteArray& fileName);
    void Remove(int i);
    void Empty();
    void Select(int i);
    [[nodiscard]] int Selected() const;

    [[nodiscard]] int count() const { return static_cast<int>(moFileName_.size()); }
    [[nodiscard]] bool contains(int i) const { return i >= 0 && i < count(); }
    // The hidden lists, for tests and checks of the invariant.
    [[nodiscard]] const QList<QByteArray>& fileNames() const { return moFileName_; }
    [[nodiscard]] const QList<QByteArray>& directories() const { return moFilePath_; }
    [[nodiscard]] platform::FileIdentity identity(int i) const { return identities_.at(i); }

  private:
    QComboBox* cboFileName_;
    std::function<void()> beforeFirstEntry_;
    QList<QByteArray> moFileName_;
    QList<QByteArray> moFilePath_;
    QList<platform::FileIdentity> identities_;  // in step with the two lists above
};

}  // namespace tunelet
