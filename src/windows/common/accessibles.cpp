#include "windows/common/accessibles.h"

#include "windows/common/statusbar.h"
#include "windows/common/trackbar.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QLabel>

namespace tunelet {

namespace {

// The main window: a frame, which screen readers search for the window's status line.
class FrameAccessible : public QAccessibleWidget {
  public:
    explicit FrameAccessible(QWidget* window) : QAccessibleWidget(window, QAccessible::Window) {}
};

// A status panel: a status line with its text readable, so that a change of it is heard.
class StatusPanelAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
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
    QString text(int startOffset, int endOffset) const override {
        return shown().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return static_cast<int>(shown().size()); }
    QRect characterRect(int /*offset*/) const override { return {}; }
    int offsetAtPoint(const QPoint& /*point*/) const override { return -1; }
    // Read only, nothing to select, no cursor.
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

  private:
    QString shown() const { return static_cast<QLabel*>(widget())->text(); }
};

// The position bar: its value in milliseconds, and as a time ("1:23 / 3:00") in words.
class TrackBarAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
  public:
    explicit TrackBarAccessible(TrackBar* bar) : QAccessibleWidget(bar, QAccessible::Slider) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ValueInterface) {
            return static_cast<QAccessibleValueInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(type);
    }
    QString text(QAccessible::Text t) const override {
        // Qt 6.4 hands no value text to the desktop's accessibility bus; the description carries
        // it there.
        if (t == QAccessible::Value || t == QAccessible::Description) {
            return bar()->timeText();
        }
        return QAccessibleWidget::text(t);
    }

    QVariant currentValue() const override { return bar()->value(); }
    // A screen reader setting the value moves the bar as the user does, which seeks.
    void setCurrentValue(const QVariant& value) override { bar()->setValue(value.toInt()); }
    QVariant maximumValue() const override { return bar()->maximum(); }
    QVariant minimumValue() const override { return bar()->minimum(); }
    QVariant minimumStepSize() const override { return bar()->singleStep(); }

  private:
    TrackBar* bar() const { return static_cast<TrackBar*>(widget()); }
};

// A drop-down named by its label, its current item its value. (Qt's own names a drop-down by its
// current item on Linux, which tells the listener neither what the list is nor anything new.)
class LabelledComboBoxAccessible : public QAccessibleWidget {
  public:
    explicit LabelledComboBoxAccessible(QComboBox* box)
        : QAccessibleWidget(box, QAccessible::ComboBox) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) {
            return box()->currentText();
        }
        return QAccessibleWidget::text(t);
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
    // Asked last for a window of the program's own class (none of Qt's has a name of its own):
    // a plain window is the main window.
    if (className == QLatin1String("QWidget") &&
        (widget->windowFlags() & Qt::WindowType_Mask) == Qt::Window) {
        return new FrameAccessible(widget);
    }
    return nullptr;
}

}  // namespace

void installAccessibles() {
    static const bool installed = [] {
        QAccessible::installFactory(makeAccessible);
        return true;
    }();
    Q_UNUSED(installed);
}

}  // namespace tunelet
