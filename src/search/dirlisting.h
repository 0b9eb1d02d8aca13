#pragma once

#include "search/filestatus.h"
#include "search/namepattern.h"

#include <QByteArray>

#include <dirent.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace tunelet::platform {

// What one search of a folder returns: the names its pattern matches, less the entries carrying
// a hidden, system, volume-label or directory bit that its mask does not name.
struct Search {
    NamePattern pattern;
    int mask = 0;
};

// Every entry of one folder in the order the filesystem gave them, read in one pass. Attributes
// that the entry type cannot tell (read-only, mount point) cost a status call, so they are
// looked up while the folder is open only for the entries a caller will ask about; any other is
// looked up by path when asked, and remembered.
class DirListing {
    struct Made {};  // only the reads make a listing

  public:
    DirListing(Made /*tag*/, QByteArray dir, const FileStatus& self)
        : dir_(std::move(dir)), self_(self) {}

    // What a read looks at while the folder is open.
    struct Plan {
        // Subfolders this search selects are opened, and their attributes read through the
        // descriptor; null: none are.
        const Search* walk = nullptr;
        // Other entries these searches select have their status read at once.
        std::span<const Search> examine;
        // The filesystem fills a listing buffer until it is full or the folder ends (see
        // fillsListingBuffer), so a buffer left with room for one more entry of any length ends
        // the listing without asking again.
        bool fillsBuffer = false;
        // Subfolders left open count in held, up to budget; past it, one is closed once looked
        // at and opened again by path when read. Null: all are left open.
        std::atomic<int>* held = nullptr;
        int budget = 0;
    };
    // A subfolder the walk selects whose attribute set is exactly faDirectory, left open when
    // the plan's budget allows.
    struct Subfolder {
        std::size_t entry;
        OpenedFolder folder;
    };

    // Reads dir by path for one search. Returns null and sets error (an errno) on failure.
    static std::shared_ptr<DirListing> read(const QByteArray& dir, const Search& search,
                                            int& error);
    // Reads the folder open as fd (which stays open; its position moves to the end). self is its
    // status; parent, when known, the status of its parent. Plain subfolders the plan opens are
    // appended to plain, in listing order.
    static std::shared_ptr<DirListing> read(int fd, const QByteArray& dir, const FileStatus& self,
                                            const FileStatus* parent, const Plan& plan,
                                            std::vector<Subfolder>& plain);

    // A copy holding only the entries the read's examine searches selected, with what was
    // looked up about them; null when there are none.
    [[nodiscard]] std::shared_ptr<DirListing> examined() const;

    // The folder's path as the read was given it.
    [[nodiscard]] const QByteArray& dir() const { return dir_; }
    [[nodiscard]] std::size_t size() const { return entries_.size(); }
    [[nodiscard]] QByteArray name(std::size_t i) const { return view(entries_[i]).toByteArray(); }
    [[nodiscard]] QByteArrayView nameView(std::size_t i) const { return view(entries_[i]); }
    // The bits the entry type and name give: hidden, system, directory, archive, link.
    [[nodiscard]] int knownAttributes(std::size_t i) const { return entries_[i].known; }
    // The whole set; may look the entry up once.
    [[nodiscard]] int attributes(std::size_t i);
    // The device and inode of the status behind attributes(); unknown when it found nothing.
    [[nodiscard]] FileIdentity identity(std::size_t i);
    // Whether the search returns entry i.
    [[nodiscard]] bool selected(std::size_t i, const Search& search) const;

  private:
    // Names live in one buffer: a folder of thousands of files costs one allocation, not one
    // per name.
    struct Entry {
        std::uint32_t offset = 0;
        std::uint16_t length = 0;  // a name has at most 255 bytes
        bool examined = false;     // selected by one of the plan's examine searches
        int known = 0;
        int full = -1;  // -1 until looked up
        FileIdentity identity;
    };

    void add(int fd, const dirent64& d, const FileStatus* parent, const Plan& plan,
             std::vector<Subfolder>& plain);
    void setStatus(Entry& entry, const FileStatus& status) const;
    [[nodiscard]] bool selects(const Entry& entry, const Search& search) const;
    [[nodiscard]] QByteArrayView view(const Entry& entry) const;

    QByteArray dir_;
    FileStatus self_;
    QByteArray names_;
    std::vector<Entry> entries_;
};

}  // namespace tunelet::platform
