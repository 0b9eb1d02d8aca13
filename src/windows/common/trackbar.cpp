#include "windows/common/trackbar.h"

#include <QSignalBlocker>

namespace tunelet {

TrackBar::TrackBar(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
    setMinimum(0);
    setMaximum(10);  // the range is set per track
    setSingleStep(1);
    setTickPosition(QSlider::NoTicks);
    connect(this, &QSlider::valueChanged, this, [this] { emit userMoved(); });
}

void TrackBar::setPosition(int position) {
    const QSignalBlocker blocker(this);
    setValue(position);
}

void TrackBar::setMax(int maximum) {
    const QSignalBlocker blocker(this);
    setMaximum(maximum);
}

}  // namespace tunelet
