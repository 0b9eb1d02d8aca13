#include "support/scripteddialogs.h"

#include <utility>

namespace tunelet::testing {

void ScriptedDialogs::showMessage(const QString& text) {
    shown.append({Kind::Message, text, {}});
}

bool ScriptedDialogs::askYesNo(const QString& text, const QString& caption) {
    shown.append({Kind::YesNo, text, caption});
    if (yesNoAnswers.empty()) {
        return false;
    }
    const bool answer = yesNoAnswers.front();
    yesNoAnswers.pop_front();
    return answer;
}

// The initial text is ignored and not recorded.
std::optional<QString> ScriptedDialogs::inputQuery(const QString& caption, const QString& prompt,
                                                   const QString& /*initial*/) {
    shown.append({Kind::Input, prompt, caption});
    if (inputAnswers.empty()) {
        return std::nullopt;
    }
    // A queued nullopt means Cancel and is used up like any other answer, while a queued empty
    // string counts as an accepted empty input.
    const bool ok = inputAnswers.front().has_value();
    QString text = inputAnswers.front().value_or(QString());
    inputAnswers.pop_front();
    return ok ? std::optional<QString>(text) : std::nullopt;
}

std::optional<QByteArray> ScriptedDialogs::openFile(const QByteArray& initialDir,
                                                    const QString& filter) {
    // The record holds the folder decoded for reading; lastOpenDir keeps its exact bytes.
    shown.append({Kind::OpenFile, QString::fromUtf8(initialDir), {}});
    lastOpenDir = initialDir;
    lastFilter = filter;
    if (openAnswers.empty()) {
        return std::nullopt;
    }
    const bool ok = openAnswers.front().has_value();
    QByteArray path = openAnswers.front().value_or(QByteArray());
    openAnswers.pop_front();
    return ok ? std::optional<QByteArray>(path) : std::nullopt;
}

std::optional<QByteArray> ScriptedDialogs::saveFile(const QByteArray& suggested,
                                                    const QString& filter) {
    shown.append({Kind::SaveFile, QString::fromUtf8(suggested), {}});
    lastFilter = filter;
    if (saveAnswers.empty()) {
        return std::nullopt;
    }
    // As in openFile: gcc takes an optional copied out of the queue for one left unset.
    const bool ok = saveAnswers.front().has_value();
    QByteArray path = saveAnswers.front().value_or(QByteArray());
    saveAnswers.pop_front();
    return ok ? std::optional<QByteArray>(std::move(path)) : std::nullopt;
}

void ScriptedDialogs::beep() {
    shown.append({Kind::Beep, {}, {}});
}

void ScriptedDialogs::showError(const QString& text) {
    shown.append({Kind::Error, text, {}});
}

QList<ScriptedDialogs::Shown> ScriptedDialogs::take() {
    QList<Shown> all = shown;
    shown.clear();
    return all;
}

// Leaves the records in place, unlike take().
QStringList ScriptedDialogs::texts(Kind kind) const {
    QStringList result;
    for (const Shown& s : shown) {
        if (s.kind == kind) {
            result << s.text;
        }
    }
    return result;
}

}  // namespace tunelet::testing
