#pragma once

namespace tunelet {

// What screen readers are told beyond Qt's defaults: the main window is a frame; a status panel
// is a status line whose text changes they hear; the position bar gives its position as a time
// and no number; a labelled drop-down is named by its label and reads its item as its text; an
// announcer is a hidden status line with a notification in it. Installed once, before the first
// window is made.
void installAccessibles();

}  // namespace tunelet
