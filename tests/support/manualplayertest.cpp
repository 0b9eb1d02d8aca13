/*
 * Sets up a media player whose output is a manually driven clock, and writes its input files into
 * a temporary folder. SetUp runs before each test and wires the player's notify signal to a
 * counter, which notices() reads after letting the event loop run.
 */
#include "support/manualplayertest.h"

#include <QCoreApplication>
#include <QFile>
#include <QObject>

namespace tunelet::testing {

void ManualPlayerTest::SetUp() {
    ASSERT_TRUE(dir_.isValid());
    // The raw pointer is taken before the move, since the player then owns the output.
    auto output = std::make_unique<media::ManualClockOutput>();
    clock_ = output.get();
    player_ = std::make_unique<media::MediaPlayer>(std::move(output));
    QObject::connect(player_.get(), &media::MediaPlayer::notify, [this] { ++notices_; });
}

QByteArray ManualPlayerTest::path(const QString& name) const {
    return QFile::encodeName(dir_.filePath(name));
}

QByteArray ManualPlayerTest::write(const QString& name, const QByteArray& bytes) {
    writeBytes(dir_.filePath(name), bytes);
    return path(name);
}

QByteArray ManualPlayerTest::writeWav(const QString& name, int rateHz, int channels,
                                      const std::vector<float>& samples, bool asFloat) {
    // Qualified because the member of the same name hides the free function.
    testing::writeWav(dir_.filePath(name), rateHz, channels, samples, asFloat);
    return path(name);
}

void ManualPlayerTest::open(const QByteArray& path) {
    player_->setFileName(path);
    player_->open();
}

int ManualPlayerTest::notices() {
    QCoreApplication::processEvents();
    return notices_;
}

}  // namespace tunelet::testing
