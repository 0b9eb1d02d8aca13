#include "search/filescan.h"

#include "platform/endrequest.h"
#include "search/dirsearch.h"

#include <utility>

namespace tunelet::platform {

namespace {

std::vector<Search> searchesFor(const std::vector<QByteArray>& patterns,
                                FileScan::Reading reading) {
    std::vector<Search> searches{{NamePattern("*.*"), faDirectory}};
    if (reading == FileScan::Reading::cached) {
        for (const QByteArray& pattern : patterns) {
            searches.push_back({NamePattern(pattern), faAnyFile});
        }
    }
    return searches;
}

std::vector<QByteArray> endingsFor(const std::vector<QByteArray>& patterns) {
    std::vector<QByteArray> endings;
    endings.reserve(patterns.size());
    for (const QByteArray& pattern : patterns) {
        endings.push_back('/' + pattern);
    }
    return endings;
}

}  // namespace

FileScan::FileScan(const std::vector<QByteArray>& patterns, Reading reading, int helpers)
    : endings_(endingsFor(patterns)),
      cache_(searchesFor(patterns, reading), reading == Reading::cached ? helpers : 0) {
    sinceDue_.start();
}

void FileScan::walk(const QByteArray& root) {
    folders_.append(root);
    GetDirList(cache_, folders_, root);
    sinceDue_.restart();
}

void FileScan::pass(std::size_t index, const HandOver& handOver, const Take& take) {
    const QByteArray& ending = endings_.at(index);
    std::vector<FoundFile> found;
    found.reserve(handOver.batchSize);
    auto handOverFound = [&](bool due) {
        take(found, due);
        found.clear();
        if (due) {
            sinceDue_.restart();
        }
    };
    for (const QByteArray& dir : std::as_const(folders_)) {
        if (endRequested()) {
            break;
        }
        SearchRec rec;
        if (FindFirst(cache_, dir + ending, faAnyFile, rec) == 0) {
            do {
                if (!rec.attrIs(faArchive)) {
                    continue;
                }
                found.push_back({rec.name(), dir, rec.identity()});
                const bool due = sinceDue_.elapsed() >= handOver.everyMs;
                if (due || found.size() >= handOver.batchSize) {
                    handOverFound(due);
                }
            } while (FindNext(rec) == 0);
        }
        FindClose(rec);
    }
    if (!found.empty()) {
        handOverFound(false);
    }
}

}  // namespace tunelet::platform
