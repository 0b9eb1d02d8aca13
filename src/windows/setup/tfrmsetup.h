#pragma once

#include <QDialog>

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;

namespace tunelet {

namespace platform {
class Dialogs;
}
class TfrmMain;
class TfrmAbout;

// The Setup window: every stored setting in one place. It keeps no state of its own; it loads
// from and writes to the main window's state, through that window's public API.
class TfrmSetup : public QDialog {
    Q_OBJECT
  public:
    TfrmSetup(TfrmMain& frmMain, platform::Dialogs& dialogs);

    // The About window is created after this one.
    void setAboutWindow(TfrmAbout* frmAbout) { frmAbout_ = frmAbout; }

    static constexpr auto kFrontHint = QT_TR_NOOP("次の起動時から有効です");

    QGroupBox* rgpFileType = nullptr;
    QButtonGroup* rgpFileTypeItems = nullptr;
    QCheckBox* ckbContinue = nullptr;
    QCheckBox* ckbRepeat = nullptr;
    QPushButton* cmdOk = nullptr;
    QPushButton* cmdAbout = nullptr;
    QComboBox* dcbFind = nullptr;
    QCheckBox* chkAutoFind = nullptr;
    QCheckBox* chkAutoPlay = nullptr;
    QCheckBox* chkFront = nullptr;
    QCheckBox* ckbAllRepeat = nullptr;
    QLabel* Label1 = nullptr;

    // The radio group's item index: -1 when no item is chosen.
    [[nodiscard]] int fileTypeIndex() const;
    void setFileTypeIndex(int index);
    struct Drive {
        QString label;          // what the box shows
        QByteArray mountPoint;  // what Find searches
    };
    // The volumes mounted now, each shown by its label and mount point.
    static QList<Drive> mountedDrives();
    // Where the drive box takes its drives from, afresh at every showing: lister's drives (the
    // mounted volumes unless told otherwise), with firstChoice chosen at the first showing (the
    // volume of the folder the program started in unless told otherwise), and at later ones the
    // drive the box showed before, while it is still there.
    void listDrivesFrom(std::function<QList<Drive>()> lister, const QByteArray& firstChoice);

    void FormShow(QObject* Sender);
    void chkAutoFindClick(QObject* Sender);
    void chkFrontClick(QObject* Sender);
    void ckbContinueClick(QObject* Sender);
    void cmdOkClick(QObject* Sender);
    void cmdAboutClick(QObject* Sender);

    // Every showing runs FormShow first; the first one so before the native window exists, so
    // that the place is taken as the frame's: the window manager's frame is not known until then.
    void setVisible(bool visible) override;

  private:
    template <class Handler>
    void run(Handler handler, QObject* sender);
    void layoutControls();
    void listDrives();

    TfrmMain& frmMain_;
    TfrmAbout* frmAbout_ = nullptr;
    std::function<QList<Drive>()> driveLister_;
    QByteArray firstDrive_;
    platform::Dialogs& dialogs_;
};

}  // namespace tunelet
