#include "search/directorycache.h"

#include "platform/endrequest.h"
#include "platform/patience.h"
#include "search/dirsearch.h"

#include <QHash>

#include <fcntl.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <deque>
#include <list>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

namespace tunelet::platform {

namespace {

using Clock = std::chrono::steady_clock;

// Folders read ahead of the walk are held in full until it gets to them; this bounds them. Helpers
// read in the walk's order, but when the walk goes down a chain they read the folders after it,
// and the subfolders it finds later come before those: once the bound is reached, helpers read
// only what the walk asks for. A bound of some thousands of folders (a few MB) keeps that rare.
constexpr int readAheadFolders = 4096;
// Helpers held back by that bound go on once the walk has taken this many of them: woken for
// every folder it takes, all but one of them would find the bound reached again.
constexpr int readAheadRoom = readAheadFolders / 4;
constexpr int maxHelpers = 4;
// Helpers left behind in reads that did not answer; past these, a folder no helper is free for is
// given up at once: the disk has stopped answering, and each would leave one more thread behind.
constexpr int maxStuckHelpers = 8;
// How often a caller that waits for a folder looks at the clock and at a request to end.
constexpr auto kWaitSlice = std::chrono::milliseconds(50);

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

struct Node {
    enum State : int { Queued, Reading, Ready };
    enum class Kind {
        walked,  // found by the walk: read for every announced search, its subfolders queued
        root,    // the walk's first folder: opened by path, tells how its file system lists
        single,  // read by path for one search, nothing below it queued
    };

    QByteArray path;
    Kind kind = Kind::walked;
    std::optional<Search> single;    // a single read's search
    std::atomic<int> state{Queued};  // changed under the mutex, read without it by its reader
    std::list<std::shared_ptr<Node>>::iterator place;  // where it stands in queue_, while placed
    bool placed = false;
    // Under the mutex: when its reader began, whether the caller gave up on it, and whether its
    // reader counts as stuck for that.
    Clock::time_point startedAt;
    bool abandoned = false;
    bool stuck = false;
    FileDescriptor fd;  // open for reading while queued; invalid: opened by path when read
    FileStatus status;
    FileStatus parent;
    bool parentKnown = false;
    // Set by the reader before the state turns Ready; not to be looked at once abandoned.
    int error = 0;
    std::shared_ptr<DirListing> all;    // every entry, for the first search
    std::shared_ptr<DirListing> later;  // what the later searches select; null: nothing
};
using NodePtr = std::shared_ptr<Node>;

}  // namespace

// Everything the helpers share with the caller. Each helper holds it too, so that one left in a
// read that does not answer can finish it after the cache is gone.
class DirectoryCache::State : public std::enable_shared_from_this<State> {
  public:
    State(std::vector<Search> searches, int helpers)
        : searches_(std::move(searches)),
          helperCount_(std::clamp(helpers, 1, maxHelpers)),
          readsAhead_(helpers > 0),
          descriptorBudget_(descriptorBudget()),
          cursors_(searches_.empty() ? 0 : searches_.size() - 1, 0) {}

    std::shared_ptr<DirListing> take(QByteArrayView dir, QByteArrayView pattern, int mask,
                                     int& error);
    [[nodiscard]] const Search* announced(QByteArrayView pattern, int mask) const;
    [[nodiscard]] qsizetype size() const;
    [[nodiscard]] std::vector<QByteArray> unanswered() const;
    void stop();

  private:
    // A folder whose first search is over: what the later ones select, in the walk's order.
    struct Served {
        QByteArray path;
        std::shared_ptr<DirListing> later;  // null: nothing for them
        int error = 0;
    };

    // Subfolders a read found, each placed (Node::place) in this list, made before the mutex is
    // taken and then spliced into queue_.
    using Placed = std::list<NodePtr>;
    // Whom to wake once the mutex is let go.
    struct Wake {
        std::size_t found = 0;  // folders a read queued: idle helpers, as many as have work
        bool all = false;       // every helper: the read-ahead bound has room again
        bool walk = false;      // the caller, waiting for a folder
    };

