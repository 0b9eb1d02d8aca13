#include "windows/common/accessibles.h"

#include "windows/common/announcer.h"
#include "windows/common/labelledcombobox.h"
#include "windows/common/statusbar.h"
#include "windows/common/trackbar.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QLabel>
#include <QLoggingCategory>

namespace tunelet {

namespace {

// The main window: a frame, which screen readers search for the window's status line.
class FrameAccessible : public QAccessibleWidget {
  public:
    explicit FrameAccessible(QWidget* window) : QAccessibleWidget(window, QAccessible::Window) {}
};

// Text that screen readers read and the user cannot change: nothing to select, no cursor.
class ReadOnlyText : public QAccessibleTextInterface {
  public:
    QString text(int startOffset, int endOffset) const override {
        return shown().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return static_cast<int>(shown().size()); }
    QRect characterRect(int /*offset*/) const override { return {}; }
    int offsetAtPoint(const QPoint& /*point*/) const override { return -1; }
    void selection(int /*selectionIndex*/, int* startOffset, int* endOffset) const override {
        *startOffset = 0;
        *endOffset = 0;
    }
    int selectionCount() const override { return 0; }
    void addSelection(int /*startOffset*/, int /*endOffset*/) override {}
    void removeSelection(int /*selectionIndex*/) override {}
    void setSelection(int /*selectionIndex*/, int /*startOffset*/, int /*endOffset*/) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int /*position*/) override {}
    void scrollToSubstring(int /*startIndex*/, int /*endIndex*/) override {}
    QString attributes(int /*offset*/, int* startOffset, int* endOffset) const override {
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }

  protected:
    [[nodiscard]] virtual QString shown() const = 0;
};

// A status panel: a status line with its text readable, so that a change of it is heard.
class StatusPanelAccessible : public QAccessibleWidget, public ReadOnlyText {
  public:
    explicit StatusPanelAccessible(QLabel* panel)
        : QAccessibleWidget(panel, QAccessible::StatusBar) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface) {
            return static_cast<QAccessibleTextInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(type);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = true;
        return s;
    }
    using QAccessibleWidget::text;
    using ReadOnlyText::text;

  protected:
    QString shown() const override { return static_cast<QLabel*>(widget())->text(); }
};

// The position bar: a slider whose position is a time ("1:23 / 3:00"), in its description. It
// offers screen readers no value: Orca 43 reads a value as a bare number and reads every change of
// it, the timer's too, while the bar has the focus.
class TrackBarAccessible : public QAccessibleWidget {
  public:
    explicit TrackBarAccessible(TrackBar* bar) : QAccessibleWidget(bar, QAccessible::Slider) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value || t == QAccessible::Description) {
            return static_cast<TrackBar*>(widget())->timeText();
        }
        return QAccessibleWidget::text(t);
    }
};

// A drop-down named by its label, its current item its text and its value. (Qt's own names a
// drop-down by its current item on Linux, which tells the listener neither what the list is nor
// anything new; and Orca reads a drop-down's item from its text.)
class LabelledComboBoxAccessible : public QAccessibleWidget, public ReadOnlyText {
  public:
    explicit LabelledComboBoxAccessible(QComboBox* box)
        : QAccessibleWidget(box, QAccessible::ComboBox) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface) {
            return static_cast<QAccessibleTextInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(type);
    }
    using ReadOnlyText::text;
    QString text(QAccessible::Text t) const override {
        switch (t) {
            case QAccessible::Value:
                return box()->currentText();
            case QAccessible::Description:
                // Not the tool tip, which repeats the item.
                return box()->accessibleDescription();
            default:
                return QAccessibleWidget::text(t);
        }
    }
    // The list that drops down, once it has entries (the window builds it with the first).
    int childCount() const override { return box()->count() > 0 ? 1 : 0; }
    QAccessibleInterface* child(int index) const override {
        return index == 0 && childCount() == 1
                   ? QAccessible::queryAccessibleInterface(box()->view())
                   : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return childCount() == 1 && child != nullptr && child->object() == box()->view() ? 0 : -1;
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        s.expanded = box()->view() != nullptr && box()->count() > 0 && box()->view()->isVisible();
        return s;
    }
    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }
    void doAction(const QString& actionName) override {
        if (actionName == showMenuAction() || actionName == pressAction()) {
            box()->showPopup();
        }
    }

  protected:
    QString shown() const override { return box()->currentText(); }

  private:
    QComboBox* box() const { return static_cast<QComboBox*>(widget()); }
};

QAccessibleInterface* makeAccessible(const QString& className, QObject* object) {
    if (object == nullptr || !object->isWidgetType()) {
        return nullptr;
    }
    auto* widget = static_cast<QWidget*>(object);
    if (className == QLatin1String(StatusPanel::staticMetaObject.className())) {
        return new StatusPanelAccessible(static_cast<QLabel*>(widget));
    }
    if (className == QLatin1String(TrackBar::staticMetaObject.className())) {
        return new TrackBarAccessible(static_cast<TrackBar*>(widget));
    }
    if (className == QLatin1String(LabelledComboBox::staticMetaObject.className())) {
        return new LabelledComboBoxAccessible(static_cast<QComboBox*>(widget));
    }
    if (className == QLatin1String(Announcer::staticMetaObject.className())) {
        return new QAccessibleWidget(widget, QAccessible::StatusBar);
    }
    // Asked last for a widget of no class of its own (none of Qt's has a name of its own).
    if (className == QLatin1String("QWidget")) {
        const auto* announcer = qobject_cast<const Announcer*>(widget->parentWidget());
        if (announcer != nullptr && announcer->notice() == widget) {
            return new QAccessibleWidget(widget, QAccessible::Notification);
        }
        // A plain window is the main window.
        if ((widget->windowFlags() & Qt::WindowType_Mask) == Qt::Window) {
            return new FrameAccessible(widget);
        }
    }
    return nullptr;
}

}  // namespace

void installAccessibles() {
    static const bool installed = [] {
        QAccessible::installFactory(makeAccessible);
        // Qt's bridge to the accessibility bus warns at every move of a slider that offers no
        // value, the position bar's timer moves included. A rule the user sets still wins.
        QLoggingCategory::setFilterRules(QStringLiteral("qt.accessibility.atspi.warning=false"));
        return true;
    }();
    Q_UNUSED(installed);
}

}  // namespace tunelet
