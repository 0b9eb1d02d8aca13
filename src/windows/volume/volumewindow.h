#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QSlider;

namespace tunelet {

class TfrmMain;

// The player's volume on a slider, for a desktop with no mixer to start: the same volume the
// desktop's media controls set. It keeps nothing of its own: it shows the main window's volume,
// follows its changes and sets it through the window's public API, storing it when the user lets
// go. A child of the main window that does not keep the program running; placed and kept on top
// at every showing as the Setup window is.
class VolumeWindow : public QDialog {
    Q_OBJECT
  public:
    explicit VolumeWindow(TfrmMain& frmMain);

    QLabel* caption = nullptr;
    QSlider* slider = nullptr;  // percent of full
    QLabel* valueText = nullptr;
    QPushButton* okButton = nullptr;

    void setVisible(bool visible) override;

  private:
    void showVolume();
    void volumeMoved(int percent);

    TfrmMain& frmMain_;
};

}  // namespace tunelet
