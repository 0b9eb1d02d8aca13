#include "engine/filetexts.h"

#include "platform/textencoding.h"

namespace tunelet::media {

QString fieldText(const QString& decoded) {
    // Cut before it is made plain: a hostile field costs no more than a long one.
    QString line = platform::plainLine(decoded.left(FileTexts::kMaxFieldChars * 2));
    if (line.size() > FileTexts::kMaxFieldChars) {
        line.truncate(FileTexts::kMaxFieldChars);
        if (line.back().isHighSurrogate()) {
            line.chop(1);
        }
    }
    return line;
}

FileTexts decodeFields(const TextFields& fields) {
    const QByteArray* all[] = {&fields.title, &fields.artist, &fields.composer, &fields.lyricist,
                               &fields.copyright};
    QByteArray together;
    for (const QByteArray* field : all) {
        together += *field;
    }
    const platform::TextEncoding encoding = platform::detectTextEncoding(together);
    const auto decode = [encoding](const QByteArray& bytes) {
        return fieldText(platform::TextDecoder(encoding).decode(bytes));
    };
    FileTexts texts;
    texts.title = decode(fields.title);
    texts.artist = decode(fields.artist);
    texts.composer = decode(fields.composer);
    texts.lyricist = decode(fields.lyricist);
    texts.copyright = decode(fields.copyright);
    return texts;
}

}  // namespace tunelet::media
