#pragma once

#include <QByteArray>
#include <QString>

namespace tunelet::media {

// The environment variable naming a SoundFont for the programs started with it.
inline constexpr const char* kSoundFontVariable = "TUNELET_SOUNDFONT";

// The SoundFont MIDI files play with: the one given for this run (--soundfont), else the
// environment's, else the one stored in setup.ini; empty (the system's) when none is.
QByteArray soundFontInForce(const QByteArray& option, const QByteArray& variable,
                            const QByteArray& stored);

// Whether the file at path can be a SoundFont that FluidSynth loads: an SF2 or SF3 ("sfbk") or a
// DLS, as its RIFF header says, with the sizes it claims held against the file's own. Reads a few
// dozen bytes whatever the file's size, and never waits on a pipe or device. Throws
// tunelet::Error naming the file and why it cannot be used.
void checkSoundFontFile(const QByteArray& path);

// Throws tunelet::Error: the SoundFont at path cannot be used, for reason (a message of
// messages.h).
[[noreturn]] void failSoundFont(const QByteArray& path, const char* reason);

// What failSoundFont() says, for comparing.
QString soundFontFailure(const QByteArray& path, const char* reason);

}  // namespace tunelet::media
