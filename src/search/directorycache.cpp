#include "search/directorycache.h"

#include "search/dirsearch.h"

#include <fcntl.h>
#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <system_error>
#include <utility>

namespace tunelet::platform {

namespace {

// Folders read ahead of the walk are held in full until it gets to them; this bounds them. Helpers
// read in the walk's order, but when the walk goes down a chain they read the folders after it,
// and the subfolders it finds later come before those: once the bound is reached, the walk reads
// them alone. A bound of some thousands of folders (a few MB) keeps that rare.
constexpr int readAheadFolders = 4096;
// Helpers held back by that bound go on once the walk has taken this many of them: woken for
// every folder it takes, all but one of them would find the bound reached again.
constexpr int readAheadRoom = readAheadFolders / 4;
constexpr int maxHelpers = 4;

QByteArrayView normalized(QByteArrayView dir) {
    while (dir.size() > 1 && dir.back() == '/') {
        dir.chop(1);
    }
    return dir;
}

// Folders waiting to be read keep their descriptors, up to a share of what the process may open,
// and few enough that a Find does not grow the process's descriptor table: a table that threads
// share grows only after a grace period of every CPU, and every open of the process waits for it
// (14 to 33 ms each time on a VM). Those opened by path instead cost a lookup each.
constexpr int maxHeldDescriptors = 64;

int descriptorBudget() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
        return maxHeldDescriptors;
    }
    return static_cast<int>(std::min<rlim_t>(limit.rlim_cur / 4, maxHeldDescriptors));
}

}  // namespace

struct DirectoryCache::Node {
    enum State : int { Queued, Reading, Ready };

    QByteArray path;
    std::atomic<int> state{Queued};      // changed under the mutex, read without it by its reader
    std::list<NodePtr>::iterator place;  // where it stands in queue_, while placed
    bool placed = false;
    FileDescriptor fd;  // open for reading while queued; invalid: opened by path when read
    FileStatus status;
    FileStatus parent;
    bool parentKnown = false;
    // Set by the reader before the state turns Ready.
    int error = 0;
    std::shared_ptr<DirListing> all;    // every entry, for the first search
    std::shared_ptr<DirListing> later;  // what the later searches select; null: nothing
};

DirectoryCache::DirectoryCache(std::vector<Search> searches, int helpers)
    : searches_(std::move(searches)),
      helperCount_(std::clamp(helpers, 0, maxHelpers)),
      descriptorBudget_(descriptorBudget()),
      cursors_(searches_.empty() ? 0 : searches_.size() - 1, 0) {}

DirectoryCache::~DirectoryCache() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    work_.notify_all();
    for (std::thread& helper : helpers_) {
        helper.join();
    }
}

int DirectoryCache::defaultHelpers() {
    // Not one fewer than the CPUs: helpers spend much of a Find waiting, for the disk, for work
    // or for each other, and the walk reads whatever they have not, so on two CPUs four of them
    // still finish sooner than one, warm or cold; on fifteen, more than four gain nothing.
    return maxHelpers;
}

qsizetype DirectoryCache::size() const {
    const std::lock_guard lock(mutex_);
    return nodes_.size() + static_cast<qsizetype>(served_.size());
}

std::shared_ptr<DirListing> DirectoryCache::take(QByteArrayView dir, QByteArrayView pattern,
                                                 int mask, int& error) {
    const QByteArrayView key = normalized(dir);
    const Search* found = announced(pattern, mask);
    const std::size_t search =
        found != nullptr ? static_cast<std::size_t>(found - searches_.data()) : searches_.size();
    if (search == 0 && !searches_.empty()) {
        return takeFirst(key.toByteArray(), error);
    }
    std::shared_ptr<DirListing> listing;
    if (search < searches_.size() && takeLater(search, key, listing, error)) {
        return listing;
    }
    return DirListing::read(dir.toByteArray(), Search{NamePattern(pattern.toByteArray()), mask},
                            error);
}

const Search* DirectoryCache::announced(QByteArrayView pattern, int mask) const {
    const auto it = std::find_if(searches_.begin(), searches_.end(), [&](const Search& s) {
        return s.pattern.text() == pattern && s.mask == mask;
    });
    return it != searches_.end() ? &*it : nullptr;
}

