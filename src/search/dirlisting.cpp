#include "search/dirlisting.h"

#include "platform/filedescriptor.h"
#include "search/dirsearch.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstddef>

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

// The entry type comes from the listing (or an earlier look) and stays fixed, so the known bits
// are always a subset of the whole set even if the entry is replaced meanwhile.
int attributesOf(const FileStatus& status, int known, const FileStatus& folder) {
    int attr = known;
    // A folder on another mount is one the walk must not enter; a file bound over another is
    // still a plain file.
    if ((known & faDirectory) != 0 && onOtherMount(status, folder)) {
        attr |= faSymLink;
    }
    if ((status.mode & S_IWUSR) == 0) {
        attr |= faReadOnly;
    }
    return attr;
}

bool isHiddenName(QByteArrayView name) {
    return name.size() > 1 && name[0] == '.' && name != "..";
}

constexpr std::size_t readBufferSize = 32 * 1024;
// The largest record getdents64 gives: the longest name, its NUL, aligned to 8 bytes.
constexpr std::size_t maxRecordSize =
    (offsetof(dirent64, d_name) + NAME_MAX + 1 + 7) & ~std::size_t{7};

}  // namespace

std::shared_ptr<DirListing> DirListing::read(const QByteArray& dir, const Search& search,
                                             int& error) {
    const FileDescriptor fd(open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    FileStatus self;
    if (!fd.valid() || !statusAt(fd.get(), "", self)) {
        error = errno;
        return nullptr;
    }
    std::vector<Subfolder> unused;
    return read(fd.get(), dir, self, nullptr, Plan{nullptr, std::span(&search, 1)}, unused);
}

std::shared_ptr<DirListing> DirListing::read(int fd, const QByteArray& dir, const FileStatus& self,
                                             const FileStatus* parent, const Plan& plan,
                                             std::vector<Subfolder>& plain) {
    // One allocation with its control block: a Find makes one for every folder.
    auto listing = std::make_shared<DirListing>(Made{}, dir, self);
    // getdents64 rather than readdir: opendir costs an extra status call per folder, and this
    // runs once for every folder of a volume.
    thread_local std::vector<char> buffer(readBufferSize);
    for (;;) {
        const ssize_t got = getdents64(fd, buffer.data(), buffer.size());
        // An error here (the folder removed meanwhile) ends the listing like its end does.
        if (got <= 0) {
            break;
        }
        // Records of at least 20 bytes each, names included: room enough, without regrowing.
        listing->names_.reserve(listing->names_.size() + got);
        listing->entries_.reserve(listing->entries_.size() + static_cast<std::size_t>(got) / 20);
        for (ssize_t at = 0; at < got;) {
            const auto* d = reinterpret_cast<const dirent64*>(buffer.data() + at);
            at += d->d_reclen;
            listing->add(fd, *d, parent, plan, plain);
        }
        if (plan.fillsBuffer && buffer.size() - static_cast<std::size_t>(got) >= maxRecordSize) {
            break;
        }
    }
    return listing;
}

void DirListing::add(int fd, const dirent64& d, const FileStatus* parent, const Plan& plan,
                     std::vector<Subfolder>& plain) {
    const QByteArrayView name(d.d_name);
    Entry entry{static_cast<std::uint32_t>(names_.size()),
                static_cast<std::uint16_t>(name.size()),
                false,
                isHiddenName(name) ? faHidden : 0,
                -1,
                {}};
    names_.append(name);
    auto examine = [&] {
        entry.examined = std::any_of(plan.examine.begin(), plan.examine.end(),
                                     [&](const Search& s) { return selects(entry, s); });
    };
    if (name == "." || name == "..") {
        entry.known = faDirectory;
        const FileStatus* status = name == "." ? &self_ : parent;
        if (status != nullptr) {
            setStatus(entry, *status);
        }
        examine();
        entries_.push_back(entry);
        return;
    }
    FileStatus status;
    bool looked = false;
    if (d.d_type == DT_UNKNOWN) {
        looked = statusAt(fd, d.d_name, status);
        // Gone already: certainly not a file or folder to use.
        entry.known |= looked ? typeAttributes(status.mode) : faSysFile;
    } else {
        entry.known |= typeAttributes(d.d_type);
    }
    examine();
    // What cannot be looked at while the folder is read is not looked at later either: the
    // caller asks from a thread that must not wait for the disk. It keeps the bits the entry type
    // gave, as a look by path that found nothing would.
    if ((entry.known & faDirectory) != 0 && plan.walk != nullptr && selects(entry, *plan.walk)) {
        OpenedFolder sub = openSubfolder(fd, d.d_name, self_);
        if (!sub.found) {
            entry.full = entry.known;
        } else {
            setStatus(entry, sub.status);
            if (entry.full == faDirectory && sub.fd.valid()) {
                // Within the budget even while the folder is read: one of thousands of subfolders
                // would otherwise hold as many descriptors at once.
                if (plan.held != nullptr && plan.held->fetch_add(1) >= plan.budget) {
                    plan.held->fetch_sub(1);
                    sub.fd = FileDescriptor();
                }
                plain.push_back({entries_.size(), std::move(sub)});
            }
        }
    } else if (looked || entry.examined) {
        if (looked || statusAt(fd, d.d_name, status)) {
            setStatus(entry, status);
        } else {
            entry.full = entry.known;
        }
    }
    entries_.push_back(entry);
}

void DirListing::setStatus(Entry& entry, const FileStatus& status) const {
    entry.full = attributesOf(status, entry.known, self_);
    entry.identity = status.identity;
}

std::shared_ptr<DirListing> DirListing::examined() const {
    std::shared_ptr<DirListing> copy;
    for (const Entry& entry : entries_) {
        if (entry.examined) {
            if (!copy) {
                copy = std::make_shared<DirListing>(Made{}, dir_, self_);
            }
            Entry kept = entry;
            kept.offset = static_cast<std::uint32_t>(copy->names_.size());
            copy->names_.append(view(entry));
            copy->entries_.push_back(kept);
        }
    }
    return copy;
}

QByteArrayView DirListing::view(const Entry& entry) const {
    return QByteArrayView(names_.constData() + entry.offset, entry.length);
}

int DirListing::attributes(std::size_t i) {
    Entry& entry = entries_[i];
    if (entry.full < 0) {
        const QByteArray path = joinPath(dir_, view(entry));
        FileStatus status;
        bool found = statusAt(AT_FDCWD, path.constData(), status);
        if (!found && errno == ENAMETOOLONG) {
            // The folder fits a path but the entry's name takes it over the limit: ask the folder.
            const FileDescriptor fd(::open(dir_.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
            if (fd.valid()) {
                found = statusAt(fd.get(), view(entry).toByteArray().constData(), status);
            }
        }
        if (found) {
            setStatus(entry, status);
        } else {
            entry.full = entry.known;
        }
    }
    return entry.full;
}

FileIdentity DirListing::identity(std::size_t i) {
    (void)attributes(i);
    return entries_[i].identity;
}

bool DirListing::selects(const Entry& entry, const Search& search) const {
    return (entry.known & maskableBits & ~search.mask) == 0 && search.pattern.matches(view(entry));
}

bool DirListing::selected(std::size_t i, const Search& search) const {
    return selects(entries_[i], search);
}

}  // namespace tunelet::platform
