/*
 * Switches the platform's accessibility on and routes Qt's accessibility events into the list of
 * the living AccessibilityEvents. Its destructor undoes this, so accessibility is off afterwards.
 */
#include "support/accessibilityevents.h"

#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

namespace tunelet::testing {

namespace {

// The update handler is a plain function and carries no object, so it finds its target here. Only
// one recorder can be in use at a time.
AccessibilityEvents* recorder = nullptr;

void record(QAccessibleEvent* event) {
    if (recorder != nullptr) {
        recorder->events.append({event->type(), event->object()});
    }
}

void setActive(bool active) {
    QPlatformAccessibility* platform =
        QGuiApplicationPrivate::platformIntegration()->accessibility();
    if (platform == nullptr) {
        qFatal("this platform has no accessibility");
    }
    platform->setActive(active);
}

}  // namespace

AccessibilityEvents::AccessibilityEvents() {
    recorder = this;
    QAccessible::installUpdateHandler(record);
    setActive(true);
}

AccessibilityEvents::~AccessibilityEvents() {
    setActive(false);
    QAccessible::installUpdateHandler(nullptr);
    recorder = nullptr;
}

int AccessibilityEvents::take(QAccessible::Event type, const QObject* object) {
    int count = 0;
    for (const Event& e : events) {
        // An object destroyed since its event has become null and no longer matches.
        if (e.type == type && e.object == object) {
            ++count;
        }
    }
    events.clear();
    return count;
}

}  // namespace tunelet::testing