std::shared_ptr<DirListing> DirectoryCache::takeFirst(const QByteArray& dir, int& error) {
    std::unique_lock lock(mutex_);
    NodePtr node = nodes_.take(dir);
    Wake wake;
    Placed children;  // let go of once the mutex is
    if (!node) {
        lock.unlock();
        if (rootRead_) {
            // Not a folder the walk found: read it, but nothing below it ahead.
            return DirListing::read(dir, searches_.front(), error);
        }
        node = readRoot(dir, error);
        if (!node) {
            return nullptr;
        }
        lock.lock();
    } else if (claim(*node)) {
        // The walk got here before a helper did.
        lock.unlock();
        children = list(*node);
        lock.lock();
        wake = publish(*node, children);
    } else {
        wake = await(*node, lock, children);
    }
    served_.push_back(Served{node->path, std::move(node->later), node->error});
    // The node keeps its listing: see spent_.
    std::shared_ptr<DirListing> all = node->all;
    std::vector<NodePtr> spent;  // let go of once the mutex is
    if (lastTaken_) {
        spent_.push_back(std::move(lastTaken_));
        if (idleHelpers_ == static_cast<int>(helpers_.size())) {
            spent.swap(spent_);  // no helper allocates meanwhile
        }
    }
    lastTaken_ = node;
    if (all) {
        --unconsumed_;
        if (full_ && unconsumed_ <= readAheadFolders - readAheadRoom) {
            full_ = false;
            wake.all = true;
        }
    }
    finish(wake, lock);
    if (!all) {
        error = node->error;
    }
    return all;
}

bool DirectoryCache::takeLater(std::size_t search, QByteArrayView dir,
                               std::shared_ptr<DirListing>& listing, int& error) {
    std::unique_lock lock(mutex_);
    std::size_t& cursor = cursors_[search - 1];
    if (cursor >= base_ && cursor - base_ < served_.size() && served_[cursor - base_].path == dir) {
        const Served& folder = served_[cursor - base_];
        listing = folder.later;
        error = folder.error != 0 ? folder.error : ENOENT;
        ++cursor;
        const std::size_t passed = *std::min_element(cursors_.begin(), cursors_.end());
        for (; base_ < passed && !served_.empty(); ++base_) {
            served_.pop_front();
        }
        return true;
    }
    // Asked before the first search, or out of the walk's order.
    const NodePtr node = nodes_.value(dir.toByteArray());
    lock.unlock();
    if (!node) {
        return false;
    }
    claimOrAwait(*node);
    lock.lock();
    listing = node->later;
    error = node->error != 0 ? node->error : ENOENT;
    return true;
}

void DirectoryCache::claimOrAwait(Node& node) {
    std::unique_lock lock(mutex_);
    Wake wake;
    Placed children;
    if (claim(node)) {
        lock.unlock();
        children = list(node);
        lock.lock();
        wake = publish(node, children);
    } else {
        wake = await(node, lock, children);
    }
    finish(wake, lock);
}

bool DirectoryCache::claim(Node& node) {
    if (node.state.load() != Node::Queued) {
        return false;
    }
    node.state.store(Node::Reading);
    --queued_;
    return true;
}

DirectoryCache::NodePtr DirectoryCache::claimQueued(bool leaveFirst) {
    for (const NodePtr& node : queue_) {
        if (node->state.load() != Node::Queued) {
            continue;
        }
        if (leaveFirst) {
            leaveFirst = false;
            continue;
        }
        claim(*node);
        return node;
    }
    return nullptr;
}

DirectoryCache::NodePtr DirectoryCache::readRoot(const QByteArray& dir, int& error) {
    auto node = std::make_shared<Node>();
    node->fd = FileDescriptor(open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!node->fd.valid() || !statusAt(node->fd.get(), "", node->status)) {
        error = errno;
        return nullptr;
    }
    rootRead_ = true;
    // Every folder the walk reads lies on this one filesystem: no mount point is entered.
    fillsBuffer_ = fillsListingBuffer(node->fd.get());
    node->path = dir;
    node->state = Node::Reading;
    ++heldDescriptors_;
    Placed children = list(*node);
    {
        const std::lock_guard lock(mutex_);
        publish(*node, children);
    }
    startHelpers();
    return node;
}

