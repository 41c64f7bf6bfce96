/*
 * Builds a preferences view with four groups (general, opening rules, shortcuts and permissions)
 * inside a corbel PreferencesLayout, and keeps their rows, texts and visibility in step with the
 * props. The constructor creates every widget once and wires each control to its callback in the
 * actions, checking that the callback is set before each call. refresh rewrites all texts in the
 * widget's locale and then runs one refresh per group. A props or locale change reruns the whole
 * refresh; a palette change reruns only the permissions part. Rule rows live in a map keyed by
 * bundle id, so a rule that survives a props change keeps its widget, while rows whose rule
 * vanished are hidden, deleted later and give their focus to a neighbour.
 */
#include "tidewright/views/TidewrightPreferences.hpp"

#include "ViewParts.hpp"
#include "corbel/ui/KeyCaps.hpp"
#include "corbel/ui/KitButton.hpp"
#include "corbel/ui/KitMenuButton.hpp"
#include "corbel/ui/PreferencesLayout.hpp"
#include "corbel/ui/PreferencesRows.hpp"
#include "corbel/ui/PreferencesStyles.hpp"
#include "corbel/ui/QtWorkarounds.hpp"
#include "corbel/ui/ReadingOrder.hpp"
#include "corbel/ui/SymbolView.hpp"
#include "corbel/ui/TextLabel.hpp"
#include "tidewright/presentation/TidewrightBrand.hpp"
#include "tidewright/presentation/TidewrightCopy.hpp"
#include "tidewright/presentation/TidewrightDesktopCopy.hpp"
#include "tidewright/presentation/TidewrightShortcutHelp.hpp"
#include "tidewright/presentation/TidewrightShortcutPresentation.hpp"
#include "tidewright/views/TidewrightRuleRow.hpp"

#include <QEvent>
#include <QMenu> // the menu button's QPointer<QMenu> needs the whole type
#include <QSpacerItem>

#include <algorithm>
#include <set>

namespace tidewright {
namespace {

using corbel::PreferencesStatus;
using views::Container;

constexpr int addRowSpacing = 8;
// Space above the add row: refreshRules uses the larger value when rule rows stand above it and
// the smaller one when only the no-rules note does.
constexpr int addRowMarginWithRules = 16;
constexpr int addRowMarginWithoutRules = 8;
constexpr int addRowMarginBelow = 8;
constexpr int settingsButtonMarginBelow = 12;
constexpr int markSpacing = 6;
constexpr int buttonSpacing = 8;

// As wide as offered: the card places its content at the leading edge.
QSizePolicy wrapping() {
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Height for width lets wrapped text in the column grow taller as the column gets narrower.
    policy.setHeightForWidth(true);
    return policy;
}

// Creates a Container with a top-to-bottom layout and hands that layout back through the out
// parameter, so the caller can add or reorder rows in it later.
Container* column(QWidget* parent, QBoxLayout** layout, int spacing = 0) {
    auto* widget = new Container(parent);
    *layout = views::bareLayout(QBoxLayout::TopToBottom, widget, spacing);
    widget->setSizePolicy(wrapping());
    return widget;
}

// The button starts with empty props; refresh gives it its title through setTitle.
corbel::KitButton* styledButton(QWidget* parent) {
    auto* button = new corbel::KitButton({}, parent);
    corbel::preferencesButtonStyle(*button);
    return button;
}

// Copies the button's current props and changes only the title, so the other props keep their
// values.
void setTitle(corbel::KitButton& button, const QString& title) {
    corbel::KitButton::Props props = button.props();
    props.title = title;
    button.setProps(props);
}

void setStatus(corbel::PreferencesStatusRow& row, PreferencesStatus status, const QString& title,
               const QString& detail) {
    row.setProps({.status = status, .title = title, .detail = detail});
}

// The mark once the permission is granted: a checkmark in the accent and the text, read as one
// element named for what is allowed, with the state as its value.
class GrantedMark final : public QWidget, public corbel::KitAccessibleView {
public:
    // The text keeps a fixed size, so the mark is only as wide as the symbol plus the state text.
    explicit GrantedMark(QWidget* parent) : QWidget(parent) {
        QBoxLayout* row = views::bareLayout(QBoxLayout::LeftToRight, this, markSpacing);
        symbol_ = new corbel::SymbolView({.name = QStringLiteral("checkmark.circle.fill")}, this);
        row->addWidget(symbol_, 0, Qt::AlignVCenter);
        text_ = new corbel::TextLabel({.role = corbel::CorbelFont::support, .lineLimit = 1}, this);
        text_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        row->addWidget(text_, 0, Qt::AlignVCenter);
    }

