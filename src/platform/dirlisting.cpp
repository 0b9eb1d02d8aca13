#include "platform/dirlisting.h"

#include "platform/dirsearch.h"
#include "platform/filedescriptor.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <unistd.h>

#include <cerrno>

namespace tunelet::platform {

namespace {

constexpr int maskableBits = faHidden | faSysFile | faVolumeID | faDirectory;

int typeAttributes(mode_t mode) {
    if (S_ISDIR(mode)) {
        return faDirectory;
    }
    if (S_ISREG(mode)) {
        return faArchive;
    }
    return S_ISLNK(mode) ? faSysFile | faSymLink : faSysFile;
}

int typeAttributes(unsigned char type) {
    switch (type) {
        case DT_DIR:
            return faDirectory;
        case DT_REG:
            return faArchive;
        case DT_LNK:
            return faSysFile | faSymLink;
        default:
            return faSysFile;
    }
}

// The entry type comes from readdir (or an earlier lstat) and stays fixed, so the known bits
// are always a subset of the whole set even if the entry is replaced meanwhile.
int attributesOf(const struct stat& st, int known, dev_t parentDevice) {
    int attr = known;
    if ((known & faDirectory) != 0 && st.st_dev != parentDevice) {
        attr |= faSymLink;
    }
    if ((st.st_mode & S_IWUSR) == 0) {
        attr |= faReadOnly;
    }
    return attr;
}

bool isHiddenName(QByteArrayView name) {
    return name.size() > 1 && name[0] == '.' && name != "..";
}

constexpr std::size_t readBufferSize = 32 * 1024;

}  // namespace

std::shared_ptr<DirListing> DirListing::read(const QByteArray& dir, const NamePattern& pattern,
                                             int mask, int& error) {
    const FileDescriptor fd(open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.valid()) {
        error = errno;
        return nullptr;
    }
    struct stat self {};
    return read(fd.get(), dir, pattern, mask, error, nullptr, self);
}

std::shared_ptr<DirListing> DirListing::read(int fd, const QByteArray& dir,
                                             const NamePattern& pattern, int mask, int& error,
                                             const struct stat* parent, struct stat& self) {
    // getdents64 rather than readdir: opendir costs an extra fstat per folder, and this runs
    // once for every folder of a volume.
    if (fstat(fd, &self) != 0) {
        error = errno;
        return nullptr;
    }
    std::shared_ptr<DirListing> listing(new DirListing(dir));
    listing->device_ = self.st_dev;
    thread_local std::vector<char> buffer(readBufferSize);
    for (;;) {
        const ssize_t got = getdents64(fd, buffer.data(), buffer.size());
        // An error here (the folder removed meanwhile) ends the listing like its end does.
        if (got <= 0) {
            break;
        }
        for (ssize_t at = 0; at < got;) {
            const auto* d = reinterpret_cast<const dirent64*>(buffer.data() + at);
            at += d->d_reclen;
            listing->add(fd, self, parent, *d, pattern, mask);
        }
    }
    return listing;
}

void DirListing::add(int fd, const struct stat& self, const struct stat* parent, const dirent64& d,
                     const NamePattern& pattern, int mask) {
    const QByteArrayView name(d.d_name);
    Entry entry{static_cast<std::uint32_t>(names_.size()),
                static_cast<std::uint32_t>(name.size()),
                isHiddenName(name) ? faHidden : 0,
                -1,
                {}};
    names_.append(name);
    const bool unknownType = d.d_type == DT_UNKNOWN;
    entry.known |= unknownType ? 0 : typeAttributes(d.d_type);
    if (name == ".") {
        // The folder itself: its fstat is at hand.
        entry.known = faDirectory;
        entry.full = attributesOf(self, entry.known, self.st_dev);
    } else if (name == ".." && parent != nullptr) {
        entry.known = faDirectory;
        entry.full = attributesOf(*parent, entry.known, self.st_dev);
    } else if (unknownType || (d.d_type != DT_REG && (entry.known & maskableBits & ~mask) == 0 &&
                               pattern.matches(name))) {
        struct stat st {};
        if (fstatat(fd, d.d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
            if (unknownType) {
                entry.known |= typeAttributes(st.st_mode);
            }
            entry.full = attributesOf(st, entry.known, self.st_dev);
            entry.identity = {st.st_dev, st.st_ino};
        } else if (unknownType) {
            entry.known |= faSysFile;  // gone already: certainly not a file or folder to use
        }
    }
    entries_.push_back(entry);
}

QByteArrayView DirListing::view(const Entry& entry) const {
    return QByteArrayView(names_.constData() + entry.offset, entry.length);
}

QByteArray DirListing::name(std::size_t i) const {
    return view(entries_[i]).toByteArray();
}

int DirListing::attributes(std::size_t i) {
    Entry& entry = entries_[i];
    if (entry.full < 0) {
        QByteArray path = dir_;
        if (!path.endsWith('/')) {
            path += '/';
        }
        path += view(entry);
        struct stat st {};
        bool found = lstat(path.constData(), &st) == 0;
        if (!found && errno == ENAMETOOLONG) {
            // The folder fits a path but the file's name takes it over the limit: ask the folder.
            const int fd = ::open(dir_.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
            if (fd >= 0) {
                const QByteArray name = view(entry).toByteArray();
                found = fstatat(fd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0;
                ::close(fd);
            }
        }
        entry.full = found ? attributesOf(st, entry.known, device_) : entry.known;
        if (found) {
            entry.identity = {st.st_dev, st.st_ino};
        }
    }
    return entry.full;
}

FileIdentity DirListing::identity(std::size_t i) {
    (void)attributes(i);
    return entries_[i].identity;
}

bool DirListing::selected(std::size_t i, const NamePattern& pattern, int mask) const {
    const Entry& entry = entries_[i];
    return (entry.known & maskableBits & ~mask) == 0 && pattern.matches(view(entry));
}

}  // namespace tunelet::platform
