#pragma once

#include "engine/filetexts.h"

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>
#include <vector>

namespace tunelet::media {

class TempoMap;

// The text meta events of a MIDI file (FF 01 to FF 07), gathered as its chunks are read, and what
// they say: the title (the first track's name, a Soft Karaoke "@T" line, an XF song name), the
// artist, composer and lyricist where the file names them, the copyright notice, and the words in
// time (a .kar file's text events, else the lyric events of the track that has most). All of one
// file's texts are decoded in the one encoding their bytes together read as; each track's stream
// of one kind is decoded as a whole, so a character may be split between two events, and the
// marks of the words are read only once decoded.
//
// Bounded: an event's first kMaxEventBytes, the first kMaxEvents events and kMaxBytes in all.
class MidiTexts {
  public:
    static constexpr int kMaxEventBytes = 4096;
    static constexpr int kMaxEvents = 200000;
    static constexpr qsizetype kMaxBytes = 1024 * 1024;

    // Takes the meta event if it is a text; track counts the chunks read, from 0.
    void add(int track, std::int64_t tick, std::uint8_t metaType, QByteArrayView data);
    // What they say, their ticks timed by tempoMap.
    [[nodiscard]] FileTexts read(const TempoMap& tempoMap) const;

  private:
    struct Event {
        std::int64_t tick = 0;
        qsizetype begin = 0;  // in bytes_
        int length = 0;
        int track = 0;
        std::uint8_t type = 0;
    };
    struct Decoded {
        std::int64_t tick = 0;
        int track = 0;
        std::uint8_t type = 0;
        QString text;
    };
    [[nodiscard]] std::vector<Decoded> decodeAll() const;

    std::vector<Event> events_;
    QByteArray bytes_;  // every event's bytes, one after another
};

}  // namespace tunelet::media
