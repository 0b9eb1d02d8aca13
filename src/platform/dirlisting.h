#pragma once

#include "platform/namepattern.h"

#include <QByteArray>

#include <sys/types.h>

#include <memory>
#include <vector>

namespace tunelet::platform {

// Every entry of one folder in the order readdir gave them, read in one pass. Attributes that
// the entry type cannot tell (read-only, mount point) cost an lstat, so they are looked up only
// for entries somebody asks about, and remembered.
class DirListing {
  public:
    // Reads dir. Entries that a search by (pattern, mask) will return are examined while the
    // folder is open, which is cheaper than by path later; regular files are left for later
    // because callers rarely need all of them. Returns null and sets error (an errno) on failure.
    static std::shared_ptr<DirListing> read(const QByteArray& dir, const NamePattern& pattern,
                                            int mask, int& error);

    [[nodiscard]] std::size_t size() const { return entries_.size(); }
    [[nodiscard]] const QByteArray& name(std::size_t i) const { return entries_[i].name; }
    // The bits the entry type and name give: hidden, system, directory, archive, link.
    [[nodiscard]] int knownAttributes(std::size_t i) const { return entries_[i].known; }
    // The whole set; may lstat the entry once.
    [[nodiscard]] int attributes(std::size_t i);
    // Whether a search with this pattern and mask returns entry i.
    [[nodiscard]] bool selected(std::size_t i, const NamePattern& pattern, int mask) const;

  private:
    struct Entry {
        QByteArray name;
        int known = 0;
        int full = -1;  // -1 until looked up
    };

    explicit DirListing(QByteArray dir) : dir_(std::move(dir)) {}

    QByteArray dir_;
    dev_t device_ = 0;
    std::vector<Entry> entries_;
};

}  // namespace tunelet::platform
