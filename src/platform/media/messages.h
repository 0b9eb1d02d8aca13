#pragma once

namespace tunelet::media::messages {

// Texts of the errors the engine throws; shown to the user as they are.
inline constexpr const char* kNoDeviceOpen = "No MCI device open";
inline constexpr const char* kFileNotFound = "ファイルが見つかりません。";
inline constexpr const char* kNotRegularFile = "ファイルではないため再生できません。";
inline constexpr const char* kCannotRead = "ファイルを読み込めません。";
inline constexpr const char* kNotPlayable = "再生できない形式のファイルです。";
inline constexpr const char* kNoSoundDevice = "サウンド デバイスを開けません。";
inline constexpr const char* kNoSoundFont =
    "SoundFont がインストールされていないため MIDI を再生できません。";
inline constexpr const char* kBadSoundFont = "SoundFont を読み込めません。";
inline constexpr const char* kNoAudioModule =
    "音声モジュール (libtunelet_audio.so) を読み込めないため再生できません。";
inline constexpr const char* kSynthFailed = "MIDI シンセサイザーを準備できません。";

}  // namespace tunelet::media::messages
