// Names from outside the program: URLs given to the desktop's media controls or dropped on the
// window, paths handed over on the session bus, and the names of the files they lead to. A URL
// is taken only as an absolute local file whose bytes it names exactly, and a drop takes no
// other; a path handed over comes back whole from the URL the player shows for it; a file by that
// name is listed, offered as a SoundFont, or left out, by its name alone; and its name shows as
// text.
#include "app/filedrop.h"
#include "platform/fileurl.h"
#include "platform/playablefile.h"
#include "platform/text.h"

#include <QCoreApplication>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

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

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "outside_names_fuzz: %s\n", what);
    std::abort();
}

// The name, less its folder, ends in one of the extensions in any letter case, after something.
bool endsInOneOf(const QByteArray& path, std::initializer_list<const char*> extensions) {
    const QByteArray name = path.mid(path.lastIndexOf('/') + 1);
    return std::ranges::any_of(extensions, [&](const char* extension) {
        const QByteArrayView tail(extension);
        return name.size() > tail.size() &&
               QByteArrayView(name).last(tail.size()).compare(tail, Qt::CaseInsensitive) == 0;
    });
}

void checkUrl(const QString& url) {
    if (const std::optional<QByteArray> path = tunelet::platform::pathOfFileUrl(url)) {
        if (!path->startsWith('/') || path->contains('\0')) {
            fail("a URL was taken for a path that is not absolute or holds a NUL");
        }
    }
}

// A drop: the bytes as the list of addresses a drag carries. A path for each address: the bytes
// it names when it is a file on this machine by its full path, else none.
void checkDrop(const QByteArray& bytes) {
    QMimeData data;
    data.setData(QStringLiteral("text/uri-list"), bytes);
    const QList<QUrl> urls = data.urls();
    const QList<QByteArray> paths = tunelet::FileDrop::droppedPaths(data);
    if (paths.size() != urls.size()) {
        fail("a drop gave another number of paths than it had addresses");
    }
    for (qsizetype i = 0; i < urls.size(); ++i) {
        const QUrl& url = urls[i];
        const QByteArray named =
            QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
        const bool here = url.isValid() && url.scheme() == QLatin1String("file") &&
                          (url.host().isEmpty() || url.host() == QLatin1String("localhost")) &&
                          !url.hasQuery() && !url.hasFragment() && named.startsWith('/') &&
                          !named.contains('\0');
        if (paths[i] != (here ? named : QByteArray())) {
            fail("a drop took an address for another file than it names, or left out a file");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Fixture fixture;
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    checkUrl(QString::fromUtf8(bytes));
    checkUrl(QString::fromLatin1(bytes));
    checkDrop(bytes);

    // As a path handed over (no longer than a path can be): the URL shown for it names it again.
    if (bytes.startsWith('/') && bytes.size() < PATH_MAX && !bytes.contains('\0')) {
        if (tunelet::platform::pathOfFileUrl(tunelet::platform::fileUrl(bytes)) != bytes) {
            fail("the URL shown for a path does not name it");
        }
    }

    // As a file's name in a folder: offered as a SoundFont, or listed when it is a MIDI or WAV
    // file, by its name; and shown as text.
    if (!bytes.isEmpty() && bytes.size() < 256 && !bytes.contains('/') && !bytes.contains('\0') &&
        bytes != "." && bytes != "..") {
        const QByteArray path = fixture.folder + '/' + bytes;
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            if (tunelet::platform::hasSoundFontName(path) !=
                endsInOneOf(path, {".sf2", ".sf3", ".dls"})) {
                fail("a SoundFont was told by more or less than its name");
            }
            if (tunelet::platform::isMidiOrWavFile(path) !=
                endsInOneOf(path, {".mid", ".midi", ".kar", ".rmi", ".wav"})) {
                fail("a regular file was listed, or left out, by more than its name");
            }
            const QByteArray shown = tunelet::platform::displayName(bytes);
            if (!bytes.startsWith(shown)) {
                fail("the name shown is not the start of the name");
            }
            (void)tunelet::platform::decodeName(shown);
            (void)tunelet::platform::decodeName(bytes);
            ::unlink(path.constData());
        }
    }
    return 0;
}
