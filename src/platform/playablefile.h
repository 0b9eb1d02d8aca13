#pragma once

#include <QByteArray>

namespace tunelet::platform {

// A regular file, after symbolic links, whose name ends in ".mid", ".midi", ".kar", ".rmi" (the
// names MIDI files go by) or ".wav", in any letter case: what may be listed when files come from
// outside the program.
bool isMidiOrWavFile(const QByteArray& path);

// Nothing is there by that name (or a folder on the way is missing): what a name from outside
// leads to when the file was moved or mistyped.
bool isMissing(const QByteArray& path);

// A name ending in ".sf2", ".sf3" or ".dls", in any letter case: a SoundFont, by its name alone.
bool hasSoundFontName(const QByteArray& path);

}  // namespace tunelet::platform
