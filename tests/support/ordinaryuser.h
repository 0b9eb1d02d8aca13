#pragma once

#include <sys/types.h>

namespace tunelet::testing {

// File access as an ordinary user while it lives, also when the tests run as root (as CI does):
// the thread's file-system ids become nobody's, and with them root's power to pass over
// permission bits goes until they are root's again. As an ordinary user nothing changes: the
// test's own files are then the ones whose permission bits it sets.
class OrdinaryUser {
  public:
    OrdinaryUser();
    ~OrdinaryUser();
    OrdinaryUser(const OrdinaryUser&) = delete;
    OrdinaryUser& operator=(const OrdinaryUser&) = delete;

  private:
    bool switched_ = false;
};

}  // namespace tunelet::testing
