/*
 * Builds the tray panel from its props and actions and keeps every part in step with them, the
 * palette, the locale and the kit environment. Each of those changes ends in refresh(), which
 * repaints the header, the footer and any update card from the current props. followNotifier()
 * picks the notifier, either the sample one made at construction or the environment's, and
 * subscribes to its offer. refreshUpdateCard() then adds, updates or removes the card between the
 * content and the footer to match that offer. placeFooterButtons() keeps the "Preferences" button
 * and its Ctrl+, shortcut present exactly while actions_ has showPreferences.
 */
#include "corbel/ui/CorbelPanel.hpp"

#include "corbel/ui/AppIcon.hpp"
#include "corbel/ui/BrandBackground.hpp"
#include "corbel/ui/BrandEquality.hpp"
#include "corbel/ui/BrandPalette.hpp"
#include "corbel/ui/CorbelMetrics.hpp"
#include "corbel/ui/CorbelSnapshot.hpp"
#include "corbel/ui/KitColors.hpp"
#include "corbel/ui/KitEnvironment.hpp"
#include "corbel/ui/KitLabels.hpp"
#include "corbel/ui/KitSwitch.hpp"
#include "corbel/ui/LoginItem.hpp"
#include "corbel/ui/PanelFooterButton.hpp"
#include "corbel/ui/PrivacyLine.hpp"
#include "corbel/ui/QtWorkarounds.hpp"
#include "corbel/ui/ReadingOrder.hpp"
#include "corbel/ui/SampleUpdateNotifier.hpp"
#include "corbel/ui/TextLabel.hpp"
#include "corbel/ui/UpdateCard.hpp"

#include <QHBoxLayout>
#include <QPainter>
#include <QShortcut>
#include <QTextDocument>
#include <QVBoxLayout>

#include <cmath>

namespace corbel {

// The status dot: a circle of the dot colour. It stands for a word of the status line and grows
// with the text, so that at the large text sizes it neither shrinks beside its word nor touches it.
class CorbelPanel::StatusDot : public QWidget, public KitAccessibleView {
public:
    // Fixed in both directions, so the status line keeps the dot at its hinted size instead of
    // stretching it.
    explicit StatusDot(QWidget* parent) : QWidget(parent) { setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed); }
    QSize sizeHint() const override {
        // The side scales with the text size and is rounded to whole pixels; a factor of 1.5 makes
        // the dot half again as wide as at the standard size.
        const int side = static_cast<int>(std::lround(CorbelMetrics::statusDot * KitEnvironment::values(*this).textSizeFactor));
        return {side, side};
    }
    void setColor(const QColor& color) {
        // Repaints only on a real change, since refresh() sets the colour on every pass.
        if (color != color_) {
            color_ = color;
            update();
        }
    }
    bool accessibleHidden() const override { return true; }

protected:
    bool event(QEvent* event) override {
        // A change of text size changes sizeHint(), so the layout is told to ask for it again.
        if (event->type() == KitEnvironmentChangeEvent::eventType()) {
            updateGeometry();
        }
        return QWidget::event(event);
    }
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color_);
        // The widget can be given more room than its hint, so the circle is drawn at the hinted
        // size and centred rather than filling the rect.
        const QSize side = sizeHint();
        painter.drawEllipse(QRectF(QPointF((width() - side.width()) / 2.0, (height() - side.height()) / 2.0), side));
    }

private:
    QColor color_;
};

