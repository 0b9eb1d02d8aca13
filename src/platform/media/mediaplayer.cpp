#include "platform/media/mediaplayer.h"

#include "platform/media/audiooutput.h"
#include "platform/media/engine.h"

namespace tunelet::media {

MediaPlayer::MediaPlayer(std::unique_ptr<AudioOutput> output, QObject* parent)
    : QObject(parent), engine_(std::make_unique<Engine>(std::move(output), [this] {
          QMetaObject::invokeMethod(
              this, [this] { emit notify(); }, Qt::QueuedConnection);
      })) {}

MediaPlayer::~MediaPlayer() {
    // A notice can no longer be posted to an object that is going away: the play cut short by
    // the destruction is answered here, before the player is gone.
    if (engine_->close()) {
        emit notify();
    }
    engine_.reset();
}

void MediaPlayer::open() {
    engine_->open(fileName_);
}

bool MediaPlayer::isOpen() const {
    return engine_->isOpen();
}

int MediaPlayer::length() const {
    return engine_->lengthMs();
}

void MediaPlayer::play() {
    engine_->play();
}

void MediaPlayer::stop() {
    engine_->stop();
}

int MediaPlayer::position() const {
    return engine_->positionMs();
}

void MediaPlayer::setPosition(int positionMs) {
    engine_->seek(positionMs);
}

void MediaPlayer::preloadSoundFont() {
    engine_->preloadSoundFont();
}

void MediaPlayer::prepare(const QByteArray& path) {
    engine_->prepare(path);
}

}  // namespace tunelet::media
