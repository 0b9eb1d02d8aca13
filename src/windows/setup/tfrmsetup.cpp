#include "windows/setup/tfrmsetup.h"

#include "platform/programdir.h"
#include "platform/text.h"
#include "platform/volumes.h"
#include "windows/about/tfrmabout.h"
#include "windows/common/accessibles.h"
#include "windows/common/guard.h"
#include "windows/common/labelledcombobox.h"
#include "windows/common/windowstyle.h"
#include "windows/main/setupkeys.h"
#include "windows/main/tfrmmain.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>

#include <algorithm>
#include <utility>

namespace tunelet {

namespace {

QCheckBox* makeCheckBox(QWidget* parent, const QString& caption) {
    auto* box = new QCheckBox(caption, parent);
    box->setAccessibleName(caption);
    return box;
}

}  // namespace

// Takes a pointer to one of this class's handlers, so the connections and setVisible share one
// guarded way of calling it.
template <class Handler>
void TfrmSetup::run(Handler handler, QObject* sender) {
    guarded(dialogs_, [&] { (this->*handler)(sender); });
}

TfrmSetup::TfrmSetup(TfrmMain& frmMain, platform::Dialogs& dialogs)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                           Qt::WindowCloseButtonHint),
      frmMain_(frmMain),
      driveLister_(&TfrmSetup::mountedDrives),
      firstDrive_(platform::volumeOf(platform::currentDir())),
      dialogs_(dialogs) {
    setObjectName(QStringLiteral("frmSetup"));
    installAccessibles();
    setWindowTitle(tr("Tunelet <SETUP>"));
    setWindowIcon(programIcon());
    setFont(windowFont());
    setModal(true);
    move(284, 112);

    // Created in tab order.
    rgpFileType = new QGroupBox(tr("ﾌｧｲﾙの検索"), this);
    rgpFileTypeItems = new QButtonGroup(rgpFileType);
    const QString items[] = {tr("MIDI ＆ WAV ﾌｧｲﾙを検索"), tr("MIDI ﾌｧｲﾙだけを検索"),
                             tr("WAV ﾌｧｲﾙだけを検索")};
    for (int i = 0; i < 3; ++i) {
        rgpFileTypeItems->addButton(new QRadioButton(items[i], rgpFileType), i);
    }
    ckbContinue = makeCheckBox(this, tr("連続再生をする"));
    ckbRepeat = makeCheckBox(this, tr("一曲リピート再生をする"));
    cmdOk = new QPushButton(tr("&OK"), this);
    cmdOk->setDefault(true);
    cmdOk->setAccessibleName(tr("OK"));
    cmdAbout = new QPushButton(tr("&About"), this);
    // With the focus, About takes Enter; elsewhere Enter presses OK.
    cmdAbout->setAutoDefault(true);
    cmdAbout->setAccessibleName(tr("About"));
    auto* drives = new LabelledComboBox(this);
    drives->speakThrough(frmMain_.announcer());
    dcbFind = drives;
    dcbFind->setAccessibleName(tr("検索するドライブ"));
    chkAutoFind = makeCheckBox(this, tr("起動したら自動的に検索する"));
    chkAutoPlay = makeCheckBox(this, tr("起動と同時に再生する"));
    chkAutoPlay->setEnabled(false);
    chkFront = makeCheckBox(this, tr("常に手前に表示する"));
    ckbAllRepeat = makeCheckBox(this, tr("全曲リピート再生をする"));
    Label1 = new QLabel(tr("検索するドライブ ："), this);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setBuddy(dcbFind);
    layoutControls();

    // A box's handler runs whenever its state changes, by a click or from code.
    connect(chkAutoFind, &QCheckBox::toggled, this,
            [this] { run(&TfrmSetup::chkAutoFindClick, chkAutoFind); });
    connect(chkFront, &QCheckBox::toggled, this,
            [this] { run(&TfrmSetup::chkFrontClick, chkFront); });
    connect(ckbContinue, &QCheckBox::toggled, this,
            [this] { run(&TfrmSetup::ckbContinueClick, ckbContinue); });
    connect(cmdOk, &QPushButton::clicked, this, [this] { run(&TfrmSetup::cmdOkClick, cmdOk); });
    connect(cmdAbout, &QPushButton::clicked, this,
            [this] { run(&TfrmSetup::cmdAboutClick, cmdAbout); });
}

