// The texts inside files. The input is read three ways: as a MIDI file, whose text events make a
// title, notices and words in time; as the fields of a file's information; and as syllables (cut
// at its NUL bytes, 100 ms apart) read with each kind of mark. Whatever comes out is plain (no
// control or bidirectional character), within its bounds, and the words answer every position
// consistently: the sung part within its line, the next change after the position asked about.
#include "engine/filetexts.h"
#include "engine/lyrics.h"
#include "engine/midifile.h"
#include "platform/error.h"
#include "platform/textencoding.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

using tunelet::media::FileTexts;
using tunelet::media::Lyrics;
using tunelet::media::LyricsBuilder;

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "texts_fuzz: %s\n", what);
    std::abort();
}

void checkPlain(const QString& text, qsizetype maxChars) {
    if (text.size() > maxChars) {
        fail("a text is longer than its bound");
    }
    if (std::any_of(text.begin(), text.end(),
                    [](QChar c) { return tunelet::platform::isHiddenCharacter(c.unicode()); })) {
        fail("a text keeps a control or bidirectional character");
    }
}

void checkFields(const FileTexts& texts) {
    for (const QString* field :
         {&texts.title, &texts.artist, &texts.composer, &texts.lyricist, &texts.copyright}) {
        checkPlain(*field, FileTexts::kMaxFieldChars);
        if (field->startsWith(QLatin1Char(' ')) || field->endsWith(QLatin1Char(' '))) {
            fail("a field begins or ends with a space");
        }
    }
}

void checkLyrics(const Lyrics& lyrics) {
    int previousMs = 0;
    const auto& lines = lyrics.lines();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Lyrics::Line& line = lines[i];
        checkPlain(line.text, Lyrics::kMaxLineChars);
        if (line.text.isEmpty() || line.syllables.empty() || line.syllables.front().begin != 0) {
            fail("a line is empty or does not begin with a syllable");
        }
        for (const Lyrics::Syllable& syllable : line.syllables) {
            if (syllable.startMs < previousMs || syllable.begin >= line.text.size()) {
                fail("syllables are out of time order or past their line");
            }
            previousMs = syllable.startMs;
            for (const int at : {syllable.startMs - 1, syllable.startMs}) {
                const int current = lyrics.lineAt(at);
                const std::size_t following =
                    current < 0 ? 0 : static_cast<std::size_t>(current) + 1;
                if ((current >= 0 && lines[following - 1].startMs() > at) ||
                    (following < lines.size() && lines[following].startMs() <= at)) {
                    fail("the line sung is not the last begun");
                }
                const int sung = lyrics.sungLength(current, at);
                if (sung < 0 || (current >= 0 && sung > lines[following - 1].text.size())) {
                    fail("the sung part passes its line");
                }
                const auto next = lyrics.nextChangeAfter(at);
                if (next && *next <= at) {
                    fail("the next change is not after the position");
                }
            }
        }
    }
    (void)lyrics.asText(4096);
}

struct Fixture {
    int argc = 1;
    char name[8] = "fuzz";
    char* argv[2] = {name, nullptr};
    QCoreApplication app{argc, argv};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Fixture fixture;
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    try {
        const tunelet::media::MidiFile file = tunelet::media::MidiFile::parse(bytes);
        checkFields(*file.texts());
        checkLyrics(file.texts()->lyrics);
    } catch (const tunelet::Error&) {
    }

    const QList<QByteArray> pieces = bytes.split('\0');
    tunelet::media::TextFields fields;
    QByteArray* targets[] = {&fields.title, &fields.artist, &fields.composer, &fields.lyricist,
                             &fields.copyright};
    for (qsizetype i = 0; i < std::min<qsizetype>(pieces.size(), std::size(targets)); ++i) {
        *targets[i] = pieces[i];
    }
    checkFields(tunelet::media::decodeFields(fields));

    const tunelet::platform::TextEncoding encoding = tunelet::platform::detectTextEncoding(bytes);
    for (const auto marks :
         {LyricsBuilder::Marks::SoftKaraoke, LyricsBuilder::Marks::LyricEvents}) {
        LyricsBuilder builder(marks);
        tunelet::platform::TextDecoder decoder(encoding);
        int timeMs = 0;
        for (const QByteArray& piece : pieces) {
            builder.add(timeMs += 100, decoder.decode(piece));
        }
        checkLyrics(builder.take());
    }
    return 0;
}
