/*
 * Checks the path from mountinfo text to the volumes shown to the user. parseMountInfo turns each
 * well-formed line into a Volume, selectVolumes then drops pseudo filesystems and repeated views
 * and puts the rest in order, and volumeOf finds the mount a path belongs to. Most tests run on
 * fixed text, so their results do not depend on the machine; the last one asks the running system.
 */
#include "platform/volumes.h"

#include <gtest/gtest.h>

#include <vector>

namespace tunelet::platform {
namespace {

// Ten mounts and two lines that must be skipped. The table covers an escaped space (\040),
// differing numbers of optional fields before the "-", and two mounts stacked on /data.
const QByteArray mountInfo =
    "22 1 8:2 / / rw,relatime shared:1 - ext4 /dev/sda2 rw,errors=remount-ro\n"
    "23 22 0:5 / /proc rw,nosuid - proc proc rw\n"
    "24 22 0:20 / /run rw,nosuid shared:5 - tmpfs tmpfs rw,size=1024k\n"
    "25 22 8:17 / /media/user/My\\040Music rw,nosuid shared:30 master:1 - vfat /dev/sdb1 rw\n"
    "26 22 7:1 / /snap/core/123 ro,nodev - squashfs /dev/loop1 ro\n"
    "27 22 8:3 / /home rw - ext4 /dev/sda3 rw\n"
    "28 22 8:5 / /data rw - xfs /dev/sda5 rw\n"
    "29 28 8:6 / /data rw - btrfs /dev/sda6 rw\n"
    "30 22 0:40 / /dev/shm rw - tmpfs tmpfs rw\n"
    "31 22 0:41 / /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n"
    "not a mountinfo line\n"
    "\n";

TEST(VolumesTest, ParsesEveryMountUnescaped) {
    const std::vector<Volume> mounts = parseMountInfo(mountInfo);
    ASSERT_EQ(mounts.size(), 10U);
    EXPECT_EQ(mounts[0].mountPoint, "/");
    EXPECT_EQ(mounts[0].fsType, "ext4");
    EXPECT_EQ(mounts[0].source, "/dev/sda2");
    EXPECT_EQ(mounts[3].mountPoint, "/media/user/My Music");  // two optional fields before "-"
    EXPECT_EQ(mounts[3].fsType, "vfat");
    EXPECT_EQ(mounts[3].source, "/dev/sdb1");
    EXPECT_EQ(mounts[3].device, "8:17");
    EXPECT_EQ(mounts[3].root, "/");
}

// Device number and root within the filesystem decide together. The 8:2 mount of /srv/My Music
// shows nothing that the 8:2 mount of / lacks, so it goes. /@data and /@media share device 0:50,
// but neither contains the other, so both stay, while /@media/2024 falls under /@media.
TEST(VolumesTest, LeavesOutBindMountsOfWhatIsListed) {
    const std::vector<Volume> volumes = selectVolumes(parseMountInfo(
        "22 1 8:2 / / rw - ext4 /dev/sda2 rw\n"
        "23 22 8:3 / /home rw - ext4 /dev/sda3 rw\n"
        "24 22 8:2 /srv/My\\040Music /mnt/music rw - ext4 /dev/sda2 rw\n"  // part of "/"
        "25 22 8:3 / /mnt/home2 rw - ext4 /dev/sda3 rw\n"                  // all of /home
        "26 22 8:2 / /mnt/root rw - ext4 /dev/sda2 rw\n"                   // all of "/"
        "27 22 0:50 /@data /srv/data rw - btrfs /dev/sdc1 rw\n"            // subvolumes
        "28 22 0:50 /@media /srv/media rw - btrfs /dev/sdc1 rw\n"
        "29 28 0:50 /@media/2024 /srv/media/now rw - btrfs /dev/sdc1 rw\n"  // part of one
        "30 22 8:33 /music /home/u/Music rw - ext4 /dev/sdd1 rw\n"));       // only seen here
    std::vector<QByteArray> mountPoints;
    mountPoints.reserve(volumes.size());
    for (const Volume& v : volumes) {
        mountPoints.push_back(v.mountPoint);
    }
    // Sorted by mount point, not in input order: /home/u/Music is the last line above but comes
    // third here.
    EXPECT_EQ(mountPoints,
              std::vector<QByteArray>({"/", "/home", "/home/u/Music", "/srv/data", "/srv/media"}));
}

// Four of the ten mounts remain: proc, tmpfs, squashfs and cgroup2 are left out, and the later
// mount on /data hides the earlier. A label is the last part of the mount point, except that the
// root keeps "/".
TEST(VolumesTest, SelectsRealFilesystemsRootFirst) {
    const std::vector<Volume> volumes = selectVolumes(parseMountInfo(mountInfo));
    const struct {
        const char* mountPoint;
        const char* label;
        const char* fsType;
    } expected[] = {
        {"/", "/", "ext4"},
        {"/data", "data", "btrfs"},  // mounted over the xfs one
        {"/home", "home", "ext4"},
        {"/media/user/My Music", "My Music", "vfat"},
    };
    // Stops the test on a mismatch, since the loop indexes expected by the number of volumes.
    ASSERT_EQ(volumes.size(), std::size(expected));
    for (std::size_t i = 0; i < volumes.size(); ++i) {
        EXPECT_EQ(volumes[i].mountPoint, expected[i].mountPoint);
        EXPECT_EQ(volumes[i].label, QString::fromUtf8(expected[i].label));
        EXPECT_EQ(volumes[i].fsType, expected[i].fsType);
    }
}

// A tmpfs is normally left out, as /tmp is here, but not when it is the root: the list would
// otherwise have no volume for "/".
TEST(VolumesTest, KeepsAContainerRoot) {
    for (const QByteArray type : {"overlay", "tmpfs"}) {
        const std::vector<Volume> volumes =
            selectVolumes(parseMountInfo("1 0 0:50 / / rw - " + type + " " + type +
                                         " rw\n2 1 0:51 / /tmp rw - tmpfs tmpfs rw\n"));
        ASSERT_EQ(volumes.size(), 1U) << type.constData();
        EXPECT_EQ(volumes[0].mountPoint, "/");
    }
}

// A shared prefix is not enough: "/homework" starts with "/home", but the next character is not a
// slash, so it belongs to "/". The full mount list is passed, not the selected volumes.
TEST(VolumesTest, VolumeOfIsTheLongestMountPointAtAComponentBoundary) {
    const std::vector<Volume> mounts = parseMountInfo(mountInfo);
    const struct {
        const char* path;
        const char* volume;
    } cases[] = {
        {"/", "/"},
        {"/etc/passwd", "/"},
        {"/home", "/home"},
        {"/homework", "/"},
        {"/media/user/My Music/Album/a.mid", "/media/user/My Music"},
        {"/media/user/My Musical", "/"},
        {"/data/x", "/data"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(volumeOf(c.path, mounts), c.volume) << c.path;
    }
}

TEST(VolumesTest, ThisSystemsRootIsItsOwnVolumeAndListedFirst) {
    EXPECT_EQ(volumeOf("/"), "/");
    EXPECT_EQ(volumeOf("/etc/.."), "/");
    const std::vector<Volume> volumes = listVolumes();
    ASSERT_FALSE(volumes.empty());
    EXPECT_EQ(volumes.front().mountPoint, "/");
    EXPECT_FALSE(volumes.front().label.isEmpty());
}

}  // namespace
}  // namespace tunelet::platform
