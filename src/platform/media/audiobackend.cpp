#include "platform/media/audiobackend.h"

#include "platform/error.h"
#include "platform/media/messages.h"

#include <QString>
#include <QtGlobal>

#include <dlfcn.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

namespace tunelet::media {

namespace {
constexpr const char* kModuleFileName = "libtunelet_audio.so";

// Beside the running program first, so that an installed copy takes its own module; then the
// build tree's, for the tests and benchmarks, which are built in folders of their own.
std::vector<std::string> modulePaths() {
    std::vector<std::string> paths;
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        paths.push_back((program.parent_path() / kModuleFileName).string());
    }
#ifdef TUNELET_AUDIO_MODULE
    if (paths.empty() || paths.front() != TUNELET_AUDIO_MODULE) {
        paths.emplace_back(TUNELET_AUDIO_MODULE);
    }
#endif
    return paths;
}

std::string lastDlError() {
    const char* text = dlerror();
    return text != nullptr ? text : "?";
}

AudioBackend* loadBackend() {
    std::string reasons;
    for (const std::string& path : modulePaths()) {
        // RTLD_NOW: a module whose libraries are missing fails here, not at its first call.
        void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module == nullptr) {
            reasons += "\n  " + lastDlError();
            continue;
        }
        // Never closed: the backend and the devices it made must outlive every user.
        void* symbol = dlsym(module, kAudioBackendFactoryName);
        if (symbol == nullptr) {
            reasons += "\n  " + path + ": " + lastDlError();
            continue;
        }
        return reinterpret_cast<AudioBackendFactory*>(symbol)();
    }
    qWarning("tunelet: no audio module:%s", reasons.c_str());
    throw Error(QString::fromUtf8(messages::kNoAudioModule));
}
}  // namespace

AudioBackend& audioBackend() {
    // A mutex rather than std::call_once: a failed load must leave the next call free to retry.
    static std::mutex mutex;
    static AudioBackend* backend = nullptr;
    const std::lock_guard lock(mutex);
    if (backend == nullptr) {
        backend = loadBackend();
    }
    return *backend;
}

}  // namespace tunelet::media
