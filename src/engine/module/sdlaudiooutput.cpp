#include "engine/module/sdlaudiooutput.h"

#include "engine/audiosource.h"

namespace tunelet::media {

namespace {
// About 23 ms at 44.1 kHz: short enough for a prompt start, long enough not to underrun.
constexpr Uint16 kBufferFrames = 1024;
constexpr int kStereo = 2;
constexpr int kBytesPerFrame = kStereo * static_cast<int>(sizeof(float));
}  // namespace

SdlAudioOutput::~SdlAudioOutput() {
    if (device_ != 0) {
        SDL_CloseAudioDevice(device_);  // waits for a running callback
    }
    if (subsystemUp_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

void SdlAudioOutput::suspend() {
    // Closed rather than paused: a paused SDL device still plays silence to the server from a
    // thread that wakes every buffer. The audio subsystem stays up, so reopening is quick.
    if (device_ != 0) {
        SDL_CloseAudioDevice(device_);  // waits for a running callback
        device_ = 0;
    }
}

bool SdlAudioOutput::start(AudioSource& source) {
    if (device_ != 0) {
        return source_ == &source;
    }
    if (source_ != nullptr && source_ != &source) {
        return false;
    }
    if (!subsystemUp_) {
        // SDL's hints come from the environment the program's start-up prepared.
        subsystemUp_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
        if (!subsystemUp_) {
            return false;
        }
    }
    source_ = &source;
    SDL_AudioSpec wanted{};
    wanted.freq = kOutputRateHz;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = kStereo;
    wanted.samples = kBufferFrames;
    wanted.callback = &SdlAudioOutput::callback;
    wanted.userdata = this;
    SDL_AudioSpec obtained{};
    // No changes allowed: SDL converts to whatever the hardware wants.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (device_ == 0) {
        source_ = nullptr;
        return false;
    }
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void SdlAudioOutput::callback(void* userData, Uint8* stream, int lengthBytes) {
    auto* self = static_cast<SdlAudioOutput*>(userData);
    self->source_->render(reinterpret_cast<float*>(stream), lengthBytes / kBytesPerFrame);
}

}  // namespace tunelet::media
