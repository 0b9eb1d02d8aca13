#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

namespace tunelet {

namespace platform {
class Dialogs;
}
class TfrmMain;

// The About window: name, version, where to send comments. It changes nothing.
class TfrmAbout : public QDialog {
    Q_OBJECT
  public:
    TfrmAbout(TfrmMain& frmMain, platform::Dialogs& dialogs);

    QFrame* Panel1 = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label5 = nullptr;
    QPushButton* cmdOk = nullptr;

    void FormShow(QObject* Sender);
    void cmdOkClick(QObject* Sender);

    // Every showing runs FormShow first; the first one so before the native window exists, so
    // that the place is taken as the frame's: the window manager's frame is not known until then.
    void setVisible(bool visible) override;

  private:
    TfrmMain& frmMain_;
    platform::Dialogs& dialogs_;
};

}  // namespace tunelet
