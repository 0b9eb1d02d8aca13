#include "engine/audiobackend.h"

#include "engine/messages.h"
#include "platform/error.h"
#include "platform/programdir.h"

#include <QString>
#include <QtGlobal>

#include <dlfcn.h>

#include <mutex>
#include <string>

namespace tunelet::media {

namespace {
constexpr const char* kModuleFileName = "libtunelet_audio.so";

// An installed copy takes the module the install put beside its marker, a copy run from its own
// folder the one beside it; never a build tree's or another copy's.
std::string modulePath() {
    const QByteArray programDir = platform::programDir();
    const QByteArray folder = platform::isInstalledCopy(programDir)
                                  ? platform::installedLibraryDir(programDir)
                                  : programDir;
    return (folder + kModuleFileName).toStdString();
}

std::string lastDlError() {
    const char* text = dlerror();
    return text != nullptr ? text : "?";
}

AudioBackend* loadBackend() {
    const std::string path = modulePath();
    // RTLD_NOW: a module whose libraries are missing fails here, not at its first call.
    // Never closed: the backend and the devices it made must outlive every user.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    void* symbol = module != nullptr ? dlsym(module, kAudioBackendFactoryName) : nullptr;
    if (symbol == nullptr) {
        qWarning("tunelet: no audio module: %s", lastDlError().c_str());
        messages::fail(messages::kNoAudioModule);
    }
    return reinterpret_cast<AudioBackendFactory*>(symbol)();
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
