#include "platform/dirlisting.h"

#include "platform/dirsearch.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

namespace tunelet::platform {

namespace {

constexpr int maskableBits = faHidden | faSysFile | faVolumeID | faDirectory;

bool isHiddenName(const char* name) {
    return name[0] == '.' && name[1] != '\0' && !(name[1] == '.' && name[2] == '\0');
}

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

struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};

}  // namespace

std::shared_ptr<DirListing> DirListing::read(const QByteArray& dir, const NamePattern& pattern,
                                             int mask, int& error) {
    std::unique_ptr<DIR, DirCloser> handle(opendir(dir.constData()));
    if (!handle) {
        error = errno;
        return nullptr;
    }
    const int fd = dirfd(handle.get());
    struct stat self {};
    if (fstat(fd, &self) != 0) {
        error = errno;
        return nullptr;
    }
    std::shared_ptr<DirListing> listing(new DirListing(dir));
    listing->device_ = self.st_dev;
    // A folder that vanishes mid-read ends the loop like its end does: what was read stays.
    while (const dirent* d = readdir(handle.get())) {
        Entry entry{QByteArray(d->d_name), isHiddenName(d->d_name) ? faHidden : 0, -1};
        const bool unknownType = d->d_type == DT_UNKNOWN;
        entry.known |= unknownType ? 0 : typeAttributes(d->d_type);
        const bool wanted = (entry.known & maskableBits & ~mask) == 0 && d->d_type != DT_REG &&
                            pattern.matches(entry.name);
        if (unknownType || wanted) {
            struct stat st {};
            if (fstatat(fd, d->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
                if (unknownType) {
                    entry.known |= typeAttributes(st.st_mode);
                }
                entry.full = attributesOf(st, entry.known, self.st_dev);
            } else if (unknownType) {
                entry.known |= faSysFile;  // gone already: certainly not a file or folder to use
            }
        }
        listing->entries_.push_back(std::move(entry));
    }
    return listing;
}

int DirListing::attributes(std::size_t i) {
    Entry& entry = entries_[i];
    if (entry.full < 0) {
        QByteArray path = dir_;
        if (!path.endsWith('/')) {
            path += '/';
        }
        path += entry.name;
        struct stat st {};
        entry.full = lstat(path.constData(), &st) == 0 ? attributesOf(st, entry.known, device_)
                                                       : entry.known;
    }
    return entry.full;
}

bool DirListing::selected(std::size_t i, const NamePattern& pattern, int mask) const {
    return (entries_[i].known & maskableBits & ~mask) == 0 && pattern.matches(entries_[i].name);
}

}  // namespace tunelet::platform
