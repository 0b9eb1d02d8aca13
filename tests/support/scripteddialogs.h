#pragma once

#include "platform/dialogs.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <deque>
#include <optional>

namespace tunelet::testing {

// Answers every box as the test told it to and records what was shown, in order.
class ScriptedDialogs : public platform::Dialogs {
  public:
    enum class Kind { Message, YesNo, Input, OpenFile, SaveFile, Beep, Error };
    struct Shown {
        Kind kind;
        QString text;
        QString caption;
    };

    void showMessage(const QString& text) override;
    bool askYesNo(const QString& text, const QString& caption) override;
    std::optional<QString> inputQuery(const QString& caption, const QString& prompt,
                                      const QString& initial) override;
    std::optional<QByteArray> openFile(const QByteArray& initialDir,
                                       const QString& filter) override;
    // Shown with the suggested name as its text.
    std::optional<QByteArray> saveFile(const QByteArray& suggested, const QString& filter) override;
    void beep() override;
    void showError(const QString& text) override;

    // Answers, taken in order; a box with no answer left gets No / Cancel.
    std::deque<bool> yesNoAnswers;
    std::deque<std::optional<QString>> inputAnswers;
    std::deque<std::optional<QByteArray>> openAnswers;
    std::deque<std::optional<QByteArray>> saveAnswers;

    QList<Shown> shown;
    QByteArray lastOpenDir;
    QString lastFilter;

    QList<Shown> take();  // what was shown so far, forgetting it
    [[nodiscard]] QStringList texts(Kind kind) const;
};

}  // namespace tunelet::testing
