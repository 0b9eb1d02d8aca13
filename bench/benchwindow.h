#pragma once

#include "platform/dialogs.h"
#include "windows/main/tfrmmain.h"

#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace tunelet::bench {

// Boxes are counted, never shown: a benchmark must not wait for a click.
class SilentDialogs : public platform::Dialogs {
  public:
    void showMessage(const QString& text) override { messages << text; }
    bool askYesNo(const QString& /*text*/, const QString& /*caption*/) override { return false; }
    std::optional<QString> inputQuery(const QString& /*caption*/, const QString& /*prompt*/,
                                      const QString& /*initial*/) override {
        return std::nullopt;
    }
    std::optional<QByteArray> openFile(const QByteArray& /*initialDir*/,
                                       const QString& /*filter*/) override {
        return std::nullopt;
    }
    std::optional<QByteArray> saveFile(const QByteArray& /*suggested*/,
                                       const QString& /*filter*/) override {
        return std::nullopt;
    }
    void beep() override {}
    void showError(const QString& text) override { messages << text; }

    QStringList messages;
};

// The main window as the program builds it, with audio on a manual clock (or on the system's
// output), its setup.ini in a temporary folder and the pause at the end of Find skipped.
class BenchWindow {
  public:
    enum class Audio { ManualClock, System };
    explicit BenchWindow(Audio audio = Audio::ManualClock);
    ~BenchWindow();
    BenchWindow(const BenchWindow&) = delete;
    BenchWindow& operator=(const BenchWindow&) = delete;

    TfrmMain& main() { return *main_; }
    SilentDialogs dialogs;

  private:
    QTemporaryDir programDir_;
    std::unique_ptr<TfrmMain> main_;
};

}  // namespace tunelet::bench
