#include "platform/qtdialogs.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace tunelet::platform {

namespace {

constexpr auto kTitle = "Tunelet";

QWidget* owner() {
    return QApplication::activeWindow();
}

}  // namespace

QStringList qtNameFilters(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i];
        // Qt reads the patterns from the parentheses; keep only the description before them.
        if (const qsizetype paren = description.lastIndexOf(QLatin1Char('(')); paren > 0) {
            description = description.left(paren).trimmed();
        }
        QStringList patterns;
        for (const QString& p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            patterns << p.trimmed();
        }
        filters << QStringLiteral("%1 (%2)").arg(description, patterns.join(QLatin1Char(' ')));
    }
    return filters;
}

void QtDialogs::showMessage(const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, QString::fromLatin1(kTitle), text, QMessageBox::Ok,
                    owner());
    box.exec();
}

bool QtDialogs::askYesNo(const QString& text, const QString& caption) {
    return QMessageBox::question(owner(), caption, text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::Yes) == QMessageBox::Yes;
}

std::optional<QString> QtDialogs::inputQuery(const QString& caption, const QString& prompt,
                                             const QString& initial) {
    bool ok = false;
    QString text = QInputDialog::getText(owner(), caption, prompt, QLineEdit::Normal, initial, &ok);
    if (!ok) {
        return std::nullopt;
    }
    return text;
}

std::optional<QByteArray> QtDialogs::openFile(const QByteArray& initialDir, const QString& filter) {
    QFileDialog dialog(owner());
    // Qt's own dialog, not the desktop's: only it takes a typed name of a file that does not
    // exist, matches the patterns in any letter case (SONG.MID is a MIDI file too) and speaks
    // the window's language whatever the desktop's.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);  // a typed name is taken as it stands
    dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
    dialog.setNameFilters(qtNameFilters(filter));
    if (!initialDir.isEmpty()) {
        dialog.setDirectory(QFile::decodeName(initialDir));
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return QFile::encodeName(dialog.selectedFiles().constFirst());
}

void QtDialogs::beep() {
    QApplication::beep();
}

void QtDialogs::showError(const QString& text) {
    QMessageBox::critical(owner(), QString::fromLatin1(kTitle), text);
}

}  // namespace tunelet::platform
