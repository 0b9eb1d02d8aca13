#pragma once

#include <QAccessible>
#include <QList>
#include <QPointer>

namespace tunelet::testing {

// Accessibility switched on as an assistive technology's connection switches it on (Qt sends no
// accessibility event while nothing listens), with every event recorded while this lives.
class AccessibilityEvents {
  public:
    struct Event {
        QAccessible::Event type;
        QPointer<QObject> object;
    };

    AccessibilityEvents();
    ~AccessibilityEvents();
    AccessibilityEvents(const AccessibilityEvents&) = delete;
    AccessibilityEvents& operator=(const AccessibilityEvents&) = delete;

    // The events of this type sent for object, forgetting every event recorded so far.
    int take(QAccessible::Event type, const QObject* object);

    QList<Event> events;
};

}  // namespace tunelet::testing
