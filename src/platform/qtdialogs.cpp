#include "platform/qtdialogs.h"

#include "platform/textlayout.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QFontMetrics>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>

#include <cstdio>
#include <cstdlib>

#include <sys/stat.h>
#include <syslog.h>
#include <unistd.h>

namespace tunelet::platform {

namespace {

constexpr auto kTitle = "Tunelet";

QWidget* owner() {
    return QApplication::activeWindow();
}

QRect screenArea() {
    const QWidget* parent = owner();
    const QScreen* screen = parent != nullptr ? parent->screen() : QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 640, 480);
}

// Names in a box are text, never markup: "<b>x.wav" shows as typed and an <img> draws nothing. A
// name is shown whole, so that the user sees which file a question is about.
void showAsPlainText(QLabel* label, const QString& text) {
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setText(breakUnbreakableRuns(text, QFontMetrics(label->font()),
                                        longestRunPx(screenArea().width())));
}

int runMessageBox(QMessageBox::Icon icon, const QString& caption, const QString& text,
                  QMessageBox::StandardButtons buttons, QMessageBox::StandardButton preferred) {
    QMessageBox box(icon, caption, QString(), buttons, owner());
    box.setTextFormat(Qt::PlainText);
    const auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    box.setText(breakUnbreakableRuns(text,
                                     QFontMetrics(label != nullptr ? label->font() : box.font()),
                                     longestRunPx(screenArea().width())));
    if (preferred != QMessageBox::NoButton) {
        box.setDefaultButton(preferred);
    }
    return box.exec();
}

// Whether standard error already goes to the journal (systemd says so in JOURNAL_STREAM).
bool stderrIsJournal() {
    const char* stream = std::getenv("JOURNAL_STREAM");
    struct stat st {};
    if (stream == nullptr || ::fstat(STDERR_FILENO, &st) != 0) {
        return false;
    }
    return QByteArray(stream) ==
           QByteArray::number(quint64{st.st_dev}) + ':' + QByteArray::number(quint64{st.st_ino});
}

// A message nobody is there to read in a box: standard error, and the journal where one runs.
void reportWithoutBox(const QString& text) {
    const QByteArray line = text.toLocal8Bit();
    std::fprintf(stderr, "tunelet: %s\n", line.constData());
    std::fflush(stderr);
    if (!stderrIsJournal() && ::access("/run/systemd/journal/socket", F_OK) == 0) {
        const QByteArray utf8 = text.toUtf8();
        ::openlog("tunelet", LOG_PID, LOG_USER);
        ::syslog(LOG_ERR, "%s", utf8.constData());
        ::closelog();
    }
}

}  // namespace

QStringList qtNameFilters(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString& p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            patterns << p.trimmed();
        }
        // Qt reads the patterns from the last parentheses and, with the details hidden, shows
        // what stands before them: the description exactly as given, whatever it matches.
        filters << QStringLiteral("%1 (%2)").arg(parts[i], patterns.join(QLatin1Char(' ')));
    }
    return filters;
}

void QtDialogs::showMessage(const QString& text) {
    if (givenWay_) {
        reportWithoutBox(text);
        return;
    }
    runMessageBox(QMessageBox::NoIcon, QString::fromLatin1(kTitle), text, QMessageBox::Ok,
                  QMessageBox::NoButton);
}

bool QtDialogs::askYesNo(const QString& text, const QString& caption) {
    if (givenWay_) {
        return false;
    }
    const int answer = runMessageBox(QMessageBox::Question, caption, text,
                                     QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    // A box closed because the program ends was not answered.
    return answer == QMessageBox::Yes && !givenWay_;
}

std::optional<QString> QtDialogs::inputQuery(const QString& caption, const QString& prompt,
                                             const QString& initial) {
    if (givenWay_) {
        return std::nullopt;
    }
    QInputDialog dialog(owner());
    dialog.setWindowTitle(caption);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setLabelText(prompt);
    dialog.setTextValue(initial);
    if (auto* label = dialog.findChild<QLabel*>()) {
        showAsPlainText(label, prompt);
    }
    dialog.setMaximumWidth(screenArea().width());
    if (dialog.exec() != QDialog::Accepted || givenWay_) {
        return std::nullopt;
    }
    return dialog.textValue();
}

std::optional<QByteArray> QtDialogs::openFile(const QByteArray& initialDir, const QString& filter) {
    if (givenWay_) {
        return std::nullopt;
    }
    QFileDialog dialog(owner());
    // Qt's own dialog, not the desktop's: only it takes a typed name of a file that does not
    // exist, matches the patterns in any letter case (SONG.MID is a MIDI file too) and speaks
    // the window's language whatever the desktop's.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);  // a typed name is taken as it stands
    dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setNameFilters(qtNameFilters(filter));
    if (!initialDir.isEmpty()) {
        dialog.setDirectory(QFile::decodeName(initialDir));
    }
    if (dialog.exec() != QDialog::Accepted || givenWay_ || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return QFile::encodeName(dialog.selectedFiles().constFirst());
}

std::optional<QByteArray> QtDialogs::saveFile(const QByteArray& suggested, const QString& filter) {
    if (givenWay_) {
        return std::nullopt;
    }
    QFileDialog dialog(owner());
    dialog.setOption(QFileDialog::DontUseNativeDialog);  // as for openFile()
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setNameFilters(qtNameFilters(filter));
    dialog.selectFile(QFile::decodeName(suggested));
    if (dialog.exec() != QDialog::Accepted || givenWay_ || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return QFile::encodeName(dialog.selectedFiles().constFirst());
}

void QtDialogs::beep() {
    if (!givenWay_) {
        QApplication::beep();
    }
}

void QtDialogs::showError(const QString& text) {
    if (givenWay_) {
        reportWithoutBox(text);
        return;
    }
    runMessageBox(QMessageBox::Critical, QString::fromLatin1(kTitle), text, QMessageBox::Ok,
                  QMessageBox::NoButton);
}

void QtDialogs::giveWay() {
    givenWay_ = true;
    // Every modal window of ours is a dialog: the boxes above, and the Setup and About windows.
    // Each closes as its Cancel would; its nested event loop ends when control returns to it.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QDialog*>(window);
            dialog != nullptr && dialog->isVisible()) {
            dialog->reject();
        }
    }
}

}  // namespace tunelet::platform
