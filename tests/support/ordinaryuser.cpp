#include "support/ordinaryuser.h"

#include <QtGlobal>

#include <sys/fsuid.h>
#include <unistd.h>

namespace tunelet::testing {

namespace {

constexpr uid_t kNobody = 65534;

}  // namespace

OrdinaryUser::OrdinaryUser() {
    if (::geteuid() != 0) {
        return;
    }
    ::setfsgid(kNobody);
    ::setfsuid(kNobody);
    // setfsuid reports the old id whether or not it worked; asking again tells.
    if (::setfsuid(static_cast<uid_t>(-1)) != static_cast<int>(kNobody)) {
        qFatal("cannot take an ordinary user's file access");
    }
    switched_ = true;
}

OrdinaryUser::~OrdinaryUser() {
    if (switched_) {
        ::setfsuid(0);
        ::setfsgid(0);
    }
}

}  // namespace tunelet::testing