void TfrmSetup::layoutControls() {
    rgpFileType->setGeometry(8, 8, 209, 65);
    // The items share the room below the caption evenly, so that the frame crosses none of them.
    const QRect room = rgpFileType->contentsRect();
    const int itemCount = static_cast<int>(rgpFileTypeItems->buttons().size());
    // Divides by the number of items, so the group must already have its buttons.
    const int rowPx = room.height() / itemCount;
    for (int i = 0; i < itemCount; ++i) {
        QAbstractButton* item = rgpFileTypeItems->button(i);
        // Never lower than the round mark, whose edges would be cut off.
        const int heightPx = std::max(
            rowPx, item->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorHeight, nullptr, item));
        // An item taller than its row is centred on it. With 48 pixels of room a row is 16; a mark
        // of 20 makes the item 20 high and starts it 2 pixels above its row, so it reaches 2
        // below.
        item->setGeometry(8, room.top() + i * rowPx - (heightPx - rowPx) / 2, 193, heightPx);
    }
    Label1->setGeometry(8, 80, 113, 17);
    dcbFind->setGeometry(120, 80, 89, 18);
    chkFront->setGeometry(8, 104, 209, 17);
    chkAutoFind->setGeometry(8, 120, 209, 17);
    chkAutoPlay->setGeometry(40, 136, 177, 17);
    ckbContinue->setGeometry(8, 152, 209, 17);
    ckbAllRepeat->setGeometry(8, 168, 209, 17);
    ckbRepeat->setGeometry(8, 184, 209, 17);
    cmdOk->setGeometry(16, 208, 97, 25);
    cmdAbout->setGeometry(120, 208, 89, 25);
}

// Gives -1 when no button is checked, the same value setFileTypeIndex takes to clear the group.
int TfrmSetup::fileTypeIndex() const {
    return rgpFileTypeItems->checkedId();
}

void TfrmSetup::setFileTypeIndex(int index) {
    // Out-of-range values are pulled in, so 7 selects the last item and -5 clears the group;
    // button() would return null for an id it does not have.
    index = std::clamp(index, -1, 2);
    if (index < 0) {
        // An exclusive group will not let its last checked button go.
        rgpFileTypeItems->setExclusive(false);
        for (QAbstractButton* button : rgpFileTypeItems->buttons()) {
            button->setChecked(false);
        }
        // Turned back on so that the next click again unchecks the other items.
        rgpFileTypeItems->setExclusive(true);
        return;
    }
    rgpFileTypeItems->button(index)->setChecked(true);
}

QList<TfrmSetup::Drive> TfrmSetup::mountedDrives() {
    QList<Drive> drives;
    for (const platform::Volume& v : platform::listVolumes()) {
        const QString mount = platform::decodeName(v.mountPoint);
        drives.append({v.label == mount ? mount : QStringLiteral("%1 (%2)").arg(v.label, mount),
                       v.mountPoint});
    }
    return drives;
}

void TfrmSetup::listDrivesFrom(std::function<QList<Drive>()> lister,
                               const QByteArray& firstChoice) {
    driveLister_ = std::move(lister);
    firstDrive_ = firstChoice;
    dcbFind->clear();
}

void TfrmSetup::listDrives() {
    // A disk plugged in while the program runs is there; one taken away is not.
    const QByteArray wanted =
        dcbFind->currentIndex() >= 0 ? dcbFind->currentData().toByteArray() : firstDrive_;
    const QList<Drive> drives = driveLister_();
    dcbFind->clear();
    for (const Drive& drive : drives) {
        dcbFind->addItem(drive.label, drive.mountPoint);
    }
    int chosen = dcbFind->findData(wanted);
    if (chosen < 0) {
        chosen = std::max(dcbFind->findData(firstDrive_), 0);
    }
    dcbFind->setCurrentIndex(chosen);
}

