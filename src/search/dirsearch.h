#pragma once

#include "platform/fileidentity.h"
#include "search/dirlisting.h"

#include <QByteArray>
#include <QList>

#include <cstddef>
#include <memory>

namespace tunelet::platform {

class DirectoryCache;

inline constexpr int faReadOnly = 1;  // the owner's write bit is clear
inline constexpr int faHidden = 2;    // the name begins with "." (but is not "." or "..")
inline constexpr int faSysFile = 4;   // neither a regular file nor a folder
inline constexpr int faVolumeID = 8;  // never set
inline constexpr int faDirectory = 16;
inline constexpr int faArchive = 32;    // a regular file
inline constexpr int faSymLink = 1024;  // a symbolic link, or a folder that is a mount point
inline constexpr int faAnyFile = 63;

// One search in progress. Entries are examined without following symbolic links, so a link
// carries faSysFile | faSymLink whatever it points to.
class SearchRec {
  public:
    SearchRec();
    ~SearchRec();
    SearchRec(SearchRec&& other) noexcept;
    SearchRec& operator=(SearchRec&& other) noexcept;
    SearchRec(const SearchRec&) = delete;
    SearchRec& operator=(const SearchRec&) = delete;

    // The entry's name: bytes as the filesystem holds them, without the folder.
    [[nodiscard]] QByteArray name() const;
    // The folder searched, as the search holds it: the pattern's folder, though from a
    // DirectoryCache without trailing slashes. Sharing it instead of a copy of one's own saves
    // the memory of a path for every folder of a volume.
    [[nodiscard]] QByteArray folder() const;
    // The entry's whole attribute set. The first call for a regular file costs an lstat.
    [[nodiscard]] int attr() const;
    // attr() == set, but answered without an lstat when the entry type already rules it out;
    // use it to pick folders (faDirectory) or plain files (faArchive) from a large listing.
    [[nodiscard]] bool attrIs(int set) const;
    // The file the entry's name stood for when attr() looked: what a later delete checks.
    [[nodiscard]] FileIdentity identity() const;

  private:
    friend int FindFirst(const QByteArray& pattern, int mask, SearchRec& rec);
    friend int FindFirst(DirectoryCache& cache, const QByteArray& pattern, int mask,
                         SearchRec& rec);
    friend int FindNext(SearchRec& rec);
    friend void FindClose(SearchRec& rec);

    int start(std::shared_ptr<DirListing> listing, Search search);
    int advance(std::size_t from);

    std::shared_ptr<DirListing> listing_;
    Search search_;
    std::size_t index_ = 0;
};

// pattern: a folder path, "/", then a wildcard name. Returns 0 and fills rec with the first
// entry the search selects, or an errno value (ENOENT: no such entry) when there is none or the
// folder cannot be read. An entry is left out when it carries faHidden, faSysFile, faVolumeID or
// faDirectory and mask does not. Entries come in the order the filesystem lists them.
int FindFirst(const QByteArray& pattern, int mask, SearchRec& rec);
// The same, but the folder's listing comes from cache, which reads each folder of a Find once.
int FindFirst(DirectoryCache& cache, const QByteArray& pattern, int mask, SearchRec& rec);
// Moves rec to the next selected entry: 0, or ENOENT when there is none.
int FindNext(SearchRec& rec);
// Ends the search. Safe after a failed FindFirst and when called twice.
void FindClose(SearchRec& rec);

// dir, then "/" unless dir ends in one, then name; sized exactly, for a scan holds the path of
// every folder of a volume.
QByteArray joinPath(const QByteArray& dir, QByteArrayView name);

// A path's folder and last name, as views into it. The folder keeps its final "/" only where
// dropping it would change the folder: the root, or a slash that follows another. A bare name
// has an empty folder.
struct SplitPath {
    QByteArrayView directory;
    QByteArrayView fileName;
};
SplitPath splitPath(QByteArrayView path);

// Appends to list every folder below directory, in pre-order as a recursion would list them;
// only plain folders count. The listings come from cache, which serves a Find's later passes too.
void GetDirList(DirectoryCache& cache, QList<QByteArray>& list, const QByteArray& directory);

}  // namespace tunelet::platform
