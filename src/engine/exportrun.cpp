#include "engine/exportrun.h"

#include "engine/audiobackend.h"
#include "engine/audiooutput.h"
#include "engine/offlinedevices.h"
#include "platform/error.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>

#include <sys/resource.h>
#include <unistd.h>

namespace tunelet::media {

namespace {
constexpr int kBackgroundNiceness = 10;
constexpr std::chrono::milliseconds kCancelPatience{1000};
}  // namespace

struct ExportRun::Shared {
    Shared(std::vector<ExportJob> exportJobs, Options runOptions)
        : jobs(std::move(exportJobs)),
          options(std::move(runOptions)),
          progress(jobs.size()),
          statuses(jobs.size()) {}

    void work();
    void settle(std::size_t job, State state, const QString& error = {});

    const std::vector<ExportJob> jobs;
    const Options options;
    std::vector<ExportProgress> progress;  // read without the mutex
    std::atomic<std::size_t> next = 0;

    mutable std::mutex mutex;
    mutable std::condition_variable ended;
    std::vector<Status> statuses;  // but for fraction, kept in progress
    int working = 0;               // threads not yet ended
};

void ExportRun::Shared::settle(std::size_t job, State state, const QString& error) {
    const std::lock_guard lock(mutex);
    statuses[job].state = state;
    statuses[job].error = error;
}

void ExportRun::Shared::work() {
    if (options.lowPriority) {
        // Linux gives each thread a niceness of its own.
        ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), kBackgroundNiceness);
    }
    {
        std::unique_ptr<OfflineDevices> devices;
        for (std::size_t job = next++; job < jobs.size(); job = next++) {
            if (progress[job].cancelled.load()) {
                settle(job, State::Cancelled);
                continue;
            }
            settle(job, State::Rendering);
            try {
                AudioBackend& backend = audioBackend();
                if (!devices) {
                    devices = backend.makeOfflineDevices(options.soundFont, kOutputRateHz);
                }
                const bool written =
                    exportSong(backend, *devices, jobs[job], options.loops, progress[job]);
                settle(job, written ? State::Written : State::Cancelled);
            } catch (const Error& e) {
                settle(job, State::Failed, e.message());
            }
        }
    }
    // Told once this thread holds nothing more: its devices are gone.
    const std::lock_guard lock(mutex);
    if (--working == 0) {
        ended.notify_all();
    }
}

ExportRun::ExportRun(std::vector<ExportJob> jobs, const Options& options)
    : shared_(std::make_shared<Shared>(std::move(jobs), options)) {
    const auto count = static_cast<int>(
        std::clamp<std::size_t>(shared_->jobs.size(), 1, std::max(options.threads, 1)));
    shared_->working = count;
    for (int i = 0; i < count; ++i) {
        threads_.emplace_back([shared = shared_] { shared->work(); });
    }
}

ExportRun::~ExportRun() {
    cancel();
    // A cancelled export ends at its next block: it is given that long, so that none is still
    // at work while the program ends; one in a read that stalls goes on alone.
    const bool ended = waitFinished(kCancelPatience);
    for (std::thread& thread : threads_) {
        if (ended) {
            thread.join();
        } else {
            thread.detach();
        }
    }
}

std::size_t ExportRun::size() const {
    return shared_->jobs.size();
}

ExportRun::Status ExportRun::status(std::size_t job) const {
    Status status;
    {
        const std::lock_guard lock(shared_->mutex);
        status = shared_->statuses[job];
    }
    const ExportProgress& progress = shared_->progress[job];
    const std::int64_t total = progress.framesTotal.load(std::memory_order_relaxed);
    if (status.state == State::Written) {
        status.fraction = 1.0;
    } else if (total > 0) {
        status.fraction =
            std::min(1.0, static_cast<double>(progress.framesDone.load(std::memory_order_relaxed)) /
                              static_cast<double>(total));
    }
    return status;
}

bool ExportRun::finished() const {
    const std::lock_guard lock(shared_->mutex);
    return shared_->working == 0;
}

bool ExportRun::waitFinished(std::chrono::milliseconds patience) const {
    std::unique_lock lock(shared_->mutex);
    return shared_->ended.wait_for(lock, patience, [this] { return shared_->working == 0; });
}

void ExportRun::cancel() {
    for (ExportProgress& progress : shared_->progress) {
        progress.cancelled.store(true);
    }
}

}  // namespace tunelet::media
