/*
 * Small layout and widget helpers shared by the views. bareLayout and placeInOrder manage box
 * layouts in place. FirstFitLayout is a custom QLayout that sets its visible items in one
 * vertically centred row when their preferred widths plus spacing fit, and otherwise stacks them
 * at the left edge; it reports height-for-width so that stacked labels can wrap taller. IconFrame
 * paints an optional icon into a fixed square and leaves the square blank when there is none.
 */
#include "ViewParts.hpp"

#include <QPainter>

#include <algorithm>

namespace tidewright::views {

QBoxLayout* bareLayout(QBoxLayout::Direction direction, QWidget* owner, int spacing) {
    auto* layout = new QBoxLayout(direction, owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// Comparing against the current order first means a layout already in this order is not rebuilt.
// Deleting the taken layout items leaves the widgets themselves, which stay children of the owner.
void placeInOrder(QBoxLayout& layout, const std::vector<QWidget*>& order) {
    // Only the placement changes; the widgets stay as they are. A child left out is hidden, or it
    // would show unplaced.
    if (QWidget* owner = layout.parentWidget()) {
        for (QWidget* child : owner->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (std::find(order.begin(), order.end(), child) == order.end()) {
                child->hide();
            }
        }
    }
    std::vector<QWidget*> current;
    for (int i = 0; i < layout.count(); ++i) {
        current.push_back(layout.itemAt(i)->widget());
    }
    if (current != order) {
        while (QLayoutItem* item = layout.takeAt(0)) {
            delete item;
        }
        for (QWidget* widget : order) {
            layout.addWidget(widget);
        }
    }
    for (QWidget* widget : order) {
        widget->show();
    }
}

// No margins; spacing_ is added only between shown items.
FirstFitLayout::FirstFitLayout(QWidget* owner, int spacing) : QLayout(owner), spacing_(spacing) {
    setContentsMargins(0, 0, 0, 0);
}

// The layout owns its items; takeAt hands an item back to the caller, who then owns it.
FirstFitLayout::~FirstFitLayout() {
    for (QLayoutItem* item : items_) {
        delete item;
    }
}

void FirstFitLayout::addItem(QLayoutItem* item) {
    items_.push_back(item);
}

QLayoutItem* FirstFitLayout::itemAt(int index) const {
    // An index out of range gives nullptr, as QLayout's contract requires of itemAt.
    return index >= 0 && index < count() ? items_[static_cast<std::size_t>(index)] : nullptr;
}

QLayoutItem* FirstFitLayout::takeAt(int index) {
    if (index < 0 || index >= count()) {
        return nullptr;
    }
    QLayoutItem* item = items_[static_cast<std::size_t>(index)];
    items_.erase(items_.begin() + index);
    return item;
}

std::vector<QLayoutItem*> FirstFitLayout::shownItems() const {
    // A hidden widget takes neither room nor spacing.
    std::vector<QLayoutItem*> shown;
    for (QLayoutItem* item : items_) {
        if (!item->isEmpty()) {
            shown.push_back(item);
        }
    }
    return shown;
}

// The shown items' preferred widths plus one spacing between each pair; no shown items gives 0.
// Example: widths 100 and 60 with spacing 8 give 168.
int FirstFitLayout::sideBySideWidth() const {
    const std::vector<QLayoutItem*> shown = shownItems();
    int width = 0;
    for (QLayoutItem* item : shown) {
        width += item->sizeHint().width();
    }
    return width + spacing_ * std::max(0, static_cast<int>(shown.size()) - 1);
}

// Stacks only when the row is strictly wider than the room; an exactly equal width still lays the
// items side by side.
bool FirstFitLayout::stacksAt(int width) const {
    return sideBySideWidth() > width;
}

// The preferred size is the side-by-side row.
QSize FirstFitLayout::sizeHint() const {
    int height = 0;
    for (QLayoutItem* item : items_) {
        height = std::max(height, item->sizeHint().height());
    }
    return {sideBySideWidth(), height};
}

QSize FirstFitLayout::minimumSize() const {
    return {0, 0}; // any width will do: one under the other, wrapping
}

namespace {

// One under the other, an item wider than the room gets the room and grows taller (its label wraps).
QSize stackedSize(const QLayoutItem& item, int width) {
    const QSize hint = item.sizeHint();
    // Example: a label 300 wide in 200 of room is given 200 and, if it has height-for-width, its
    // wrapped height at 200.
    const int shown = std::min(hint.width(), width);
    return {shown, item.hasHeightForWidth() ? item.heightForWidth(shown) : hint.height()};
}

} // namespace

// Side by side, the height is the row's. Stacked, the items' heights at this width add up, with
// spacing between them. Example: heights 20 and 40 with spacing 8 give 68.
int FirstFitLayout::heightForWidth(int width) const {
    if (!stacksAt(width)) {
        return sizeHint().height();
    }
    const std::vector<QLayoutItem*> shown = shownItems();
    int height = 0;
    for (QLayoutItem* item : shown) {
        height += stackedSize(*item, width).height();
    }
    return height + spacing_ * std::max(0, static_cast<int>(shown.size()) - 1);
}

// Side by side, items take their preferred sizes left to right and are centred vertically in the
// row. Stacked, each starts at the left edge and the next goes below it after the spacing.
void FirstFitLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    const bool stacked = stacksAt(rect.width());
    const int rowHeight = sizeHint().height();
    int x = rect.x();
    int y = rect.y();
    for (QLayoutItem* item : shownItems()) {
        const QSize size = stacked ? stackedSize(*item, rect.width()) : item->sizeHint();
        if (stacked) {
            // Straight to the widget: its item would hold a fixed-size control to its one-line height.
            const QRect place(QPoint(rect.x(), y), size);
            if (QWidget* widget = item->widget()) {
                widget->setGeometry(place);
            } else {
                item->setGeometry(place);
            }
            y += size.height() + spacing_;
        } else {
            item->setGeometry(QRect(QPoint(x, rect.y() + (rowHeight - size.height()) / 2), size));
            x += size.width() + spacing_;
        }
    }
}

// setFixedSize pins both the minimum and the maximum, so layouts can neither stretch nor shrink
// the square.
IconFrame::IconFrame(int side, QWidget* parent) : QWidget(parent), side_(side) {
    setFixedSize(side_, side_);
}

void IconFrame::setIcon(std::optional<QIcon> icon) {
    icon_ = std::move(icon);
    // Schedules a repaint, so a new or removed icon shows.
    update();
}

void IconFrame::paintEvent(QPaintEvent*) {
    if (!icon_ || icon_->isNull()) {
        return; // clear: names stay aligned whether or not a rule has an icon
    }
    QPainter painter(this);
    // The icon is painted into the whole square, so smooth scaling keeps it clean at sizes other
    // than its own.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    icon_->paint(&painter, rect());
}

} // namespace tidewright::views
