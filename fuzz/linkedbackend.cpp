// The fuzz target carries the audio module's sources itself, so that they are instrumented for
// coverage like the rest; it hands out that backend instead of loading the module.
#include "platform/media/audiobackend.h"
#include "platform/media/module/librarybackend.h"

namespace tunelet::media {

AudioBackend& audioBackend() {
    return *tunelet_audio_backend();
}

}  // namespace tunelet::media
