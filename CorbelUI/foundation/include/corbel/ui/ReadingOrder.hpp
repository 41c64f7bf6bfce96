#pragma once
// The order in which a window reads: the order its layouts place its widgets, depth first. Tools
// read children in this order, and Tab walks the controls in it, whenever widgets were made or
// placed. Main thread only.

#include <QList>

class QWidget;

namespace corbel {

// The child widgets of `widget` (not windows) in the order its layout places them, nested layouts
// in place, then those no layout places in the order they were added.
QList<QWidget*> childrenInReadingOrder(const QWidget& widget);

// Every widget under `root` (not root itself, no windows) in reading order: each widget before its
// children.
QList<QWidget*> descendantsInReadingOrder(const QWidget& root);

// From now on, keeps Tab and Shift+Tab among the widgets under `root` in reading order, whatever
// order they were made or moved in: the order is set again once per turn of the event loop after
// widgets under root come, go or move in a layout. Lives as long as root.
void keepTabOrderInReadingOrder(QWidget& root);

// The widget that should take the focus when `leaving` goes away with the focus inside it: the
// first control that takes Tab focus after it in reading order under `root`, else the last one
// before it; null when there is none.
QWidget* focusSuccessor(const QWidget& root, const QWidget& leaving);

} // namespace corbel
