#include "transport/transport.h"

#include "engine/mediaplayer.h"

#include <QMetaObject>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace tunelet {

namespace {

using std::chrono::duration_cast;
using std::chrono::microseconds;
using std::chrono::milliseconds;

int clampToInt(qint64 ms) {
    return static_cast<int>(std::clamp<qint64>(ms, 0, std::numeric_limits<int>::max()));
}

}  // namespace

Transport::Transport(QObject* parent) : QObject(parent) {}

int Transport::positionMs() const {
    if (state_.status == PlayStatus::Stopped || player_ == nullptr) {
        return 0;
    }
    return player_->position();
}

void Transport::publish(const TransportState& now) {
    // Recorded before any signal goes out: a receiver may run a command of its own.
    const TransportState before = std::exchange(state_, now);
    if (now.status != before.status) {
        emit statusChanged();
    }
    if (now.track != before.track) {
        emit trackChanged();
    }
    if (now.volume != before.volume) {
        emit volumeChanged();
    }
    if (now.modes != before.modes) {
        emit modesChanged();
    }
    if (now.count != before.count || now.selected != before.selected) {
        emit listChanged();
    }
    if (now.controls != before.controls) {
        emit controlsChanged();
    }
}

void Transport::endCommand() {
    if (--commandDepth_ == 0) {
        emit commandsDone();
    }
}

bool Transport::later(std::function<void()> work, std::size_t bytes) {
    return calls_.add(std::move(work), bytes);
}

void Transport::press(bool TransportControls::*control, void (Transport::*request)()) {
    if (state_.controls.*control) {
        emit(this->*request)();
    }
}

bool Transport::play() {
    return later([this] {
        if (paused()) {
            emit resumeRequested();
        } else if (!playing()) {
            press(&TransportControls::play, &Transport::playRequested);
        }
    });
}

bool Transport::pause() {
    return later([this] {
        if (playing()) {
            emit pauseRequested();
        }
    });
}

bool Transport::playPause() {
    return later([this] {
        if (playing()) {
            emit pauseRequested();
        } else if (paused()) {
            emit resumeRequested();
        } else {
            press(&TransportControls::play, &Transport::playRequested);
        }
    });
}

bool Transport::stop() {
    return later([this] { press(&TransportControls::stop, &Transport::stopRequested); });
}

bool Transport::next() {
    return later([this] { press(&TransportControls::next, &Transport::nextRequested); });
}

bool Transport::previous() {
    return later([this] { press(&TransportControls::back, &Transport::previousRequested); });
}

bool Transport::seekBy(microseconds offset) {
    return later([this, offset] {
        if (!seekable()) {
            return;
        }
        const qint64 targetMs = qint64{positionMs()} + duration_cast<milliseconds>(offset).count();
        if (targetMs > state_.track->lengthMs) {
            press(&TransportControls::next, &Transport::nextRequested);
            return;
        }
        emit positionRequested(clampToInt(targetMs));
    });
}

bool Transport::setPosition(int start, microseconds position) {
    return later([this, start, position] {
        if (!seekable() || state_.track->start != start || position < microseconds::zero() ||
            position > milliseconds(state_.track->lengthMs)) {
            return;
        }
        emit positionRequested(clampToInt(duration_cast<milliseconds>(position).count()));
    });
}

bool Transport::openFiles(const QList<QByteArray>& paths, Raise raise) {
    std::size_t bytes = 0;
    for (const QByteArray& path : paths) {
        // Each name is held as an array of its own, and listed as a track later.
        bytes += sizeof(QByteArray) + static_cast<std::size_t>(path.size());
    }
    return later(
        [this, paths, raise] {
            if (raise == Raise::First) {
                emit raiseRequested();
            }
            emit filesRequested(paths);
        },
        bytes);
}

bool Transport::raise() {
    return later([this] { emit raiseRequested(); });
}

bool Transport::setLoop(Loop wanted) {
    return later([this, wanted] { emit loopRequested(wanted); });
}

bool Transport::setVolume(double linear) {
    if (std::isnan(linear)) {
        return true;
    }
    const bool waiting = wantedVolume_.has_value();
    wantedVolume_ = std::clamp(linear, 0.0, 1.0);
    if (waiting) {
        return true;
    }
    const bool queued = later([this] {
        if (const std::optional<double> wanted = std::exchange(wantedVolume_, std::nullopt)) {
            emit volumeRequested(*wanted);
        }
    });
    if (!queued) {
        wantedVolume_.reset();
    }
    return queued;
}

void Transport::quit() {
    if (ending_) {
        QMetaObject::invokeMethod(this, ending_, Qt::QueuedConnection);
        return;
    }
    (void)later([this] { emit exitRequested(); });
}

}  // namespace tunelet
