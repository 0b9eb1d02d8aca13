#include "platform/media/mediaplayer.h"

#include "platform/media/audiooutput.h"
#include "platform/media/engine.h"

#include <QCoreApplication>
#include <QEvent>

namespace tunelet::media {

namespace {
// A bare event: nothing made on the posting thread (the relay's, for the audio thread's
// notices) is read on this one.
const auto kNoticeEvent = static_cast<QEvent::Type>(QEvent::registerEventType());
}  // namespace

MediaPlayer::MediaPlayer(std::unique_ptr<AudioOutput> output, QObject* parent)
    : QObject(parent), engine_(std::make_unique<Engine>(std::move(output), [this] {
          QCoreApplication::postEvent(this, new QEvent(kNoticeEvent));
      })) {}

void MediaPlayer::customEvent(QEvent* event) {
    if (event->type() == kNoticeEvent) {
        emit notify();
    }
}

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
