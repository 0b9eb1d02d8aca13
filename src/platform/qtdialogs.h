#pragma once

#include "platform/dialogs.h"

namespace tunelet::platform {

// The boxes as the desktop shows them, owned by the active window.
class QtDialogs : public Dialogs {
  public:
    void showMessage(const QString& text) override;
    bool askYesNo(const QString& text, const QString& caption) override;
    std::optional<QString> inputQuery(const QString& caption, const QString& prompt,
                                      const QString& initial) override;
    std::optional<QByteArray> openFile(const QByteArray& initialDir,
                                       const QString& filter) override;
    std::optional<QByteArray> saveFile(const QByteArray& suggested, const QString& filter) override;
    void beep() override;
    void showError(const QString& text) override;
    void giveWay() override;

  private:
    bool givenWay_ = false;
};

// "Name (*.ext)|*.ext;*.ex2|..." as a Qt name filter list for a dialog that hides the filters
// details: each is shown as its name as given, "Name (*.ext)", and matches all its patterns.
QStringList qtNameFilters(const QString& filter);

}  // namespace tunelet::platform
