/*
 * Builds the one-step welcome view that asks for permission to move windows and, once that is
 * granted, lists the fixed shortcuts. The constructor makes every widget once. A text column goes
 * inside a step row, and a shortcut list with one ShortcutLine per entry of allFixedShortcuts goes
 * beside it; both sit in a card handed to a WelcomeStepsLayout. refresh is the only place that
 * fills them: it reads props, the asked_ flag, the locale and the palette, then pushes new props
 * into the step row, the labels, the lines and the layout. propsChanged, paletteChanged and a
 * LocaleChange event each call refresh, and pressStepButton also refreshes after it changes
 * asked_.
 */
#include "tidewright/views/TidewrightWelcome.hpp"

#include "ViewParts.hpp"
#include "corbel/ui/BrandPalette.hpp"
#include "corbel/ui/KeyCaps.hpp"
#include "corbel/ui/KitEnvironment.hpp"
#include "corbel/ui/PanelShortcutKeys.hpp"
#include "corbel/ui/QtWorkarounds.hpp"
#include "corbel/ui/TextLabel.hpp"
#include "corbel/ui/WelcomeStepDetail.hpp"
#include "corbel/ui/WelcomeStepsLayout.hpp"
#include "tidewright/presentation/TidewrightBrand.hpp"
#include "tidewright/presentation/TidewrightCopy.hpp"
#include "tidewright/presentation/TidewrightDesktopCopy.hpp"
#include "tidewright/presentation/TidewrightShortcutPresentation.hpp"

#include <QEvent>

#include <algorithm>

namespace tidewright {
namespace {

using views::Container;

// Gap in pixels between the two paragraphs, and between the shortcut list and the label under it.
constexpr int textSpacing = 8;
// Gap in pixels between one shortcut line and the next.
constexpr int listSpacing = 4;
// Gap in pixels between a line's keys and its title.
constexpr int capsSpacing = 8;

// Height-for-width makes a layout ask for the height at the width it gives, so wrapping labels
// grow taller as the view narrows.
QSizePolicy wrapping() {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    return policy;
}

// One shortcut in the list: its caps and what it does, read as "Left half, Left Arrow". A key that
// another program holds shows its caps as the panel does, in the conflict look, and reads as
// unavailable; a free key shows the plain caps.
class ShortcutLine final : public Container {
public:
    // Both key widgets are built up front and only one is shown at a time. refresh switches
    // between them, so the line keeps its widgets when a key's state changes. The title takes
    // stretch 1 and absorbs the width left over.
    ShortcutLine(FixedShortcut shortcut, QWidget* parent) : Container(parent), shortcut_(shortcut) {
        setReading(Reading::combined);
        QBoxLayout* row = views::bareLayout(QBoxLayout::LeftToRight, this, capsSpacing);
        caps_ = new corbel::KeyCaps({}, this);
        taken_ = new corbel::PanelShortcutKeys({.brand = tidewrightBrand(), .hasConflict = true}, this);
        taken_->hide(); // a free key until told otherwise
        row->addWidget(caps_, 0, Qt::AlignVCenter);
        row->addWidget(taken_, 0, Qt::AlignVCenter);
        title_ = new corbel::TextLabel({.role = corbel::CorbelFont::support}, this);
        title_->setSizePolicy(wrapping());
        row->addWidget(title_, 1, Qt::AlignVCenter);
        setSizePolicy(wrapping());
    }

    // Both key widgets get the same keys, so either can be shown. taken decides which one is
    // visible and whether the accessible value carries the unavailable text or stays empty. The
    // current props are read and altered rather than rebuilt, so fields set in the constructor,
    // such as brand and hasConflict, remain.
    void refresh(const QLocale& locale, const QColor& support, bool taken, const QString& unavailable) {
        const QString title = localizedCopy(shortcutTitle(shortcut_), locale);
        const QStringList keys = shortcutKeyCaps(shortcut_, locale);
        caps_->setProps({.keys = keys});
        corbel::PanelShortcutKeys::Props marked = taken_->props();
        marked.keys = keys;
        taken_->setProps(std::move(marked));
        caps_->setVisible(!taken);
        taken_->setVisible(taken);
        corbel::TextLabel::Props text = title_->props();
        text.text = title;
        text.color = support;
        title_->setProps(text);
        setTexts(title + QStringLiteral(", ") + localizedCopy(shortcutKeyText(shortcut_), locale),
                 taken ? unavailable : QString());
    }

