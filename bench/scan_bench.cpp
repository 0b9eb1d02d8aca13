// The Find command's scan without its window (platform::FileScan, as the command runs it): list
// the folders of a tree, then search each of them for MIDI files and then for WAV files. Prints
// the files found, one path a line, and the time the scan took on standard error: in all, and for
// the walk alone.
//
// Usage: scan_bench ROOT [--uncached | --helpers N]
//   --uncached: each pass reads the folders again, one at a time, with no read-ahead.
//   --helpers N: helper threads reading ahead (0 to 4; 0: one reads each folder when asked).

#include "search/directorycache.h"
#include "search/dirsearch.h"
#include "search/filescan.h"

#include <QByteArray>
#include <QList>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>

namespace {

using namespace tunelet::platform;

// The Find command's own figures, so that the passes hand over as often as there.
constexpr FileScan::HandOver kHandOver{256, 100};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s ROOT [--uncached | --helpers N]\n", argv[0]);
        return 2;
    }
    const bool cached = !(argc > 2 && std::strcmp(argv[2], "--uncached") == 0);
    const int helpers = argc > 3 && std::strcmp(argv[2], "--helpers") == 0
                            ? std::atoi(argv[3])
                            : DirectoryCache::defaultHelpers();
    const auto start = std::chrono::steady_clock::now();
    FileScan scan({"*.mid", "*.wav"},
                  cached ? FileScan::Reading::cached : FileScan::Reading::eachPass, helpers);
    scan.walk(QByteArray(argv[1]));
    const std::chrono::duration<double> walk = std::chrono::steady_clock::now() - start;
    QList<QByteArray> found;
    for (std::size_t pass = 0; pass < 2; ++pass) {
        scan.pass(pass, kHandOver, [&](std::span<FoundFile> files, bool /*due*/) {
            for (const FoundFile& file : files) {
                found.append(joinPath(file.folder, file.name));
            }
        });
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    for (const QByteArray& path : found) {
        std::fwrite(path.constData(), 1, static_cast<std::size_t>(path.size()), stdout);
        std::fputc('\n', stdout);
    }
    std::fprintf(stderr, "%s scan: %lld folders, %lld files, %.3f s (walk %.3f s)\n",
                 cached ? "cached" : "uncached", static_cast<long long>(scan.folders().size()),
                 static_cast<long long>(found.size()), elapsed.count(), walk.count());
    return 0;
}
