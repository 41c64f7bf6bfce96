#pragma once
// How kit views describe themselves to accessibility tools. A kit widget that derives from
// KitAccessibleView answers for itself: its role, its name, whether its children are folded into
// it, whether it is decoration that tools never see, and what a tool's press does. Qt builds the
// answers through one interface factory, installed by the first kit view; the same factory reads
// plain container widgets (leaving their decoration out) and gives top-level windows a window's
// role. Children are read in the order their layouts place them. Main thread only.

#include <QAccessible>
#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

namespace corbel {

class KitAccessibleView {
public:
    virtual ~KitAccessibleView();

    virtual QAccessible::Role accessibleRole() const { return QAccessible::Client; }
    // The name; empty leaves the widget's accessibleName() or, failing that, nothing.
    virtual QString accessibleLabel() const { return {}; }
    // The current value as text (a menu's choice); empty for views that have none.
    virtual QString accessibleValue() const { return {}; }
    // One element that speaks for its children: tools see no children.
    virtual bool accessibleCombinesChildren() const { return false; }
    // Decoration (a symbol beside a text, a ring): left out of its parent's children.
    virtual bool accessibleHidden() const { return false; }
    virtual bool accessibleChecked() const { return false; }
    virtual bool accessibleCheckable() const { return false; }
    // The chosen one among its kind (a selected pane in a list).
    virtual bool accessibleSelected() const { return false; }
    // For a view that opens something (a menu button's menu): whether it is open now; none for
    // views that open nothing.
    virtual std::optional<bool> accessibleExpanded() const { return std::nullopt; }
    // Named actions tools offer beside the widget's own ("Remove Files"), and performing one.
    virtual QStringList accessibleActionNames() const { return {}; }
    virtual void accessibleDoAction(const QString& name) { (void)name; }
    // Whether tools may operate the view as the user does: press a button, toggle a switch, open a
    // menu button's menu. The action tools are offered follows the role; a disabled widget does
    // nothing when asked.
    virtual bool accessibleActivatable() const { return false; }
    virtual void accessibleActivate() {}

    // Tells tools what changed since they last heard of this view: its name, its description (which
    // a text value stands in for), its value, and its checked, selected and expanded states;
    // nothing when nothing did, and nothing while no tool listens or the view does not show (what
    // changed meanwhile is read when tools come to it). Kit views call it after each change of their
    // props; a view that changes what it reads another way calls it itself.
    void announceAccessibleChanges();

    // What tools read of the view; compared to tell what changed.
    struct Reading {
        QString name;
        QString description;
        QString value;
        bool checked = false;
        bool selected = false;
        std::optional<bool> expanded;

        bool operator==(const Reading&) const = default;
    };
    // The reading tools last heard of; kept from the moment Qt first describes the view to them.
    void rememberAccessibleReading();

protected:
    KitAccessibleView();

private:
    std::optional<Reading> heard_;
};

// For tests on a platform without accessibility (offscreen): tools count as listening, and the
// events kit views announce go to `handler` rather than to the platform. Null ends it.
void listenToKitAnnouncementsForTesting(QAccessible::UpdateHandler handler);

// Sets the widget's own accessible name or description only when it differs: Qt tells tools of every
// setting as a change.
void changeAccessibleName(QWidget& widget, const QString& name);
void changeAccessibleDescription(QWidget& widget, const QString& description);

// Whether tools see `widget` among its parent's children.
bool accessiblyVisible(const QWidget& widget);

// The children of `widget` that tools see, in reading order: those its layout holds in the order
// the layout places them, then any others in the order they were added.
QList<QWidget*> accessibleChildren(const QWidget& widget);

} // namespace corbel
