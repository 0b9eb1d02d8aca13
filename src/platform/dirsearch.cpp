#include "platform/dirsearch.h"

#include "platform/directorycache.h"
#include "platform/dirlisting.h"

#include <cerrno>
#include <utility>

namespace tunelet::platform {

namespace {

// Views into the pattern: a Find splits one for every folder and pass.
struct SplitPattern {
    QByteArrayView dir;
    QByteArrayView name;
};

SplitPattern split(const QByteArray& pattern) {
    const qsizetype slash = pattern.lastIndexOf('/');
    const QByteArrayView whole(pattern);
    if (slash < 0) {
        return {".", whole};
    }
    return {slash == 0 ? QByteArrayView("/") : whole.first(slash), whole.sliced(slash + 1)};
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
    const SplitPattern parts = split(pattern);
    int error = 0;
    Search search{NamePattern(parts.name.toByteArray()), mask};
    std::shared_ptr<DirListing> listing = DirListing::read(parts.dir.toByteArray(), search, error);
    if (!listing) {
        return error;
    }
    return rec.start(std::move(listing), std::move(search));
}

int FindFirst(DirectoryCache& cache, const QByteArray& pattern, int mask, SearchRec& rec) {
    FindClose(rec);
    const SplitPattern parts = split(pattern);
    int error = 0;
    std::shared_ptr<DirListing> listing = cache.take(parts.dir, parts.name, mask, error);
    if (!listing) {
        return error;
    }
    const Search* announced = cache.announced(parts.name, mask);
    return rec.start(std::move(listing), announced != nullptr
                                             ? *announced
                                             : Search{NamePattern(parts.name.toByteArray()), mask});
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

}  // namespace tunelet::platform
