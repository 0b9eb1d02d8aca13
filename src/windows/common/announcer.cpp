#include "windows/common/announcer.h"

#include <QAccessible>

namespace tunelet {

Announcer::Announcer(QWidget* window) : QWidget(window), notice_(new QWidget(this)) {
    setObjectName(QStringLiteral("announcer"));
    setFocusPolicy(Qt::NoFocus);
    // Hidden before the window shows, so that showing the window leaves it hidden.
    hide();
}

void Announcer::say(const QString& text) {
    notice_->setAccessibleName(text);
    if (QAccessible::isActive()) {
        QAccessibleEvent shown(notice_, QAccessible::ObjectShow);
        QAccessible::updateAccessibility(&shown);
    }
}

}  // namespace tunelet
