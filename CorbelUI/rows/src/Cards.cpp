/*
 * Lays a card's content out in a padded vertical box and paints a rounded fill behind it. The
 * panel fill is one brand colour; the glass fill is the system glass colour with a one-pixel
 * separator edge drawn over it. Spacing is set from the props at construction and again on every
 * props change. Padding and corner radius come from the kit metrics.
 */
#include "corbel/ui/Cards.hpp"

#include "corbel/ui/BrandPalette.hpp"
#include "corbel/ui/CorbelMetrics.hpp"
#include "corbel/ui/KitColors.hpp"
#include "corbel/ui/QtWorkarounds.hpp"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace corbel {

Card::Card(Fill fill, Props props, std::vector<QWidget*> content, QWidget* parent)
    : KitView(std::move(props), parent), fill_(fill) {
    const int padding = static_cast<int>(CorbelMetrics::cardPadding);
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(padding, padding, padding, padding);
    // Reads this->props() because the constructor's parameter of the same name has already been
    // moved into the base.
    column_->setSpacing(static_cast<int>(std::lround(this->props().spacing)));
    for (QWidget* widget : content) {
        // A widget that does not expand keeps its own width at the leading edge (an aligned item
        // never stretches in a box layout, so expanding ones go in unaligned).
        const bool expands = (widget->sizePolicy().horizontalPolicy() & QSizePolicy::ExpandFlag) != 0;
        column_->addWidget(widget, 0, expands ? Qt::Alignment() : Qt::AlignLeft);
    }
    // Expanding horizontally, so a card fills the width its parent layout offers rather than
    // shrinking to its content.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void Card::propsChanged() {
    column_->setSpacing(static_cast<int>(std::lround(props().spacing)));
    // Chains to the base, so the base's own handling of a props change still runs after the
    // spacing is updated.
    KitView::propsChanged();
}

void Card::paintEvent(QPaintEvent*) {
    const ColorScheme scheme = schemeOf(palette());
    // Increased contrast is passed to every colour lookup, so it changes both fills and the glass
    // edge.
    const bool contrast = KitEnvironment::values(*this).increasedContrast;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const qreal radius = CorbelMetrics::cardRadius;
    if (fill_ == Fill::panel) {
        painter.setBrush(BrandPalette::card(scheme, contrast));
        painter.drawRoundedRect(rect(), radius, radius);
        return;
    }
    painter.setBrush(systemColor(SystemColor::glass, scheme, contrast));
    painter.drawRoundedRect(rect(), radius, radius);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(systemColor(SystemColor::separator, scheme, contrast), 1));
    // The edge is inset by half a pixel with a radius half a pixel smaller. This puts the 1-wide
    // pen on whole pixels inside the widget and makes it follow the fill's curve.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
}

} // namespace corbel
