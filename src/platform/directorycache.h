#pragma once

#include "platform/filedescriptor.h"
#include "platform/namepattern.h"

#include <QByteArray>
#include <QHash>

#include <sys/stat.h>

#include <memory>
#include <vector>

namespace tunelet::platform {

class DirListing;

// The folder listings of one Find, which searches each folder several times (once to walk the
// tree, once per file type). A folder is read on its first search and forgotten on its
// searchesPerFolder-th, so memory holds only folders that still have searches to come. A folder
// searched more often than that is simply read again.
class DirectoryCache {
  public:
    explicit DirectoryCache(int searchesPerFolder = 3) : searchesPerFolder_(searchesPerFolder) {}

    // The listing of dir, or null with error set (an errno) when it cannot be read; a failed
    // read is not remembered. pattern and mask describe the search asking, see DirListing::read.
    std::shared_ptr<DirListing> take(const QByteArray& dir, const NamePattern& pattern, int mask,
                                     int& error);

    // How many folders are held now.
    [[nodiscard]] qsizetype size() const { return folders_.size(); }

  private:
    struct Folder {
        std::shared_ptr<DirListing> listing;
        int searches = 0;
    };
    struct OpenFolder {
        QByteArray path;
        FileDescriptor fd;
        struct stat status;
    };

    std::shared_ptr<DirListing> read(const QByteArray& dir, const NamePattern& pattern, int mask,
                                     int& error);

    int searchesPerFolder_;
    QHash<QByteArray, Folder> folders_;
    // The last folders read that are ancestors of each other: a walk reads a folder's children
    // next, and opening them relative to it saves resolving the whole path each time.
    std::vector<OpenFolder> openFolders_;
};

}  // namespace tunelet::platform
