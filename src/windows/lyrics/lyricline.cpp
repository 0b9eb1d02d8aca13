#include "windows/lyrics/lyricline.h"

#include <QAccessible>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>

namespace tunelet {

LyricLine::LyricLine(QWidget* parent) : StatusPanel(parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setAlignment(Qt::AlignCenter);
}

void LyricLine::showLine(const QString& text, int sungChars) {
    sungChars = std::clamp(sungChars, 0, static_cast<int>(text.size()));
    if (text != this->text()) {
        const QString before = this->text();
        setText(text);
        setAccessibleDescription(text);
        if (QAccessible::isActive()) {
            QAccessibleTextUpdateEvent changed(this, 0, before, text);
            QAccessible::updateAccessibility(&changed);
        }
    } else if (sungChars == sungChars_) {
        return;
    }
    sungChars_ = sungChars;
    update();
}

void LyricLine::paintEvent(QPaintEvent* /*event*/) {
    const QRect area = contentsRect();
    QTextLayout layout(text(), font());
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QTextLayout::FormatRange sung;
    sung.start = 0;
    sung.length = sungChars_;
    sung.format.setBackground(palette().brush(QPalette::Highlight));
    sung.format.setForeground(palette().brush(QPalette::HighlightedText));
    layout.setFormats({sung});
    layout.beginLayout();
    qreal height = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(area.width());
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    const qreal top = area.top() + std::max<qreal>(0, (area.height() - height) / 2);
    layout.draw(&painter, QPointF(area.left(), top));
}

}  // namespace tunelet
