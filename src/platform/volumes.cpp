/*
 * Turns the kernel's mount table into a list of drives and tells which mount a path lies on. The
 * text of /proc/self/mountinfo is parsed into Volume records, which selectVolumes thins out,
 * labels and sorts; listVolumes then puts filesystem labels over the fallback ones. volumeOf
 * searches the full table instead, so it can name a mount point that listVolumes leaves out.
 * Nothing is kept between calls: the table is read anew each time.
 */
#include "platform/volumes.h"

#include "platform/programdir.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <memory>
#include <string_view>

namespace tunelet::platform {

namespace {

constexpr auto pseudoFilesystems = std::to_array<std::string_view>(
    {"proc",        "sysfs",      "devtmpfs",     "devpts",  "cgroup",      "cgroup2",
     "securityfs",  "pstore",     "bpf",          "tracefs", "debugfs",     "mqueue",
     "hugetlbfs",   "fusectl",    "configfs",     "autofs",  "binfmt_misc", "efivarfs",
     "nsfs",        "ramfs",      "rpc_pipefs",   "nfsd",    "selinuxfs",   "fuse.gvfsd-fuse",
     "fuse.portal", "fuse.lxcfs", "fuse.snapfuse"});

// Mount points and sources escape space, tab, newline and backslash as \ooo.
QByteArray unescapeOctal(const QByteArray& field) {
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        // An escape takes four bytes, so i + 3 must still be an index of the field. In /a\040b the
        // digits 040 are octal for 32, which gives "/a b"; a backslash without three octal digits
        // after it is copied as it stands.
        if (field[i] == '\\' && i + 3 < field.size()) {
            const QByteArray digits = field.mid(i + 1, 3);
            bool ok = digits.size() == 3;
            for (char c : digits) {
                ok = ok && c >= '0' && c <= '7';
            }
            if (ok) {
                out += static_cast<char>(digits.toInt(nullptr, 8));
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

// For most types the name alone decides. tmpfs and squashfs can also hold a real system or the
// user's data, so for those the mount point decides.
bool isPseudo(const Volume& v) {
    const std::string_view type(v.fsType.constData(), static_cast<std::size_t>(v.fsType.size()));
    if (std::find(pseudoFilesystems.begin(), pseudoFilesystems.end(), type) !=
        pseudoFilesystems.end()) {
        return true;
    }
    if (type == "tmpfs") {
        return v.mountPoint != "/";
    }
    if (type == "squashfs") {
        return v.mountPoint.startsWith("/snap/") || v.mountPoint.startsWith("/var/lib/snapd/");
    }
    return false;
}

// Whether path is folder or lies below it.
bool isWithin(const QByteArray& path, const QByteArray& folder) {
    // The byte after the common start must be a slash: /mnt/ab starts with /mnt/a but is not in
    // it. A folder that itself ends in a slash, such as "/", needs no such test.
    return path.startsWith(folder) &&
           (path.size() == folder.size() || folder.endsWith('/') || path[folder.size()] == '/');
}

// /media/usb gives "usb"; "/" has nothing after its slash and is shown as "/".
QString fallbackLabel(const QByteArray& mountPoint) {
    const qsizetype slash = mountPoint.lastIndexOf('/');
    const QByteArray last = mountPoint.mid(slash + 1);
    return last.isEmpty() ? QStringLiteral("/") : QFile::decodeName(last);
}

// udev escapes unsafe bytes of a label as \xNN.
QByteArray unescapeHex(const QByteArray& name) {
    QByteArray out;
    for (qsizetype i = 0; i < name.size(); ++i) {
        bool ok = false;
        if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x') {
            const int value = name.mid(i + 2, 2).toInt(&ok, 16);
            if (ok) {
                out += static_cast<char>(value);
                i += 3;
                continue;
            }
        }
        out += name[i];
    }
    return out;
}

// With a null buffer realpath allocates the result with malloc, so it must go back through free. A
// path that cannot be resolved, for instance because it does not exist, gives an empty array.
QByteArray realPath(const QByteArray& path) {
    std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.constData(), nullptr),
                                                         &std::free);
    return resolved ? QByteArray(resolved.get()) : QByteArray();
}

std::vector<Volume> readMounts() {
    QFile file(QStringLiteral("/proc/self/mountinfo"));
    if (!file.open(QIODevice::ReadOnly)) {
        // With no table, listVolumes is empty and volumeOf answers "/".
        return {};
    }
    return parseMountInfo(file.readAll());
}

}  // namespace

std::vector<Volume> parseMountInfo(const QByteArray& text) {
    std::vector<Volume> mounts;
    for (const QByteArray& line : text.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        // id parent major:minor root mount-point options [optional...] - type source super-options
        const qsizetype dash = fields.indexOf(QByteArrayLiteral("-"), 6);
        // The optional fields vary in number, so type and source are found from the dash and not
        // by fixed index. In "36 35 8:1 / /mnt rw shared:1 - ext4 /dev/sda1 rw" the dash is field
        // 7, the type field 8 and the source field 9. The empty piece after the last newline is
        // dropped here too.
        if (fields.size() < 6 || dash < 0 || dash + 2 >= fields.size()) {
            continue;
        }
        // Unescaping must wait until the line is split, or a space within a mount point would
        // count as a separator.
        mounts.push_back(Volume{unescapeOctal(fields[4]), QString(), fields[dash + 1],
                                unescapeOctal(fields[dash + 2]), fields[2],
                                unescapeOctal(fields[3])});
    }
    return mounts;
}

std::vector<Volume> selectVolumes(const std::vector<Volume>& mounts) {
    std::vector<Volume> volumes;
    for (const Volume& mount : mounts) {
        // A later line for the same mount point was mounted over the earlier one.
        auto same = std::find_if(volumes.begin(), volumes.end(),
                                 [&](const Volume& v) { return v.mountPoint == mount.mountPoint; });
        if (same != volumes.end()) {
            // Erased and added again at the end, not replaced in place, so that volumes stays in
            // mount order, which the bind mount test below relies on.
            volumes.erase(same);
        }
        volumes.push_back(mount);
    }
    // A bind mount comes after the mount it shows part of; btrfs subvolumes share a device too,
    // but neither lies inside the other.
    for (auto it = volumes.begin(); it != volumes.end();) {
        // The range stops before it, since each mount lies within its own root. With 8:1 mounted
        // first from "/", a later mount of 8:1 from /music is dropped; the subvolume roots /@ and
        // /@home both stay, as the byte after "/@" is not a slash.
        const bool bound = std::any_of(volumes.begin(), it, [&](const Volume& earlier) {
            return earlier.device == it->device && isWithin(it->root, earlier.root);
        });
        it = bound ? volumes.erase(it) : it + 1;
    }
    // Done after the two passes above: a RAM disk mounted over a drive must first displace it, or
    // the hidden drive would be listed.
    std::erase_if(volumes, isPseudo);
    for (Volume& v : volumes) {
        v.label = fallbackLabel(v.mountPoint);
    }
    std::sort(volumes.begin(), volumes.end(), [](const Volume& a, const Volume& b) {
        const bool aRoot = a.mountPoint == "/";
        const bool bRoot = b.mountPoint == "/";
        return aRoot != bRoot ? aRoot : a.mountPoint < b.mountPoint;
    });
    return volumes;
}

std::vector<Volume> listVolumes() {
    std::vector<Volume> volumes = selectVolumes(readMounts());
    const QDir byLabel(QStringLiteral("/dev/disk/by-label"));
    // The entries are links to block devices, which are not regular files; without QDir::System
    // they would not be listed.
    const QStringList labels = byLabel.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot);
    for (const QString& entry : labels) {
        const QByteArray device = realPath(QFile::encodeName(byLabel.filePath(entry)));
        if (device.isEmpty()) {
            continue;
        }
        for (Volume& v : volumes) {
            // A source that is no absolute path, such as a bare name, would be resolved against
            // the working directory. Both sides are resolved because the source may be a link as
            // well. Volumes sharing a device all get its label.
            if (v.source.startsWith('/') && realPath(v.source) == device) {
                // The escapes stand for bytes, and one character may take several, so they are
                // undone on the bytes before decoding: My\x20Disk becomes "My Disk".
                v.label = QFile::decodeName(unescapeHex(QFile::encodeName(entry)));
            }
        }
    }
    return volumes;
}

QByteArray volumeOf(const QByteArray& path) {
    const QByteArray resolved = realPath(path);
    // A path that cannot be resolved is matched as given.
    return volumeOf(resolved.isEmpty() ? path : resolved, readMounts());
}

QByteArray homeVolume() {
    return volumeOf(homeDir());
}

QByteArray volumeOf(const QByteArray& resolvedPath, const std::vector<Volume>& mounts) {
    QByteArray best = "/";
    for (const Volume& mount : mounts) {
        const QByteArray& point = mount.mountPoint;
        // The longest mount point holding the path wins, whatever the order of the mounts:
        // /media/usb/a.mid belongs to /media/usb even if /media is a mount too.
        if (point.size() > best.size() && isWithin(resolvedPath, point)) {
            best = point;
        }
    }
    return best;
}

}  // namespace tunelet::platform
