#include "corbel/ui/KitAccessibility.hpp"

#include "corbel/ui/QtWorkarounds.hpp"
#include "corbel/ui/ReadingOrder.hpp"

#include <QAccessibleWidget>
#include <QFocusFrame>
#include <QWidget>

#include <utility>

namespace corbel {
namespace {

QAccessible::UpdateHandler testListener = nullptr;

bool toolsListen() {
    return testListener != nullptr || QAccessible::isActive();
}

void announce(QAccessibleEvent& event) {
    if (testListener != nullptr) {
        testListener(&event);
    } else {
        QAccessible::updateAccessibility(&event);
        relayDroppedStateChanges(event);
    }
}

// The actions a view that tools may operate offers first, by its role.
QStringList activationActions(QAccessible::Role role) {
    switch (role) {
    case QAccessible::CheckBox:
        return {QAccessibleActionInterface::toggleAction()};
    case QAccessible::ButtonMenu:
        return {QAccessibleActionInterface::pressAction(), QAccessibleActionInterface::showMenuAction()};
    default:
        return {QAccessibleActionInterface::pressAction()};
    }
}

// The reading of a kit view as its interface answers it.
KitAccessibleView::Reading readingOf(const QWidget& widget, const KitAccessibleView& view) {
    KitAccessibleView::Reading reading;
    reading.name = widget.accessibleName().isEmpty() ? view.accessibleLabel() : widget.accessibleName();
    reading.value = view.accessibleValue();
    // The Linux bus carries a value only for numeric views: a text value (a row's "unavailable")
    // would never reach a screen reader, so it also stands as the description.
    reading.description =
        widget.accessibleDescription().isEmpty() ? reading.value : widget.accessibleDescription();
    reading.checked = view.accessibleChecked();
    reading.selected = view.accessibleSelected();
    reading.expanded = view.accessibleExpanded();
    return reading;
}

// A widget whose children tools read as accessibleChildren() gives them, in reading order.
class ReadingOrderInterface : public QAccessibleWidget {
public:
    using QAccessibleWidget::QAccessibleWidget;

    int childCount() const override { return static_cast<int>(readChildren().size()); }

    QAccessibleInterface* child(int index) const override {
        const QList<QWidget*> children = readChildren();
        return index >= 0 && index < children.size() ? QAccessible::queryAccessibleInterface(children[index])
                                                     : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        return child == nullptr ? -1
                                : static_cast<int>(readChildren().indexOf(qobject_cast<QWidget*>(child->object())));
    }

protected:
    virtual QList<QWidget*> readChildren() const { return accessibleChildren(*widget()); }
};

class KitAccessibleInterface : public ReadingOrderInterface {
public:
    KitAccessibleInterface(QWidget* widget, KitAccessibleView& view)
        : ReadingOrderInterface(widget, view.accessibleRole()), view_(view) {}

    QAccessible::Role role() const override { return view_.accessibleRole(); }

    QString text(QAccessible::Text t) const override {
        const KitAccessibleView::Reading reading = readingOf(*widget(), view_);
        switch (t) {
        case QAccessible::Name:
            // A window without a name of its own is named by its title, as Qt names windows.
            return reading.name.isEmpty() && widget()->isWindow() ? QAccessibleWidget::text(t) : reading.name;
        case QAccessible::Value:
            return reading.value;
        case QAccessible::Description:
            return reading.description;
        default:
            return QAccessibleWidget::text(t);
        }
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = view_.accessibleCheckable();
        state.checked = view_.accessibleChecked();
        if (view_.accessibleSelected()) {
            state.selectable = true;
            state.selected = true;
        }
        // Tools say "menu" before the user presses a button that opens one; the Linux bus carries
        // that as collapsed (closed) and expanded (open).
        if (view_.accessibleRole() == QAccessible::ButtonMenu) {
            state.hasPopup = true;
        }
        if (const std::optional<bool> expanded = view_.accessibleExpanded()) {
            state.expandable = true;
            state.expanded = *expanded;
            state.collapsed = !*expanded;
        }
        return state;
    }

    QStringList actionNames() const override {
        QStringList names;
        if (view_.accessibleActivatable()) {
            names += activationActions(view_.accessibleRole());
        }
        return names + QAccessibleWidget::actionNames() + view_.accessibleActionNames();
    }

