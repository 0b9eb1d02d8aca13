#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

namespace tunelet {

namespace media {
struct FileTexts;
}

// What the player holds: the track playing, or the one last started.
struct Track {
    QString displayName;
    QByteArray path;  // the file's bytes, as the file system names it
    int lengthMs = 0;
    int start = 0;  // counts the starts of the run, so a restart is a track of its own
    // What the file says of itself (its title, artist, words...), read when it was opened.
    std::shared_ptr<const media::FileTexts> texts;
    bool operator==(const Track&) const = default;
};

// Paused holds a track where it is; only a caller from outside the window pauses.
enum class PlayStatus { Stopped, Playing, Paused };

// The play modes as they count for playing: each on only when its setting is exactly 1.
struct PlayModes {
    bool continuous = false;
    bool repeatOne = false;
    bool repeatAll = false;
    bool operator==(const PlayModes&) const = default;
};

// What repeats, as the desktop names it: one track, the whole list, or nothing. Continuous play
// without repeat all is Nothing: the list plays through once and stops, as a desktop's player
// without repeat does.
enum class Loop { Nothing, Track, List };
[[nodiscard]] inline Loop loopOf(const PlayModes& modes) {
    if (modes.repeatOne) {
        return Loop::Track;  // repeat one comes first at the end of a track
    }
    return modes.repeatAll ? Loop::List : Loop::Nothing;
}

// Which transport controls the user can work now.
struct TransportControls {
    bool back = false;
    bool play = false;
    bool next = false;
    bool stop = false;
    bool position = false;  // the position bar: seeking
    bool operator==(const TransportControls&) const = default;
};

// One picture of the transport, as the window shows it after a command.
struct TransportState {
    PlayStatus status = PlayStatus::Stopped;
    // None before the first start, after a failed open, and once the list is empty.
    std::optional<Track> track;
    double volume = 1.0;  // 0.0 to 1.0, linear
    PlayModes modes;
    int count = 0;      // entries in the list
    int selected = -1;  // the entry the drop-down shows, -1 for none
    TransportControls controls;
    bool operator==(const TransportState&) const = default;
};

}  // namespace tunelet