namespace {

// The brand's gradient behind everything; decoration that tools never see.
class PanelBackground : public BrandBackground, public KitAccessibleView {
public:
    using BrandBackground::BrandBackground;
    // Hidden from accessibility because it only paints the gradient behind the content.
    bool accessibleHidden() const override { return true; }
};

// A hairline across the footer in the separator colour.
class Divider : public QWidget, public KitAccessibleView {
public:
    explicit Divider(QWidget* parent) : QWidget(parent) {
        // One pixel tall and as wide as the footer allows.
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    bool accessibleHidden() const override { return true; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // Reads the scheme and the contrast setting at paint time, so a palette change needs only
        // a repaint.
        painter.fillRect(rect(), systemColor(SystemColor::separator, schemeOf(palette()),
                                             KitEnvironment::values(*this).increasedContrast));
    }
};

// Escapes the label and wraps it as rich text, so the switch's tooltip shows the words as written.
QString plainToolTip(const QString& text) {
    return Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}

// The switch's minimum width and height, in pixels.
constexpr int minimumSwitchSide = 44;

// Footer buttons share the plain style; the title becomes the round button's tooltip and
// accessibility name.
KitButton::Props footerButton(QString title, QString symbol) {
    return {.title = std::move(title), .symbol = std::move(symbol), .style = ButtonStyle::plain};
}

} // namespace

bool CorbelPanelProps::operator==(const CorbelPanelProps& other) const {
    // The brand is compared through sameBrand; the other fields use their own ==.
    return sameBrand(brand, other.brand) && status == other.status && dot == other.dot &&
           isOn == other.isOn && privacy == other.privacy && privacySymbol == other.privacySymbol &&
           refreshLoginItemOnAppear == other.refreshLoginItemOnAppear &&
           isSwitchEnabled == other.isSwitchEnabled;
}

QString CorbelPanel::versionCaption(const QString& version) {
    // An empty version gives "Corbel Thane (?)"; "2.3" gives "Corbel Thane (2.3)".
    return QStringLiteral("Corbel Thane (") + (version.isEmpty() ? QStringLiteral("?") : version) +
           QLatin1Char(')');
}

const QString& CorbelPanel::applicationVersion() {
    // A function-local static is initialised once, safely from any thread.
    static const QString version = QCoreApplication::applicationVersion();
    return version;
}

CorbelPanel::CorbelPanel(Props props, CorbelPanelActions actions, std::vector<QWidget*> content,
                         QWidget* parent, const QStringList& arguments)
    : KitView(std::move(props), parent), actions_(std::move(actions)) {
    // Made before the rest of the construction, so the followNotifier() call near its end finds it
    // in place of the environment's notifier.
    if (CorbelSnapshot::hasArgument(arguments, QStringLiteral("--snapshot-update"))) {
        sampleUpdate_ = std::make_unique<SampleUpdateNotifier>();
    }
    // Created first and lowered, so the content widgets paint over it; resizeEvent keeps it
    // covering the whole panel.
    background_ = new PanelBackground({this->props().brand.color()}, this);
    background_->lower();

    const int padding = static_cast<int>(CorbelMetrics::panelPadding);
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(padding, padding, padding, padding);
    column_->setSpacing(static_cast<int>(CorbelMetrics::spacing));

    // Header: icon, name over the status line, and the switch at the trailing edge.
    auto* header = new QHBoxLayout;
    header->setSpacing(static_cast<int>(CorbelMetrics::group));
    header->addWidget(new AppIcon({CorbelMetrics::panelIcon}, this), 0, Qt::AlignVCenter);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(static_cast<int>(CorbelMetrics::tight));
    name_ = new TextLabel({.role = CorbelFont::heading, .lineLimit = 1}, this);
    titles->addWidget(name_);
    // Its spacing follows the text size: refresh() sets it.
    statusLine_ = new QHBoxLayout;
    dot_ = new StatusDot(this);
    status_ = new TextLabel({.role = CorbelFont::detail, .lineLimit = 2}, this);
    statusLine_->addWidget(dot_, 0, Qt::AlignVCenter);
    statusLine_->addWidget(status_, 1, Qt::AlignVCenter);
    titles->addLayout(statusLine_);
    header->addLayout(titles, 1);
    header->addSpacerItem(new QSpacerItem(static_cast<int>(CorbelMetrics::row), 0, QSizePolicy::Minimum));
    switch_ = new KitSwitch({}, this);
    switch_->setMinimumSize(minimumSwitchSide, minimumSwitchSide);
    // The switch only forwards the request; it shows the new state once the owner sets isOn and
    // refresh() runs.
    switch_->setOnToggle([this](bool on) {
        if (actions_.setOn) {
            actions_.setOn(on);
        }
    });
    header->addWidget(switch_, 0, Qt::AlignVCenter);
    // Gives the switch a focus ring in the shape that KitSwitch::ringShape() reports.
    attachFocusRing(*switch_, KitSwitch::ringShape());
    column_->addLayout(header);

    for (QWidget* widget : content) {
        // The panel becomes each content widget's parent, so the widgets are destroyed along with
        // it.
        widget->setParent(this);
        column_->addWidget(widget);
    }

    // Footer: a divider, the two privacy lines, then the caption and the round buttons.
    footer_ = new QVBoxLayout;
    footer_->setSpacing(static_cast<int>(CorbelMetrics::group));
    footer_->addWidget(new Divider(this));
    auto* privacyLines = new QVBoxLayout;
    privacyLines->setSpacing(static_cast<int>(CorbelMetrics::tight));
    // The footer's privacy lines are in the callout size, as the rest of the footer's small print.
    brandPrivacy_ = new PrivacyLine({.role = CorbelFont::detail}, this);
    privacy_ = new PrivacyLine({.role = CorbelFont::detail}, this);
    privacyLines->addWidget(brandPrivacy_);
    privacyLines->addWidget(privacy_);
    footer_->addLayout(privacyLines);
    footerRow_ = new QHBoxLayout;
    footerRow_->setSpacing(static_cast<int>(CorbelMetrics::row));
    caption_ =
        new TextLabel({.text = versionCaption(applicationVersion()), .role = CorbelFont::versionLine}, this);
    footerRow_->addWidget(caption_, 0, Qt::AlignVCenter);
    footerRow_->addStretch(1);
    // Made with an empty title; refresh() fills in the localised titles of every footer button.
    guide_ = new PanelFooterButton({}, QStringLiteral("questionmark.circle"), this);
    guide_->setAction([this] {
        if (actions_.showGuide) {
            actions_.showGuide();
        }
    });
    quit_ = new PanelFooterButton({}, QStringLiteral("power"), this);
    // One closure serves both the power button and Ctrl+Q, so both quit the same way.
    const auto quit = [this] {
        if (actions_.quit) {
            actions_.quit();
        } else {
            // With no quit action set, the panel ends the application itself.
            QCoreApplication::quit();
        }
    };
    quit_->setAction(quit);
    footerRow_->addWidget(guide_, 0, Qt::AlignVCenter);
    footerRow_->addWidget(quit_, 0, Qt::AlignVCenter);
    footer_->addLayout(footerRow_);
    column_->addLayout(footer_);

    quitShortcut_ = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), this);
    QObject::connect(quitShortcut_, &QShortcut::activated, this, quit);

    // The height follows the content; the width is the panel's.
    setFixedWidth(static_cast<int>(CorbelMetrics::panelWidth));
    QSizePolicy policy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    // Height-for-width lets sizeHint() ask the layout how tall the column must be at the fixed
    // width.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    // Called before refresh() so that a "Preferences" button, if wanted, exists when refresh()
    // sets the footer buttons' titles.
    placeFooterButtons();
    followNotifier();
    refresh();
    // As a window of its own: its focus rings wait for a key press while it is open, and Tab
    // follows what it shows, notices and cards that come later included.
    keyboard_ = new WindowKeyboardUse(*this, nullptr);
    keepTabOrderInReadingOrder(*this);
}

