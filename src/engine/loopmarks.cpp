#include "engine/loopmarks.h"

#include "engine/tempomap.h"

#include <algorithm>
#include <limits>

namespace tunelet::media {

namespace {
constexpr double kShortestLoopMs = 1.0;

// The marks are ASCII, matched as whole texts: a byte of them inside a longer text (a Shift-JIS
// character's second byte may be "[" or "]") is no mark.
QByteArrayView trimmed(QByteArrayView text) {
    const auto blank = [](char c) {
        return c == ' ' || c == '\t' || c == '\0' || c == '\r' || c == '\n';
    };
    while (!text.isEmpty() && blank(text.front())) {
        text = text.sliced(1);
    }
    while (!text.isEmpty() && blank(text.back())) {
        text.chop(1);
    }
    return text;
}

bool sameLetters(QByteArrayView text, QByteArrayView word) {
    return text.compare(word, Qt::CaseInsensitive) == 0;
}
}  // namespace

void LoopMarks::takeMeta(std::int64_t tick, std::uint8_t type, QByteArrayView data) {
    if (type != kMetaText && type != kMetaMarker) {
        return;
    }
    const QByteArrayView text = trimmed(data);
    const bool marker = type == kMetaMarker;
    if (sameLetters(text, "loopStart") || (marker && text == "[")) {
        startTick_ = std::min(startTick_.value_or(tick), tick);
    } else if (sameLetters(text, "loopEnd") || (marker && text == "]")) {
        endTicks_.push_back(tick);
    }
}

void LoopMarks::takeController(std::int64_t tick, std::uint8_t controller) {
    if (controller == kLoopController) {
        startTick_ = std::min(startTick_.value_or(tick), tick);
    }
}

std::optional<LoopSpan> LoopMarks::span(const TempoMap& tempoMap, double songEndMs) const {
    if (!startTick_) {
        return std::nullopt;
    }
    std::int64_t endTick = std::numeric_limits<std::int64_t>::max();
    for (const std::int64_t tick : endTicks_) {
        if (tick >= *startTick_) {
            endTick = std::min(endTick, tick);
        }
    }
    LoopSpan loop;
    loop.startMs = tempoMap.msAt(*startTick_);
    loop.endMs = endTick == std::numeric_limits<std::int64_t>::max()
                     ? songEndMs
                     : std::min(tempoMap.msAt(endTick), songEndMs);
    if (loop.endMs - loop.startMs < kShortestLoopMs) {
        return std::nullopt;
    }
    return loop;
}

}  // namespace tunelet::media
