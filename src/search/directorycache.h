#pragma once

#include "search/dirlisting.h"

#include <QByteArray>
#include <QHash>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <list>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace tunelet::platform {

// The folder listings of one Find, which walks a tree (one search of each folder for its
// subfolders) and then searches every folder again, once per file type. Each folder is opened
// and read once: the first search gets every entry, the later ones what they select, kept from
// that read. While the caller works through one folder, helper threads read the folders it will
// ask for next, in the order a walk asks for them.
//
// Only the caller's thread calls take(). Searches that were not announced, and a search asked a
// second time, read the folder again.
class DirectoryCache {
  public:
    // searches: what each folder will be asked, in this order. The first is the walk's: the
    // folders read ahead are the subfolders it selects whose attribute set is exactly
    // faDirectory. helpers: the number of helper threads (0: the caller reads every folder).
    explicit DirectoryCache(std::vector<Search> searches, int helpers = defaultHelpers());
    ~DirectoryCache();
    DirectoryCache(const DirectoryCache&) = delete;
    DirectoryCache& operator=(const DirectoryCache&) = delete;

    // The listing of dir for the search (pattern, mask), or null with error set (an errno) when
    // the folder cannot be read.
    std::shared_ptr<DirListing> take(QByteArrayView dir, QByteArrayView pattern, int mask,
                                     int& error);

    // The announced search with this pattern and mask, or null.
    [[nodiscard]] const Search* announced(QByteArrayView pattern, int mask) const;

    // How many folders are held now, read or waiting to be read.
    [[nodiscard]] qsizetype size() const;

    static int defaultHelpers();

  private:
    struct Node;
    using NodePtr = std::shared_ptr<Node>;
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
    NodePtr readRoot(const QByteArray& dir, int& error);
    void claimOrAwait(Node& node);
    bool claim(Node& node);
    NodePtr claimQueued(bool leaveFirst);
    // Reads the folder the caller claimed, without the mutex.
    Placed list(Node& node);
    // Under the mutex: the folder is read, its subfolders wait in its place. Its own entry of
    // queue_ moves to children, to be let go of once the mutex is.
    Wake publish(Node& node, Placed& children);
    // Lets go of the mutex, then wakes whom wake names.
    void finish(Wake wake, std::unique_lock<std::mutex>& lock);
    // Under the mutex, until node is read; lets go of it meanwhile. Returns whom the last read
    // would wake; children as for publish.
    Wake await(const Node& node, std::unique_lock<std::mutex>& lock, Placed& children);
    void help();
    void startHelpers();

    std::vector<Search> searches_;
    int helperCount_;
    int descriptorBudget_;
    bool rootRead_ = false;
    bool fillsBuffer_ = false;  // see DirListing::Plan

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
    int idleHelpers_ = 0;    // helpers waiting on work_
    std::atomic<int> heldDescriptors_{0};
    // Folders the walk has taken, with their listings, for a helper to let go of: freeing what
    // another thread allocated takes that thread's allocator lock, and when the walk waits for
    // it, every helper soon waits for the walk. The last one taken is still the caller's.
    std::vector<NodePtr> spent_;
    NodePtr lastTaken_;
    std::vector<std::thread> helpers_;

    // The later searches go through the folders in the walk's order, each with a cursor; a
    // folder is let go once every cursor has passed it. Indexes count from the first folder ever
    // served, base_ being the first one still held.
    std::deque<Served> served_;
    std::size_t base_ = 0;
    std::vector<std::size_t> cursors_;
};

}  // namespace tunelet::platform
