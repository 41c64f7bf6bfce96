/*
 * Builds the step-by-step welcome from two parts, the step part and the footer. A StepsColumn puts
 * the step part in a scroll area and keeps the footer whole below it, inside a PreferencesChrome
 * of fixed width. refresh pushes props, brand colours and localized labels into the widgets, makes
 * or removes the skip and back buttons, and ends in measure. measure settles both parts, passes
 * their heights to sizing_, reports a changed size through the environment's fixedWindowSize
 * callback, and places the column again. Layout requests from either part, and changes of parent,
 * visibility, locale, environment or palette, all lead back to it.
 */
#include "corbel/ui/WelcomeStepsLayout.hpp"
#include "BareLayout.hpp"

#include "DefaultActionKeys.hpp"
#include "LayoutSettling.hpp"
#include "PreferencesParts.hpp"
#include "WelcomeButton.hpp"
#include "WelcomeStepsParts.hpp"
#include "corbel/ui/AppIcon.hpp"
#include "corbel/ui/BrandPalette.hpp"
#include "corbel/ui/Cards.hpp"
#include "corbel/ui/CorbelMetrics.hpp"
#include "corbel/ui/KitEnvironment.hpp"
#include "corbel/ui/KitLabels.hpp"
#include "corbel/ui/KitSwitch.hpp"
#include "corbel/ui/PreferencesChrome.hpp"
#include "corbel/ui/PreferencesRows.hpp"
#include "corbel/ui/PrivacyLine.hpp"
#include "corbel/ui/QtWorkarounds.hpp"
#include "corbel/ui/TextLabel.hpp"

#include <QBoxLayout>
#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

namespace corbel {
namespace {

// The width both parts are measured and laid out at, inside the chrome's fixed width.
constexpr int columnWidth = 496;
// Used between the two parts and also as the step part's own section spacing.
constexpr int partGap = 32;

// Lets a widget's height follow its width, so wrapped text grows it downward.
QSizePolicy wrapping() {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    return policy;
}

// The step part above the footer. When the height it is given is short of what both need, the step
// part keeps what is left and scrolls; the footer always shows whole.
class StepsColumn final : public QWidget {
public:
    // Takes the scroller and footer as children; no layout manages them, and only place positions
    // them.
    StepsColumn(QScrollArea& scroller, QWidget& stepPart, QWidget& footer, QWidget* parent)
        : QWidget(parent), scroller_(scroller), stepPart_(stepPart), footer_(footer) {
        scroller_.setParent(this);
        footer_.setParent(this);
        QSizePolicy policy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        setFixedWidth(columnWidth);
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        // E.g. a step part of 400 and a footer of 120 at this width ask for 400 + 32 + 120 = 552.
        return stepPart_.heightForWidth(width) + partGap + footer_.heightForWidth(width);
    }
    QSize sizeHint() const override { return {columnWidth, heightForWidth(columnWidth)}; }
    QSize minimumSizeHint() const override {
        // The step part may shrink to nothing because it scrolls; only the gap and the footer must
        // fit.
        return {columnWidth, partGap + footer_.heightForWidth(columnWidth)};
    }

