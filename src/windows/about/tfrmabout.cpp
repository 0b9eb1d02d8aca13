#include "windows/about/tfrmabout.h"

#include "windows/common/guard.h"
#include "windows/common/windowstyle.h"
#include "windows/main/tfrmmain.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace tunelet {

namespace {

QLabel* makeLabel(QWidget* parent, const QString& text, Qt::Alignment alignment) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(alignment);
    // Left to itself QLabel guesses whether a text is rich text; this shows it literally.
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Works on a copy of the label's own font, so the face stays; leaving out bold sets the normal
// weight.
void setPixelSize(QLabel* label, int pixels, bool bold = false) {
    QFont font = label->font();
    font.setPixelSize(pixels);
    font.setBold(bold);
    label->setFont(font);
}

}  // namespace

TfrmAbout::TfrmAbout(TfrmMain& frmMain, platform::Dialogs& dialogs)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint),
      frmMain_(frmMain),
      dialogs_(dialogs) {
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("Tunelet <ABOUT>"));
    setWindowIcon(programIcon());
    setFont(windowFont());
    setModal(true);
    move(411, 144);

    Panel1 = new QFrame(this);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Image1 = new QLabel(Panel1);
    Image1->setPixmap(programIcon().pixmap(32, 32));
    Image1->setAccessibleName(QStringLiteral("Tunelet"));
    Label1 = makeLabel(Panel1, QStringLiteral("Tunelet"), Qt::AlignCenter);
    setPixelSize(Label1, 16, true);
    Label4 = makeLabel(Panel1, QStringLiteral("Version 1.5"), Qt::AlignHCenter | Qt::AlignTop);
    Label2 = makeLabel(Panel1, tr("ご意見･ご感想をこちらまでお願いします"), Qt::AlignCenter);
    setPixelSize(Label2, 11);
    // The fallback face runs wider than the face the line was set for; keep it whole.
    QFont tight = Label2->font();
    tight.setLetterSpacing(QFont::PercentageSpacing, 95);
    Label2->setFont(tight);
    Label3 = makeLabel(Panel1, tr("Tunelet プロジェクト"), Qt::AlignHCenter | Qt::AlignTop);
    setPixelSize(Label3, 13);
    Label5 = makeLabel(Panel1, tr("フリーソフトウェア (GPL 3 以降)"),
                       Qt::AlignHCenter | Qt::AlignBottom);
    cmdOk = new QPushButton(QStringLiteral("&OK"), this);
    cmdOk->setDefault(true);
    cmdOk->setAccessibleName(QStringLiteral("OK"));
    connect(cmdOk, &QPushButton::clicked, this,
            [this] { guarded(dialogs_, [this] { cmdOkClick(cmdOk); }); });
}

void TfrmAbout::setVisible(bool visible) {
    // Showing a window that is already visible skips FormShow, so it stays where the user has
    // moved it.
    if (visible && !isVisible()) {
        guarded(dialogs_, [this] { FormShow(this); });
    }
    QDialog::setVisible(visible);
}

void TfrmAbout::FormShow(QObject* /*Sender*/) {
    // Asked at each showing, so a change in the main window since the last one takes effect.
    setStayOnTop(this, frmMain_.front() == 1);
    move(framePlace(&frmMain_));
    // The labels are placed relative to Panel1, the button relative to the window: the panel ends
    // at 8 + 105 = 113 and the button starts at 120. Label3 ends at 89 and Label5 starts at 86;
    // their top and bottom alignment keeps the two texts apart.
    Panel1->setGeometry(8, 8, 209, 105);
    Image1->setGeometry(8, 8, 33, 33);
    Label1->setGeometry(48, 8, 153, 25);
    Label4->setGeometry(48, 32, 153, 17);
    Label2->setGeometry(8, 48, 193, 25);
    Label3->setGeometry(8, 72, 193, 17);
    Label5->setGeometry(8, 86, 193, 17);
    cmdOk->setGeometry(80, 120, 65, 17);
}

void TfrmAbout::cmdOkClick(QObject* /*Sender*/) {
    // Without a delete-on-close attribute this only hides the window, and the same object can be
    // shown again.
    close();
}

}  // namespace tunelet
