#include "platform/textlayout.h"

#include <QFontMetrics>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace tunelet::platform {

namespace {

// Each run with no place to break a line that is wider than maxRunPx goes through treat; the
// rest stays as it is.
template <class Treat>
QString treatWideRuns(const QString& text, const QFontMetrics& metrics, int maxRunPx, Treat treat) {
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
    QString result;
    qsizetype from = 0;
    while (from < text.size()) {
        qsizetype to = breaks.toNextBoundary();
        if (to <= from || to > text.size()) {
            to = text.size();
        }
        // A run ends in the blanks or line break after it; only what stands before them counts.
        qsizetype end = to;
        while (end > from && text[end - 1].isSpace()) {
            --end;
        }
        const QString run = text.mid(from, end - from);
        result += metrics.horizontalAdvance(run) > maxRunPx ? treat(run) : run;
        result += text.mid(end, to - end);
        from = to;
    }
    return result;
}

}  // namespace

QString shortenUnbreakableRuns(const QString& text, const QFontMetrics& metrics, int maxRunPx) {
    return treatWideRuns(text, metrics, maxRunPx, [&](const QString& run) {
        return metrics.elidedText(run, Qt::ElideMiddle, maxRunPx);
    });
}

QString breakUnbreakableRuns(const QString& text, const QFontMetrics& metrics, int maxRunPx) {
    return treatWideRuns(text, metrics, maxRunPx, [](const QString& run) {
        // Between whole characters (a base with its marks, a surrogate pair), never inside one.
        QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, run);
        QString broken;
        qsizetype from = 0;
        for (qsizetype to = characters.toNextBoundary(); to > from;
             from = to, to = characters.toNextBoundary()) {
            if (from > 0) {
                broken += kZeroWidthSpace;
            }
            broken += run.mid(from, to - from);
        }
        return broken;
    });
}

int longestRunPx(int screenWidthPx) {
    return std::min(screenWidthPx / 2, 480);
}

}  // namespace tunelet::platform
