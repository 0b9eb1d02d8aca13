#include "platform/directorycache.h"

#include "platform/dirlisting.h"

#include <fcntl.h>

#include <cerrno>
#include <climits>

namespace tunelet::platform {

namespace {

// Bounds the descriptors held however deep the tree; deeper folders are opened by path.
constexpr std::size_t maxOpenFolders = 32;

bool isAncestor(const QByteArray& ancestor, const QByteArray& path) {
    return path.size() > ancestor.size() && path.startsWith(ancestor) &&
           (ancestor.endsWith('/') || path[ancestor.size()] == '/');
}

}  // namespace

std::shared_ptr<DirListing> DirectoryCache::take(const QByteArray& dir, const NamePattern& pattern,
                                                 int mask, int& error) {
    auto it = folders_.find(dir);
    if (it == folders_.end()) {
        std::shared_ptr<DirListing> listing = read(dir, pattern, mask, error);
        if (listing && searchesPerFolder_ > 1) {
            folders_.insert(dir, Folder{listing, 1});
        }
        return listing;
    }
    std::shared_ptr<DirListing> listing = it->listing;
    if (++it->searches >= searchesPerFolder_) {
        folders_.erase(it);
    }
    return listing;
}

std::shared_ptr<DirListing> DirectoryCache::read(const QByteArray& dir, const NamePattern& pattern,
                                                 int mask, int& error) {
    while (!openFolders_.empty() && !isAncestor(openFolders_.back().path, dir)) {
        openFolders_.pop_back();
    }
    const qsizetype slash = dir.lastIndexOf('/');
    const QByteArray name = dir.mid(slash + 1);
    // A path open() would refuse stays refused, so that cached and uncached searches agree.
    const bool fromParent = dir.size() < PATH_MAX && !openFolders_.empty() && !name.isEmpty() &&
                            name != "." && name != ".." &&
                            dir.left(slash) == openFolders_.back().path;
    FileDescriptor fd(fromParent ? openat(openFolders_.back().fd.get(), name.constData(),
                                          O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                                 : open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.valid()) {
        error = errno;
        return nullptr;
    }
    struct stat self {};
    std::shared_ptr<DirListing> listing =
        DirListing::read(fd.get(), dir, pattern, mask, error,
                         fromParent ? &openFolders_.back().status : nullptr, self);
    if (listing) {
        if (openFolders_.size() >= maxOpenFolders) {
            openFolders_.erase(openFolders_.begin());
        }
        openFolders_.push_back(OpenFolder{dir, std::move(fd), self});
    }
    return listing;
}

}  // namespace tunelet::platform
