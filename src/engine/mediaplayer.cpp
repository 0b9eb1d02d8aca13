#include "engine/mediaplayer.h"

#include "engine/audiooutput.h"
#include "engine/engine.h"
#include "engine/messages.h"

#include <QCoreApplication>
#include <QEvent>

#include <optional>

namespace tunelet::media {

namespace {
// A bare event, made on the relay's thread for the audio thread's notices.
const auto kNoticeEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

// The outcome of a SoundFont change, made on the loading thread.
class SoundFontEvent : public QEvent {
  public:
    static inline const auto kType = static_cast<QEvent::Type>(QEvent::registerEventType());
    SoundFontEvent(QByteArray soundFont, std::optional<QString> failure)
        : QEvent(kType), path(std::move(soundFont)), error(std::move(failure)) {}
    const QByteArray path;
    const std::optional<QString> error;
};
}  // namespace

MediaPlayer::MediaPlayer(std::unique_ptr<AudioOutput> output, QObject* parent)
    : QObject(parent),
      soundFontOutcomes_(std::make_shared<SoundFontOutcomes>()),
      engine_(std::make_unique<Engine>(std::move(output), [this] {
          auto* event = new QEvent(kNoticeEvent);
          noticesPosted_.fetch_add(1, std::memory_order_release);
          QCoreApplication::postEvent(this, event);
      })) {
    soundFontOutcomes_->player = this;
}

void MediaPlayer::customEvent(QEvent* event) {
    noticesPosted_.load(std::memory_order_acquire);
    if (event->type() == kNoticeEvent) {
        emit notify();
        if (engine_->takeNoAnswer()) {
            emit failed(messages::text(messages::kNoAnswer));
        }
    } else if (event->type() == SoundFontEvent::kType) {
        const auto* outcome = static_cast<const SoundFontEvent*>(event);
        if (outcome->error) {
            emit soundFontFailed(outcome->path, *outcome->error);
        } else {
            emit soundFontChanged(outcome->path);
        }
    }
}

MediaPlayer::~MediaPlayer() {
    {
        const std::lock_guard lock(soundFontOutcomes_->mutex);
        soundFontOutcomes_->player = nullptr;
    }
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

void MediaPlayer::setLoops(int loops) {
    engine_->setLoops(loops);
}

bool MediaPlayer::isOpen() const {
    return engine_->isOpen();
}

int MediaPlayer::length() const {
    return engine_->lengthMs();
}

std::shared_ptr<const FileTexts> MediaPlayer::texts() const {
    return engine_->texts();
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

void MediaPlayer::pause() {
    engine_->pause();
}

void MediaPlayer::resume() {
    engine_->resume();
}

bool MediaPlayer::isPaused() const {
    return engine_->isPaused();
}

void MediaPlayer::setVolume(double linear) {
    engine_->setVolume(linear);
}

void MediaPlayer::preloadSoundFont() {
    engine_->preloadSoundFont();
}

void MediaPlayer::setSoundFont(const QByteArray& path) {
    engine_->chooseSoundFont(path);
}

void MediaPlayer::changeSoundFont(const QByteArray& path) {
    engine_->changeSoundFont(
        path, [outcomes = soundFontOutcomes_, path](const std::optional<QString>& error) {
            const std::lock_guard lock(outcomes->mutex);
            if (outcomes->player != nullptr) {
                auto* event = new SoundFontEvent(path, error);
                outcomes->player->noticesPosted_.fetch_add(1, std::memory_order_release);
                QCoreApplication::postEvent(outcomes->player, event);
            }
        });
}

void MediaPlayer::prepare(const QByteArray& path) {
    engine_->prepare(path);
}

}  // namespace tunelet::media
