#pragma once

#include <QtGlobal>

namespace tunelet::media::messages {

// Texts of the errors the engine throws, translated where they are thrown (tr() below). They end
// without a full stop: the error box adds one.
inline constexpr const char* kContext = "tunelet::media";
inline constexpr const char* kNoDeviceOpen =
    QT_TRANSLATE_NOOP("tunelet::media", "No MCI device open");
inline constexpr const char* kFileNotFound =
    QT_TRANSLATE_NOOP("tunelet::media", "ファイルが見つかりません");
inline constexpr const char* kNoPermission =
    QT_TRANSLATE_NOOP("tunelet::media", "ファイルを開く権限がありません");
inline constexpr const char* kNotRegularFile =
    QT_TRANSLATE_NOOP("tunelet::media", "ファイルではないため再生できません");
inline constexpr const char* kCannotRead =
    QT_TRANSLATE_NOOP("tunelet::media", "ファイルを読み込めません");
inline constexpr const char* kNoAnswer =
    QT_TRANSLATE_NOOP("tunelet::media", "ファイルが応答しません");
inline constexpr const char* kNotPlayable =
    QT_TRANSLATE_NOOP("tunelet::media", "再生できない形式のファイルです");
inline constexpr const char* kTooManyChannels =
    QT_TRANSLATE_NOOP("tunelet::media", "チャンネル数が多すぎるため再生できません");
inline constexpr const char* kNoSoundDevice =
    QT_TRANSLATE_NOOP("tunelet::media", "サウンド デバイスを開けません");
inline constexpr const char* kNoSoundFont = QT_TRANSLATE_NOOP(
    "tunelet::media", "SoundFont がインストールされていないため MIDI を再生できません");
// A SoundFont the user named: its file's name, then why it cannot be used (one of the reasons
// below or above).
inline constexpr const char* kSoundFontUnusable =
    QT_TRANSLATE_NOOP("tunelet::media", "SoundFont「%1」を使えません: %2");
inline constexpr const char* kNotAFile =
    QT_TRANSLATE_NOOP("tunelet::media", "ファイルではありません");
inline constexpr const char* kEmptyFile = QT_TRANSLATE_NOOP("tunelet::media", "ファイルが空です");
inline constexpr const char* kNotSoundFont =
    QT_TRANSLATE_NOOP("tunelet::media", "SoundFont (SF2、SF3、DLS) のファイルではありません");
inline constexpr const char* kTruncatedFile =
    QT_TRANSLATE_NOOP("tunelet::media", "ファイルが途中で切れています");
inline constexpr const char* kDamagedSoundFont =
    QT_TRANSLATE_NOOP("tunelet::media", "ファイルが壊れているか、読み込めない形式です");
inline constexpr const char* kNoAudioModule = QT_TRANSLATE_NOOP(
    "tunelet::media", "音声モジュール (libtunelet_audio.so) を読み込めないため再生できません");
inline constexpr const char* kSynthFailed =
    QT_TRANSLATE_NOOP("tunelet::media", "MIDI シンセサイザーを準備できません");

// An export's target: its path, then (for the second) the system's or the encoder's reason.
inline constexpr const char* kTargetExists =
    QT_TRANSLATE_NOOP("tunelet::media", "%1 はすでにあるため書き出しません");
inline constexpr const char* kCannotWriteTarget =
    QT_TRANSLATE_NOOP("tunelet::media", "%1 に書き込めません: %2");

// Why a file could not be opened, by the system's error number: a refusal is not a missing file.
const char* openFailure(int error);

// The message as the user sees it: through the translation machinery.
QString text(const char* message);

// Throws tunelet::Error with the message.
[[noreturn]] void fail(const char* message);

}  // namespace tunelet::media::messages