DirectoryCache::Placed DirectoryCache::list(Node& node) {
    if (node.fd.valid()) {
        --heldDescriptors_;
    } else {
        // Left closed to stay within the budget: open it again, and make sure it is still the
        // folder whose attributes the walk saw.
        node.fd = FileDescriptor(
            open(node.path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        FileStatus now;
        if (!node.fd.valid() || !statusAt(node.fd.get(), "", now)) {
            node.error = errno;
        } else if (now.identity != node.status.identity) {
            node.error = ENOENT;
        }
    }
    std::vector<DirListing::Subfolder> plain;
    if (node.error == 0) {
        const std::span<const Search> laterSearches = std::span(searches_).subspan(1);
        node.all = DirListing::read(
            node.fd.get(), node.path, node.status, node.parentKnown ? &node.parent : nullptr,
            DirListing::Plan{&searches_.front(), laterSearches, fillsBuffer_, &heldDescriptors_,
                             descriptorBudget_},
            plain);
        node.later = node.all->examined();
    }
    node.fd = FileDescriptor();

    // Made here, and only spliced into queue_ under the mutex.
    Placed children;
    for (DirListing::Subfolder& sub : plain) {
        QByteArray path = joinPath(node.path, node.all->nameView(sub.entry));
        if (path.size() >= PATH_MAX) {
            if (sub.folder.fd.valid()) {
                --heldDescriptors_;  // closed with plain
            }
            continue;  // a search by this path is refused; the walk's will be too
        }
        auto child = std::make_shared<Node>();
        child->path = std::move(path);
        child->status = sub.folder.status;
        child->parent = node.status;
        child->parentKnown = true;
        child->fd = std::move(sub.folder.fd);  // counted in heldDescriptors_ by the read
        Node& placed = *child;
        placed.place = children.insert(children.end(), std::move(child));
    }
    return children;
}

DirectoryCache::Wake DirectoryCache::publish(Node& node, Placed& children) {
    for (auto it = children.begin(); it != children.end();) {
        Node& child = **it;
        if (nodes_.contains(child.path)) {
            if (child.fd.valid()) {
                --heldDescriptors_;
            }
            it = children.erase(it);
            continue;
        }
        nodes_.insert(child.path, *it);
        child.placed = true;
        ++queued_;
        ++it;
    }
    Wake wake;
    wake.found = children.size();
    // In the folder's place, so that queue_ keeps the walk's order. The folder's own entry moves
    // to children.
    const auto at = node.placed ? std::next(node.place) : queue_.begin();
    queue_.splice(at, children);
    if (node.placed) {
        children.splice(children.end(), queue_, node.place);
        node.placed = false;
    }
    if (node.all && ++unconsumed_ >= readAheadFolders) {
        full_ = true;
    }
    node.state.store(Node::Ready);
    wake.walk = awaiting_;
    return wake;
}

void DirectoryCache::finish(Wake wake, std::unique_lock<std::mutex>& lock) {
    // Wake no more helpers than there is work for, and none that is busy: the one reading goes on
    // with the next folder by itself, and a wake-up costs a switch on a core the readers need.
    std::size_t helpers = 0;
    if (!wake.all && !full_ && queued_ > 1) {
        helpers = std::min({wake.found, static_cast<std::size_t>(idleHelpers_),
                            static_cast<std::size_t>(queued_ - 1)});
    }
    lock.unlock();
    if (wake.all) {
        work_.notify_all();
    }
    for (std::size_t i = 0; i < helpers; ++i) {
        work_.notify_one();
    }
    if (wake.walk) {
        done_.notify_all();
    }
}

DirectoryCache::Wake DirectoryCache::await(const Node& node, std::unique_lock<std::mutex>& lock,
                                           Placed& children) {
    // Rather than wait idle for a helper, read the folder that comes next.
    Wake wake;
    while (node.state.load() != Node::Ready) {
        NodePtr next;
        if (unconsumed_ < readAheadFolders) {
            next = claimQueued(false);
        }
        if (!next) {
            if (wake.found > 0) {
                // Helpers may go on with what the walk found before it waits.
                finish(std::exchange(wake, Wake{}), lock);
                lock.lock();
                continue;
            }
            awaiting_ = true;
            done_.wait(lock, [&] { return node.state.load() == Node::Ready; });
            awaiting_ = false;
            return wake;
        }
        finish(std::exchange(wake, Wake{}), lock);
        children = list(*next);
        lock.lock();
        wake = publish(*next, children);
    }
    return wake;
}

void DirectoryCache::help() {
    std::unique_lock lock(mutex_);
    Wake wake;
    Placed children;
    std::vector<NodePtr> spent;
    for (;;) {
        // The first folder still to read is most likely the one the walk asks for next: left to
        // the walk, which then reads it at once rather than wait for a helper that the system
        // may not be running.
        if (!stopping_ && (queued_ <= 1 || full_)) {
            if (wake.found > 0 || wake.walk) {
                finish(std::exchange(wake, Wake{}), lock);
                lock.lock();
                continue;
            }
            ++idleHelpers_;
            work_.wait(lock, [this] { return stopping_ || (queued_ > 1 && !full_); });
            --idleHelpers_;
        }
        if (stopping_) {
            return;
        }
        // The next folder is claimed before the others are woken, and the mutex is taken once
        // for both: once per folder in all.
        const NodePtr node = claimQueued(true);
        spent.swap(spent_);
        finish(std::exchange(wake, Wake{}), lock);
        spent.clear();
        children.clear();
        try {
            children = list(*node);
        } catch (...) {
            // Out of memory on a helper: the walk finds the folder unreadable rather than the
            // program ending.
            node->all.reset();
            node->later.reset();
            node->error = ENOMEM;
        }
        lock.lock();
        wake = publish(*node, children);
    }
}

void DirectoryCache::startHelpers() {
    if (!helpers_.empty()) {
        return;
    }
    try {
        for (int i = 0; i < helperCount_; ++i) {
            helpers_.emplace_back([this] { help(); });
        }
    } catch (const std::system_error&) {
        // Fewer helpers, or none: the walk reads what they do not.
    }
}

}  // namespace tunelet::platform
