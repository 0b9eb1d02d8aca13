#include "windows/common/plaintooltip.h"

#include "platform/textlayout.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QScreen>
#include <QTextDocument>
#include <QToolTip>
#include <QWidget>

namespace tunelet {

namespace {

// Qt takes a hint that looks like markup for markup, so such a hint is shown escaped; a run too
// wide for the screen is shortened in the middle.
QString toolTipShown(const QString& hint, const QWidget* widget) {
    QString text = platform::shortenUnbreakableRuns(
        hint, QFontMetrics(QToolTip::font()),
        platform::longestRunPx(widget->screen()->availableGeometry().width()));
    if (!Qt::mightBeRichText(text)) {
        return text;
    }
    return QStringLiteral("<p style=\"white-space:pre-wrap\">") + text.toHtmlEscaped() +
           QStringLiteral("</p>");
}

class PlainToolTipFilter : public QObject {
  public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget == nullptr || event->type() != QEvent::ToolTip) {
            return false;
        }
        const QString hint = widget->toolTip();
        if (hint.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
            return true;
        }
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), toolTipShown(hint, widget),
                           widget, QRect(), widget->toolTipDuration());
        return true;
    }
};

}  // namespace

void showToolTipAsPlainText(QWidget* widget) {
    widget->installEventFilter(new PlainToolTipFilter(widget));
}

}  // namespace tunelet
