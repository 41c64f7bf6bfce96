/*
 * Builds the single-page welcome as one fixed-width column: app icon, title and subtitle, the
 * caller's extra widgets, a glass card holding the permission widgets, two privacy lines, and a
 * bottom row with the Open at Login switch and a Get Started button. refresh copies props, brand
 * colours and localized kit labels into the widgets at construction and on each props or palette
 * change. The start action runs from the button and from Return or Enter alike. The switch asks
 * login_ for a change, and login_'s callback refreshes the view.
 */
#include "corbel/ui/WelcomeLayout.hpp"

#include "DefaultActionKeys.hpp"
#include "corbel/ui/AppIcon.hpp"
#include "corbel/ui/Cards.hpp"
#include "corbel/ui/CorbelMetrics.hpp"
#include "corbel/ui/KitButton.hpp"
#include "corbel/ui/KitColors.hpp"
#include "corbel/ui/KitLabels.hpp"
#include "corbel/ui/KitSwitch.hpp"
#include "corbel/ui/LoginItem.hpp"
#include "corbel/ui/PrivacyLine.hpp"
#include "corbel/ui/QtWorkarounds.hpp"
#include "corbel/ui/TextLabel.hpp"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace corbel {

WelcomeLayout::WelcomeLayout(Props props, CorbelBrand brand, std::vector<QWidget*> permissions,
                             std::vector<QWidget*> extra, QWidget* parent)
    : KitView(std::move(props), parent), brand_(std::move(brand)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(layoutPadding, layoutPadding, layoutPadding, layoutPadding);
    column->setSpacing(qRound(CorbelMetrics::section));

    column->addWidget(new AppIcon({.size = CorbelMetrics::welcomeIcon}, this), 0, Qt::AlignHCenter);

    auto* headline = new QVBoxLayout;
    headline->setContentsMargins(0, 0, 0, 0);
    headline->setSpacing(qRound(CorbelMetrics::row));
    title_ = new TextLabel({.role = CorbelFont::welcomeTitle, .alignment = Qt::AlignHCenter}, this);
    subtitle_ = new TextLabel({.role = CorbelFont::support, .alignment = Qt::AlignHCenter}, this);
    headline->addWidget(title_);
    headline->addWidget(subtitle_);
    column->addLayout(headline);

    // Each extra widget stands in the column itself: a wrapper would add spacing of its own.
    for (QWidget* widget : extra) {
        column->addWidget(widget);
    }

    // The permission widgets move into the card, which places them; this class keeps no pointers
    // to them.
    card_ = new GlassCard({.spacing = CorbelMetrics::spacing}, std::move(permissions), this);
    column->addWidget(card_);

    auto* privacy = new QVBoxLayout;
    privacy->setContentsMargins(0, 0, 0, 0);
    privacy->setSpacing(qRound(CorbelMetrics::tight));
    privacyLine_ = new PrivacyLine({}, this);
    ownPrivacyLine_ = new PrivacyLine({}, this);
    privacy->addWidget(privacyLine_);
    privacy->addWidget(ownPrivacyLine_);
    column->addLayout(privacy);

    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->setSpacing(qRound(CorbelMetrics::spacing));
    auto* toggle = new QHBoxLayout;
    toggle->setContentsMargins(0, 0, 0, 0);
    toggle->setSpacing(qRound(CorbelMetrics::row));
    // Hidden from accessibility because the switch carries the same words as its title, so they
    // are read once.
    loginLabel_ =
        new TextLabel({.role = CorbelFont::support, .lineLimit = 1, .accessibilityHidden = true}, this);
    // Fixed, so the one-line label keeps its width and the stretch after the toggle takes the
    // spare room.
    loginLabel_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    loginSwitch_ = new KitSwitch({.size = ControlSize::small}, this);
    toggle->addWidget(loginLabel_, 0, Qt::AlignVCenter);
    toggle->addWidget(loginSwitch_, 0, Qt::AlignVCenter);
    bottom->addLayout(toggle);
    bottom->addStretch();
    start_ = new KitButton({.style = ButtonStyle::glassProminent, .size = ControlSize::large}, this);
    start_->setAction([this] { runStart(); });
    // The start button and the switch each get a focus ring shaped to match them.
    attachFocusRing(*start_, start_->ringShape());
    attachFocusRing(*loginSwitch_, KitSwitch::ringShape());
    bottom->addWidget(start_, 0, Qt::AlignVCenter);
    column->addLayout(bottom);

    // login_ is made only after every widget exists, since its callback runs refresh, which reads
    // all of them.
    login_.emplace([this] { refresh(); });
    // The switch only passes the request on; refresh, reached through login_'s callback, sets isOn
    // from what login_ reports.
    loginSwitch_->setOnToggle([this](bool enabled) { login_->setEnabled(enabled); });

    // Return and Enter run the same start action as the button, whichever control has focus.
    defaultKeys_ = new DefaultActionKeys(*this, [this] { runStart(); });

    // A fixed width with height for width: sizeHint asks for the height the content needs at
    // layoutWidth.
    QSizePolicy policy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setFixedWidth(layoutWidth);
    refresh();
}

WelcomeLayout::~WelcomeLayout() = default;

QSize WelcomeLayout::sizeHint() const {
    return {layoutWidth, heightForWidth(layoutWidth)};
}

void WelcomeLayout::setStart(std::function<void()> start) {
    startAction_ = std::move(start);
}

// With no start action set, both the button and the keys do nothing.
void WelcomeLayout::runStart() {
    if (startAction_) {
        startAction_();
    }
}

void WelcomeLayout::refresh() {
    const ColorScheme scheme = schemeOf(palette());
    const QLocale shown = locale();

    TextLabel::Props title = title_->props();
    title.text = props().title;
    title_->setProps(title);
    TextLabel::Props subtitle = subtitle_->props();
    subtitle.text = props().subtitle;
    subtitle.color = systemColor(SystemColor::secondaryLabel, scheme);
    subtitle_->setProps(subtitle);

    // The brand's statement holds a label key and a UTF-8 symbol of given length, converted here;
    // the second line shows the caller's own statement.
    const PrivacyStatement statement = brand_.privacyLine();
    privacyLine_->setProps({.text = kitLabel(statement.text, shown),
                            .symbol = QString::fromUtf8(statement.symbol.data(),
                                                        static_cast<qsizetype>(statement.symbol.size()))});
    ownPrivacyLine_->setProps({.text = props().privacy, .symbol = props().privacySymbol});

    const QString openAtLogin = kitLabel(KitLabel::openAtLogin, shown);
    TextLabel::Props label = loginLabel_->props();
    label.text = openAtLogin;
    loginLabel_->setProps(label);
    KitSwitch::Props toggle = loginSwitch_->props();
    // The switch always shows login_'s current state, not a value kept by the view.
    toggle.isOn = login_->isEnabled();
    toggle.tint = brand_.color();
    toggle.title = openAtLogin;
    loginSwitch_->setProps(toggle);

    KitButton::Props start = start_->props();
    start.title = kitLabel(KitLabel::getStarted, shown);
    start.tint = brand_.color();
    // The label colour comes from the brand so that it reads on the brand tint.
    start.labelColor = brand_.buttonLabelColor();
    start_->setProps(start);
}

void WelcomeLayout::propsChanged() {
    refresh();
}

void WelcomeLayout::paletteChanged() {
    refresh();
}

void WelcomeLayout::showEvent(QShowEvent* event) {
    // A change made elsewhere while the window was closed shows now; an unchanged state notifies
    // nobody.
    login_->refresh();
    KitView::showEvent(event);
}

} // namespace corbel
