#include "support/fusemount.h"

#include <sys/mount.h>
#include <unistd.h>

namespace tunelet::testing {

FuseMount::FuseMount(const QByteArray& mountPoint, const fuse_operations& ops, void* data)
    : mountPoint_(mountPoint) {
    if (::access("/dev/fuse", R_OK | W_OK) != 0 || ::geteuid() != 0) {
        return;
    }
    char arg0[] = "testfs";
    char* argv[] = {arg0, nullptr};
    args_ = FUSE_ARGS_INIT(1, argv);
    fuse_ = fuse_new(&args_, &ops, sizeof ops, data);
    if (fuse_ == nullptr) {
        return;
    }
    if (fuse_mount(fuse_, mountPoint_.constData()) != 0) {
        fuse_destroy(fuse_);
        fuse_ = nullptr;
        return;
    }
    loop_ = std::thread([this] { fuse_loop_mt(fuse_, 0); });
}

FuseMount::~FuseMount() {
    if (fuse_ != nullptr) {
        // Taken off by the kernel, the mount's connection ends and the loop's threads learn it
        // from their own reads of the device, and end the loop; only then may the library close
        // that device, which they would otherwise still be reading.
        ::umount2(mountPoint_.constData(), MNT_DETACH);
        loop_.join();
        fuse_unmount(fuse_);  // off the tree already: it closes the device
        fuse_destroy(fuse_);
    }
    // The library replaces the arguments with copies of its own while it parses them.
    fuse_opt_free_args(&args_);
}

}  // namespace tunelet::testing