    std::shared_ptr<DirListing> takeFirst(const QByteArray& dir, int& error);
    bool takeLater(std::size_t search, QByteArrayView dir, std::shared_ptr<DirListing>& listing,
                   int& error);
    std::shared_ptr<DirListing> readSingle(const QByteArray& dir, const Search& search, int& error);
    // The caller, under the mutex: waits until a helper has read node, within the patience.
    // False when it did not answer, or no helper is left to read it, or the program is to end.
    bool awaitRead(const NodePtr& node, std::unique_lock<std::mutex>& lock);
    // Under the mutex: gives up on the folders whose reads have run past the patience, and has
    // other helpers take over from those left in them.
    void giveUpOnStuckReads(Clock::time_point now);
    // Under the mutex: nobody waits for node any more; told: it is one that did not answer.
    void abandon(Node& node, bool told);
    bool claim(const NodePtr& node);
    NodePtr claimNext();
    [[nodiscard]] bool hasWork() const;
    // Reads the folder the helper claimed, without the mutex.
    Placed list(Node& node);
    // Under the mutex: the folder is read, its subfolders wait in its place. Its own entry of
    // queue_ moves to children, to be let go of once the mutex is.
    Wake publish(Node& node, Placed& children);
    // Lets go of the mutex, then wakes whom wake names.
    void finish(Wake wake, std::unique_lock<std::mutex>& lock);
    void help();
    // Under the mutex.
    void startHelper();
    void startHelpers();

    const std::vector<Search> searches_;
    const int helperCount_;
    const bool readsAhead_;  // else the one helper reads only what the caller waits for
    const int descriptorBudget_;
    bool rootRead_ = false;     // the caller's
    bool fillsBuffer_ = false;  // see DirListing::Plan; set by the root's reader

    mutable std::mutex mutex_;
    std::condition_variable work_;      // helpers wait for folders to read
    std::condition_variable done_;      // the caller waits for a folder a helper reads
    QHash<QByteArray, NodePtr> nodes_;  // folders whose first search is still to come
    // Folders not read yet, in the walk's order, and those being read, standing where their
    // subfolders go.
    std::list<NodePtr> queue_;
    int queued_ = 0;      // the folders in queue_ that nobody reads yet
    int unconsumed_ = 0;  // folders read whose first search is still to come
    bool full_ = false;   // unconsumed_ reached the read-ahead bound; no room made since
    bool stopping_ = false;
    bool awaiting_ = false;  // the caller waits on done_
    NodePtr wanted_;         // the folder the caller waits for: the next helper reads it first
    std::vector<NodePtr> reading_;  // the folders helpers are reading
    int liveHelpers_ = 0;           // helper threads running
    int stuckHelpers_ = 0;          // of them, left in a read the caller gave up on
    int idleHelpers_ = 0;           // helpers waiting on work_
    bool helpersStarted_ = false;
    std::vector<QByteArray> unanswered_;
    std::atomic<int> heldDescriptors_{0};
    // Folders the walk has taken, with their listings, for a helper to let go of: freeing what
    // another thread allocated takes that thread's allocator lock, and when the walk waits for
    // it, every helper soon waits for the walk. The last one taken is still the caller's.
    std::vector<NodePtr> spent_;
    NodePtr lastTaken_;

    // The later searches go through the folders in the walk's order, each with a cursor; a
    // folder is let go once every cursor has passed it. Indexes count from the first folder ever
    // served, base_ being the first one still held.
    std::deque<Served> served_;
    std::size_t base_ = 0;
    std::vector<std::size_t> cursors_;
};

DirectoryCache::DirectoryCache(std::vector<Search> searches, int helpers)
    : state_(std::make_shared<State>(std::move(searches), helpers)) {}

DirectoryCache::~DirectoryCache() {
    state_->stop();
}

std::shared_ptr<DirListing> DirectoryCache::take(QByteArrayView dir, QByteArrayView pattern,
                                                 int mask, int& error) {
    return state_->take(dir, pattern, mask, error);
}

const Search* DirectoryCache::announced(QByteArrayView pattern, int mask) const {
    return state_->announced(pattern, mask);
}

qsizetype DirectoryCache::size() const {
    return state_->size();
}

std::vector<QByteArray> DirectoryCache::unanswered() const {
    return state_->unanswered();
}

int DirectoryCache::defaultHelpers() {
    // Not one fewer than the CPUs: helpers spend much of a Find waiting, for the disk, for work
    // or for each other, so on two CPUs four of them still finish sooner than one, warm or cold;
    // on fifteen, more than four gain nothing.
    return maxHelpers;
}

void DirectoryCache::State::stop() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    work_.notify_all();
}

qsizetype DirectoryCache::State::size() const {
    const std::lock_guard lock(mutex_);
    return nodes_.size() + static_cast<qsizetype>(served_.size());
}

std::vector<QByteArray> DirectoryCache::State::unanswered() const {
    const std::lock_guard lock(mutex_);
    return unanswered_;
}

