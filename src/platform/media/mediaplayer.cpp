#include "platform/media/mediaplayer.h"

#include "platform/media/audiooutput.h"
#include "platform/media/engine.h"

#include <QCoreApplication>
#include <QEvent>

namespace tunelet::media {

namespace {
// A bare event, made on the relay's thread for the audio thread's notices.
const auto kNoticeEvent = static_cast<QEvent::Type>(QEvent::registerEventType());
}  // namespace

MediaPlayer::MediaPlayer(std::unique_ptr<AudioOutput> output, QObject* parent)
    : QObject(parent), engine_(std::make_unique<Engine>(std::move(output), [this] {
          auto* event = new QEvent(kNoticeEvent);
          noticesPosted_.fetch_add(1, std::memory_order_release);
          QCoreApplication::postEvent(this, event);
      })) {}

void MediaPlayer::customEvent(QEvent* event) {
    noticesPosted_.load(std::memory_order_acquire);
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
    // A name given to setFileName() reaches the engine only here, so until then it changes nothing
    // already open.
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
