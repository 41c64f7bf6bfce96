/*
 * Works out the order in which a widget's children read: first those placed in its layout, in
 * layout order and including nested layouts, then its other non-window child widgets in child-list
 * order. Descendants follow that order depth first. TabOrderKeeper puts event filters on every
 * widget under a root, and merges added children, removed children and layout requests into one
 * queued apply per turn, which rewrites the Tab chain only when it differs from reading order.
 * focusSuccessor uses the same order to pick where focus goes from a widget.
 */
#include "corbel/ui/ReadingOrder.hpp"

#include <QBoxLayout>
#include <QChildEvent>
#include <QEvent>
#include <QLayout>
#include <QPointer>
#include <QWidget>

#include <algorithm>

namespace corbel {
namespace {

// Reversed box layouts are walked back to front, so items come out in the order they appear from
// the left or top. Only direct non-window children of owner that are not yet listed are taken, and
// nested layouts are walked in place.
void collectPlaced(const QLayout& layout, const QWidget& owner, QList<QWidget*>& placed) {
    QList<QLayoutItem*> items;
    for (int i = 0; i < layout.count(); ++i) {
        items.append(layout.itemAt(i));
    }
    if (const auto* box = qobject_cast<const QBoxLayout*>(&layout);
        box != nullptr && (box->direction() == QBoxLayout::RightToLeft || box->direction() == QBoxLayout::BottomToTop)) {
        std::reverse(items.begin(), items.end());
    }
    for (QLayoutItem* item : items) {
        if (item == nullptr) {
            continue;
        }
        if (QWidget* widget = item->widget()) {
            if (widget->parentWidget() == &owner && !widget->isWindow() && !placed.contains(widget)) {
                placed.append(widget);
            }
        } else if (const QLayout* nested = item->layout()) {
            collectPlaced(*nested, owner, placed);
        }
    }
}

// Pre-order: a widget and all of its descendants come before its next sibling.
void collectDescendants(const QWidget& widget, QList<QWidget*>& out) {
    for (QWidget* child : childrenInReadingOrder(widget)) {
        out.append(child);
        collectDescendants(*child, out);
    }
}

// Needs the whole TabFocus value, which StrongFocus and WheelFocus contain and ClickFocus does
// not.
bool takesTab(const QWidget& widget) {
    return (widget.focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
}

// Hears every change of the widgets under its root and sets the Tab order once the changes of one
// turn of the loop are done.
class TabOrderKeeper final : public QObject {
public:
    // Parented to root, so the keeper is destroyed with it. The constructor starts following root
    // and every non-window widget under it.
    explicit TabOrderKeeper(QWidget& root) : QObject(&root), root_(root) { follow(root); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::ChildAdded:
            // A new child widget is followed together with any subtree it already has.
            if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child())) {
                follow(*child);
            }
            schedule();
            break;
        case QEvent::ChildRemoved:
        case QEvent::LayoutRequest:
            schedule();
            break;
        default:
            break;
        }
        // Never consumes an event: every event goes on to its target.
        return QObject::eventFilter(watched, event);
    }

private:
    // Windows are not followed, because Tab order holds within one window.
    void follow(QWidget& widget) {
        widget.installEventFilter(this);
        for (QObject* child : widget.children()) {
            if (auto* childWidget = qobject_cast<QWidget*>(child); childWidget != nullptr && !childWidget->isWindow()) {
                follow(*childWidget);
            }
        }
    }

    // The flag merges any number of changes in one turn into one queued apply. It is cleared
    // before apply runs, so changes made during apply schedule another.
    void schedule() {
        if (scheduled_) {
            return;
        }
        scheduled_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                scheduled_ = false;
                apply();
            },
            Qt::QueuedConnection);
    }

    void apply() {
        // Tab order holds within one window: while the root is not yet placed in its window,
        // widgets on their way there are left for the next time.
        QList<QWidget*> controls;
        for (QWidget* widget : descendantsInReadingOrder(root_)) {
            if (takesTab(*widget) && widget->window() == root_.window()) {
                controls.append(widget);
            }
        }
        // With fewer than two controls there is no order to set, and a chain that already matches
        // is left untouched.
        if (controls.size() < 2 || inChainOrder(controls)) {
            return;
        }
        // Links consecutive pairs: for A, B, C it sets A then B, and B then C.
        for (qsizetype i = 1; i < controls.size(); ++i) {
            QWidget::setTabOrder(controls[i - 1], controls[i]);
        }
    }

    // Whether the focus chain already visits the controls in this order, one after the other. The
    // walk stops where it started: a chain that never comes to the next control is not in order.
    static bool inChainOrder(const QList<QWidget*>& controls) {
        // The walk skips widgets that are not in the list and fails on reaching a different listed
        // control. For controls A, B, C and a chain A, x, C, B, it skips x from A, meets C where B
        // was due, and returns false.
        QWidget* at = controls.front();
        for (qsizetype i = 1; i < controls.size(); ++i) {
            QWidget* next = at->nextInFocusChain();
            while (next != controls[i] && next != at && !controls.contains(next)) {
                next = next->nextInFocusChain();
            }
            if (next != controls[i]) {
                return false;
            }
            at = next;
        }
        return true;
    }

    QWidget& root_;
    bool scheduled_ = false;
};

} // namespace

// Layout-placed children come first, then any remaining non-window children in child-list order,
// each listed once.
QList<QWidget*> childrenInReadingOrder(const QWidget& widget) {
    QList<QWidget*> children;
    if (const QLayout* layout = widget.layout()) {
        collectPlaced(*layout, widget, children);
    }
    for (QObject* object : widget.children()) {
        auto* child = qobject_cast<QWidget*>(object);
        if (child != nullptr && !child->isWindow() && !children.contains(child)) {
            children.append(child);
        }
    }
    return children;
}

QList<QWidget*> descendantsInReadingOrder(const QWidget& root) {
    QList<QWidget*> out;
    collectDescendants(root, out);
    return out;
}

void keepTabOrderInReadingOrder(QWidget& root) {
    new TabOrderKeeper(root);
}

// Looks forward in reading order from leaving, then backward, for a visible, enabled widget that
// takes Tab and is neither leaving nor inside it. Returns null when leaving is not under root or
// when no widget qualifies.
QWidget* focusSuccessor(const QWidget& root, const QWidget& leaving) {
    const QList<QWidget*> all = descendantsInReadingOrder(root);
    // The const_cast only matches indexOf's element type; nothing is modified.
    const qsizetype at = all.indexOf(const_cast<QWidget*>(&leaving));
    if (at < 0) {
        return nullptr;
    }
    const auto candidate = [&](QWidget* widget) {
        return widget != &leaving && !leaving.isAncestorOf(widget) && takesTab(*widget) && widget->isVisible() &&
               widget->isEnabled();
    };
    for (qsizetype i = at + 1; i < all.size(); ++i) {
        if (candidate(all[i])) {
            return all[i];
        }
    }
    for (qsizetype i = at - 1; i >= 0; --i) {
        if (candidate(all[i])) {
            return all[i];
        }
    }
    return nullptr;
}

} // namespace corbel
