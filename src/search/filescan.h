#pragma once

#include "platform/fileidentity.h"
#include "search/directorycache.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>

#include <cstddef>
#include <functional>
#include <span>
#include <vector>

namespace tunelet::platform {

// A plain file a pass of a FileScan found.
struct FoundFile {
    QByteArray name;        // the bytes of its name, without the folder
    QByteArray folder;      // its folder as the walk listed it (a shared copy)
    FileIdentity identity;  // the file the name stood for when it was found
};

// The scan behind the Find command, with nothing of a window: the root and every plain folder
// below it walked once, then one pass over those folders per name pattern, each taking the plain
// files whose names match, in the walk's order and the order each folder lists them.
class FileScan {
  public:
    // How the folders are read: once for the walk and all the passes, helper threads reading
    // ahead (what Find does); or again for each pass, a folder at a time as the caller asks, with
    // no reading ahead (a benchmark's comparison).
    enum class Reading { cached, eachPass };

    // When a pass hands over what it found: once batchSize files wait, once everyMs has passed
    // since the walk ended or since the last hand-over that was due, and at the end of the pass.
    struct HandOver {
        std::size_t batchSize;
        qint64 everyMs;
    };

    // Files found since the last hand-over, in the order found; the taker may move from them.
    // due: everyMs has passed. The clock starts again once the taker returns.
    using Take = std::function<void(std::span<FoundFile> files, bool due)>;

    // patterns: the names each pass looks for ("*.mid"), in the order the passes run.
    explicit FileScan(const std::vector<QByteArray>& patterns, Reading reading = Reading::cached,
                      int helpers = DirectoryCache::defaultHelpers());

    // Lists root, then every plain folder below it in pre-order. Like every step of the scan, it
    // stops between folders once the program is asked to end.
    void walk(const QByteArray& root);
    [[nodiscard]] const QList<QByteArray>& folders() const { return folders_; }

    // Runs pass `index` (into the patterns) over the walked folders.
    void pass(std::size_t index, const HandOver& handOver, const Take& take);

    // The folders left out of the scan because they did not answer (see DirectoryCache).
    [[nodiscard]] std::vector<QByteArray> unanswered() const { return cache_.unanswered(); }

  private:
    std::vector<QByteArray> endings_;  // "/" and a pass's pattern
    DirectoryCache cache_;
    QList<QByteArray> folders_;
    QElapsedTimer sinceDue_;
};

}  // namespace tunelet::platform
