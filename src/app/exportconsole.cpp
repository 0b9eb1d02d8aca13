#include "app/exportconsole.h"

#include <QCoreApplication>

#include <wchar.h>

#include <algorithm>
#include <cmath>

namespace tunelet {

namespace {
constexpr int kBarCells = 20;
constexpr int kPercent = 100;

void print(FILE* stream, const QString& text) {
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
}

// The cells a character takes on a terminal: two for most of Japanese.
int cellsOf(char32_t c) {
    return std::max(0, ::wcwidth(static_cast<wchar_t>(c)));
}

// The text cut to the cells given, "..." where it was cut.
QString fitted(const QString& text, int cells) {
    const std::u32string all = text.toStdU32String();
    int used = 0;
    for (const char32_t c : all) {
        used += cellsOf(c);
    }
    if (used <= cells) {
        return text;
    }
    std::u32string kept;
    used = 3;
    for (const char32_t c : all) {
        if (used + cellsOf(c) > cells) {
            break;
        }
        used += cellsOf(c);
        kept += c;
    }
    return QString::fromStdU32String(kept) + QStringLiteral("...");
}
}  // namespace

ExportConsole::ExportConsole(std::vector<Entry> entries, bool terminal, int columns)
    : entries_(std::move(entries)), told_(entries_.size()), terminal_(terminal), columns_(columns) {
    // A name is shown as plain text: what would steer the terminal is shown as "?".
    for (Entry& entry : entries_) {
        for (QString* text : {&entry.source, &entry.target}) {
            for (QChar& c : *text) {
                if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format) {
                    c = QLatin1Char('?');
                }
            }
        }
    }
}

QString ExportConsole::bar(const Entry& entry, double fraction) const {
    const auto filled = static_cast<int>(std::floor(fraction * kBarCells));
    const QString cells =
        QString(filled, QLatin1Char('#')) + QString(kBarCells - filled, QLatin1Char('-'));
    const QString tail =
        QStringLiteral(" [%1] %2%").arg(cells).arg(std::lround(fraction * kPercent), 3);
    const int room = std::max(1, columns_ - static_cast<int>(tail.size()) - 1);
    // The file's own name: its folder is told once it has ended.
    return fitted(entry.source.mid(entry.source.lastIndexOf(QLatin1Char('/')) + 1), room) + tail;
}

void ExportConsole::show(const std::vector<media::ExportRun::Status>& statuses) {
    using State = media::ExportRun::State;
    if (terminal_ && barsShown_ > 0) {
        // Up to the first bar, and everything from there cleared.
        print(stdout, QStringLiteral("\x1b[%1A\r\x1b[J").arg(barsShown_));
    }
    for (std::size_t i = 0; i < statuses.size(); ++i) {
        const media::ExportRun::Status& status = statuses[i];
        if (told_[i] || status.state == State::Waiting || status.state == State::Rendering) {
            continue;
        }
        told_[i] = true;
        if (status.state == State::Written) {
            print(stdout,
                  QCoreApplication::translate("tunelet::ExportConsole", "書き出しました: %1 → %2")
                          .arg(entries_[i].source, entries_[i].target) +
                      QLatin1Char('\n'));
        } else {
            std::fflush(stdout);
            print(stderr, QStringLiteral("tunelet: %1: %2\n")
                              .arg(entries_[i].source,
                                   status.state == State::Failed
                                       ? status.error
                                       : QCoreApplication::translate("tunelet::ExportConsole",
                                                                     "書き出しを取り消しました")));
            std::fflush(stderr);
        }
    }
    barsShown_ = 0;
    if (terminal_) {
        for (std::size_t i = 0; i < statuses.size(); ++i) {
            if (statuses[i].state == State::Rendering) {
                print(stdout, bar(entries_[i], statuses[i].fraction) + QLatin1Char('\n'));
                ++barsShown_;
            }
        }
    }
    std::fflush(stdout);
}

}  // namespace tunelet