void TfrmSetup::setVisible(bool visible) {
    if (visible && !isVisible()) {
        listDrives();
        run(&TfrmSetup::FormShow, this);
    }
    QDialog::setVisible(visible);
}

// Only the value 1 counts as on here. setChecked emits toggled when the state changes, so the box
// handlers run during this loading, and the order of the lines matters.
void TfrmSetup::FormShow(QObject* /*Sender*/) {
    using Mode = TfrmMain::Mode;
    const TfrmMain& m = frmMain_;
    setStayOnTop(this, m.front() == 1);
    move(framePlace(&m));
    layoutControls();
    setFileTypeIndex(m.fileType());
    ckbContinue->setChecked(m.mode(Mode::Continue) == 1);
    ckbRepeat->setChecked(m.mode(Mode::Repeat) == 1);
    chkAutoFind->setChecked(m.autoFind() == 1);
    // Set explicitly, because the handler of the box above does not run when its state stays the
    // same.
    chkAutoPlay->setEnabled(m.autoFind() == 1);
    chkAutoPlay->setChecked(m.autoPlay() == 1);
    // Comes after ckbContinue, whose handler unchecks this box and turns the mode off in the main
    // window when continuous play goes off.
    ckbAllRepeat->setChecked(m.mode(Mode::AllRepeat) == 1);
    chkFront->setChecked(m.front() == 1);
}

void TfrmSetup::chkAutoFindClick(QObject* /*Sender*/) {
    if (chkAutoFind->isChecked()) {
        chkAutoPlay->setEnabled(true);
        return;
    }
    chkAutoPlay->setEnabled(false);
    chkAutoPlay->setChecked(false);
    // Reaches the main window at once, without waiting for OK; the stored setting changes only on
    // OK.
    frmMain_.setAutoPlay(0);
}

void TfrmSetup::chkFrontClick(QObject* /*Sender*/) {
    // The hint shows only while the box is checked.
    chkFront->setToolTip(chkFront->isChecked() ? tr(kFrontHint) : QString());
}

// Keeps this box and the main window's menu item in step, as repeat-all needs continuous play.
// Switching off also clears the repeat-all mode there, while the continuous mode itself waits for
// OK.
void TfrmSetup::ckbContinueClick(QObject* /*Sender*/) {
    if (ckbContinue->isChecked()) {
        ckbAllRepeat->setEnabled(true);
        frmMain_.allRepeatFollowsContinue(true);
        return;
    }
    ckbAllRepeat->setEnabled(false);
    ckbAllRepeat->setChecked(false);
    frmMain_.allRepeatFollowsContinue(false);
}

void TfrmSetup::cmdOkClick(QObject* /*Sender*/) {
    using Mode = TfrmMain::Mode;
    TfrmMain& m = frmMain_;
    const auto value = [](QCheckBox* box) { return box->isChecked() ? 1 : 0; };
    m.setMode(Mode::Continue, value(ckbContinue));
    m.showContinuePanel();
    m.setMode(Mode::Repeat, value(ckbRepeat));
    m.setAutoFind(value(chkAutoFind));
    m.setAutoPlay(value(chkAutoPlay));
    m.setMode(Mode::AllRepeat, value(ckbAllRepeat));
    m.showRepeatPanel();
    m.setFront(value(chkFront));
    if (dcbFind->currentIndex() >= 0) {
        m.setFindDrive(dcbFind->currentData().toByteArray());
    }
    m.setFileType(fileTypeIndex());
    namespace key = setupkeys;
    m.storeSettings({
        {key::kFileType, m.fileType()},
        {key::kContinue, m.mode(Mode::Continue)},
        {key::kRepeat, m.mode(Mode::Repeat)},
        {key::kAllRepeat, m.mode(Mode::AllRepeat)},
        {key::kAutoFind, m.autoFind()},
        {key::kAutoPlay, m.autoPlay()},
        {key::kFront, m.front()},
    });
    close();
}

void TfrmSetup::cmdAboutClick(QObject* /*Sender*/) {
    if (frmAbout_ != nullptr) {
        frmAbout_->exec();
    }
}

}  // namespace tunelet
