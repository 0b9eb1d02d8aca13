/*
 * Gives tests references to the main window's private fields through static accessors that carry
 * the fields' own names. The reference is writable, so F::intNowIndex(window) = 3 sets the field
 * just as reading it shows the current value.
 */
#pragma once

#include "windows/main/tfrmmain.h"

namespace tunelet {

// The main window's private state, for tests to read and set.
struct TfrmMainTestAccess {
// auto& takes the type from the field; the reference must not outlive the window.
#define TUNELET_FIELD(name)          \
    static auto& name(TfrmMain& m) { \
        return m.name;               \
    }
    TUNELET_FIELD(strNowName)
    TUNELET_FIELD(strNowPath)
    TUNELET_FIELD(strDelName)
    TUNELET_FIELD(strDelPath)
    TUNELET_FIELD(strOpenDir)
    TUNELET_FIELD(strFindDrive)
    TUNELET_FIELD(intFileCount)
    TUNELET_FIELD(intNowIndex)
    TUNELET_FIELD(intPlayLength)
    TUNELET_FIELD(intPlayState)
    TUNELET_FIELD(intFileType)
    TUNELET_FIELD(blnContinue)
    TUNELET_FIELD(intContinue)
    TUNELET_FIELD(blnRepeat)
    TUNELET_FIELD(intRepeat)
    TUNELET_FIELD(intAutoFind)
    TUNELET_FIELD(intAutoPlay)
    TUNELET_FIELD(intFront)
    TUNELET_FIELD(intDelIndex)
    TUNELET_FIELD(blnAllRepeat)
    TUNELET_FIELD(intAllRepeat)
    TUNELET_FIELD(idleAttached_)
#undef TUNELET_FIELD
};

using F = TfrmMainTestAccess;

}  // namespace tunelet