    // Stores the name and state for accessibility, recolours the symbol with the accent and shows
    // the state as text, then announces the change so assistive tools read the new label and
    // value.
    void set(const QString& name, const QString& state, const QColor& accent) {
        name_ = name;
        state_ = state;
        corbel::SymbolView::Props symbol = symbol_->props();
        symbol.color = accent;
        symbol_->setProps(symbol);
        corbel::TextLabel::Props text = text_->props();
        text.text = state;
        text_->setProps(text);
        announceAccessibleChanges();
    }

    corbel::SymbolView& symbol() const { return *symbol_; }

    QAccessible::Role accessibleRole() const override { return QAccessible::StaticText; }
    QString accessibleLabel() const override { return name_; }
    QString accessibleValue() const override { return state_; }
    bool accessibleCombinesChildren() const override { return true; }

private:
    corbel::SymbolView* symbol_;
    corbel::TextLabel* text_;
    QString name_;
    QString state_;
};

// A button whose accessible name says more than its title ("Allow Move windows").
class NamedButton final : public corbel::KitButton {
public:
    using KitButton::KitButton;

    // Announces after storing the name, so assistive tools read the new label.
    void setReading(QString name) {
        name_ = std::move(name);
        announceAccessibleChanges();
    }
    // With no reading set, the button keeps the label KitButton gives it.
    QString accessibleLabel() const override { return name_.isEmpty() ? KitButton::accessibleLabel() : name_; }

private:
    QString name_;
};

} // namespace

// Each column is built without a parent; the PreferencesGroup made for it further down takes it as
// content. Each callback reads actions_ when it runs and checks that the callback is set, because
// the actions can be empty (snapshots pass none) and setActions can replace them.
TidewrightPreferences::TidewrightPreferences(Props props, TidewrightPreferencesActions actions, QWidget* parent,
                                             corbel::LocalKeyDownMonitoring* keys)
    : KitView(std::move(props), parent), actions_(std::move(actions)) {
    // 1. General.
    QWidget* general = column(nullptr, &general_);
    loginRow_ = new corbel::PreferencesToggleRow({}, general);
    loginRow_->setOnToggle([this](bool on) {
        if (actions_.setOpensAtLogin) {
            actions_.setOpensAtLogin(on);
        }
    });
    // This row and the issue rows get general as their parent but do not go into the general
    // layout here: refreshGeneral chooses which of them stand in it and in what order.
    unavailable_ = new corbel::PreferencesStatusRow({.status = PreferencesStatus::warning}, nullptr, general);
    // Only these three issues get a row in the general group; the settings issue is shown in the
    // permissions group instead.
    for (TidewrightIssue issue :
         {TidewrightIssue::preferences, TidewrightIssue::unsaved, TidewrightIssue::login}) {
        issueRows_[issue] =
            new corbel::PreferencesStatusRow({.status = PreferencesStatus::warning}, nullptr, general);
    }

    // 2. Opening rules.
    QBoxLayout* opening = nullptr;
    QWidget* openingColumn = column(nullptr, &opening);
    // Rule rows go into their own nested column, so reordering them never moves the no-rules note,
    // the add row or the opening note below them.
    QWidget* ruleList = column(openingColumn, &ruleList_);
    opening->addWidget(ruleList);
    noRules_ = new corbel::PreferencesStatusRow({.status = PreferencesStatus::info}, nullptr, openingColumn);
    opening->addWidget(noRules_);
    addRow_ = new Container(openingColumn);
    // Places the add menu and the choose button side by side, or stacked where both do not fit;
    // addRowIsStacked asks this layout which it does at the current width.
    auto* fit = new views::FirstFitLayout(addRow_, addRowSpacing);
    addMenu_ = new corbel::KitMenuButton({}, addRow_);
    corbel::preferencesMenuStyle(*addMenu_);
    addMenu_->setOnEntry([this](const QString& id) {
        // Entry ids are the raw bundle ids set in refreshRules; an id that fails BundleID::isValid
        // reaches no action.
        if (actions_.addOpenApp && BundleID::isValid(id.toStdString())) {
            actions_.addOpenApp(BundleID(id.toStdString()));
        }
    });
    fit->addWidget(addMenu_);
    chooseButton_ = styledButton(addRow_);
    chooseButton_->setAction([this] {
        if (actions_.chooseApplications) {
            actions_.chooseApplications();
        }
    });
    fit->addWidget(chooseButton_);
    addRow_->setSizePolicy(wrapping());
    opening->addWidget(addRow_);
    openingNote_ = new corbel::PreferencesNote({}, openingColumn);
    opening->addWidget(openingNote_);

    // 3. Shortcuts.
    QBoxLayout* shortcuts = nullptr;
    QWidget* shortcutsColumn = column(nullptr, &shortcuts);
    // One row per fixed shortcut, each with KeyCaps as its control; all are built here, and
    // refreshShortcuts only shows or hides them.
    for (FixedShortcut shortcut : allFixedShortcuts) {
        auto* caps = new corbel::KeyCaps({});
        auto* row = new corbel::PreferencesRow({.controlIsNamed = false}, caps, shortcutsColumn);
        shortcutRows_[shortcut] = row;
        shortcuts->addWidget(row);
    }
    settingsPath_ = new corbel::PreferencesNote({}, shortcutsColumn);
    shortcuts->addWidget(settingsPath_);
    voiceOver_ = new corbel::PreferencesNote({}, shortcutsColumn);
    shortcuts->addWidget(voiceOver_);
    shortcutSettings_ = styledButton(shortcutsColumn);
    shortcutSettings_->setAction([this] {
        if (actions_.action) {
            actions_.action(TidewrightPresentationAction::systemSettings);
        }
    });
    shortcuts->addWidget(shortcutSettings_, 0, Qt::AlignLeft);
    // The button's own margin, which goes with it.
    shortcutSettingsMargin_ =
        new QSpacerItem(0, settingsButtonMarginBelow, QSizePolicy::Minimum, QSizePolicy::Fixed);
    // Kept as a member so refreshShortcuts can shrink it to zero when it hides the button.
    shortcuts->addItem(shortcutSettingsMargin_);

    // 4. Permissions.
    QBoxLayout* permissions = nullptr;
    QWidget* permissionsColumn = column(nullptr, &permissions);
    // Holds the granted mark and the permission buttons in one row; refreshPermissions shows one
    // or the other, and the whole row becomes the named control of the Move windows row.
    auto* control = new Container;
    QBoxLayout* controlBox = views::bareLayout(QBoxLayout::LeftToRight, control, 0);
    grantedMark_ = new GrantedMark(control);
    controlBox->addWidget(grantedMark_);
    permissionButtons_ = new Container(control);
    // Side by side, or one under the other where both do not fit (German at the largest sizes).
    auto* buttons = new views::FirstFitLayout(permissionButtons_, buttonSpacing);
    auto* allow = new NamedButton({}, permissionButtons_);
    corbel::preferencesButtonStyle(*allow);
    // Stored as a plain KitButton; refreshPermissions casts it back to NamedButton to set its
    // reading, which works because it is created as one here.
    allowButton_ = allow;
    allowButton_->setAction([this] {
        if (actions_.requestPermission) {
            actions_.requestPermission();
        }
    });
    buttons->addWidget(allowButton_);
    permissionSettings_ = styledButton(permissionButtons_);
    // Opens the same system settings action as the button in the shortcuts group.
    permissionSettings_->setAction([this] {
        if (actions_.action) {
            actions_.action(TidewrightPresentationAction::systemSettings);
        }
    });
    buttons->addWidget(permissionSettings_);
    controlBox->addWidget(permissionButtons_);
    moveWindowsRow_ = new corbel::PreferencesRow({.controlIsNamed = true}, control, permissionsColumn);
    permissions->addWidget(moveWindowsRow_);
    moveRecovery_ = new corbel::PreferencesNote({}, permissionsColumn);
    permissions->addWidget(moveRecovery_);
    settingsIssue_ = new corbel::PreferencesStatusRow({.status = PreferencesStatus::warning}, nullptr,
                                                      permissionsColumn);
    permissions->addWidget(settingsIssue_);

    std::vector<QWidget*> groups;
    // One PreferencesGroup per column, in this order, which is also the order in which the layout
    // receives the groups.
    for (auto [key, content] : {std::pair{Group::general, general}, std::pair{Group::opening, openingColumn},
                                std::pair{Group::shortcuts, shortcutsColumn},
                                std::pair{Group::permissions, permissionsColumn}}) {
        groups_[key] = new corbel::PreferencesGroup({}, {content});
        groups.push_back(groups_[key]);
    }
    // The title starts empty; refresh sets the localized one.
    layout_ = new corbel::PreferencesLayout(tidewrightBrand(), QString(), groups, this, keys);
    views::bareLayout(QBoxLayout::TopToBottom, this, 0)->addWidget(layout_);
    // The view takes the layout's size policy, and sizeHint and heightForWidth pass through to the
    // layout as well.
    setSizePolicy(layout_->sizePolicy());
    // Fills every text, row and visibility from the initial props before the view is shown.
    refresh();
}

TidewrightPreferences::~TidewrightPreferences() = default;

void TidewrightPreferences::setActions(TidewrightPreferencesActions actions) {
    // The callbacks read actions_ when they fire, so the new actions take effect without rewiring
    // any control.
    actions_ = std::move(actions);
}

corbel::PreferencesGroup& TidewrightPreferences::group(Group group) const {
    // at throws std::out_of_range for a group with no entry; the constructor adds all four.
    return *groups_.at(group);
}

TidewrightRuleRow* TidewrightPreferences::ruleRow(const BundleID& id) const {
    const auto found = rules_.find(id);
    // nullptr when no row exists for the id, for example after the rule was removed.
    return found != rules_.end() ? found->second : nullptr;
}

std::vector<TidewrightRuleRow*> TidewrightPreferences::ruleRows() const {
    std::vector<TidewrightRuleRow*> rows;
    // Rows come back in the order they stand in the list; the cast relies on refreshRules placing
    // only rule rows in ruleList_.
    for (int i = 0; i < ruleList_->count(); ++i) {
        rows.push_back(static_cast<TidewrightRuleRow*>(ruleList_->itemAt(i)->widget()));
    }
    return rows;
}

bool TidewrightPreferences::addRowIsStacked() const {
    // The cast relies on the FirstFitLayout the constructor installs on addRow_.
    return static_cast<views::FirstFitLayout*>(addRow_->layout())->stacksAt(addRow_->width());
}

std::vector<FixedShortcut> TidewrightPreferences::shownShortcuts() const {
    std::vector<FixedShortcut> shown;
    for (FixedShortcut shortcut : allFixedShortcuts) {
        // isVisibleTo the group: a row counts as shown even while the whole shortcuts group is
        // hidden.
        if (shortcutRows_.at(shortcut)->isVisibleTo(groups_.at(Group::shortcuts))) {
            shown.push_back(shortcut);
        }
    }
    return shown;
}

corbel::PreferencesRow& TidewrightPreferences::shortcutRow(FixedShortcut shortcut) const {
    return *shortcutRows_.at(shortcut);
}

std::vector<corbel::PreferencesStatusRow*> TidewrightPreferences::generalWarnings() const {
    std::vector<corbel::PreferencesStatusRow*> rows;
    for (int i = 0; i < general_->count(); ++i) {
        // Walks the general layout in order; the dynamic_cast skips the login toggle and keeps
        // only the status rows placed there.
        if (auto* row = dynamic_cast<corbel::PreferencesStatusRow*>(general_->itemAt(i)->widget())) {
            rows.push_back(row);
        }
    }
    return rows;
}

QSize TidewrightPreferences::sizeHint() const {
    return layout_->sizeHint();
}

int TidewrightPreferences::heightForWidth(int width) const {
    return layout_->heightForWidth(width);
}

void TidewrightPreferences::refresh() {
    // Texts follow the widget's own locale, so a locale set on this view wins over the default.
    const QLocale shown = locale();
    auto text = [&shown](TidewrightCopy copy) { return localizedCopy(copy, shown); };
    layout_->setTitle(text(TidewrightCopy::preferencesTitle));
    for (auto [key, copy] : {std::pair{Group::general, TidewrightCopy::generalGroup},
                             std::pair{Group::opening, TidewrightCopy::openingGroup},
                             std::pair{Group::shortcuts, TidewrightCopy::shortcutsGroup},
                             std::pair{Group::permissions, TidewrightCopy::permissionsGroup}}) {
        groups_.at(key)->setProps({.title = text(copy)});
    }
    refreshGeneral();
    refreshRules();
    refreshShortcuts();
    refreshPermissions();
    // Text changes can change the view's size, so its parent lays it out again.
    updateGeometry();
}

void TidewrightPreferences::refreshGeneral() {
    const QLocale shown = locale();
    auto text = [&shown](TidewrightCopy copy) { return localizedCopy(copy, shown); };
    loginRow_->setProps({.title = text(TidewrightCopy::openAtLogin), .isOn = props().opensAtLogin});
    // The login toggle always comes first; warnings follow it.
    std::vector<QWidget*> order{loginRow_};
    // The unavailable row is listed only while the state asks for preferences; otherwise it is
    // left out of the order.
    if (props().decision.state.kind() == FunctioningState::Case::needsPreferences) {
        setStatus(*unavailable_, PreferencesStatus::warning, text(TidewrightCopy::preferencesUnavailable),
                  text(TidewrightCopy::preferencesUnavailableNote));
        order.push_back(unavailable_);
    }
    // Example: issues {login, unsaved, login, settings} give the toggle, then the login row and
    // the unsaved row; the second login is skipped, and settings has no row in this group.
    std::set<TidewrightIssue> placed;
    for (TidewrightIssue issue : props().issues) {
        const auto row = issueRows_.find(issue);
        // Keyed by the issue: one row each, whatever the list repeats.
        if (row == issueRows_.end() || !placed.insert(issue).second) {
            continue;
        }
        setStatus(*row->second, PreferencesStatus::warning, text(issueTitle(issue)), text(issueNote(issue)));
        order.push_back(row->second);
    }
    // Puts the listed rows in the general layout in this order.
    views::placeInOrder(*general_, order);
}

void TidewrightPreferences::refreshRules() {
    const QLocale shown = locale();
    auto text = [&shown](TidewrightCopy copy) { return localizedCopy(copy, shown); };
    const std::vector<TidewrightRulePresentation>& rules = props().rules;

    // Keyed by the rule's id: a row that stays keeps its widget, and with it focus and hover.
    std::map<BundleID, TidewrightRuleRow*> kept;
    std::vector<QWidget*> order;
    // Rows follow the order of the rules in props; where an id repeats, the first rule's props are
    // the ones shown.
    for (const TidewrightRulePresentation& rule : rules) {
        if (kept.contains(rule.id)) {
            continue; // one row per id
        }
        TidewrightRuleRow* row = nullptr;
        if (const auto found = rules_.find(rule.id); found != rules_.end()) {
            row = found->second;
            // Taking the reused row out of rules_ leaves in rules_ exactly the rows whose rule is
            // gone, which the loop below removes.
            rules_.erase(found);
            row->setProps({.rule = rule});
        } else {
            // The id is copied into the callbacks, so each row reports its own rule even after the
            // rules in props change.
            row = new TidewrightRuleRow({.rule = rule}, ruleList_->parentWidget());
            const BundleID id = rule.id;
            row->setOnChange([this, id](OpeningAction action) {
                if (actions_.changeRule) {
                    actions_.changeRule(id, action);
                }
            });
            row->setOnRemove([this, id] {
                if (actions_.removeRule) {
                    actions_.removeRule(id);
                }
            });
        }
        kept.emplace(rule.id, row);
        order.push_back(row);
    }
    // The focus leaves a removed row for the control that now stands where it stood (the next,
    // else the one before), never for nothing or a part without a name.
    QWidget* focused = window()->focusWidget();
    // Only the row that holds the window's focus needs a successor; the other removed rows go
    // without moving focus.
    TidewrightRuleRow* leaving = nullptr;
    for (auto& [id, row] : rules_) {
        if (focused != nullptr && row->isAncestorOf(focused)) {
            leaving = row;
        }
        // The row may be the one whose menu asked for the removal: it goes once that has returned.
        row->hide();
        row->deleteLater();
    }
    // Asked while the leaving row still stands in the list, before placeInOrder rearranges the
    // rows.
    QWidget* successor = leaving != nullptr ? corbel::focusSuccessor(*this, *leaving) : nullptr;
    // From here rules_ holds only the rows of current rules, keyed by id.
    rules_ = std::move(kept);
    views::placeInOrder(*ruleList_, order);
    if (successor != nullptr) {
        // Focus moves only after the new rows are placed, so the successor stands where the
        // removed row stood.
        successor->setFocus(Qt::OtherFocusReason);
    }

    noRules_->setVisible(rules.empty());
    setStatus(*noRules_, PreferencesStatus::info, text(TidewrightCopy::noRules), text(TidewrightCopy::noRulesNote));
    // Example: with no rules the add row gets 8 above it, below the no-rules note; with rules it
    // gets 16 above; it always gets 8 below.
    addRow_->setContentsMargins(0, rules.empty() ? addRowMarginWithoutRules : addRowMarginWithRules, 0,
                                addRowMarginBelow);

    corbel::KitMenuButton::Props menu = addMenu_->props();
    menu.title = text(TidewrightCopy::addOpenApp);
    // The entries are rebuilt on each refresh: a text-only entry when no apps are open, then one
    // button per open app.
    menu.entries.clear();
    if (props().openApps.empty()) {
        menu.entries.push_back({.kind = corbel::KitMenuEntry::Kind::text, .text = text(TidewrightCopy::noOpenApps)});
    }
    for (const TidewrightOpenAppPresentation& app : props().openApps) {
        // Example: apps A and B are open and a rule exists for A: A's entry is disabled and B's
        // stays enabled, so no app can get a second rule from the menu.
        const bool hasRule = std::any_of(rules.begin(), rules.end(),
                                         [&](const TidewrightRulePresentation& rule) { return rule.id == app.id; });
        menu.entries.push_back({.kind = corbel::KitMenuEntry::Kind::button,
                                .id = QString::fromStdString(app.id.rawValue()),
                                .text = app.name,
                                .enabled = !hasRule});
    }
    addMenu_->setProps(menu);
    setTitle(*chooseButton_, text(TidewrightCopy::chooseApplications));
    openingNote_->setProps({.text = text(TidewrightCopy::openingNote)});
}

void TidewrightPreferences::refreshShortcuts() {
    const QLocale shown = locale();
    auto text = [&shown](TidewrightCopy copy) { return localizedCopy(copy, shown); };
    const ShortcutSet& conflicting = props().decision.conflictingShortcuts;
    // The shortcuts group appears only while some shortcut conflicts.
    groups_.at(Group::shortcuts)->setVisible(!conflicting.empty());
    const std::vector<FixedShortcut> ordered = shortcutHelp(conflicting);
    for (FixedShortcut shortcut : allFixedShortcuts) {
        corbel::PreferencesRow& row = *shortcutRows_.at(shortcut);
        // The note depends on whether the shortcuts are left to the screen reader or simply
        // unavailable.
        row.setProps({.title = text(shortcutTitle(shortcut)),
                      .note = text(props().shortcutsLeftToScreenReader ? TidewrightCopy::shortcutLeftToScreenReader
                                                                       : TidewrightCopy::shortcutUnavailable),
                      .controlIsNamed = false});
        // The caps show the keys as the keyboard labels them; tools read the key text.
        static_cast<corbel::KeyCaps&>(row.control()).setProps({.keys = shortcutKeyCaps(shortcut, shown)});
        // Sets the accessible name of the caps to the key text in words.
        corbel::changeAccessibleName(row.control(), text(shortcutKeyText(shortcut)));
        // Only visibility follows shortcutHelp's list; the rows keep the order they were added in.
        row.setVisible(std::find(ordered.begin(), ordered.end(), shortcut) != ordered.end());
    }
    settingsPath_->setProps({.text = keyBindingsLine(props().keyBindings, shown)});
    voiceOver_->setProps({.text = text(TidewrightCopy::voiceOverReservation)});
    setTitle(*shortcutSettings_, text(TidewrightCopy::systemSettings));
    // No button that could only fail: without a settings application, the line names the place.
    const bool offersSettings = props().keyBindings.settingsPage.has_value();
    shortcutSettings_->setVisible(offersSettings);
    // The spacer shrinks to zero with the hidden button, so the hidden button leaves no gap.
    shortcutSettingsMargin_->changeSize(0, offersSettings ? settingsButtonMarginBelow : 0,
                                        QSizePolicy::Minimum, QSizePolicy::Fixed);
    // Changing a spacer's size inside a layout does not relayout by itself, so the shortcuts
    // column's layout is invalidated.
    settingsPath_->parentWidget()->layout()->invalidate();
}

void TidewrightPreferences::refreshPermissions() {
    const QLocale shown = locale();
    auto text = [&shown](TidewrightCopy copy) { return localizedCopy(copy, shown); };
    // Anything other than granted shows the buttons and the recovery note instead of the mark.
    const bool granted = props().permissions.moveWindows == PermissionState::granted;
    const QString moveWindows = text(TidewrightCopy::moveWindows);
    moveWindowsRow_->setProps({.title = moveWindows, .controlIsNamed = true});
    // The accent follows the scheme of the current palette, which is why paletteChanged reruns
    // this.
    static_cast<GrantedMark*>(grantedMark_)
        ->set(moveWindows, text(TidewrightCopy::permissionGranted),
              tidewrightBrand().accent(corbel::schemeOf(palette())));
    grantedMark_->setVisible(granted);
    permissionButtons_->setVisible(!granted);
    const QString allow = text(TidewrightCopy::allow);
    setTitle(*allowButton_, allow);
    // Example: "Allow" and "Move windows" read as "Allow Move windows".
    static_cast<NamedButton*>(allowButton_)->setReading(allow + QLatin1Char(' ') + moveWindows);
    setTitle(*permissionSettings_, text(TidewrightCopy::systemSettings));
    // The settings button appears only when a settings page exists, the same rule the shortcuts
    // group uses.
    permissionSettings_->setVisible(props().keyBindings.settingsPage.has_value());
    // Swapping the mark for the buttons changes the control's size, so its row must lay it out
    // again.
    moveWindowsRow_->control().updateGeometry();
    moveRecovery_->setVisible(!granted);
    moveRecovery_->setProps({.text = text(TidewrightCopy::moveRecovery)});
    // The settings issue is shown here rather than in the general group, and only when props list
    // it.
    const bool settingsIssue = std::find(props().issues.begin(), props().issues.end(), TidewrightIssue::settings) !=
                               props().issues.end();
    settingsIssue_->setVisible(settingsIssue);
    setStatus(*settingsIssue_, PreferencesStatus::warning, text(TidewrightCopy::settingsIssue),
              text(TidewrightCopy::settingsIssueNote));
}

void TidewrightPreferences::propsChanged() {
    refresh();
}

void TidewrightPreferences::paletteChanged() {
    refreshPermissions(); // the mark's accent follows the scheme
}

void TidewrightPreferences::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LocaleChange) {
        // A locale change rewrites every text; the event still goes on to KitView afterwards.
        refresh();
    }
    KitView::changeEvent(event);
}

} // namespace tidewright
