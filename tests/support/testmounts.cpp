#include "support/testmounts.h"

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tunelet::testing {

TestMounts::TestMounts(const QByteArray& folder) : folder_(folder) {
    if (geteuid() != 0) {
        whyNot_ = QStringLiteral("bind mounts need root");
        return;
    }
    if (::mount(folder_.constData(), folder_.constData(), nullptr, MS_BIND, nullptr) != 0) {
        whyNot_ =
            QStringLiteral("cannot mount here: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        return;
    }
    mounted_ = true;
    // Linux changes propagation in a call of its own, once the mount exists. If it fails, the bind
    // is undone so that available() is false.
    if (::mount(nullptr, folder_.constData(), nullptr, MS_PRIVATE, nullptr) != 0) {
        whyNot_ = QStringLiteral("cannot make a mount private: %1")
                      .arg(QString::fromLocal8Bit(strerror(errno)));
        ::umount2(folder_.constData(), MNT_DETACH);
        mounted_ = false;
    }
}

TestMounts::~TestMounts() {
    if (mounted_) {
        ::umount2(folder_.constData(), MNT_DETACH);
    }
}

// Returns false without trying when the folder was not prepared.
bool TestMounts::bind(const QByteArray& source, const QByteArray& target, bool recursive) {
    return mounted_ && ::mount(source.constData(), target.constData(), nullptr,
                               MS_BIND | (recursive ? MS_REC : 0), nullptr) == 0;
}

bool TestMounts::tmpfs(const QByteArray& target) {
    return mounted_ &&
           ::mount("tmpfs", target.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "mode=0755") == 0;
}

bool TestMounts::disk(const QByteArray& target) {
    const QByteArray parts = target + ".parts";
    if (!mounted_ || ::mkdir(parts.constData(), 0755) != 0 || !tmpfs(parts)) {
        return false;
    }
    for (const char* folder : {"/lower", "/upper", "/work"}) {
        if (::mkdir((parts + folder).constData(), 0755) != 0) {
            return false;
        }
    }
    const QByteArray options =
        "lowerdir=" + parts + "/lower,upperdir=" + parts + "/upper,workdir=" + parts + "/work";
    return ::mount("overlay", target.constData(), "overlay", MS_NOSUID | MS_NODEV,
                   options.constData()) == 0;
}

bool TestMounts::unmount(const QByteArray& target) {
    return mounted_ && ::umount2(target.constData(), MNT_DETACH) == 0;
}

}  // namespace tunelet::testing
