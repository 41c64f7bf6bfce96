/*
 * Lays out a row of items so that their first baselines meet. place() holds the whole computation:
 * it gives fixed items their preferred width, lets wrapping items share what is left and stretches
 * take the rest, then asks each item for its height and first baseline at that width and moves it
 * down so its baseline meets the lowest. heightForWidth, firstBaseline and setGeometry all call
 * place with the width inside the margins, so measured sizes and final geometry agree. The row
 * deletes the items it holds when destroyed.
 */
#include "corbel/ui/FirstBaseline.hpp"

#include <QFontMetricsF>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <vector>

namespace corbel {

qreal firstBaselineOf(const QWidget& widget, int width, int height) {
    if (const auto* view = dynamic_cast<const FirstBaselineView*>(&widget)) {
        return view->firstBaseline(width);
    }
    const QFontMetricsF metrics(widget.font());
    // Centres one line of the widget's font in `height`: with height 20, ascent 12 and descent 4
    // the baseline is (20 + 12 - 4) / 2 = 14.
    return (height + metrics.ascent() - metrics.descent()) / 2;
}

BaselineRow::BaselineRow(qreal spacing, QWidget* parent) : QLayout(parent), rowSpacing_(spacing) {
    setContentsMargins(0, 0, 0, 0);
}

BaselineRow::~BaselineRow() {
    // The row owns what was added; an item removed with takeAt is no longer deleted here.
    qDeleteAll(items_);
}

void BaselineRow::addStretch() {
    // A zero-size expanding spacer; place recognises it through spacerItem() and gives it a share
    // of the leftover width.
    addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
}

void BaselineRow::addItem(QLayoutItem* item) {
    items_.append(item);
    invalidate();
}

QLayoutItem* BaselineRow::itemAt(int index) const {
    // QList::value gives null for an index out of range, which tells Qt that the items have run
    // out.
    return items_.value(index);
}

QLayoutItem* BaselineRow::takeAt(int index) {
    if (index < 0 || index >= items_.size()) {
        return nullptr;
    }
    QLayoutItem* item = items_.takeAt(index);
    invalidate();
    return item;
}

int BaselineRow::count() const {
    return static_cast<int>(items_.size());
}

QList<BaselineRow::Placement> BaselineRow::place(int width, qreal* baselineOut, int* heightOut) const {
    QList<Placement> placements(items_.size());
    // Widths: fixed items at their preferred width, wrapping items share what is left, capped at
    // their preferred width; stretches take the remainder.
    int fixed = 0;
    int gaps = 0;
    int wrapping = 0;
    int stretches = 0;
    for (QLayoutItem* item : items_) {
        // Spacers report themselves empty, so only hidden items are skipped here; spacers still
        // take a slot and a gap.
        if (item->isEmpty() && item->spacerItem() == nullptr) {
            continue;
        }
        if (item->spacerItem() != nullptr) {
            ++stretches;
        } else if (item->hasHeightForWidth()) {
            ++wrapping;
        } else {
            fixed += item->sizeHint().width();
        }
        ++gaps;
    }
    const int spacing = static_cast<int>(std::lround(rowSpacing_));
    // Can be negative when fixed items overflow; the max(0, …) below keeps every width at 0 or
    // more. Example: width 300, fixed 120, three slots with spacing 8 leaves 300 - 120 - 16 = 164.
    int left = width - fixed - std::max(0, gaps - 1) * spacing;
    std::vector<int> widths(items_.size(), 0);
    std::vector<qsizetype> wrappers;
    for (qsizetype i = 0; i < items_.size(); ++i) {
        QLayoutItem* item = items_[i];
        if ((item->isEmpty() && item->spacerItem() == nullptr) || item->spacerItem() != nullptr) {
            continue;
        }
        if (item->hasHeightForWidth()) {
            wrappers.push_back(i);
        } else {
            widths[i] = item->sizeHint().width();
        }
    }
    // Wrapping items share what is left, the narrowest first, so that room one does not need goes
    // to the others.
    std::sort(wrappers.begin(), wrappers.end(), [this](qsizetype a, qsizetype b) {
        return items_[a]->sizeHint().width() < items_[b]->sizeHint().width();
    });
    int sharing = wrapping;
    for (qsizetype i : wrappers) {
        // Each wrapper gets the smaller of its preferred width and an even share of what is left.
        // Example: 164 left, wrappers preferring 50 and 200: the first gets min(50, 82) = 50,
        // leaving 114, so the second gets min(200, 114) = 114.
        widths[i] = std::clamp(items_[i]->sizeHint().width(), 0, std::max(0, left / sharing));
        left -= widths[i];
        --sharing;
    }
    for (qsizetype i = 0; i < items_.size(); ++i) {
        // Stretches split the remainder evenly; integer division drops any odd pixels, and a
        // negative remainder gives them 0.
        if (items_[i]->spacerItem() != nullptr && stretches > 0) {
            widths[i] = std::max(0, left / stretches);
        }
    }

    // Heights and baselines: every item's first baseline meets the lowest one.
    std::vector<int> heights(items_.size(), 0);
    std::vector<qreal> baselines(items_.size(), 0);
    qreal baseline = 0;
    for (qsizetype i = 0; i < items_.size(); ++i) {
        QLayoutItem* item = items_[i];
        // Spacers are empty too, so they get no height and no baseline and never move the row's
        // baseline.
        if (item->isEmpty()) {
            continue;
        }
        heights[i] = item->hasHeightForWidth() ? item->heightForWidth(widths[i]) : item->sizeHint().height();
        if (QWidget* widget = item->widget()) {
            baselines[i] = firstBaselineOf(*widget, widths[i], heights[i]);
        } else {
            // An item without a widget, such as a nested layout, is treated as having its baseline
            // at its bottom edge.
            baselines[i] = heights[i];
        }
        baseline = std::max(baseline, baselines[i]);
    }
    int height = 0;
    int x = 0;
    bool first = true;
    for (qsizetype i = 0; i < items_.size(); ++i) {
        QLayoutItem* item = items_[i];
        if (item->isEmpty() && item->spacerItem() == nullptr) {
            continue;
        }
        if (!first) {
            x += spacing;
        }
        first = false;
        // The item with the lowest baseline sits at the top; the others move down by the
        // difference. Example: baselines 14 and 10 put the second item at top 4.
        const int top = static_cast<int>(std::lround(baseline - baselines[i]));
        // Spacers get a rect only to advance x; they are not present, so setGeometry never places
        // them.
        placements[i] = {QRect(x, top, widths[i], heights[i]), !item->isEmpty()};
        if (!item->isEmpty()) {
            height = std::max(height, top + heights[i]);
        }
        x += widths[i];
    }
    if (baselineOut != nullptr) {
        *baselineOut = baseline;
    }
    if (heightOut != nullptr) {
        *heightOut = height;
    }
    return placements;
}

QSize BaselineRow::sizeHint() const {
    int width = 0;
    bool first = true;
    for (QLayoutItem* item : items_) {
        if (item->isEmpty()) {
            continue;
        }
        width += item->sizeHint().width() + (first ? 0 : static_cast<int>(std::lround(rowSpacing_)));
        first = false;
    }
    const QMargins margins = contentsMargins();
    width += margins.left() + margins.right();
    // The height comes from heightForWidth at the hinted width, so the hint matches what place
    // produces there.
    return {width, heightForWidth(width)};
}

QSize BaselineRow::minimumSize() const {
    int width = 0;
    bool first = true;
    for (QLayoutItem* item : items_) {
        if (item->isEmpty()) {
            continue;
        }
        // Wrapping items count at their minimum width because they can narrow; fixed items cannot,
        // so they count at their preferred width.
        const int own = item->hasHeightForWidth() ? item->minimumSize().width() : item->sizeHint().width();
        width += own + (first ? 0 : static_cast<int>(std::lround(rowSpacing_)));
        first = false;
    }
    const QMargins margins = contentsMargins();
    return {width + margins.left() + margins.right(), margins.top() + margins.bottom()};
}

bool BaselineRow::hasHeightForWidth() const {
    // Always true, because a wrapping child's height and therefore the row's depend on the width.
    return true;
}

int BaselineRow::heightForWidth(int width) const {
    const QMargins margins = contentsMargins();
    int height = 0;
    place(width - margins.left() - margins.right(), nullptr, &height);
    return height + margins.top() + margins.bottom();
}

qreal BaselineRow::firstBaseline(int width) const {
    const QMargins margins = contentsMargins();
    qreal baseline = 0;
    place(width - margins.left() - margins.right(), &baseline);
    // place measures from the inner top, so the top margin is added back.
    return baseline + margins.top();
}

void BaselineRow::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    const QRect inner = rect.marginsRemoved(contentsMargins());
    const QList<Placement> placements = place(inner.width());
    for (qsizetype i = 0; i < items_.size(); ++i) {
        if (placements[i].present) {
            // Placements are relative to the inner rect, so they are moved by its top-left corner.
            items_[i]->setGeometry(placements[i].rect.translated(inner.topLeft()));
        }
    }
}

Qt::Orientations BaselineRow::expandingDirections() const {
    // Horizontal only: the row takes the width it is offered but not extra height.
    return Qt::Horizontal;
}

} // namespace corbel