    // The width of the keys as they show now. The keys take the column's width, the widest row's,
    // so that the titles line up whichever keys are marked; plain caps draw from their leading edge.
    int keysWidth() const { return shownKeys().sizeHint().width(); }
    // Both minimums are cleared first, so a widget that is hidden now keeps no earlier column
    // width; then only the shown one is pinned. refresh must already have chosen which widget is
    // shown, as TidewrightWelcome::refresh ensures.
    void setKeysColumn(int width) {
        caps_->setMinimumWidth(0);
        taken_->setMinimumWidth(0);
        shownKeys().setMinimumWidth(width);
    }

    // Reads as static text, matching the combined reading set in the constructor.
    QAccessible::Role accessibleRole() const override { return QAccessible::StaticText; }

private:
    // isVisibleTo(this) judges against this line rather than the screen, so the choice holds even
    // before the window is shown, as during the first refresh from the constructor.
    QWidget& shownKeys() const {
        return taken_->isVisibleTo(this) ? static_cast<QWidget&>(*taken_) : static_cast<QWidget&>(*caps_);
    }

    // Fixed at construction; each refresh looks up every text and key cap from it.
    FixedShortcut shortcut_;
    corbel::KeyCaps* caps_;
    corbel::PanelShortcutKeys* taken_;
    corbel::TextLabel* title_;
};

} // namespace

// First pass: the first usable shortcut in allFixedShortcuts order. Second pass: the first one
// that is desired and not conflicting. Otherwise none. Example: with nothing usable, desired {A,
// B, C}, and A and B conflicting, C is returned.
std::optional<FixedShortcut> shortcutToTry(const AppDecision& decision) {
    for (FixedShortcut shortcut : allFixedShortcuts) {
        if (decision.usableShortcuts.contains(shortcut)) {
            return shortcut;
        }
    }
    for (FixedShortcut shortcut : allFixedShortcuts) {
        if (decision.desiredShortcuts.contains(shortcut) && !decision.conflictingShortcuts.contains(shortcut)) {
            return shortcut;
        }
    }
    return std::nullopt;
}

// asked_ comes from the caller, so a view rebuilt after the request was made opens in the asked
// state. The refresh at the end fills every text before the view is first shown.
TidewrightWelcome::TidewrightWelcome(Props props, TidewrightWelcomeActions actions, bool asked, QWidget* parent)
    : KitView(std::move(props), parent), actions_(std::move(actions)), asked_(asked) {
    // The step's texts: one column, so both paragraphs start at the same edge.
    auto* texts = new Container;
    QBoxLayout* textColumn = views::bareLayout(QBoxLayout::TopToBottom, texts, textSpacing);
    firstText_ = new corbel::TextLabel({.role = corbel::CorbelFont::support}, texts);
    secondText_ = new corbel::TextLabel({.role = corbel::CorbelFont::support}, texts);
    textColumn->addWidget(firstText_);
    textColumn->addWidget(secondText_);
    texts->setSizePolicy(wrapping());

    auto* card = new Container;
    QBoxLayout* cardColumn = views::bareLayout(QBoxLayout::TopToBottom, card, 0);
    // The step row takes the text column as its content.
    stepRow_ = new corbel::WelcomeStepRow({}, tidewrightBrand(), {texts}, card);
    cardColumn->addWidget(stepRow_);

    auto* list = new Container;
    QBoxLayout* listColumn = views::bareLayout(QBoxLayout::TopToBottom, list, listSpacing);
    // shortcutRows_ is keyed by shortcut, so refresh and shortcutRow can reach each line.
    for (FixedShortcut shortcut : allFixedShortcuts) {
        auto* line = new ShortcutLine(shortcut, list);
        shortcutRows_[shortcut] = line;
        listColumn->addWidget(line);
    }
    list->setSizePolicy(wrapping());
    allShortcuts_ = new corbel::TextLabel({.role = corbel::CorbelFont::support});
    allShortcuts_->setSizePolicy(wrapping());
    // The list and the panel hint under it form the step's detail, which refresh shows only once
    // permission is granted.
    shortcutList_ = new corbel::WelcomeStepDetail({.spacing = textSpacing}, {list, allShortcuts_}, card);
    cardColumn->addWidget(shortcutList_);
    card->setSizePolicy(wrapping());

    layout_ = new corbel::WelcomeStepsLayout({}, tidewrightBrand(), {card}, this);
    // The hook is read when the toggle changes, so hooks replaced by setActions take effect. With
    // no hook set, the toggle does nothing.
    layout_->setOnOpensAtLoginChange([this](bool on) {
        if (actions_.setOpensAtLogin) {
            actions_.setOpensAtLogin(on);
        }
    });
    views::bareLayout(QBoxLayout::TopToBottom, this, 0)->addWidget(layout_);
    // The view takes the layout's size policy and stretches as the layout does.
    setSizePolicy(layout_->sizePolicy());
    refresh();
}

TidewrightWelcome::~TidewrightWelcome() = default;

void TidewrightWelcome::setActions(TidewrightWelcomeActions actions) {
    actions_ = std::move(actions);
}

// Granted counts as done whatever asked_ says. Otherwise a request already made needs attention,
// and one not yet made is still to do.
corbel::WelcomeStepState TidewrightWelcome::stepState() const noexcept {
    if (props().permissions.moveWindows == PermissionState::granted) {
        return corbel::WelcomeStepState::done;
    }
    return asked_ ? corbel::WelcomeStepState::attention : corbel::WelcomeStepState::todo;
}

// Every shortcut in allFixedShortcuts has a line, made in the constructor.
QWidget& TidewrightWelcome::shortcutRow(FixedShortcut shortcut) const {
    return *shortcutRows_.at(shortcut);
}

QSize TidewrightWelcome::sizeHint() const {
    return layout_->sizeHint();
}

// Height comes from the layout, so the wrapping texts decide how tall the view is at a given
// width.
int TidewrightWelcome::heightForWidth(int width) const {
    return layout_->heightForWidth(width);
}

// The first press marks the request as made and refreshes before requestPermission runs, so the
// view already shows the asked state. Later presses open system settings only when props offer it
// and a hook is set; otherwise they do nothing.
void TidewrightWelcome::pressStepButton() {
    if (!asked_) {
        asked_ = true;
        refresh();
        if (actions_.requestPermission) {
            actions_.requestPermission();
        }
        return;
    }
    if (props().offersSettings && actions_.openSystemSettings) {
        actions_.openSystemSettings();
    }
}

// Each child's current props are read and only the fields below are changed, so anything not set
// here keeps the value the child already had.
void TidewrightWelcome::refresh() {
    const QLocale shown = locale();
    auto text = [&shown](TidewrightCopy copy) { return localizedCopy(copy, shown); };
    const corbel::ColorScheme scheme = corbel::schemeOf(palette());
    // The support colour follows both the scheme and the increased-contrast setting.
    const QColor support =
        corbel::BrandPalette::support(scheme, corbel::KitEnvironment::values(*this).increasedContrast);
    const bool granted = props().permissions.moveWindows == PermissionState::granted;
    const corbel::WelcomeStepState state = stepState();

    // The closures reach the latest hooks through this view, so they are made once per text: equal
    // descriptors leave the layout as it is.
    auto finish = [this] {
        if (actions_.finish) {
            actions_.finish();
        }
    };
    // Copied from the layout, so keep can compare against the buttons it already holds.
    corbel::WelcomeStepsLayout::Props layout = layout_->props();
    // An existing button with the same title is reused, closure and all, so equal props leave the
    // layout untouched. A missing button, or one with a changed title, is replaced by a new one
    // with this action.
    auto keep = [](const std::optional<corbel::WelcomeStepsButton>& old, const QString& title,
                   std::function<void()> action) {
        if (old && old->title == title) {
            return *old;
        }
        return corbel::WelcomeStepsButton(title, false, std::move(action));
    };
    layout.title = text(TidewrightCopy::welcomeTitle);
    layout.lead = text(TidewrightCopy::welcomeLead);
    // One step of one, with no separate label for it.
    layout.step = 1;
    layout.stepCount = 1;
    layout.stepLabel.reset();
    layout.stepTitle = text(TidewrightCopy::moveStepTitle);
    layout.isStepDone = granted;
    layout.privacy = text(TidewrightCopy::privacy);
    layout.privacySymbol = QStringLiteral("rectangle");
    layout.opensAtLogin = props().opensAtLogin;
    layout.skip = keep(layout.skip, text(TidewrightCopy::skipSetup), finish);
    layout.back.reset();
    // primary is not optional, so an empty title stands for no button yet. The first refresh
    // creates the button, and later ones keep it while the title is unchanged.
    layout.primary = keep(layout.primary.title.isEmpty() ? std::nullopt
                                                         : std::optional<corbel::WelcomeStepsButton>(layout.primary),
                          text(TidewrightCopy::getStarted), finish);
    layout.note = text(TidewrightCopy::welcomeNote);

    corbel::WelcomeStepRow::Props row = stepRow_->props();
    row.state = state;
    row.celebration = text(TidewrightCopy::moveCelebration);
    // Once asked, the button can only open settings, so without offersSettings the action is
    // removed. Before asking, it reads allow; after asking, it reads systemSettings.
    if (asked_ && !props().offersSettings) {
        row.action.reset();
    } else {
        row.action = keep(row.action, text(asked_ ? TidewrightCopy::systemSettings : TidewrightCopy::allow),
                          [this] { pressStepButton(); });
    }

    auto setText = [](corbel::TextLabel& label, const QString& value, std::optional<QColor> color) {
        corbel::TextLabel::Props next = label.props();
        next.text = value;
        next.color = color;
        label.setProps(next);
    };
    // Three cases for the texts: granted shows the try line for tryShortcut; asked but not granted
    // shows moveRemaining; not yet asked shows the description plus the privacy paragraph. The
    // second paragraph is visible only in the last case, so the stale text it keeps in the other
    // two never shows.
    if (granted) {
        setText(*firstText_, tryShortcutLine(props().tryShortcut, props().functioning, shown), std::nullopt);
    } else if (asked_) {
        setText(*firstText_, text(TidewrightCopy::moveRemaining), std::nullopt);
    } else {
        setText(*firstText_, text(TidewrightCopy::moveDescription), std::nullopt);
        setText(*secondText_, text(TidewrightCopy::movePrivacy), std::nullopt);
    }
    secondText_->setVisible(!granted && !asked_);
    // Worded as the panel words it: held by another program, or left to a screen reader.
    const QString unavailable = text(props().shortcutsLeftToScreenReader ? TidewrightCopy::shortcutLeftToScreenReader
                                                                          : TidewrightCopy::shortcutUnavailable);
    // The first pass refreshes each line, which settles which key widget it shows, and records the
    // widest. The second pass pins every line's keys to that width so the titles line up. Example:
    // widths 60, 84 and 72 give all three a column of 84.
    int keysColumn = 0;
    for (auto& [shortcut, row] : shortcutRows_) {
        auto* line = static_cast<ShortcutLine*>(row);
        line->refresh(shown, support, props().conflictingShortcuts.contains(shortcut), unavailable);
        keysColumn = std::max(keysColumn, line->keysWidth());
    }
    for (auto& [shortcut, row] : shortcutRows_) {
        static_cast<ShortcutLine*>(row)->setKeysColumn(keysColumn);
    }
    // Points to the panel for all shortcuts, with desktop wording when no tray icon is shown.
    setText(*allShortcuts_,
            props().trayShown ? text(TidewrightCopy::allShortcutsInPanel)
                              : localizedCopy(TidewrightDesktopCopy::panelWithoutTray, shown),
            support);
    shortcutList_->setVisible(granted);

    // Children get their props only after every field is computed. updateGeometry then makes
    // parents ask for the size again, since the texts may have changed height.
    stepRow_->setProps(row);
    layout_->setProps(layout);
    updateGeometry();
}

void TidewrightWelcome::propsChanged() {
    refresh();
}

void TidewrightWelcome::paletteChanged() {
    refresh();
}

// Only locale changes trigger a refresh here; the base class still sees every event.
void TidewrightWelcome::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LocaleChange) {
        refresh();
    }
    KitView::changeEvent(event);
}

} // namespace tidewright