std::shared_ptr<DirListing> DirectoryCache::State::take(QByteArrayView dir, QByteArrayView pattern,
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
    return readSingle(dir.toByteArray(),
                      found != nullptr ? *found : Search{NamePattern(pattern.toByteArray()), mask},
                      error);
}

const Search* DirectoryCache::State::announced(QByteArrayView pattern, int mask) const {
    const auto it = std::find_if(searches_.begin(), searches_.end(), [&](const Search& s) {
        return s.pattern.text() == pattern && s.mask == mask;
    });
    return it != searches_.end() ? &*it : nullptr;
}

std::shared_ptr<DirListing> DirectoryCache::State::takeFirst(const QByteArray& dir, int& error) {
    std::unique_lock lock(mutex_);
    NodePtr node = nodes_.take(dir);
    if (!node) {
        if (rootRead_) {
            // Not a folder the walk found: read it, but nothing below it ahead.
            lock.unlock();
            return readSingle(dir, searches_.front(), error);
        }
        rootRead_ = true;
        node = std::make_shared<Node>();
        node->path = dir;
        node->kind = Node::Kind::root;
    }
    if (!awaitRead(node, lock)) {
        // Nothing of it is looked at but its path: its reader may still write it.
        served_.push_back(Served{node->path, nullptr, ETIMEDOUT});
        lock.unlock();
        error = ETIMEDOUT;
        return nullptr;
    }
    Wake wake;
    served_.push_back(Served{node->path, std::move(node->later), node->error});
    // The node keeps its listing: see spent_.
    std::shared_ptr<DirListing> all = node->all;
    std::vector<NodePtr> spent;  // let go of once the mutex is
    if (lastTaken_) {
        spent_.push_back(std::move(lastTaken_));
        if (idleHelpers_ == liveHelpers_ - stuckHelpers_) {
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

bool DirectoryCache::State::takeLater(std::size_t search, QByteArrayView dir,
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
    if (!node) {
        return false;
    }
    if (!awaitRead(node, lock)) {
        listing.reset();
        error = ETIMEDOUT;
        return true;
    }
    listing = node->later;
    error = node->error != 0 ? node->error : ENOENT;
    return true;
}

std::shared_ptr<DirListing> DirectoryCache::State::readSingle(const QByteArray& dir,
                                                              const Search& search, int& error) {
    auto node = std::make_shared<Node>();
    node->path = dir;
    node->kind = Node::Kind::single;
    node->single = search;
    std::unique_lock lock(mutex_);
    if (!awaitRead(node, lock)) {
        error = ETIMEDOUT;
        return nullptr;
    }
    if (!node->all) {
        error = node->error;
    }
    return node->all;
}

bool DirectoryCache::State::awaitRead(const NodePtr& node, std::unique_lock<std::mutex>& lock) {
    startHelpers();
    bool answered = false;
    for (;;) {
        giveUpOnStuckReads(Clock::now());
        if (node->abandoned) {
            break;
        }
        if (node->state.load() == Node::Ready) {
            answered = true;
            break;
        }
        if (endRequested()) {
            abandon(*node, false);  // the program ends: nothing below it is wanted either
            break;
        }
        if (node->state.load() == Node::Queued) {
            if (liveHelpers_ == stuckHelpers_) {
                // Every helper is stuck, and no more may be: nobody will read it.
                abandon(*node, true);
                break;
            }
            if (wanted_ != node) {
                wanted_ = node;
                work_.notify_one();
            }
        }
        awaiting_ = true;
        done_.wait_for(lock, kWaitSlice);
        awaiting_ = false;
    }
    if (wanted_ == node) {
        wanted_.reset();
    }
    return answered;
}

void DirectoryCache::State::giveUpOnStuckReads(Clock::time_point now) {
    for (const NodePtr& node : reading_) {
        if (!node->stuck && now - node->startedAt >= kAnswerPatience) {
            if (!node->abandoned) {
                abandon(*node, true);
            }
            node->stuck = true;
            ++stuckHelpers_;
            if (stuckHelpers_ <= maxStuckHelpers) {
                startHelper();
            }
        }
    }
}

void DirectoryCache::State::abandon(Node& node, bool told) {
    node.abandoned = true;
    if (told) {
        unanswered_.push_back(node.path);
    }
    if (node.placed && node.state.load() == Node::Queued) {
        // Nobody is to read it any more.
        queue_.erase(node.place);
        node.placed = false;
        --queued_;
    }
}

bool DirectoryCache::State::claim(const NodePtr& node) {
    if (node->state.load() != Node::Queued) {
        return false;
    }
    node->state.store(Node::Reading);
    node->startedAt = Clock::now();
    reading_.push_back(node);
    if (node->placed) {
        --queued_;
    }
    return true;
}

bool DirectoryCache::State::hasWork() const {
    return (wanted_ && wanted_->state.load() == Node::Queued) ||
           (readsAhead_ && queued_ > 0 && !full_);
}

NodePtr DirectoryCache::State::claimNext() {
    // The folder the walk waits for first, then the next in its order.
    if (wanted_ && claim(wanted_)) {
        return wanted_;
    }
    if (full_ || !readsAhead_) {
        return nullptr;
    }
    for (const NodePtr& node : queue_) {
        if (claim(node)) {
            return node;
        }
    }
    return nullptr;
}

DirectoryCache::State::Placed DirectoryCache::State::list(Node& node) {
    if (node.kind == Node::Kind::single) {
        node.all = DirListing::read(node.path, *node.single, node.error);
        return {};
    }
    if (node.kind == Node::Kind::root) {
        node.fd = FileDescriptor(open(node.path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!node.fd.valid() || !statusAt(node.fd.get(), "", node.status)) {
            node.error = errno;
        } else {
            // Every folder the walk reads lies on this one filesystem: no mount point is entered.
            fillsBuffer_ = fillsListingBuffer(node.fd.get());
        }
    } else if (node.fd.valid()) {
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

DirectoryCache::State::Wake DirectoryCache::State::publish(Node& node, Placed& children) {
    reading_.erase(std::find_if(reading_.begin(), reading_.end(),
                                [&node](const NodePtr& n) { return n.get() == &node; }));
    Wake wake;
    wake.walk = awaiting_;
    if (node.abandoned) {
        // The walk has gone on without it: nothing below it is read.
        for (const NodePtr& child : children) {
            if (child->fd.valid()) {
                --heldDescriptors_;
            }
        }
        if (node.placed) {
            children.splice(children.end(), queue_, node.place);
            node.placed = false;
        }
        node.state.store(Node::Ready);
        return wake;
    }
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
    wake.found = children.size();
    // In the folder's place, so that queue_ keeps the walk's order. The folder's own entry moves
    // to children.
    const auto at = node.placed ? std::next(node.place) : queue_.begin();
    queue_.splice(at, children);
    if (node.placed) {
        children.splice(children.end(), queue_, node.place);
        node.placed = false;
    }
    if (node.all && node.kind != Node::Kind::single && ++unconsumed_ >= readAheadFolders) {
        full_ = true;
    }
    node.state.store(Node::Ready);
    return wake;
}

void DirectoryCache::State::finish(Wake wake, std::unique_lock<std::mutex>& lock) {
    // Wake no more helpers than there is work for, and none that is busy: the one reading goes on
    // with the next folder by itself, and a wake-up costs a switch on a core the readers need.
    std::size_t helpers = 0;
    if (readsAhead_ && !wake.all && !full_ && queued_ > 0) {
        helpers = std::min({wake.found, static_cast<std::size_t>(idleHelpers_),
                            static_cast<std::size_t>(queued_)});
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

void DirectoryCache::State::help() {
    std::unique_lock lock(mutex_);
    Wake wake;
    Placed children;
    std::vector<NodePtr> spent;
    for (;;) {
        NodePtr node;
        if (!stopping_) {
            node = claimNext();
        }
        if (!node) {
            if (stopping_) {
                --liveHelpers_;
                return;
            }
            if (wake.found > 0 || wake.walk) {
                finish(std::exchange(wake, Wake{}), lock);
                lock.lock();
                continue;
            }
            ++idleHelpers_;
            work_.wait(lock, [this] { return stopping_ || hasWork(); });
            --idleHelpers_;
            continue;
        }
        // The next folder is claimed before the others are woken, and the mutex is taken once
        // for both: once per folder in all.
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
        if (node->stuck) {
            --stuckHelpers_;
            // A helper came in for this one meanwhile: one of them is one too many.
            if (liveHelpers_ - stuckHelpers_ > helperCount_) {
                --liveHelpers_;
                finish(wake, lock);
                return;
            }
        }
    }
}

void DirectoryCache::State::startHelper() {
    try {
        std::thread([self = shared_from_this()] { self->help(); }).detach();
        ++liveHelpers_;
    } catch (const std::system_error&) {
        // Fewer helpers: the folders they would have read wait for the others.
    }
}

void DirectoryCache::State::startHelpers() {
    if (std::exchange(helpersStarted_, true)) {
        return;
    }
    for (int i = 0; i < helperCount_; ++i) {
        startHelper();
    }
}

}  // namespace tunelet::platform
