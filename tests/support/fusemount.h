#pragma once

#define FUSE_USE_VERSION 31
#include <fuse.h>

#include <QByteArray>

#include <thread>

namespace tunelet::testing {

// A FUSE file system the test serves itself, from threads of its own, mounted on a folder while
// this lives. Mounting needs root and /dev/fuse (no set-uid fusermount3 helper is used here):
// available() tells whether it is mounted, for the test to skip otherwise. Whoever holds reads
// back in the operations lets them go before this is destroyed: the loop's threads are joined.
class FuseMount {
  public:
    // ops and data (what privateData() gives the operations) outlive this.
    FuseMount(const QByteArray& mountPoint, const fuse_operations& ops, void* data);
    ~FuseMount();
    FuseMount(const FuseMount&) = delete;
    FuseMount& operator=(const FuseMount&) = delete;

    [[nodiscard]] bool available() const { return fuse_ != nullptr; }
    // In an operation: the data given to the mount.
    static void* privateData() { return fuse_get_context()->private_data; }

  private:
    QByteArray mountPoint_;
    fuse_args args_{};
    fuse* fuse_ = nullptr;
    std::thread loop_;
};

}  // namespace tunelet::testing
