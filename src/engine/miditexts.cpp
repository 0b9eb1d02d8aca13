#include "engine/miditexts.h"

#include "engine/tempomap.h"
#include "platform/textencoding.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <utility>

namespace tunelet::media {

namespace {

constexpr std::uint8_t kText = 0x01;
constexpr std::uint8_t kCopyright = 0x02;
constexpr std::uint8_t kTrackName = 0x03;
constexpr std::uint8_t kLyric = 0x05;
constexpr std::uint8_t kLastTextType = 0x07;  // cue point; instrument names and markers between

// XF's information lines: "XFhd:date:country:genre:beat:instrument:vocal type:composer:lyricist:
// arranger:performer:programmer:keywords" and "XFln:language:song name:composer:lyricist:arranger:
// performer:programmer"; "-" stands for none.
struct XfField {
    int header = -1;
    int language = -1;
};
constexpr XfField kXfTitle{-1, 2};
constexpr XfField kXfComposer{7, 3};
constexpr XfField kXfLyricist{8, 4};
constexpr XfField kXfPerformer{10, 6};

QString xfField(const QStringList& fields, int index) {
    if (index < 0 || index >= fields.size()) {
        return {};
    }
    const QString value = fieldText(fields[index]);
    return value == QLatin1String("-") ? QString() : value;
}

// The track with most events counted; -1 for none.
int busiest(const std::map<int, int>& counts) {
    const auto most =
        std::max_element(counts.begin(), counts.end(),
                         [](const auto& a, const auto& b) { return a.second < b.second; });
    return most == counts.end() ? -1 : most->first;
}

// A .kar file's header lines and XF's information lines are not words.
bool isHeader(const QString& text) {
    return text.startsWith(QLatin1Char('@')) || text.startsWith(QLatin1String("XFhd:")) ||
           text.startsWith(QLatin1String("XFln:"));
}

QString firstOf(std::initializer_list<QString> candidates) {
    for (const QString& candidate : candidates) {
        if (!candidate.isEmpty()) {
            return candidate;
        }
    }
    return {};
}

}  // namespace

void MidiTexts::add(int track, std::int64_t tick, std::uint8_t metaType, QByteArrayView data) {
    if (metaType < kText || metaType > kLastTextType ||
        events_.size() >= static_cast<std::size_t>(kMaxEvents) || bytes_.size() >= kMaxBytes) {
        return;
    }
    const qsizetype length =
        std::min<qsizetype>({data.size(), qsizetype{kMaxEventBytes}, kMaxBytes - bytes_.size()});
    events_.push_back({tick, bytes_.size(), static_cast<int>(length), track, metaType});
    bytes_.append(data.first(length));
}

std::vector<MidiTexts::Decoded> MidiTexts::decodeAll() const {
    const platform::TextEncoding encoding = platform::detectTextEncoding(bytes_);
    // One decoder for each track's stream of each kind, which takes its events in order.
    std::map<std::pair<int, std::uint8_t>, platform::TextDecoder> streams;
    std::vector<Decoded> decoded;
    decoded.reserve(events_.size());
    for (const Event& e : events_) {
        auto stream = streams.try_emplace({e.track, e.type}, encoding).first;
        decoded.push_back(
            {e.tick, e.track, e.type,
             stream->second.decode(QByteArrayView(bytes_).sliced(e.begin, e.length))});
    }
    return decoded;
}

FileTexts MidiTexts::read(const TempoMap& tempoMap) const {
    const std::vector<Decoded> decoded = decodeAll();
    QString firstTrackName;
    QString copyright;
    QStringList karaokeTitles;  // "@T" lines: the title, the author, the copyright
    bool softKaraoke = false;
    QStringList xfHeader;
    QStringList xfLanguage;
    std::map<int, int> textCounts;   // per track, the text events that are not headers
    std::map<int, int> lyricCounts;  // per track, the lyric events
    for (const Decoded& d : decoded) {
        if (d.type == kTrackName && d.track == 0 && firstTrackName.isEmpty()) {
            firstTrackName = fieldText(d.text);
        } else if (d.type == kCopyright && copyright.isEmpty()) {
            copyright = fieldText(d.text);
        } else if (d.type == kLyric) {
            ++lyricCounts[d.track];
        } else if (d.type == kText) {
            if (d.text.startsWith(QLatin1String("@K"))) {
                softKaraoke = true;
            } else if (d.text.startsWith(QLatin1String("@T"))) {
                softKaraoke = true;
                karaokeTitles << fieldText(d.text.mid(2));
            } else if (d.text.startsWith(QLatin1String("XFhd:"))) {
                xfHeader = d.text.split(QLatin1Char(':'));
            } else if (d.text.startsWith(QLatin1String("XFln:"))) {
                xfLanguage = d.text.split(QLatin1Char(':'));
            } else if (!isHeader(d.text)) {
                ++textCounts[d.track];
            }
        }
    }

    FileTexts texts;
    const auto xf = [&](XfField field) {
        return firstOf({xfField(xfLanguage, field.language), xfField(xfHeader, field.header)});
    };
    texts.title = firstOf({xf(kXfTitle), karaokeTitles.value(0), firstTrackName});
    texts.artist = firstOf({xf(kXfPerformer), karaokeTitles.value(1)});
    texts.composer = xf(kXfComposer);
    texts.lyricist = xf(kXfLyricist);
    texts.copyright = firstOf({copyright, karaokeTitles.value(2)});

    // A .kar file's words are the text events of its words track; other files' the lyric events
    // of the track that has most of them.
    const int karaokeTrack = softKaraoke ? busiest(textCounts) : -1;
    const bool fromText = karaokeTrack >= 0;
    const int wordsTrack = fromText ? karaokeTrack : busiest(lyricCounts);
    LyricsBuilder words(fromText ? LyricsBuilder::Marks::SoftKaraoke
                                 : LyricsBuilder::Marks::LyricEvents);
    for (const Decoded& d : decoded) {
        if (d.track != wordsTrack || d.type != (fromText ? kText : kLyric) ||
            (fromText && isHeader(d.text))) {
            continue;
        }
        const double ms = std::min(tempoMap.msAt(d.tick), double{std::numeric_limits<int>::max()});
        words.add(static_cast<int>(std::lround(ms)), d.text);
    }
    texts.lyrics = words.take();
    return texts;
}

}  // namespace tunelet::media
