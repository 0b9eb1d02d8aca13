#pragma once

#include <QByteArray>

namespace tunelet::platform {

// The folder of the running program file, ending in "/".
QByteArray programDir();

// The current folder, as bytes.
QByteArray currentDir();

// The user's home folder: $HOME when it is an absolute path, else the password database's.
QByteArray homeDir();

// Where the install puts the program's own files (the audio module, the installed marker) for a
// program in programDir, ending in "/". Found from the program's place, so the tree can move.
QByteArray installedLibraryDir(const QByteArray& programDir);

// True for a copy that cmake --install put in place: the install leaves a marker in the library
// folder. A copy run from its own folder (a build tree, an unpacked copy) has none.
bool isInstalledCopy(const QByteArray& programDir);

}  // namespace tunelet::platform
