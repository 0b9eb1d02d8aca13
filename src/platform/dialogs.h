#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class QWidget;

namespace tunelet::platform {

// Every box the program shows goes through here, so that tests can answer them and read what
// was shown.
class Dialogs {
  public:
    Dialogs() = default;
    virtual ~Dialogs() = default;
    Dialogs(const Dialogs&) = delete;
    Dialogs& operator=(const Dialogs&) = delete;

    // A plain message with an OK button, captioned with the application title.
    virtual void showMessage(const QString& text) = 0;
    // A Yes/No question with the question icon; true for Yes.
    virtual bool askYesNo(const QString& text, const QString& caption) = 0;
    // A one-line input box; nullopt on Cancel, else the text in the field.
    virtual std::optional<QString> inputQuery(const QString& caption, const QString& prompt,
                                              const QString& initial) = 0;
    // The open-file dialog for one file; the chosen full path as bytes, or nullopt on Cancel.
    // filter is in the "Name (*.ext)|*.ext|..." form.
    virtual std::optional<QByteArray> openFile(const QByteArray& initialDir,
                                               const QString& filter) = 0;
    // The save-file dialog for one file, the name suggested to begin with; the chosen full path
    // as bytes, or nullopt on Cancel. A file there already is chosen without a question: the
    // caller says what becomes of it. filter as for openFile().
    virtual std::optional<QByteArray> saveFile(const QByteArray& suggested,
                                               const QString& filter) = 0;
    virtual void beep() = 0;
    // The standard error box: error icon, caption "Tunelet".
    virtual void showError(const QString& text) = 0;

    // The program ends without its user (a signal, the desktop's Quit): the boxes open now close
    // as cancelled, and from now on none waits for an answer. A question reads as No or Cancel,
    // never Yes; a message goes to standard error instead of a box.
    virtual void giveWay() {}
};

}  // namespace tunelet::platform
