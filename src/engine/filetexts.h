#pragma once

#include "engine/lyrics.h"

#include <QByteArray>
#include <QString>

namespace tunelet::media {

// What a file says of itself, decoded and plain (see platform/textencoding.h): empty where it
// says nothing. Read with the file when it is opened or prepared; immutable, shared between
// threads freely.
struct FileTexts {
    // The longest a name or notice is kept, in characters.
    static constexpr int kMaxFieldChars = 1024;

    QString title;
    QString artist;
    QString composer;
    QString lyricist;
    QString copyright;
    Lyrics lyrics;
};

// The same fields as the file holds them, in its own encoding.
struct TextFields {
    QByteArray title;
    QByteArray artist;
    QByteArray composer;
    QByteArray lyricist;
    QByteArray copyright;
};

// Decodes the fields, deciding their encoding from all of them together.
FileTexts decodeFields(const TextFields& fields);

// A field's text as it is kept: one plain line of at most kMaxFieldChars.
QString fieldText(const QString& decoded);

}  // namespace tunelet::media
