#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

namespace tunelet::platform {

struct Volume {
    QByteArray mountPoint;  // bytes as the kernel has them
    QString label;          // for display
    QByteArray fsType;
    QByteArray source;  // the device or whatever the filesystem was mounted from
    QByteArray device;  // "major:minor" of the filesystem
    QByteArray root;    // the folder of the filesystem mounted here: "/" unless a bind mount's
};

// Every mount of a /proc/<pid>/mountinfo text, in its order, with no label.
std::vector<Volume> parseMountInfo(const QByteArray& text);

// The mounts a user would call drives: real filesystems, not kernel interfaces, RAM disks
// (except a root in RAM) or snap packages. A mount point mounted over keeps only its top mount.
// A bind mount showing part of a filesystem already listed is left out: its files are on that
// volume, and a scan of either would find them.
// Sorted with "/" first, then by mount point; labelled with the mount point's last component.
std::vector<Volume> selectVolumes(const std::vector<Volume>& mounts);

// The mounted volumes of this system, labelled with their filesystem label where udev knows it.
std::vector<Volume> listVolumes();

// The mount point of the filesystem holding path (resolved with realpath first), among all the
// mounts of this system; "/" when nothing longer fits.
QByteArray volumeOf(const QByteArray& path);
// The same over the given mounts, for a path that is already absolute and resolved.
QByteArray volumeOf(const QByteArray& resolvedPath, const std::vector<Volume>& mounts);

// The volume of the user's home folder: where the user's own files live, so what Find searches
// after every start.
QByteArray homeVolume();

}  // namespace tunelet::platform
