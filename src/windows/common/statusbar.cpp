#include "windows/common/statusbar.h"

#include <QAccessible>
#include <QPalette>

namespace tunelet {

StatusBar::StatusBar(const std::array<PanelSpec, kPanels>& panels, QWidget* parent)
    : QWidget(parent) {
    // Disabled like a bar that never reacts, yet its text must stay as readable as when enabled.
    setEnabled(false);
    QPalette pal = palette();
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::Window}) {
        pal.setColor(QPalette::Disabled, role, pal.color(QPalette::Active, role));
    }
    setPalette(pal);
    setFocusPolicy(Qt::NoFocus);
    int left = 0;
    for (size_t i = 0; i < labels_.size(); ++i) {
        auto* label = new StatusPanel(this);
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setAlignment(panels[i].alignment | Qt::AlignVCenter);
        label->setTextFormat(Qt::PlainText);
        label->setGeometry(left, 0, panels[i].width, 19);
        label->setAccessibleName(QStringLiteral("Status %1").arg(i));
        left += panels[i].width;
        labels_[i] = label;
    }
}

void StatusBar::setPanelText(int panel, const QString& text) {
    QLabel* label = labels_.at(static_cast<size_t>(panel));
    if (label->text() != text) {
        const QString before = label->text();
        label->setText(text);
        // The name says which panel it is; what it says now is its text, and its description.
        // A status line's text change is what screen readers speak.
        label->setAccessibleDescription(text);
        if (QAccessible::isActive()) {
            QAccessibleTextUpdateEvent changed(label, 0, before, text);
            QAccessible::updateAccessibility(&changed);
        }
    }
    emit panelTextSet(panel, text);
}

QString StatusBar::panelText(int panel) const {
    return labels_.at(static_cast<size_t>(panel))->text();
}

}  // namespace tunelet
