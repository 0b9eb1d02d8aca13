#include "windows/volume/volumewindow.h"

#include "transport/transport.h"
#include "windows/common/windowstyle.h"
#include "windows/main/tfrmmain.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>

#include <utility>

namespace tunelet {

VolumeWindow::VolumeWindow(TfrmMain& frmMain)
    : QDialog(&frmMain, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::WindowCloseButtonHint),
      frmMain_(frmMain) {
    setObjectName(QStringLiteral("frmVolume"));
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(tr("Tunelet <VOLUME>"));
    setWindowIcon(programIcon());
    setFont(windowFont());
    setFixedSize(225, 64);

    caption = makeCaptionLabel(this, tr("音量"));
    slider = new QSlider(Qt::Horizontal, this);
    slider->setRange(0, TfrmMain::kFullVolume);
    slider->setPageStep(10);
    slider->setAccessibleName(caption->text());
    caption->setBuddy(slider);
    valueText = new QLabel(this);
    valueText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    okButton = new QPushButton(QStringLiteral("&OK"), this);
    okButton->setDefault(true);
    okButton->setAccessibleName(QStringLiteral("OK"));
    caption->setGeometry(2, 10, 57, 17);
    slider->setGeometry(64, 10, 112, 17);
    valueText->setGeometry(178, 10, 39, 17);
    okButton->setGeometry(80, 40, 65, 17);
    for (auto [widget, name] : {std::pair<QWidget*, const char*>{caption, "caption"},
                                {slider, "slider"},
                                {valueText, "valueText"},
                                {okButton, "okButton"}}) {
        widget->setObjectName(QLatin1StringView(name));
    }
    showVolume();

    connect(slider, &QSlider::valueChanged, this, &VolumeWindow::volumeMoved);
    // A drag is heard as it goes and stored once, where it ends.
    connect(slider, &QSlider::sliderReleased, this,
            [this] { frmMain_.runGuarded([this] { frmMain_.setVolume(slider->value()); }); });
    connect(&frmMain_.transport(), &Transport::volumeChanged, this, &VolumeWindow::showVolume);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
}

void VolumeWindow::setVisible(bool visible) {
    if (visible && !isVisible()) {
        setStayOnTop(this, frmMain_.front() == 1);
        move(framePlace(&frmMain_));
        showVolume();
    }
    QDialog::setVisible(visible);
}

void VolumeWindow::showVolume() {
    const QSignalBlocker quiet(slider);
    slider->setValue(frmMain_.volume());
    //: %1 is the volume in percent of full.
    valueText->setText(tr("%1 %").arg(frmMain_.volume()));
}

void VolumeWindow::volumeMoved(int percent) {
    frmMain_.runGuarded([this, percent] {
        if (slider->isSliderDown()) {
            frmMain_.hearVolume(percent);
        } else {
            frmMain_.setVolume(percent);
        }
    });
}

}  // namespace tunelet