    void doAction(const QString& name) override {
        if (view_.accessibleActivatable() && activationActions(view_.accessibleRole()).contains(name)) {
            // As a click on a disabled control: nothing.
            if (widget()->isEnabled()) {
                view_.accessibleActivate();
            }
            return;
        }
        if (view_.accessibleActionNames().contains(name)) {
            view_.accessibleDoAction(name);
            return;
        }
        QAccessibleWidget::doAction(name);
    }

protected:
    // One element that speaks for its children has none for tools.
    QList<QWidget*> readChildren() const override {
        return view_.accessibleCombinesChildren() ? QList<QWidget*>{} : accessibleChildren(*widget());
    }

private:
    KitAccessibleView& view_;
};

// A plain widget that only holds others: read through, without the decoration among its children;
// one that is a window of its own reads as a window.
class ContainerInterface : public ReadingOrderInterface {
public:
    explicit ContainerInterface(QWidget* widget)
        : ReadingOrderInterface(widget, widget->isWindow() ? QAccessible::Window : QAccessible::Client) {}
};

QAccessibleInterface* kitInterfaceFactory(const QString& className, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget == nullptr) {
        return nullptr;
    }
    if (auto* view = dynamic_cast<KitAccessibleView*>(widget)) {
        view->rememberAccessibleReading();
        return new KitAccessibleInterface(widget, *view);
    }
    // Only widgets that are plain QWidgets to Qt's type system (no class of their own that Qt could
    // know, such as a tray icon's window): Qt would read them as unnamed fillers with every child.
    if (className == QLatin1String("QWidget") &&
        QLatin1String(widget->metaObject()->className()) == QLatin1String("QWidget")) {
        return new ContainerInterface(widget);
    }
    return nullptr;
}

} // namespace

KitAccessibleView::KitAccessibleView() {
    static const bool installed = [] {
        QAccessible::installFactory(kitInterfaceFactory);
        tellLinuxToolsWhatIsCheckable();
        return true;
    }();
    (void)installed;
}

KitAccessibleView::~KitAccessibleView() = default;

void KitAccessibleView::rememberAccessibleReading() {
    if (const auto* widget = dynamic_cast<const QWidget*>(this)) {
        heard_ = readingOf(*widget, *this);
    }
}

void KitAccessibleView::announceAccessibleChanges() {
    auto* widget = dynamic_cast<QWidget*>(this);
    if (widget == nullptr) {
        return;
    }
    // The reading is kept current even when nothing is told: Qt builds the interface only once, and
    // a tool that comes back, or reads a window shown again, reads the view as it now is; the next
    // change is told against that.
    const Reading now = readingOf(*widget, *this);
    const std::optional<Reading> heard = std::exchange(heard_, now);
    if (!heard) {
        // No tool has read the view yet: there is nothing to correct.
        return;
    }
    // A view that does not show (a closed window's switch that mirrors a shown one) tells nothing:
    // tools would hear the one change twice.
    if (!toolsListen() || !widget->isVisible()) {
        return;
    }
    const Reading& before = *heard;
    if (now.name != before.name) {
        QAccessibleEvent event(widget, QAccessible::NameChanged);
        announce(event);
    }
    if (now.description != before.description) {
        QAccessibleEvent event(widget, QAccessible::DescriptionChanged);
        announce(event);
    }
    // A text value travels as the description; told as a value as well, Qt's Linux bridge only
    // warns that it has no numeric value to send.
    if (now.value != before.value && now.description == before.description) {
        QAccessibleValueChangeEvent event(widget, now.value);
        announce(event);
    }
    if (now.checked != before.checked || now.selected != before.selected || now.expanded != before.expanded) {
        QAccessible::State changed;
        changed.checked = now.checked != before.checked;
        changed.selected = now.selected != before.selected;
        changed.expanded = now.expanded != before.expanded;
        changed.collapsed = now.expanded != before.expanded;
        QAccessibleStateChangeEvent event(widget, changed);
        announce(event);
    }
}

void listenToKitAnnouncementsForTesting(QAccessible::UpdateHandler handler) {
    testListener = handler;
}

void changeAccessibleName(QWidget& widget, const QString& name) {
    if (widget.accessibleName() != name) {
        widget.setAccessibleName(name);
    }
}

void changeAccessibleDescription(QWidget& widget, const QString& description) {
    if (widget.accessibleDescription() != description) {
        widget.setAccessibleDescription(description);
    }
}

bool accessiblyVisible(const QWidget& widget) {
    if (qobject_cast<const QFocusFrame*>(&widget) != nullptr) {
        return false;
    }
    const auto* view = dynamic_cast<const KitAccessibleView*>(&widget);
    if (view != nullptr && view->accessibleHidden()) {
        return false;
    }
    // A container that only holds others, with nothing in it that tools read (a kit list with no
    // rows, a plain holder of decoration), is left out: tools would stop on an unnamed filler. A
    // plain widget with no children at all may draw content of its own, and one that takes the
    // focus is a control: both stay.
    if (widget.isWindow() || widget.focusPolicy() != Qt::NoFocus) {
        return true;
    }
    const bool kitContainer = view != nullptr && view->accessibleRole() == QAccessible::Client &&
                              !view->accessibleCombinesChildren() && view->accessibleLabel().isEmpty();
    const bool plainHolder = view == nullptr &&
                             QLatin1String(widget.metaObject()->className()) == QLatin1String("QWidget") &&
                             !childrenInReadingOrder(widget).isEmpty();
    if (kitContainer || plainHolder) {
        return !accessibleChildren(widget).isEmpty();
    }
    return true;
}

QList<QWidget*> accessibleChildren(const QWidget& widget) {
    QList<QWidget*> result;
    for (QWidget* child : childrenInReadingOrder(widget)) {
        if (accessiblyVisible(*child)) {
            result.append(child);
        }
    }
    return result;
}

} // namespace corbel
