#include "engine/lazysystemoutput.h"

#include "engine/audiobackend.h"

namespace tunelet::media {

std::unique_ptr<AudioOutput> makeSystemAudioOutput() {
    return std::make_unique<LazySystemOutput>();
}

LazySystemOutput::~LazySystemOutput() = default;

bool LazySystemOutput::start(AudioSource& source) {
    if (!output_) {
        output_ = audioBackend().makeSystemOutput();
    }
    return output_->start(source);
}

void LazySystemOutput::suspend() {
    if (output_) {
        output_->suspend();
    }
}

int LazySystemOutput::sampleRateHz() const {
    return output_ ? output_->sampleRateHz() : 0;
}

}  // namespace tunelet::media
