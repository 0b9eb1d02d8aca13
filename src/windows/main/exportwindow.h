#pragma once

#include "engine/exportrun.h"

#include <QProgressDialog>

#include <functional>
#include <memory>

class QTimer;

namespace tunelet {

// How one song's export from the main window goes: a window of its own with a bar and a
// Cancel button, which holds up neither the main window nor the track playing (the export renders
// on a thread of the engine's, with a SoundFont of its own). Cancel ends the export, and the
// window with it; nothing of the file is left. Once the export has ended, ended() is told how,
// on the UI thread, and the window goes.
class ExportWindow : public QProgressDialog {
    Q_OBJECT
  public:
    using Ended = std::function<void(const media::ExportRun::Status&)>;

    ExportWindow(QWidget* parent, const media::ExportJob& job,
                 const media::ExportRun::Options& options, Ended ended);
    ~ExportWindow() override;
    ExportWindow(const ExportWindow&) = delete;
    ExportWindow& operator=(const ExportWindow&) = delete;

  private:
    void look();
    void cancelExport();

    std::unique_ptr<media::ExportRun> run_;
    QTimer* timer_ = nullptr;
    Ended ended_;
};

}  // namespace tunelet
