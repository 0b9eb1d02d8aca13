#pragma once

#include "engine/exportrun.h"

#include <QString>

#include <cstdio>
#include <vector>

namespace tunelet {

// What tunelet --export shows as it works. On a terminal: a progress bar for each file being
// written, under the lines of the files that have ended. Elsewhere (a pipe, a log): a line for
// each file as it ends, nothing else. Written files are told on the standard output, failures
// with their reasons on the standard error.
class ExportConsole {
  public:
    struct Entry {
        QString source;  // as the user sees the name
        QString target;
    };

    ExportConsole(std::vector<Entry> entries, bool terminal, int columns);

    // Shows the statuses, one for each entry: the lines of those ended since the last call, and
    // on a terminal the bars of those being written.
    void show(const std::vector<media::ExportRun::Status>& statuses);

  private:
    [[nodiscard]] QString bar(const Entry& entry, double fraction) const;

    std::vector<Entry> entries_;
    std::vector<bool> told_;
    bool terminal_ = false;
    int columns_ = 0;
    int barsShown_ = 0;
};

}  // namespace tunelet
