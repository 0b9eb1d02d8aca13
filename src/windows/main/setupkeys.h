#pragma once

// The names of setup.ini: its one section and every key the program reads or writes.
namespace tunelet::setupkeys {

inline constexpr auto kSection = "SETUP";

inline constexpr auto kTop = "TOP";  // the window frame's place
inline constexpr auto kLeft = "LEFT";
inline constexpr auto kFileType = "FTYPE";  // what Find looks for
inline constexpr auto kContinue = "CPLY";   // the play modes
inline constexpr auto kRepeat = "RPLY";
inline constexpr auto kAllRepeat = "ARPLY";
inline constexpr auto kOpenDir = "DIR";  // where the Open dialog starts
inline constexpr auto kAutoFind = "FAUTO";
inline constexpr auto kAutoPlay = "PAUTO";
inline constexpr auto kFront = "FRONT";  // stay on top
inline constexpr auto kSoundFont = "SOUNDFONT";
inline constexpr auto kVolume = "VOLUME";  // percent of full, linear
inline constexpr auto kLoops = "LOOPS";    // how many times a MIDI file's loop plays
// The lyrics window's place: its frame's corner and the size within the frame.
inline constexpr auto kLyricsLeft = "LYRICSLEFT";
inline constexpr auto kLyricsTop = "LYRICSTOP";
inline constexpr auto kLyricsWidth = "LYRICSWIDTH";
inline constexpr auto kLyricsHeight = "LYRICSHEIGHT";

}  // namespace tunelet::setupkeys
