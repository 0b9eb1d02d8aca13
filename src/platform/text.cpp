#include "platform/text.h"

#include "platform/textencoding.h"

#include <algorithm>
#include <optional>

namespace tunelet::platform {

bool isUtf8(const QByteArray& bytes) {
    // Checked without decoding: a Find asks this of every file it lists.
    return QByteArrayView(bytes).isValidUtf8();
}

QString decodeName(const QByteArray& bytes) {
    // Most names are ASCII, where every decoding agrees: no decoder need be set up for them.
    if (!bytes.isEmpty() && std::all_of(bytes.cbegin(), bytes.cend(), [](char c) {
            return static_cast<unsigned char>(c) < 0x80;
        })) {
        return QString::fromLatin1(bytes);
    }
    if (auto text = decodeStrictly(bytes, TextEncoding::Utf8)) {
        return *text;
    }
    if (auto text = decodeStrictly(bytes, TextEncoding::ShiftJis)) {
        return *text;
    }
    return QString::fromUtf8(bytes);  // invalid sequences become U+FFFD
}

QByteArray encodeName(const QString& text) {
    return text.toUtf8();
}

QByteArray displayName(const QByteArray& fileName) {
    // The one extension of a playable file that is not four characters long: cut by position,
    // "Song.midi" would show as "Song." and a rename would lose its dot.
    constexpr qsizetype kMidiExtension = 5;
    if (fileName.size() >= kMidiExtension &&
        fileName.right(kMidiExtension).compare(".midi", Qt::CaseInsensitive) == 0) {
        return fileName.left(fileName.size() - kMidiExtension);
    }
    if (!isUtf8(fileName)) {
        return fileName.size() < 4 ? fileName : fileName.left(fileName.size() - 4);
    }
    // Step back over four characters: a UTF-8 character starts at a byte that is not 10xxxxxx.
    qsizetype end = fileName.size();
    for (int chars = 0; chars < 4; ++chars) {
        if (end == 0) {
            return fileName;
        }
        --end;
        while (end > 0 && (static_cast<unsigned char>(fileName[end]) & 0xC0) == 0x80) {
            --end;
        }
    }
    return fileName.left(end);
}

}  // namespace tunelet::platform