CorbelPanel::~CorbelPanel() = default;

void CorbelPanel::setActions(CorbelPanelActions actions) {
    actions_ = std::move(actions);
    // The new actions may add or remove "Preferences"; the other closures already read actions_
    // when they run.
    placeFooterButtons();
}

void CorbelPanel::placeFooterButtons() {
    // Repeated calls in the same state match neither branch, so the button and shortcut are never
    // made twice.
    const bool wanted = static_cast<bool>(actions_.showPreferences);
    if (wanted && preferences_ == nullptr) {
        preferences_ = new PanelFooterButton({}, QStringLiteral("gearshape"), this);
        preferences_->setAction([this] {
            if (actions_.showPreferences) {
                actions_.showPreferences();
            }
        });
        // Placed just before "Getting Started", with the tab order following the same sequence.
        footerRow_->insertWidget(footerRow_->indexOf(guide_), preferences_, 0, Qt::AlignVCenter);
        setTabOrder(preferences_, guide_);
        preferencesShortcut_ = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma), this);
        QObject::connect(preferencesShortcut_, &QShortcut::activated, this, [this] {
            if (actions_.showPreferences) {
                actions_.showPreferences();
            }
        });
        // Gives the new button its localised title at once, without waiting for the next props
        // change.
        refresh();
    } else if (!wanted && preferences_ != nullptr) {
        // The shortcut goes with the button, so Ctrl+, stops working when showPreferences is
        // empty.
        delete preferences_;
        preferences_ = nullptr;
        delete preferencesShortcut_;
        preferencesShortcut_ = nullptr;
    }
    if (preferences_ != nullptr) {
        // Bound again on every call; the closure reads actions_ when focus changes, so it always
        // reaches the current handler.
        preferences_->setFocusChanged([this](bool focused) {
            if (actions_.preferencesFocusChanged) {
                actions_.preferencesFocusChanged(focused);
            }
        });
    }
}

