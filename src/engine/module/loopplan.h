#pragma once

#include "engine/loopmarks.h"

#include <cstdint>
#include <optional>

namespace tunelet::media {

// The frame at which ms milliseconds of a track begin at rateHz.
std::int64_t frameAtMs(double ms, int rateHz);

// How a MIDI file plays out in time: straight through, or its intro, then its loop a number of
// times, then the loop again as it fades out, over fadeFrames(), to silence at the end. Frames
// count along the play ("play frames"); place() says where each is in the file.
//
// A pass of the loop lasts the loop's length rounded to whole frames, so that every pass plays
// exactly the same events; the play's length in ms is taken from its frames. The passes are cut
// to what the 24-hour bound on a track's length leaves; when not one fits, the file plays
// straight.
class LoopPlan {
  public:
    static constexpr double kFadeMs = 8000.0;

    // Straight when loop is none or passes is 0 or less.
    LoopPlan(double fileLengthMs, const std::optional<LoopSpan>& loop, int passes, int rateHz);

    [[nodiscard]] bool loops() const { return passes_ > 0; }
    [[nodiscard]] int passes() const { return passes_; }
    [[nodiscard]] int lengthMs() const { return lengthMs_; }
    [[nodiscard]] std::int64_t endFrame() const { return endFrame_; }
    // The file's frames the loop plays, [loopStartFrame(), loopEndFrame()); a straight play has
    // no loop end before the file's.
    [[nodiscard]] std::int64_t loopStartFrame() const { return loopStartFrame_; }
    [[nodiscard]] std::int64_t loopEndFrame() const { return loopStartFrame_ + bodyFrames_; }

    struct Place {
        std::int64_t fileFrame = 0;
        std::int64_t passEnd = 0;  // the play frame at which the file goes back to the loop start
    };
    [[nodiscard]] Place place(std::int64_t playFrame) const;
    // The fade's gain at a play frame: 1 before the fade, falling in a straight line to 0 at the
    // end.
    [[nodiscard]] float gainAt(std::int64_t playFrame) const;
    [[nodiscard]] std::int64_t fadeStartFrame() const { return fadeStartFrame_; }

  private:
    int passes_ = 0;
    int lengthMs_ = 0;
    int rateHz_ = 0;
    std::int64_t endFrame_ = 0;
    std::int64_t loopStartFrame_ = 0;
    std::int64_t bodyFrames_ = 0;
    std::int64_t fadeStartFrame_ = 0;
};

}  // namespace tunelet::media
