#pragma once
// Whether the chooser's list shows each name whole: no sideways scroll, and each row's text drawn
// unelided inside the part of the list that shows; and the applications such a list is made of.

#include "platform/workspace/ApplicationChooserDialog.hpp"

#include <QFontMetricsF>
#include <QListWidget>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>

#include <cmath>
#include <string>
#include <vector>

namespace platform {

// `count` applications: those named in `first`, then others named by `others` with their number.
inline std::vector<InstalledApplication> applicationsNamed(const std::vector<QString>& first, int count,
                                                           const QString& others) {
    std::vector<InstalledApplication> applications;
    for (int i = 0; i < count; ++i) {
        const std::string id = "org.example.App" + std::to_string(i);
        const QString name =
            i < static_cast<int>(first.size()) ? first[static_cast<std::size_t>(i)] : others.arg(i);
        applications.push_back(
            InstalledApplication{QString::fromStdString(id), tidewright::BundleID(id), name, {}});
    }
    return applications;
}

// Fills an item's style option as the list's delegate does before it draws the row.
class ItemOption final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::initStyleOption;
};

// What keeps the list from showing every name whole, one line each; empty when nothing does.
// REQUIRES: the list laid out (doItemsLayout) at its final size.
inline std::vector<std::string> namesNotWhole(const QListWidget& list) {
    std::vector<std::string> faults;
    const QScrollBar* sideways = list.horizontalScrollBar();
    if (sideways->isVisible() || sideways->maximum() > 0) {
        faults.push_back("scrolls sideways by " + std::to_string(sideways->maximum()) + " in a viewport " +
                         std::to_string(list.viewport()->width()) + " wide");
    }
    const QRect shown = list.viewport()->rect();
    QStyle* style = list.style();
    // The style draws a row's text inside its text rectangle less this on each side, elided when it
    // is narrower than the text.
    const int textMargin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &list) + 1;
    for (int row = 0; row < list.count(); ++row) {
        QStyleOptionViewItem option;
        option.initFrom(&list);
        option.font = list.font();
        option.fontMetrics = list.fontMetrics();
        option.decorationSize = list.iconSize();
        option.decorationPosition = QStyleOptionViewItem::Left;
        option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
        option.rect = list.visualItemRect(list.item(row));
        ItemOption().initStyleOption(&option, list.model()->index(row, 0));
        const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &option, &list);
        const double needed = QFontMetricsF(option.font).horizontalAdvance(option.text);
        const int room = text.width() - 2 * textMargin;
        const std::string name = list.item(row)->text().toStdString();
        if (std::ceil(needed) > room) {
            faults.push_back("\"" + name + "\" is elided: " + std::to_string(needed) + " wide in " +
                             std::to_string(room));
        }
        const int end = text.left() + textMargin + static_cast<int>(std::ceil(needed));
        if (end > shown.right() + 1) {
            faults.push_back("\"" + name + "\" ends at " + std::to_string(end) + ", past the viewport's " +
                             std::to_string(shown.right() + 1));
        }
    }
    return faults;
}

} // namespace platform
