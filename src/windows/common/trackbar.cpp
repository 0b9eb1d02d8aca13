#include "windows/common/trackbar.h"

#include "windows/common/announcer.h"

#include <QSignalBlocker>

namespace tunelet {

TrackBar::TrackBar(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
    setMinimum(0);
    setMaximum(10);  // the range is set per track
    // A step of one unit would move a millisecond a press.
    setSingleStep(1000);
    setPageStep(5000);
    setTickPosition(QSlider::NoTicks);
    connect(this, &QSlider::valueChanged, this, [this] {
        emit userMoved();
        if (!isSliderDown()) {
            speakPosition();
        }
    });
    connect(this, &QSlider::sliderReleased, this, &TrackBar::speakPosition);
}

void TrackBar::setPosition(int position) {
    const QSignalBlocker blocker(this);
    setValue(position);
}

void TrackBar::setMax(int maximum) {
    // A maximum below the current value pulls the value down with it, which would otherwise count
    // as a user's move.
    const QSignalBlocker blocker(this);
    setMaximum(maximum);
}

namespace {

// Part seconds are cut off, not rounded: 83999 ms gives "1:23", and 3723000 ms gives "1:02:03".
QString clockText(int ms) {
    const int seconds = ms / 1000;
    if (seconds >= 3600) {
        return QStringLiteral("%1:%2:%3")
            .arg(seconds / 3600)
            .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
            .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    }
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

}  // namespace

void TrackBar::speakPosition() {
    if (announcer_ != nullptr) {
        announcer_->say(timeText());
    }
}

QString TrackBar::timeText() const {
    return clockText(value()) + QStringLiteral(" / ") + clockText(maximum());
}

}  // namespace tunelet
