/*
 * Builds and refreshes a warning card: a column with a title row (symbol and title on one
 * baseline), the message, and an optional row of actions, inside the card padding with row spacing
 * between them. Kit buttons among the actions are restyled as small bordered buttons with a
 * wrapping size policy, and they get focus rings only after they are placed. refresh pushes the
 * symbol name, title and message into the child views with the warning and support colors, and the
 * props, palette and environment hooks all call it.
 */
#include "corbel/ui/NoticeCard.hpp"

#include "corbel/ui/BrandPalette.hpp"
#include "corbel/ui/CorbelMetrics.hpp"
#include "corbel/ui/FirstBaseline.hpp"
#include "corbel/ui/KitButton.hpp"
#include "corbel/ui/KitEnvironment.hpp"
#include "corbel/ui/QtWorkarounds.hpp"
#include "corbel/ui/SymbolView.hpp"
#include "corbel/ui/TextLabel.hpp"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace corbel {
namespace {

// The gap between a label's icon and its title.
constexpr qreal labelIconGap = 6;

} // namespace

NoticeCard::NoticeCard(Props props, std::vector<QWidget*> actions, QWidget* parent)
    : KitView(std::move(props), parent) {
    const int padding = static_cast<int>(CorbelMetrics::cardPadding);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(static_cast<int>(CorbelMetrics::row));

    // Created without a parent; adding it to the column makes the column its owner.
    auto* label = new BaselineRow(labelIconGap);
    symbol_ = new SymbolView({.role = CorbelFont::detailSemibold}, this);
    title_ = new TextLabel({.role = CorbelFont::detailSemibold}, this);
    label->addWidget(symbol_);
    label->addWidget(title_);
    label->addStretch();
    column->addLayout(label);

    message_ = new TextLabel({.role = CorbelFont::detail}, this);
    column->addWidget(message_);

    if (!actions.empty()) {
        auto* buttons = new QHBoxLayout;
        buttons->setContentsMargins(0, 0, 0, 0);
        buttons->setSpacing(static_cast<int>(CorbelMetrics::row));
        for (QWidget* action : actions) {
            // Widgets that are not kit buttons are added as given.
            if (auto* button = dynamic_cast<KitButton*>(action)) {
                KitButton::Props styled = button->props();
                styled.style = ButtonStyle::bordered;
                styled.size = ControlSize::small;
                button->setProps(styled);
                button->setSizePolicy(wrappingControlPolicy());
            }
            // Actions are centered vertically, and the stretch that follows keeps them at the
            // leading side.
            buttons->addWidget(action, 0, Qt::AlignVCenter);
        }
        buttons->addStretch();
        column->addLayout(buttons);
        // Placed, so in the card: a ring lives beside its control.
        for (QWidget* action : actions) {
            if (auto* button = dynamic_cast<KitButton*>(action)) {
                attachFocusRing(*button, button->ringShape());
            }
        }
    }
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    refresh();
}

void NoticeCard::refresh() {
    const ColorScheme scheme = schemeOf(palette());
    const bool contrast = KitEnvironment::values(*this).increasedContrast;
    SymbolView::Props symbol = symbol_->props();
    symbol.name = props().symbol;
    // The symbol takes the warning color and the message takes the support color, while the title
    // keeps the color its label already has.
    symbol.color = BrandPalette::warning(scheme, contrast);
    symbol_->setProps(symbol);
    TextLabel::Props title = title_->props();
    title.text = props().title;
    title_->setProps(title);
    TextLabel::Props message = message_->props();
    message.text = props().message;
    message.color = BrandPalette::support(scheme, contrast);
    message_->setProps(message);
    update();
}

void NoticeCard::paintEvent(QPaintEvent*) {
    const ColorScheme scheme = schemeOf(palette());
    const bool contrast = KitEnvironment::values(*this).increasedContrast;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // The warning tint at 12% opacity goes down first, and the card fill is drawn over the same
    // rounded rectangle, so the tint shows only as far as the card color lets it through.
    QColor tint = BrandPalette::warning(scheme, contrast);
    tint.setAlphaF(0.12F);
    painter.setBrush(tint);
    painter.drawRoundedRect(rect(), CorbelMetrics::cardRadius, CorbelMetrics::cardRadius);
    painter.setBrush(BrandPalette::card(scheme, contrast));
    painter.drawRoundedRect(rect(), CorbelMetrics::cardRadius, CorbelMetrics::cardRadius);
}

void NoticeCard::paletteChanged() {
    refresh();
}

void NoticeCard::propsChanged() {
    refresh();
}

void NoticeCard::environmentChanged(KitEnvironmentKey) {
    refresh();
}

} // namespace corbel