QSize CorbelPanel::sizeHint() const {
    const int width = static_cast<int>(CorbelMetrics::panelWidth);
    // heightForWidth lays the column out at the panel's width, so the hint grows with the content,
    // the update card and the text size.
    return {width, heightForWidth(width)};
}

UpdateNotifier* CorbelPanel::activeNotifier() const {
    if (sampleUpdate_) {
        return sampleUpdate_.get();
    }
    return KitEnvironment::values(*this).updateNotifier;
}

QColor CorbelPanel::dotColor() const {
    // A plain colour is returned as given; a state becomes its colour for the current scheme and
    // contrast.
    if (const auto* color = std::get_if<QColor>(&props().dot)) {
        return *color;
    }
    return panelStatusColor(std::get<PanelStatus>(props().dot), schemeOf(palette()),
                            KitEnvironment::values(*this).increasedContrast);
}

void CorbelPanel::followNotifier() {
    UpdateNotifier* active = activeNotifier();
    // Subscribes again only when the notifier itself changes; repeated calls with the same
    // notifier just resync the card.
    if (active != followed_) {
        followed_ = active;
        availableToken_ = active != nullptr
                              ? active->observeAvailable(
                                    [this](const std::optional<AvailableUpdate>&) { refreshUpdateCard(); })
                              : platform::Subscription();
    }
    refreshUpdateCard();
}

void CorbelPanel::refreshUpdateCard() {
    // Uses the followed notifier rather than asking the environment again, so the card always
    // matches the subscription that keeps it current.
    UpdateNotifier* active = followed_;
    const std::optional<AvailableUpdate>* offer = active != nullptr ? &active->available() : nullptr;
    if (offer == nullptr || !offer->has_value()) {
        // No notifier or no offer removes the card; deleting a null card does nothing.
        delete updateCard_;
        updateCard_ = nullptr;
        return;
    }
    if (updateCard_ == nullptr) {
        // A new card is made only on the first offer; later offers update its props, which keeps
        // the card's unopened-address note (see UpdateCard).
        updateCard_ = new UpdateCard({props().brand, **offer}, this);
        // Between the content and the footer.
        column_->insertWidget(column_->indexOf(footer_), updateCard_);
    } else {
        updateCard_->setProps({props().brand, **offer});
    }
    // "Not now" goes to the notifier that made the offer.
    updateCard_->setSetAside([active] { active->setAside(); });
}

QWidget& CorbelPanel::statusDot() const {
    return *dot_;
}

