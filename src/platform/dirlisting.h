#pragma once

#include "platform/fileidentity.h"
#include "platform/namepattern.h"

#include <QByteArray>

#include <dirent.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace tunelet::platform {

// Every entry of one folder in the order the filesystem gave them, read in one pass. Attributes
// that the entry type cannot tell (read-only, mount point) cost an lstat, so they are looked up
// only for entries somebody asks about, and remembered.
class DirListing {
  public:
    // Reads dir. Entries that a search by (pattern, mask) will return are examined while the
    // folder is open, which is cheaper than by path later; regular files are left for later
    // because callers rarely need all of them. Returns null and sets error (an errno) on failure.
    static std::shared_ptr<DirListing> read(const QByteArray& dir, const NamePattern& pattern,
                                            int mask, int& error);
    // The same from a folder already open; fd stays open. parent, when known, is the lstat of
    // the folder's parent and saves looking up "..". self receives the folder's own fstat.
    static std::shared_ptr<DirListing> read(int fd, const QByteArray& dir,
                                            const NamePattern& pattern, int mask, int& error,
                                            const struct stat* parent, struct stat& self);

    [[nodiscard]] std::size_t size() const { return entries_.size(); }
    [[nodiscard]] QByteArray name(std::size_t i) const;
    // The bits the entry type and name give: hidden, system, directory, archive, link.
    [[nodiscard]] int knownAttributes(std::size_t i) const { return entries_[i].known; }
    // The whole set; may lstat the entry once.
    [[nodiscard]] int attributes(std::size_t i);
    // The device and inode the lstat behind attributes() found; unknown when it found nothing.
    [[nodiscard]] FileIdentity identity(std::size_t i);
    // Whether a search with this pattern and mask returns entry i.
    [[nodiscard]] bool selected(std::size_t i, const NamePattern& pattern, int mask) const;

  private:
    // Names live in one buffer: a folder of thousands of files costs one allocation, not one
    // per name.
    struct Entry {
        std::uint32_t offset = 0;
        std::uint32_t length = 0;
        int known = 0;
        int full = -1;  // -1 until looked up
        FileIdentity identity;
    };

    explicit DirListing(QByteArray dir) : dir_(std::move(dir)) {}
    void add(int fd, const struct stat& self, const struct stat* parent, const dirent64& d,
             const NamePattern& pattern, int mask);
    [[nodiscard]] QByteArrayView view(const Entry& entry) const;

    QByteArray dir_;
    dev_t device_ = 0;
    QByteArray names_;
    std::vector<Entry> entries_;
};

}  // namespace tunelet::platform
