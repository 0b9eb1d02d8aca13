// The fuzz target carries the audio module's sources itself, so that they are instrumented for
// coverage like the rest; it hands out that backend instead of loading the module.
#include "engine/audiobackend.h"
#include "engine/module/librarybackend.h"

namespace tunelet::media {

AudioBackend& audioBackend() {
    return *tunelet_audio_backend();
}

}  // namespace tunelet::media
