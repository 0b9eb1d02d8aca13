#include "platform/newfile.h"

#include <QRandomGenerator>

#include <cerrno>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tunelet::platform {

namespace {
constexpr int kHiddenNameTries = 16;
constexpr mode_t kFileMode = 0666;  // less the user's umask, as any program's new file

bool isName(const QByteArray& name) {
    return !name.isEmpty() && name != "." && name != "..";
}
}  // namespace

NewFile::NewFile(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    name_ = path.mid(slash + 1);
    QByteArray folder = slash < 0 ? QByteArray(".") : path.left(slash);
    if (folder.isEmpty()) {
        folder = "/";
    }
    if (!isName(name_)) {
        error_ = EINVAL;
        return;
    }
    folder_ = FileDescriptor(::open(folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folder_.valid()) {
        error_ = errno;
        return;
    }
    struct stat st {};
    if (::fstatat(folder_.get(), name_.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        error_ = EEXIST;
        return;
    }
    file_ =
        FileDescriptor(::openat(folder_.get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, kFileMode));
    if (file_.valid()) {
        return;
    }
    // A file system that makes no file without a name (FAT, some network ones): a hidden one.
    for (int i = 0; i < kHiddenNameTries && !file_.valid(); ++i) {
        hiddenName_ = '.' + name_ + '.' +
                      QByteArray::number(QRandomGenerator::global()->generate(), 36) + ".part";
        file_ = FileDescriptor(::openat(folder_.get(), hiddenName_.constData(),
                                        O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, kFileMode));
        if (!file_.valid() && errno != EEXIST) {
            break;
        }
    }
    if (!file_.valid()) {
        error_ = errno;
        hiddenName_.clear();
    }
}

NewFile::~NewFile() {
    if (!committed_ && !hiddenName_.isEmpty()) {
        ::unlinkat(folder_.get(), hiddenName_.constData(), 0);
    }
}

NewFile::Outcome NewFile::linkInPlace() {
    if (hiddenName_.isEmpty()) {
        // A file without a name is linked through its descriptor; linkat() refuses a name taken.
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(file_.get());
        if (::linkat(AT_FDCWD, self.constData(), folder_.get(), name_.constData(),
                     AT_SYMLINK_FOLLOW) == 0) {
            return Outcome::Done;
        }
        // Without /proc: the descriptor itself, which needs a privilege most users lack.
        if (errno == ENOENT &&
            ::linkat(file_.get(), "", folder_.get(), name_.constData(), AT_EMPTY_PATH) == 0) {
            return Outcome::Done;
        }
    } else if (::renameat2(folder_.get(), hiddenName_.constData(), folder_.get(), name_.constData(),
                           RENAME_NOREPLACE) == 0) {
        return Outcome::Done;
    } else if (errno == EINVAL || errno == ENOSYS) {
        // No rename that keeps what is there: a hard link refuses a name taken as well.
        if (::linkat(folder_.get(), hiddenName_.constData(), folder_.get(), name_.constData(), 0) ==
            0) {
            ::unlinkat(folder_.get(), hiddenName_.constData(), 0);
            return Outcome::Done;
        }
    }
    error_ = errno;
    return error_ == EEXIST ? Outcome::Exists : Outcome::Failed;
}

NewFile::Outcome NewFile::commit() {
    if (!file_.valid()) {
        return Outcome::Failed;
    }
    if (::fdatasync(file_.get()) != 0) {
        error_ = errno;
        return Outcome::Failed;
    }
    const Outcome outcome = linkInPlace();
    committed_ = outcome == Outcome::Done;
    return outcome;
}

}  // namespace tunelet::platform
