#pragma once

#include "engine/songexport.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <cstddef>
#include <memory>
#include <thread>
#include <vector>

namespace tunelet::media {

// Exports files on threads of the engine's own, each with devices, and so a SoundFont, of its
// own: the play never waits for an export, nor one export for another. Made, watched and
// dropped on one thread, which waits for the exports only in waitFinished() and, for a second at
// most, when it drops the run: that cancels what has not ended, and a thread still busy then (a
// disk that stalls) ends on its own, leaving nothing of its file.
class ExportRun {
  public:
    enum class State { Waiting, Rendering, Written, Failed, Cancelled };
    struct Status {
        State state = State::Waiting;
        double fraction = 0.0;  // of the track rendered, 0 to 1
        QString error;          // why it failed
    };
    struct Options {
        QByteArray soundFont;  // as AudioBackend::makeOfflineDevices() takes it
        int loops = 0;
        int threads = 1;
        bool lowPriority = false;  // below the program's other threads, as a background job
    };

    ExportRun(std::vector<ExportJob> jobs, const Options& options);
    ~ExportRun();
    ExportRun(const ExportRun&) = delete;
    ExportRun& operator=(const ExportRun&) = delete;

    [[nodiscard]] std::size_t size() const;
    [[nodiscard]] Status status(std::size_t job) const;
    // Every job has ended, one way or another.
    [[nodiscard]] bool finished() const;
    // Waits at most patience for that; true when it is so.
    bool waitFinished(std::chrono::milliseconds patience) const;
    // The jobs not yet ended end as cancelled.
    void cancel();

  private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
    std::vector<std::thread> threads_;
};

}  // namespace tunelet::media
