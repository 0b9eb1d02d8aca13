#include "windows/main/exportwindow.h"

#include "platform/text.h"

#include <QLabel>
#include <QProgressBar>
#include <QTimer>

#include <cmath>

namespace tunelet {

namespace {
// How often the bar looks at the export, while there is one.
constexpr int kLookMs = 100;
constexpr int kSteps = 1000;
}  // namespace

ExportWindow::ExportWindow(QWidget* parent, const media::ExportJob& job,
                           const media::ExportRun::Options& options, Ended ended)
    : QProgressDialog(parent),
      run_(std::make_unique<media::ExportRun>(std::vector<media::ExportJob>{job}, options)),
      timer_(new QTimer(this)),
      ended_(std::move(ended)) {
    setObjectName(QStringLiteral("frmExport"));
    setWindowTitle(QStringLiteral("Tunelet"));
    setWindowModality(Qt::NonModal);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAutoClose(false);
    setAutoReset(false);
    setMinimumDuration(0);
    // The name is plain text, as everywhere: the dialog's own label would take it for markup.
    auto* label = new QLabel(this);
    label->setTextFormat(Qt::PlainText);
    label->setText(tr("%1 を書き出しています…")
                       .arg(platform::decodeName(job.target.mid(job.target.lastIndexOf('/') + 1))));
    setLabel(label);
    // The bar speaks as the label reads.
    auto* bar = new QProgressBar(this);
    bar->setAccessibleName(label->text());
    setBar(bar);
    setRange(0, kSteps);
    // Cancel ends the export; the window waits for it to end unseen.
    disconnect(this, &QProgressDialog::canceled, this, &QProgressDialog::cancel);
    connect(this, &QProgressDialog::canceled, this, &ExportWindow::cancelExport);
    connect(timer_, &QTimer::timeout, this, &ExportWindow::look);
    timer_->start(kLookMs);
    setValue(0);
    show();
}

ExportWindow::~ExportWindow() = default;

void ExportWindow::cancelExport() {
    run_->cancel();
    hide();
}

void ExportWindow::look() {
    const media::ExportRun::Status status = run_->status(0);
    setValue(static_cast<int>(std::lround(status.fraction * kSteps)));
    if (!run_->finished()) {
        return;
    }
    timer_->stop();
    hide();
    deleteLater();
    if (ended_) {
        ended_(status);
    }
}

}  // namespace tunelet
