#pragma once

#include "engine/soundwriter.h"

#include <QByteArray>

#include <atomic>
#include <cstdint>

namespace tunelet::media {

class AudioBackend;
class OfflineDevices;

// One file to export, and where.
struct ExportJob {
    QByteArray source;
    QByteArray target;  // the file to make; never one that is there already
    SoundFormat format = SoundFormat::Flac;
};

// How far an export has come, shared with whoever watches it from another thread.
struct ExportProgress {
    std::atomic<bool> cancelled = false;  // set by the watcher: the export ends at its next block
    std::atomic<std::int64_t> framesDone = 0;
    std::atomic<std::int64_t> framesTotal = 0;  // the track's, once it is open
};

// Renders the file at job.source as it plays, into a new file at job.target with the song's
// title, artist and copyright where it has them, on the calling thread as fast as it goes: on the
// devices given (the SoundFont they hold), through the player's own final mix, a loop the file
// marks played `loops` times. The file lasts the track's length as the player tells it, then what
// still rings after it (kRingOutMs at most), ending with the last sample a 16-bit file would not
// write as silence.
//
// Returns false when cancelled; throws tunelet::Error naming the file and why when it fails.
// Either way nothing of the target is left; a file that is there already is never touched.
bool exportSong(AudioBackend& backend, OfflineDevices& devices, const ExportJob& job, int loops,
                ExportProgress& progress);

}  // namespace tunelet::media
