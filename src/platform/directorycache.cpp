#include "platform/directorycache.h"

#include "platform/dirlisting.h"

namespace tunelet::platform {

std::shared_ptr<DirListing> DirectoryCache::take(const QByteArray& dir, const NamePattern& pattern,
                                                 int mask, int& error) {
    auto it = folders_.find(dir);
    if (it == folders_.end()) {
        std::shared_ptr<DirListing> listing = DirListing::read(dir, pattern, mask, error);
        if (!listing || searchesPerFolder_ <= 1) {
            return listing;
        }
        folders_.insert(dir, Folder{listing, 1});
        return listing;
    }
    std::shared_ptr<DirListing> listing = it->listing;
    if (++it->searches >= searchesPerFolder_) {
        folders_.erase(it);
    }
    return listing;
}

}  // namespace tunelet::platform
