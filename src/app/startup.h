#pragma once

#include <QProcessEnvironment>

class QLocale;
class QObject;

namespace tunelet {

// Before Qt starts: under Wayland, asks for X11 (XWayland) when DISPLAY is set and the user chose
// no platform, since only there can a window be put at its stored place and kept on top. Tells
// SDL to leave the signals alone (the program ends through its own handlers), and the sound
// server the stream's name, icon and role. What the user set already stays. Returns whether the
// platform was asked for.
bool prepareEnvironment();

// Once Qt has started: takes the platform request back, so that Qt reads it no more.
void forgetPlatformRequest();

// The environment for the programs started from here (the volume control): the program's own,
// without what prepareEnvironment() set for this program alone.
QProcessEnvironment childEnvironment();

// The language of the window and of Qt's own texts.
enum class Language { Japanese, English };

// Japanese under a Japanese locale and under C/POSIX (the source texts), English under any other.
// The locale's first language for messages decides: LANGUAGE, else LC_ALL, LC_MESSAGES or LANG,
// as Qt reads them into QLocale::system().
Language languageOf(const QLocale& locale);

// The program's texts and Qt's own (the file dialog, Yes and No, OK and Cancel) in language, by
// translators owned by owner. Returns false when a catalogue cannot be loaded: Qt's Japanese may
// not be installed, and its texts then stay English.
bool installTranslations(QObject* owner, Language language);

}  // namespace tunelet
