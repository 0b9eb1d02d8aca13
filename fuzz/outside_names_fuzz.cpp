// Names from outside the program: paths handed over on the session bus and URLs given to the
// desktop's media controls. A URL is taken only as an absolute local file whose bytes it names
// exactly; a path handed over comes back whole from the URL the player shows for it; and a file
// by that name is listed, or left out, without harm.
#include "platform/fileurl.h"
#include "platform/playablefile.h"
#include "platform/text.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

namespace {

struct Fixture {
    int argc = 1;
    char name[8] = "fuzz";
    char* argv[2] = {name, nullptr};
    QCoreApplication app{argc, argv};
    QTemporaryDir dir;
    QByteArray folder = QFile::encodeName(dir.path());
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Fixture fixture;
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    // As a URL.
    if (const std::optional<QByteArray> path =
            tunelet::platform::pathOfFileUrl(QString::fromUtf8(bytes))) {
        if (!path->startsWith('/') || path->contains('\0')) {
            std::abort();
        }
    }

    // As a path handed over: the URL shown for it names it again.
    if (bytes.startsWith('/') && !bytes.contains('\0')) {
        if (tunelet::platform::pathOfFileUrl(tunelet::platform::fileUrl(bytes)) != bytes) {
            std::abort();
        }
    }

    // As a file's name in a folder: listed only when it is a MIDI or WAV file, and its name
    // shows as text.
    if (!bytes.isEmpty() && bytes.size() < 256 && !bytes.contains('/') && !bytes.contains('\0') &&
        bytes != "." && bytes != "..") {
        const QByteArray path = fixture.folder + '/' + bytes;
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            (void)tunelet::platform::isMidiOrWavFile(path);
            (void)tunelet::platform::decodeName(tunelet::platform::displayName(bytes));
            ::unlink(path.constData());
        }
    }
    return 0;
}
