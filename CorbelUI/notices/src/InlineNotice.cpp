/*
 * Builds and refreshes a notice inside a window. The constructor lays out the symbol, the text, a
 * stretch and an optional trailing control in a BaselineRow padded on every side, and refresh
 * pushes the kind's symbol and tint and the text into the child views. Props, palette and
 * environment changes all go through refresh, and painting fills a rounded card. Accessibility
 * reads the notice as one static text unless it has a trailing control; then it is a group with no
 * label of its own.
 */
#include "corbel/ui/InlineNotice.hpp"

#include "corbel/ui/BrandPalette.hpp"
#include "corbel/ui/CorbelMetrics.hpp"
#include "corbel/ui/KitEnvironment.hpp"
#include "corbel/ui/QtWorkarounds.hpp"
#include "corbel/ui/SymbolView.hpp"
#include "corbel/ui/TextLabel.hpp"

#include <QPainter>

namespace corbel {

// Any kind other than warning and waiting, info included, gets the info symbol.
QStringView noticeSymbol(NoticeKind kind) noexcept {
    switch (kind) {
    case NoticeKind::warning:
        return u"exclamationmark.triangle";
    case NoticeKind::waiting:
        return u"clock";
    case NoticeKind::info:
        break;
    }
    return u"info.circle";
}

// Only warning takes the warning color; waiting and info share the support color.
QColor noticeTint(NoticeKind kind, ColorScheme scheme, bool increasedContrast) {
    return kind == NoticeKind::warning ? BrandPalette::warning(scheme, increasedContrast)
                                       : BrandPalette::support(scheme, increasedContrast);
}

InlineNotice::InlineNotice(Props props, QWidget* trailing, QWidget* parent)
    : KitView(std::move(props), parent), trailing_(trailing) {
    const int padding = static_cast<int>(CorbelMetrics::group);
    auto* row = new BaselineRow(CorbelMetrics::group, this);
    row->setContentsMargins(padding, padding, padding, padding);
    symbol_ = new SymbolView({.role = CorbelFont::support, .frameWidth = CorbelMetrics::symbolColumn}, this);
    text_ = new TextLabel({.text = this->props().text, .role = CorbelFont::support}, this);
    row->addWidget(symbol_);
    row->addWidget(text_);
    row->addStretch();
    if (trailing_ != nullptr) {
        // Adding the widget to the row reparents it to the notice, which is how the notice comes
        // to own it.
        row->addWidget(trailing_);
    }
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Height for width lets the wrapping text's height follow the width the notice is given.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    refresh();
}

// Starts from the child views' current props and changes only the name, color and text, so the
// role and frame width set in the constructor stay.
void InlineNotice::refresh() {
    const ColorScheme scheme = schemeOf(palette());
    SymbolView::Props symbol = symbol_->props();
    symbol.name = noticeSymbol(props().kind).toString();
    symbol.color = noticeTint(props().kind, scheme, KitEnvironment::values(*this).increasedContrast);
    symbol_->setProps(symbol);
    TextLabel::Props text = text_->props();
    text.text = props().text;
    text_->setProps(text);
    update();
}

QAccessible::Role InlineNotice::accessibleRole() const {
    return hasTrailing() ? QAccessible::Grouping : QAccessible::StaticText;
}

QString InlineNotice::accessibleLabel() const {
    return hasTrailing() ? QString() : props().text;
}

void InlineNotice::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(
        BrandPalette::card(schemeOf(palette()), KitEnvironment::values(*this).increasedContrast));
    painter.drawRoundedRect(rect(), CorbelMetrics::noticeRadius, CorbelMetrics::noticeRadius);
}

void InlineNotice::paletteChanged() {
    refresh();
}

void InlineNotice::propsChanged() {
    refresh();
}

void InlineNotice::environmentChanged(KitEnvironmentKey) {
    refresh();
}

} // namespace corbel
