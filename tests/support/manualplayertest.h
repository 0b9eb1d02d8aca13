#pragma once

#include "engine/manualclockoutput.h"
#include "engine/mediaplayer.h"
#include "support/media_fixtures.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tunelet::testing {

// A player on the manual clock, a temporary folder for its files and a count of its notices:
// where most of the engine's tests start.
class ManualPlayerTest : public ::testing::Test {
  protected:
    void SetUp() override;

    // The bytes of the path of name in the folder, as the player takes them.
    [[nodiscard]] QByteArray path(const QString& name) const;
    // Writes the file into the folder; returns its path.
    QByteArray write(const QString& name, const QByteArray& bytes);
    QByteArray writeWav(const QString& name, int rateHz, int channels,
                        const std::vector<float>& samples, bool asFloat = false);
    void open(const QByteArray& path);
    // Notices delivered once the event loop has run.
    int notices();

    QTemporaryDir dir_;
    media::ManualClockOutput* clock_ = nullptr;
    std::unique_ptr<media::MediaPlayer> player_;
    int notices_ = 0;
};

}  // namespace tunelet::testing
