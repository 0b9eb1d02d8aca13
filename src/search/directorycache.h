#pragma once

#include "search/dirlisting.h"

#include <QByteArray>

#include <memory>
#include <vector>

namespace tunelet::platform {

// The folder listings of one Find, which walks a tree (one search of each folder for its
// subfolders) and then searches every folder again, once per file type. Each folder is opened
// and read once: the first search gets every entry, the later ones what they select, kept from
// that read. Helper threads read the folders, in the order a walk asks for them, ahead of it.
//
// The caller never reads a folder itself: a folder on a file system that stops answering (a
// network or FUSE disk gone quiet) would hold it for as long. It waits for the folder it asks for
// at most about kAnswerPatience once a helper has begun to read it; a folder that does not answer
// within that is left out (it reads as unreadable, ETIMEDOUT, to every search), the helper stuck
// in it is left to finish alone and another takes its place. A request to end the program
// (endRequested()) ends a wait at once.
//
// Only the caller's thread calls take(). Searches that were not announced, and a search asked a
// second time, read the folder again.
class DirectoryCache {
  public:
    // searches: what each folder will be asked, in this order. The first is the walk's: the
    // folders read ahead are the subfolders it selects whose attribute set is exactly
    // faDirectory. helpers: the number of helper threads reading ahead (0: one, which reads
    // only the folder the caller asks for, when it asks).
    explicit DirectoryCache(std::vector<Search> searches, int helpers = defaultHelpers());
    // Waits for no helper: one still in a read goes on alone, and ends when the read does.
    ~DirectoryCache();
    DirectoryCache(const DirectoryCache&) = delete;
    DirectoryCache& operator=(const DirectoryCache&) = delete;

    // The listing of dir for the search (pattern, mask), or null with error set (an errno) when
    // the folder cannot be read or did not answer (ETIMEDOUT).
    std::shared_ptr<DirListing> take(QByteArrayView dir, QByteArrayView pattern, int mask,
                                     int& error);

    // The announced search with this pattern and mask, or null.
    [[nodiscard]] const Search* announced(QByteArrayView pattern, int mask) const;

    // How many folders are held now, read or waiting to be read.
    [[nodiscard]] qsizetype size() const;

    // The folders left out because they did not answer, in the order they were given up on.
    [[nodiscard]] std::vector<QByteArray> unanswered() const;

    static int defaultHelpers();

  private:
    class State;
    std::shared_ptr<State> state_;
};

}  // namespace tunelet::platform
