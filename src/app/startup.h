#pragma once

class QCoreApplication;

namespace tunelet {

// Before Qt starts: under Wayland, asks for X11 (XWayland) when DISPLAY is set and the user chose
// no platform, since only there can a window be put at its stored place and kept on top. Tells
// SDL to leave the signals alone (the program ends through its own handlers) and to name the
// audio stream after the program. Returns whether the platform was asked for.
bool prepareEnvironment();

// Once Qt has started: takes the platform request back, so that programs started from here
// (the volume control) choose their own.
void forgetPlatformRequest();

// Qt's own texts (the file dialog, Yes and No, OK and Cancel) in Japanese like the window.
// Returns false when Qt's Japanese translation is not installed; Qt's texts then stay English.
bool installQtTranslations(QCoreApplication& app);

}  // namespace tunelet