void CorbelPanel::refresh() {
    // The gap between the dot and its word grows with both.
    statusLine_->setSpacing(
        static_cast<int>(std::lround(CorbelMetrics::tight * KitEnvironment::values(*this).textSizeFactor)));
    // Every visible part is set from the current props, palette and locale on each call, so the
    // order of changes does not matter.
    const Props& p = props();
    const ColorScheme scheme = schemeOf(palette());
    const bool contrast = KitEnvironment::values(*this).increasedContrast;
    // Only a PanelStatus dot counts as branded; a plain QColor turns off the gradient and the
    // accent tint.
    const bool branded = std::holds_alternative<PanelStatus>(p.dot);
    const QLocale here = locale();

    // The brand tints every control through the palette's Highlight; a plain panel takes the default.
    const QColor tint = branded ? p.brand.accent(scheme) : systemColor(SystemColor::accent, scheme, contrast);
    // The palette is set only when Highlight actually differs, which avoids needless
    // palette-change notifications.
    if (palette().color(QPalette::Highlight) != tint) {
        QPalette tinted = palette();
        tinted.setColor(QPalette::Highlight, tint);
        setPalette(tinted);
    }
    background_->setProps({p.brand.color()});
    // Hidden when plain, which leaves the panel's ordinary background showing.
    background_->setVisible(branded);

    TextLabel::Props name = name_->props();
    name.text = p.brand.name();
    name_->setProps(name);
    dot_->setColor(dotColor());
    TextLabel::Props status = status_->props();
    status.text = p.status;
    status.color = BrandPalette::support(scheme, contrast);
    status_->setProps(status);

    KitSwitch::Props toggle = switch_->props();
    toggle.isOn = p.isOn;
    toggle.title = p.brand.name();
    // The product's own switch keeps the brand accent even where other controls take the default.
    toggle.tint = p.brand.accent(scheme);
    switch_->setProps(toggle);
    switch_->setEnabled(p.isSwitchEnabled);
    // The tooltip names what a click would do: "turn off" while on, "turn on" while off.
    switch_->setToolTip(plainToolTip(kitLabel(p.isOn ? KitLabel::turnOff : KitLabel::turnOn, here)));

    const PrivacyStatement statement = p.brand.privacyLine();
    brandPrivacy_->setProps(
        {kitLabel(statement.text, here),
         QString::fromUtf8(statement.symbol.data(), static_cast<qsizetype>(statement.symbol.size())),
         CorbelFont::detail});
    privacy_->setProps({p.privacy, p.privacySymbol, CorbelFont::detail});
    TextLabel::Props caption = caption_->props();
    caption.color = BrandPalette::support(scheme, contrast);
    caption_->setProps(caption);

    if (preferences_ != nullptr) {
        preferences_->setProps(
            footerButton(kitLabel(KitLabel::preferences, here), QStringLiteral("gearshape")));
    }
    guide_->setProps(
        footerButton(kitLabel(KitLabel::gettingStarted, here), QStringLiteral("questionmark.circle")));
    quit_->setProps(footerButton(kitLabel(KitLabel::quit, here), QStringLiteral("power")));
    // Passes the current brand to an existing card; the call never creates a card.
    if (updateCard_ != nullptr) {
        refreshUpdateCard();
    }
    updateGeometry();
    update();
}

void CorbelPanel::resizeEvent(QResizeEvent* event) {
    background_->setGeometry(rect());
    KitView::resizeEvent(event);
}

void CorbelPanel::showEvent(QShowEvent* event) {
    KitView::showEvent(event);
    // Shows that come from the window system are skipped; the refresh and the check run only on
    // the panel's own show.
    if (event->spontaneous()) {
        return;
    }
    // The open-at-login state is re-read first, and the update check is asked for second.
    if (props().refreshLoginItemOnAppear) {
        LoginItem::shared().refresh();
    }
    if (UpdateNotifier* notifier = activeNotifier()) {
        notifier->checkIfDue();
    }
}

void CorbelPanel::propsChanged() {
    refresh();
}

void CorbelPanel::environmentChanged(KitEnvironmentKey key) {
    // A new notifier in the environment changes the subscription and the card before the rest is
    // refreshed.
    if (key == KitEnvironmentKey::updateNotifier) {
        followNotifier();
    }
    refresh();
}

void CorbelPanel::paletteChanged() {
    refresh();
}

} // namespace corbel
