#include "platform/text.h"

#include <QStringDecoder>

#include <algorithm>
#include <optional>

#include <iconv.h>

namespace tunelet::platform {

namespace {

// Shift-JIS through the C library's converter, which carries CP932 on every glibc system.
std::optional<QString> fromCp932(const QByteArray& bytes) {
    iconv_t cd = ::iconv_open("UTF-8", "CP932");
    // iconv_open's failure value is (iconv_t)-1: there is no other way to compare with it.
    if (cd == reinterpret_cast<iconv_t>(-1)) {  // NOLINT(performance-no-int-to-ptr)
        return std::nullopt;
    }
    QByteArray in = bytes;
    QByteArray out(bytes.size() * 4 + 4, '\0');
    char* inPtr = in.data();
    size_t inLeft = static_cast<size_t>(in.size());
    char* outPtr = out.data();
    size_t outLeft = static_cast<size_t>(out.size());
    const size_t rc = ::iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    ::iconv_close(cd);
    if (rc == static_cast<size_t>(-1) || inLeft != 0) {
        return std::nullopt;
    }
    out.truncate(out.size() - static_cast<qsizetype>(outLeft));
    return QString::fromUtf8(out);
}

// The text when bytes are valid UTF-8, decoded once.
std::optional<QString> fromStrictUtf8(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        return std::nullopt;
    }
    return text;
}

}  // namespace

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
    if (auto text = fromStrictUtf8(bytes)) {
        return *text;
    }
    if (auto text = fromCp932(bytes)) {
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