    void place() {
        const int footerHeight = footer_.heightForWidth(width());
        const int stepHeight = stepPart_.heightForWidth(width());
        // E.g. a height of 500 and a footer of 120 leave 348, floored at 0, for a 400-high step
        // part, which then scrolls.
        const int room = std::max(0, height() - partGap - footerHeight);
        const int shown = std::min(stepHeight, room);
        scroller_.setGeometry(0, 0, width(), shown);
        const bool scrolls = stepHeight > room;
        // While scrolling, the step part is narrowed by the scroll bar's width so the bar covers
        // no content.
        const int scrollBar = scrolls ? scroller_.verticalScrollBar()->sizeHint().width() : 0;
        const int partWidth = width() - scrollBar;
        // The height is worked out again at the narrower width, since wrapped text may need more
        // lines.
        stepPart_.resize(partWidth, stepPart_.heightForWidth(partWidth));
        footer_.setGeometry(0, shown + partGap, width(), footerHeight);
    }

protected:
    void resizeEvent(QResizeEvent*) override { place(); }

private:
    QScrollArea& scroller_;
    QWidget& stepPart_;
    QWidget& footer_;
};

} // namespace

WelcomeStepsLayout::WelcomeStepsLayout(Props props, CorbelBrand brand, std::vector<QWidget*> card,
                                       QWidget* parent)
    : KitView(std::move(props), parent), brand_(std::move(brand)) {
    // The step part: header, step section, privacy block.
    stepPart_ = new QWidget;
    // The step part's sections stand partGap apart, the same gap as between the two parts.
    QBoxLayout* step = bareLayout(QBoxLayout::TopToBottom, stepPart_, partGap);

    QBoxLayout* header = bareLayout(QBoxLayout::TopToBottom, CorbelMetrics::row);
    QBoxLayout* headline = bareLayout(QBoxLayout::LeftToRight, CorbelMetrics::group);
    auto* icon = new AppIcon({.size = 48}, stepPart_);
    headline->addWidget(icon, 0, Qt::AlignVCenter);
    title_ = new preferences::HeadingLabel({.role = CorbelFont::title}, stepPart_);
    // Preferred with height for width, so a long title wraps within the row and grows downward.
    title_->setSizePolicy(wrapping());
    headline->addWidget(title_, 1, Qt::AlignVCenter);
    header->addLayout(headline);
    lead_ = new TextLabel({.role = CorbelFont::support}, stepPart_);
    header->addWidget(lead_);
    step->addLayout(header);

    QBoxLayout* section = bareLayout(QBoxLayout::TopToBottom, CorbelMetrics::row);
    QBoxLayout* stepRow = bareLayout(QBoxLayout::LeftToRight, CorbelMetrics::row);
    badge_ = new StepBadge(stepPart_);
    stepRow->addWidget(badge_, 0, Qt::AlignVCenter);
    stepTitle_ = new preferences::HeadingLabel({.role = CorbelFont::textSemibold}, stepPart_);
    stepTitle_->setSizePolicy(wrapping());
    stepRow->addWidget(stepTitle_, 1, Qt::AlignVCenter);
    // A fixed space keeps the counter apart from a step title that fills the row.
    stepRow->addSpacing(qRound(CorbelMetrics::row));
    counter_ = new QWidget(stepPart_);
    // Fixed, so the step title, with stretch 1, takes all the spare width.
    counter_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    QBoxLayout* counter = bareLayout(QBoxLayout::LeftToRight, counter_, CorbelMetrics::row);
    counterLabel_ = new TextLabel({.role = CorbelFont::support, .lineLimit = 1}, counter_);
    counterLabel_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    counter->addWidget(counterLabel_, 0, Qt::AlignVCenter);
    dots_ = new StepDots(counter_);
    counter->addWidget(dots_, 0, Qt::AlignVCenter);
    stepRow->addWidget(counter_, 0, Qt::AlignVCenter);
    section->addLayout(stepRow);
    // No spacing between the caller's widgets; the card's inner margins are set to spacing at the
    // sides and row above and below.
    card_ = new PanelCard({.spacing = 0}, std::move(card), stepPart_);
    card_->layout()->setContentsMargins(qRound(CorbelMetrics::spacing), qRound(CorbelMetrics::row),
                                        qRound(CorbelMetrics::spacing), qRound(CorbelMetrics::row));
    section->addWidget(card_);
    step->addLayout(section);

    QBoxLayout* privacy = bareLayout(QBoxLayout::TopToBottom, CorbelMetrics::tight);
    privacyLine_ = new PrivacyLine({}, stepPart_);
    ownPrivacyLine_ = new PrivacyLine({}, stepPart_);
    privacy->addWidget(privacyLine_);
    privacy->addWidget(ownPrivacyLine_);
    step->addLayout(privacy);
    stepPart_->setSizePolicy(wrapping());

    // The footer: the login switch, the buttons, the note.
    footer_ = new QWidget;
    QBoxLayout* footer = bareLayout(QBoxLayout::TopToBottom, footer_, CorbelMetrics::spacing);
    loginRow_ = new PreferencesToggleRow({}, footer_);
    // The row only passes the user's request on; the switch shows props.opensAtLogin once the
    // owner sets it.
    loginRow_->setOnToggle([this](bool on) {
        if (onOpensAtLoginChange_) {
            onOpensAtLoginChange_(on);
        }
    });
    footer->addWidget(loginRow_);
    buttons_ = new QWidget(footer_);
    buttonRow_ = bareLayout(QBoxLayout::LeftToRight, buttons_, CorbelMetrics::group);
    // Skip and back start absent; placeButton makes them in refresh when their descriptors exist.
    skip_ = nullptr;
    back_ = nullptr;
    primary_ = new WelcomeButton(true, *buttons_);
    // The stretch before the primary pushes it, and back inserted before it, to the trailing edge;
    // skip, at index 0, stays ahead of the stretch.
    buttonRow_->addStretch();
    buttonRow_->addWidget(primary_, 0, Qt::AlignVCenter);
    footer->addWidget(buttons_);
    note_ = new TextLabel({.role = CorbelFont::support}, footer_);
    footer->addWidget(note_);
    footer_->setSizePolicy(wrapping());

    scroller_ = new QScrollArea;
    scroller_->setFrameShape(QFrame::NoFrame);
    scroller_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Not widget-resizable: StepsColumn::place sizes the step part itself, narrower when the
    // scroll bar shows.
    scroller_->setWidgetResizable(false);
    // No Tab stop of its own: it has no name to read, and it follows the focus inside it.
    scroller_->setFocusPolicy(Qt::NoFocus);
    scroller_->setWidget(stepPart_);
    // The viewport and the step part paint no background, so the chrome behind shows through.
    scroller_->viewport()->setAutoFillBackground(false);
    stepPart_->setAutoFillBackground(false);

    auto* column = new StepsColumn(*scroller_, *stepPart_, *footer_, nullptr);
    column_ = column;
    chrome_ = new PreferencesChrome(brand_, qRound(WelcomeStepsSizing::width), column, this);
    // The chrome is this widget's only child, in a layout without spacing.
    bareLayout(QBoxLayout::TopToBottom, this, 0)->addWidget(chrome_);

    // props() is read at each key press, so the keys run the current primary descriptor, not the
    // one at construction.
    defaultKeys_ = new DefaultActionKeys(*this, [this] { this->props().primary.run(); });
    // Layout requests on either part reach eventFilter, so any content change inside them leads to
    // measure.
    stepPart_->installEventFilter(this);
    footer_->installEventFilter(this);

    QSizePolicy policy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // The fixed width is WelcomeStepsSizing::width, 560, rounded to whole pixels.
    setFixedWidth(qRound(WelcomeStepsSizing::width));
    refresh();
}

WelcomeStepsLayout::~WelcomeStepsLayout() = default;

QSize WelcomeStepsLayout::sizeHint() const {
    const int width = qRound(WelcomeStepsSizing::width);
    return {width, heightForWidth(width)};
}

void WelcomeStepsLayout::setOnOpensAtLoginChange(std::function<void(bool)> onChange) {
    onOpensAtLoginChange_ = std::move(onChange);
}

void WelcomeStepsLayout::refresh() {
    const ColorScheme scheme = schemeOf(palette());
    const KitEnvironmentValues environment = KitEnvironment::values(*this);
    const bool contrast = environment.increasedContrast;
    const QColor support = BrandPalette::support(scheme, contrast);
    const QColor accent = brand_.accent(scheme);
    const QLocale shown = locale();
    const Props& p = props();

    // The colour is replaced too, so a call with none returns the label to its default colour.
    auto setText = [](TextLabel& label, const QString& text, std::optional<QColor> color = std::nullopt) {
        TextLabel::Props next = label.props();
        next.text = text;
        next.color = color;
        label.setProps(next);
    };
    setText(*title_, p.title);
    setText(*lead_, p.lead, support);
    setText(*stepTitle_, p.stepTitle);
    // badge_ and dots_ are kept as QWidget but were built as StepBadge and StepDots, which makes
    // these casts hold.
    static_cast<StepBadge*>(badge_)->setState({.step = p.step,
                                               .isDone = p.isStepDone,
                                               .accent = accent,
                                               .doneColor = PrivacyGreen::color(scheme),
                                               .textSizeFactor = environment.textSizeFactor});
    // The counter, with its label and dots, shows only when the props have a step label.
    counter_->setVisible(p.stepLabel.has_value());
    setText(*counterLabel_, p.stepLabel.value_or(QString()), support);
    static_cast<StepDots*>(dots_)->setState({.dots = welcomeStepDots(p.step, p.stepCount),
                                             .current = accent,
                                             .other = BrandPalette::emphasis(scheme, contrast)});

    const PrivacyStatement statement = brand_.privacyLine();
    privacyLine_->setProps({.text = kitLabel(statement.text, shown),
                            .symbol = QString::fromUtf8(statement.symbol.data(),
                                                        static_cast<qsizetype>(statement.symbol.size()))});
    ownPrivacyLine_->setProps({.text = p.privacy, .symbol = p.privacySymbol});

    loginRow_->setProps({.title = kitLabel(KitLabel::openAtLogin, shown), .isOn = p.opensAtLogin});
    // Skip leads the row; back stands before the primary button, and each follows the one before
    // it in the Tab order.
    QWidget& loginSwitch = loginRow_->toggle();
    // Skip is placed first, so the primary's index below already counts it and back's Tab
    // predecessor is known.
    placeButton(skip_, p.skip, 0, loginSwitch);
    // Back goes at the primary's current index, just before it, whether or not skip exists; it
    // follows skip in the Tab order, or the switch without skip.
    placeButton(back_, p.back, buttonRow_->indexOf(primary_), skip_ != nullptr ? *skip_ : loginSwitch);
    primary_->setDescriptor(p.primary, brand_);
    // Return and Enter are off while the primary is disabled, matching the dimmed button.
    defaultKeys_->setEnabled(!p.primary.isDisabled);
    note_->setVisible(p.note.has_value());
    setText(*note_, p.note.value_or(QString()), support);
    // Each refresh ends in measure, since changed text may change either part's height.
    measure();
}

void WelcomeStepsLayout::placeButton(WelcomeButton*& button, const std::optional<WelcomeStepsButton>& descriptor,
                                     int index, QWidget& tabPredecessor) {
    if (!descriptor) {
        // No widget while absent: a hidden one would still stand in the tools' tree, unnamed. Its
        // own press may be on the stack, so it goes at the next turn of the loop.
        if (button != nullptr) {
            buttonRow_->removeWidget(button);
            button->hide();
            // removeWidget and hide take the button out of the row at once, while deletion waits.
            button->deleteLater();
            button = nullptr;
        }
        return;
    }
    if (button == nullptr) {
        button = new WelcomeButton(false, *buttons_);
        buttonRow_->insertWidget(index, button, 0, Qt::AlignVCenter);
        button->show(); // the layout would show it only at a later turn of the loop
        // The Tab order is set only when the button is made; a button that is kept keeps its
        // place.
        QWidget::setTabOrder(&tabPredecessor, button);
    }
    // A present descriptor updates the button's title and enabled state each time, whether it is
    // new or kept.
    button->setDescriptor(*descriptor, brand_);
}

void WelcomeStepsLayout::measure() {
    // Both parts are settled first so their heights reflect the changes just made.
    settleLayouts(*stepPart_);
    settleLayouts(*footer_);
    // Measured at the column width, 496, not at the window's 560.
    const double width = columnWidth;
    // sizing_ gives back a size only when the total changed, so repeated requests with the same
    // heights report nothing.
    report(sizing_.measured(stepPart_->heightForWidth(static_cast<int>(width)),
                            footer_->heightForWidth(static_cast<int>(width))));
    // The column is placed again even when nothing is reported, so the step part's share and its
    // scrolling follow the new heights.
    column_->updateGeometry();
    static_cast<StepsColumn*>(column_)->place();
}

void WelcomeStepsLayout::report(std::optional<QSizeF> size) {
    // Nothing happens without a size, or without a fixed window in the environment that takes
    // reports.
    if (!size) {
        return;
    }
    const std::optional<FixedWindowSizeReport> window = KitEnvironment::values(*this).fixedWindowSize;
    if (window && window->report) {
        window->report(*size);
    }
}

void WelcomeStepsLayout::propsChanged() {
    refresh();
}

void WelcomeStepsLayout::environmentChanged(KitEnvironmentKey key) {
    // Every environment change refreshes, since contrast and text size feed the colours and the
    // badge.
    refresh();
    if (key == KitEnvironmentKey::fixedWindowSize) {
        // A new window (or none): it has not heard the size yet.
        report(sizing_.appeared());
    }
}

void WelcomeStepsLayout::paletteChanged() {
    refresh();
}

bool WelcomeStepsLayout::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::ParentChange:
        // Placed into a window: it hears the size it did not know to ask for.
        report(sizing_.appeared());
        break;
    case QEvent::Show:
        // Each show reports the size again, whatever was reported before.
        report(sizing_.appeared());
        break;
    case QEvent::LocaleChange:
        refresh(); // the kit's own labels follow the window's language
        break;
    default:
        break;
    }
    return KitView::event(event);
}

bool WelcomeStepsLayout::eventFilter(QObject* watched, QEvent* event) {
    // Only layout requests of the two measured parts lead to measure; every event still passes on
    // to the base class.
    if (event->type() == QEvent::LayoutRequest && (watched == stepPart_ || watched == footer_)) {
        measure();
    }
    return KitView::eventFilter(watched, event);
}

} // namespace corbel
