#include "search/dirsearch.h"

#include "platform/endrequest.h"
#include "search/directorycache.h"
#include "search/dirlisting.h"

#include <cerrno>
#include <utility>

namespace tunelet::platform {

namespace {

// The folder a search reads: a bare name is looked for in the current one.
QByteArrayView folderOf(const SplitPath& parts) {
    return parts.directory.isEmpty() ? QByteArrayView(".") : parts.directory;
}

// The subfolders a search of dir returns, in its order; only plain folders count. dir becomes
// the cache's own copy of the same path, which it holds for the later passes anyway: a volume's
// folder paths are then held once, not twice.
std::vector<QByteArray> subfolders(DirectoryCache& cache, QByteArray& dir) {
    std::vector<QByteArray> found;
    SearchRec rec;
    if (FindFirst(cache, joinPath(dir, "*.*"), faDirectory, rec) == 0) {
        if (QByteArray held = rec.folder(); held == dir) {
            dir = std::move(held);
        }
        do {
            // The attribute test first: it rules out a file without copying its name.
            if (rec.attrIs(faDirectory)) {
                const QByteArray name = rec.name();
                if (name != "." && name != "..") {
                    found.push_back(joinPath(dir, name));
                }
            }
        } while (FindNext(rec) == 0);
    }
    FindClose(rec);
    return found;
}

}  // namespace

SearchRec::SearchRec() = default;
SearchRec::~SearchRec() = default;
SearchRec::SearchRec(SearchRec&&) noexcept = default;
SearchRec& SearchRec::operator=(SearchRec&&) noexcept = default;

QByteArray SearchRec::name() const {
    return listing_ && index_ < listing_->size() ? listing_->name(index_) : QByteArray();
}

QByteArray SearchRec::folder() const {
    return listing_ ? listing_->dir() : QByteArray();
}

int SearchRec::attr() const {
    return listing_ && index_ < listing_->size() ? listing_->attributes(index_) : 0;
}

FileIdentity SearchRec::identity() const {
    return listing_ && index_ < listing_->size() ? listing_->identity(index_) : FileIdentity{};
}

bool SearchRec::attrIs(int set) const {
    if (!listing_ || index_ >= listing_->size()) {
        return set == 0;
    }
    if ((listing_->knownAttributes(index_) & ~set) != 0) {
        return false;
    }
    return listing_->attributes(index_) == set;
}

int SearchRec::start(std::shared_ptr<DirListing> listing, Search search) {
    listing_ = std::move(listing);
    search_ = std::move(search);
    return advance(0);
}

int SearchRec::advance(std::size_t from) {
    if (!listing_) {
        return ENOENT;
    }
    for (index_ = from; index_ < listing_->size(); ++index_) {
        if (listing_->selected(index_, search_)) {
            return 0;
        }
    }
    listing_.reset();  // exhausted: let the listing go before FindClose
    return ENOENT;
}

int FindFirst(const QByteArray& pattern, int mask, SearchRec& rec) {
    FindClose(rec);
    const SplitPath parts = splitPath(pattern);
    int error = 0;
    Search search{NamePattern(parts.fileName.toByteArray()), mask};
    std::shared_ptr<DirListing> listing =
        DirListing::read(folderOf(parts).toByteArray(), search, error);
    if (!listing) {
        return error;
    }
    return rec.start(std::move(listing), std::move(search));
}

int FindFirst(DirectoryCache& cache, const QByteArray& pattern, int mask, SearchRec& rec) {
    FindClose(rec);
    const SplitPath parts = splitPath(pattern);
    int error = 0;
    std::shared_ptr<DirListing> listing = cache.take(folderOf(parts), parts.fileName, mask, error);
    if (!listing) {
        return error;
    }
    const Search* announced = cache.announced(parts.fileName, mask);
    return rec.start(std::move(listing),
                     announced != nullptr
                         ? *announced
                         : Search{NamePattern(parts.fileName.toByteArray()), mask});
}

int FindNext(SearchRec& rec) {
    return rec.advance(rec.index_ + 1);
}

void FindClose(SearchRec& rec) {
    rec.listing_.reset();
    rec.index_ = 0;
}

QByteArray joinPath(const QByteArray& dir, QByteArrayView name) {
    const bool slash = !dir.endsWith('/');
    QByteArray path;
    path.reserve(dir.size() + (slash ? 1 : 0) + name.size());
    path.append(dir);
    if (slash) {
        path.append('/');
    }
    return path.append(name);
}

SplitPath splitPath(QByteArrayView path) {
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0) {
        return {QByteArrayView(), path};
    }
    const bool keepSlash = slash == 0 || path[slash - 1] == '/';
    return {path.first(keepSlash ? slash + 1 : slash), path.sliced(slash + 1)};
}

void GetDirList(DirectoryCache& cache, QList<QByteArray>& list, const QByteArray& directory) {
    // Pre-order, as a recursion would list them, but with a stack of our own: a tree nested
    // deeper than the call stack must not bring the program down.
    struct Level {
        std::vector<QByteArray> folders;
        size_t next = 0;
    };
    std::vector<Level> stack;
    QByteArray root = directory;
    stack.push_back({subfolders(cache, root)});
    // A signal to end stops the walk between folders: a logout must not wait for a whole volume.
    while (!stack.empty() && !endRequested()) {
        Level& level = stack.back();
        if (level.next == level.folders.size()) {
            stack.pop_back();
            continue;
        }
        QByteArray folder = std::move(level.folders[level.next++]);
        std::vector<QByteArray> below = subfolders(cache, folder);
        list.append(std::move(folder));
        stack.push_back({std::move(below)});
    }
}

}  // namespace tunelet::platform
