// The Find command's scan without its window: list the folders of a tree, then search each of
// them for MIDI files and then for WAV files. Prints the files found, one path a line, and the
// time the scan took on standard error: in all, and for the walk alone.
//
// Usage: scan_bench ROOT [--uncached | --helpers N]

#include "platform/directorycache.h"
#include "platform/dirsearch.h"

#include <QByteArray>
#include <QList>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using namespace tunelet::platform;

QByteArray joined(const QByteArray& dir, const QByteArray& name) {
    return dir.endsWith('/') ? dir + name : dir + '/' + name;
}

class Scanner {
  public:
    Scanner(bool cached, int helpers)
        : cached_(cached),
          cache_({{NamePattern("*.*"), faDirectory},
                  {NamePattern("*.mid"), faAnyFile},
                  {NamePattern("*.wav"), faAnyFile}},
                 helpers) {}

    int find(const QByteArray& pattern, int mask, SearchRec& rec) {
        return cached_ ? FindFirst(cache_, pattern, mask, rec) : FindFirst(pattern, mask, rec);
    }

    // Pre-order, children in the order the filesystem lists them, with an explicit stack so
    // that depth costs memory, not call stack.
    QList<QByteArray> folders(const QByteArray& root) {
        QList<QByteArray> list;
        std::vector<QByteArray> stack{root};
        std::vector<QByteArray> children;
        while (!stack.empty()) {
            QByteArray dir = std::move(stack.back());
            stack.pop_back();
            children.clear();
            SearchRec rec;
            for (int r = find(joined(dir, "*.*"), faDirectory, rec); r == 0; r = FindNext(rec)) {
                if (rec.attrIs(faDirectory) && rec.name() != "." && rec.name() != "..") {
                    children.push_back(joined(dir, rec.name()));
                }
            }
            FindClose(rec);
            stack.insert(stack.end(), children.rbegin(), children.rend());
            list.append(std::move(dir));
        }
        return list;
    }

    void pass(const QList<QByteArray>& folders, const QByteArray& pattern,
              QList<QByteArray>& found) {
        for (const QByteArray& dir : folders) {
            SearchRec rec;
            for (int r = find(joined(dir, pattern), faAnyFile, rec); r == 0; r = FindNext(rec)) {
                if (rec.attrIs(faArchive)) {
                    found.append(joined(dir, rec.name()));
                }
            }
            FindClose(rec);
        }
    }

  private:
    bool cached_;
    DirectoryCache cache_;
};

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
    Scanner scanner(cached, helpers);
    const QList<QByteArray> folders = scanner.folders(QByteArray(argv[1]));
    const std::chrono::duration<double> walk = std::chrono::steady_clock::now() - start;
    QList<QByteArray> found;
    scanner.pass(folders, "*.mid", found);
    scanner.pass(folders, "*.wav", found);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    for (const QByteArray& path : found) {
        std::fwrite(path.constData(), 1, static_cast<std::size_t>(path.size()), stdout);
        std::fputc('\n', stdout);
    }
    std::fprintf(stderr, "%s scan: %lld folders, %lld files, %.3f s (walk %.3f s)\n",
                 cached ? "cached" : "uncached", static_cast<long long>(folders.size()),
                 static_cast<long long>(found.size()), elapsed.count(), walk.count());
    return 0;
}
