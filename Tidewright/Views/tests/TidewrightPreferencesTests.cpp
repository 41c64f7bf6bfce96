// The preferences view: which groups and rows each state shows, the add row and its menu, the
// conflicting shortcuts, the rule rows' identity across updates and their accessibility, and how
// the whole window looks.

#include "tidewright/views/TidewrightPreferences.hpp"

#include "ViewsTesting.hpp"
#include "corbel/ui/AccessibilityTextSize.hpp"
#include "corbel/ui/KeyCaps.hpp"
#include "corbel/ui/KitButton.hpp"
#include "corbel/ui/KitEnvironment.hpp"
#include "corbel/ui/KitMenuButton.hpp"
#include "corbel/ui/KitSwitch.hpp"
#include "corbel/ui/PreferencesLayout.hpp"
#include "corbel/ui/PreferencesRows.hpp"
#include "corbel/ui/TextLabel.hpp"
#include "tidewright/presentation/TidewrightCopy.hpp"
#include "tidewright/views/TidewrightRuleRow.hpp"

#include <QAccessibleActionInterface>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace tidewright {
namespace {

using namespace Qt::Literals::StringLiterals;
using corbel::ColorScheme;
using testing::english;
using testing::german;
using testing::rule;

// Shorthand for the English text of a copy under the shared test locale.
QString en(TidewrightCopy copy) {
    return localizedCopy(copy, english);
}

// Only the state and the conflicting set vary; the other members are the same in every test.
AppDecision decision(FunctioningState state, ShortcutSet conflicting = {}) {
    return {state, {}, {}, std::move(conflicting), true};
}

AppDecision running() {
    return decision(FunctioningState::running());
}

// Files and Terminal center, Firefox maximizes; these three rules are the ids the later tests look
// up.
std::vector<TidewrightRulePresentation> shortRules() {
    return {rule("org.gnome.Nautilus", u"Files"_s, OpeningAction::center),
            rule("org.mozilla.firefox", u"Firefox"_s, OpeningAction::maximize),
            rule("org.gnome.Terminal", u"Terminal"_s, OpeningAction::center)};
}

// Files already has a rule and Text Editor does not, so the add menu has one entry of each kind.
std::vector<TidewrightOpenAppPresentation> openApps() {
    return {{BundleID("org.gnome.Nautilus"), u"Files"_s}, {BundleID("org.gnome.TextEditor"), u"Text Editor"_s}};
}

// The baseline every test copies and changes: running, permission granted, opens at login.
TidewrightPreferences::Props readyProps() {
    return {.opensAtLogin = true,
            .rules = shortRules(),
            .openApps = openApps(),
            .permissions = {PermissionState::granted},
            .decision = running()};
}

// A view in a window of its own, laid out at its width as a window would show it.
struct Window {
    // The host stands for the window; the view is owned by it through Qt parenting.
    QWidget host;
    TidewrightPreferences* view;

    explicit Window(TidewrightPreferences::Props props, TidewrightPreferencesActions actions = {},
                    ColorScheme scheme = ColorScheme::light, const QLocale& locale = english) {
        // Color scheme and locale are set on the host before the view is made, so the view sees
        // them from its first layout.
        testing::prepareHost(host, scheme, locale);
        auto* column = new QVBoxLayout(&host);
        // Zero margins so the view gets the host's full 560 width.
        column->setContentsMargins(0, 0, 0, 0);
        view = new TidewrightPreferences(std::move(props), std::move(actions), &host);
        column->addWidget(view);
        layOut();
    }
    // Laying out is the same as rendering: the render pass is what places the children.
    void layOut() { render(); }
    // 560 wide, at the height that width needs, so wrapped text is never cut.
    QImage render() { return corbel::testing::renderOffscreen(host, QSize(560, host.heightForWidth(560))); }
};

// Also checks each general warning is a warning-status row, so a titled info row would fail here.
std::vector<QString> warningTitles(const TidewrightPreferences& view) {
    std::vector<QString> titles;
    for (corbel::PreferencesStatusRow* row : view.generalWarnings()) {
        EXPECT_EQ(row->props().status, corbel::PreferencesStatus::warning);
        titles.push_back(row->props().title);
    }
    return titles;
}

TEST(TidewrightPreferencesTest, GroupsAndRowsFollowTheStateTheIssuesAndThePermission) {
    struct Case {
        const char* name;
        FunctioningState state;
        std::vector<TidewrightIssue> issues;
        PermissionState permission;
        std::vector<QString> generalWarnings;
        bool settingsIssue;
    };
    // "issues in list order": login, preferences and unsaved become warnings in the given order,
    // the preferences issue with the sync text; settings shows only in its own row and operation
    // nowhere.
    const std::vector<Case> cases{
        {"running, granted, no issue", FunctioningState::running(), {}, PermissionState::granted, {}, false},
        {"off shows no warning of its own", FunctioningState::off(), {}, PermissionState::granted, {}, false},
        {"preferences unavailable comes first",
         FunctioningState::needsPreferences(),
         {TidewrightIssue::login},
         PermissionState::granted,
         {en(TidewrightCopy::preferencesUnavailable), en(TidewrightCopy::loginIssue)},
         false},
        {"issues in list order; operation nowhere, settings only under permissions",
         FunctioningState::running(),
         {TidewrightIssue::operation, TidewrightIssue::login, TidewrightIssue::settings,
          TidewrightIssue::preferences, TidewrightIssue::unsaved},
         PermissionState::granted,
         {en(TidewrightCopy::loginIssue), en(TidewrightCopy::syncIssue), en(TidewrightCopy::unsavedIssue)},
         true},
        {"permission unknown", FunctioningState::needsPermissions({PermissionState::unknown}), {},
         PermissionState::unknown, {}, false},
        {"permission denied", FunctioningState::needsPermissions({PermissionState::denied}),
         {TidewrightIssue::settings}, PermissionState::denied, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TidewrightPreferences::Props props = readyProps();
        props.decision = decision(c.state);
        props.issues = c.issues;
        props.permissions = {c.permission};
        Window window(props);
        TidewrightPreferences& view = *window.view;
        EXPECT_EQ(warningTitles(view), c.generalWarnings);
        // The settings issue row shows only when the settings issue is present.
        EXPECT_EQ(view.settingsIssueRow().isVisibleTo(&view), c.settingsIssue);
        if (c.settingsIssue) {
            EXPECT_EQ(view.settingsIssueRow().props().detail, en(TidewrightCopy::settingsIssueNote));
        }
        const bool granted = c.permission == PermissionState::granted;
        // Unknown permission counts as not granted: allow and settings buttons and the recovery
        // note show, as with denied.
        EXPECT_EQ(view.grantedMark().isVisibleTo(&view), granted);
        EXPECT_EQ(view.allowButton().isVisibleTo(&view), !granted) << "unknown looks like denied";
        EXPECT_EQ(view.permissionSettingsButton().isVisibleTo(&view), !granted);
        EXPECT_EQ(view.moveRecoveryNote().isVisibleTo(&view), !granted);
        // With no conflicting shortcuts in any case, the shortcuts group is always hidden here.
        EXPECT_FALSE(view.group(TidewrightPreferences::Group::shortcuts).isVisibleTo(&view));
        for (auto group : {TidewrightPreferences::Group::general, TidewrightPreferences::Group::opening,
                           TidewrightPreferences::Group::permissions}) {
            EXPECT_TRUE(view.group(group).isVisibleTo(&view));
        }
        // No text of the operation issue anywhere.
        // Kit widgets carry no meta-object: findChildren cannot tell their types apart.
        for (QWidget* widget : view.findChildren<QWidget*>()) {
            auto* label = dynamic_cast<corbel::TextLabel*>(widget);
            if (label != nullptr && label->isVisibleTo(&view)) {
                EXPECT_NE(label->props().text, en(TidewrightCopy::operationFailed));
            }
        }
    }
}

TEST(TidewrightPreferencesTest, TheGroupsAreTitledAndTheTextsFollowTheLanguage) {
    Window window(readyProps(), {}, ColorScheme::light, german);
    TidewrightPreferences& view = *window.view;
    // German texts on the group title and login row, and the switch reflects opensAtLogin.
    EXPECT_EQ(view.group(TidewrightPreferences::Group::general).props().title,
              localizedCopy(TidewrightCopy::generalGroup, german));
    EXPECT_NE(localizedCopy(TidewrightCopy::generalGroup, german), en(TidewrightCopy::generalGroup));
    EXPECT_EQ(view.loginRow().props().title, localizedCopy(TidewrightCopy::openAtLogin, german));
    EXPECT_TRUE(view.loginRow().props().isOn);
    // Changing the host's locale retitles the existing widgets, including a rule row's menu.
    window.host.setLocale(english);
    EXPECT_EQ(view.group(TidewrightPreferences::Group::opening).props().title, en(TidewrightCopy::openingGroup));
    EXPECT_EQ(view.ruleRow(BundleID("org.gnome.Nautilus"))->actionMenu().props().title,
              en(TidewrightCopy::center));
}

// The gap above the add row is 8 with no rules and 16 when rules stand above it; below it is
// always 8.
TEST(TidewrightPreferencesTest, TheAddRowSitsEightBelowNoRulesAndSixteenBelowRules) {
    struct Case {
        const char* name;
        std::vector<TidewrightRulePresentation> rules;
        int above;
    };
    for (const Case& c : {Case{"no rules", {}, 8}, Case{"rules", shortRules(), 16}}) {
        SCOPED_TRACE(c.name);
        TidewrightPreferences::Props props = readyProps();
        props.rules = c.rules;
        Window window(props);
        TidewrightPreferences& view = *window.view;
        // The no-rules row exists in both cases but shows only when the list is empty.
        EXPECT_EQ(view.noRulesRow().isVisibleTo(&view), c.rules.empty());
        EXPECT_EQ(view.noRulesRow().props().status, corbel::PreferencesStatus::info);
        EXPECT_EQ(view.noRulesRow().props().title, en(TidewrightCopy::noRules));
        EXPECT_EQ(view.noRulesRow().props().detail, en(TidewrightCopy::noRulesNote));
        EXPECT_EQ(view.ruleRows().size(), c.rules.size());
        EXPECT_EQ(view.addRow().contentsMargins(), QMargins(0, c.above, 0, 8));
        // Side by side in the card's width: the menu first, 8 between them, centred.
        EXPECT_FALSE(view.addRowIsStacked());
        // QRect::right() is the last pixel, so +1 gives the menu's edge; for a menu at x 0 and
        // width 200, right is 199 and the button starts at 208.
        EXPECT_EQ(view.chooseButton().x(), view.addMenu().geometry().right() + 1 + 8);
        EXPECT_EQ(view.addMenu().geometry().center().y(), view.chooseButton().geometry().center().y());
    }
}

TEST(TidewrightPreferencesTest, TheAddRowStacksWhenItDoesNotFit) {
    TidewrightPreferences::Props props = readyProps();
    Window window(props);
    QWidget& row = window.view->addRow();
    // The narrowest width at which both controls fit side by side.
    const int sideBySide = row.layout()->sizeHint().width();
    EXPECT_FALSE(window.view->addRowIsStacked());
    // One pixel narrower than that width; setGeometry applies the layout at once, without waiting
    // for an event.
    row.resize(sideBySide - 1, row.heightForWidth(sideBySide - 1));
    row.layout()->setGeometry(row.contentsRect());
    EXPECT_TRUE(window.view->addRowIsStacked());
    // Stacked, the button starts at the leading edge, 8 below the menu's bottom.
    EXPECT_EQ(window.view->chooseButton().x(), 0) << "one under the other at the leading edge";
    EXPECT_EQ(window.view->chooseButton().y(), window.view->addMenu().geometry().bottom() + 1 + 8);
}

std::vector<QAction*> openAddMenu(TidewrightPreferences& view) {
    // Opening builds the menu, so its actions exist to read.
    view.addMenu().openMenu();
    QMenu* menu = view.addMenu().menu();
    EXPECT_NE(menu, nullptr);
    std::vector<QAction*> actions;
    for (QAction* action : menu->actions()) {
        actions.push_back(action);
    }
    return actions;
}

// Open apps that have a rule are listed but disabled; ones without a rule can be chosen.
TEST(TidewrightPreferencesTest, TheAddMenuOffersOpenApplicationsThatHaveNoRuleYet) {
    std::vector<BundleID> added;
    TidewrightPreferencesActions actions{.addOpenApp = [&](const BundleID& id) { added.push_back(id); }};

    // No open application: only the text that says so.
    TidewrightPreferences::Props none = readyProps();
    none.openApps.clear();
    Window empty(none, actions);
    EXPECT_EQ(empty.view->addMenu().props().title, en(TidewrightCopy::addOpenApp));
    std::vector<QAction*> entries = openAddMenu(*empty.view);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0]->text(), en(TidewrightCopy::noOpenApps));
    // Triggering the placeholder adds nothing.
    entries[0]->trigger();
    EXPECT_TRUE(added.empty());

    // Every open application already has a rule: each is listed and none can be chosen.
    TidewrightPreferences::Props all = readyProps();
    all.openApps = {{BundleID("org.gnome.Terminal"), u"Terminal"_s}, {BundleID("org.gnome.Nautilus"), u"Q&A"_s}};
    Window full(all, actions);
    entries = openAddMenu(*full.view);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0]->text(), u"Terminal"_s);
    // The ampersand is doubled so Qt shows it literally instead of taking it as a shortcut marker.
    EXPECT_EQ(entries[1]->text(), u"Q&&A"_s) << "the name verbatim, no mnemonic";
    EXPECT_FALSE(entries[0]->isEnabled());
    EXPECT_FALSE(entries[1]->isEnabled());

    // An application without a rule can be chosen; the id is compared exactly.
    TidewrightPreferences::Props some = readyProps();
    // org.gnome.nautilus differs from the ruled org.gnome.Nautilus only in case, and it counts as
    // having no rule.
    some.openApps = {{BundleID("org.gnome.nautilus"), u"files"_s}, {BundleID("org.gnome.Nautilus"), u"Files"_s}};
    Window partly(some, actions);
    entries = openAddMenu(*partly.view);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_TRUE(entries[0]->isEnabled());
    EXPECT_FALSE(entries[1]->isEnabled());
    entries[0]->trigger();
    EXPECT_EQ(added, std::vector<BundleID>{BundleID("org.gnome.nautilus")});
}

TEST(TidewrightPreferencesTest, ConflictingShortcutsComeInTheHotKeysOrderWithTheirCaps) {
    std::vector<TidewrightPresentationAction> asked;
    TidewrightPreferences::Props props = readyProps();
    // The set lists d before left, yet the rows come out left first.
    props.decision = decision(FunctioningState::running(), {FixedShortcut::d, FixedShortcut::left});
    Window window(props, {.action = [&](TidewrightPresentationAction action) { asked.push_back(action); }});
    TidewrightPreferences& view = *window.view;
    ASSERT_TRUE(view.group(TidewrightPreferences::Group::shortcuts).isVisibleTo(&view));
    EXPECT_EQ(view.group(TidewrightPreferences::Group::shortcuts).props().title, en(TidewrightCopy::shortcutsGroup));
    EXPECT_EQ(view.shownShortcuts(), (std::vector<FixedShortcut>{FixedShortcut::left, FixedShortcut::d}));
    corbel::PreferencesRow& left = view.shortcutRow(FixedShortcut::left);
    corbel::PreferencesRow& d = view.shortcutRow(FixedShortcut::d);
    EXPECT_LT(left.mapTo(&view, QPoint()).y(), d.mapTo(&view, QPoint()).y());
    EXPECT_EQ(left.props().title, en(TidewrightCopy::leftHalf));
    EXPECT_EQ(left.props().note, en(TidewrightCopy::shortcutUnavailable));
    // The left row's control is not separately named, unlike the move windows row in the
    // permission test.
    EXPECT_FALSE(left.props().controlIsNamed);
    // The d row's control is key caps, with Ctrl, Alt and D shown but D's key text read aloud.
    auto& caps = dynamic_cast<corbel::KeyCaps&>(d.control());
    EXPECT_EQ(caps.props().keys, (QStringList{u"Ctrl"_s, u"Alt"_s, u"D"_s}));
    EXPECT_EQ(testing::accessibleText(caps), en(TidewrightCopy::dKey));

    QTest::mouseClick(&view.shortcutSettingsButton(), Qt::LeftButton);
    EXPECT_EQ(asked, std::vector<TidewrightPresentationAction>{TidewrightPresentationAction::systemSettings});
    EXPECT_EQ(view.shortcutSettingsButton().props().title, en(TidewrightCopy::systemSettings));

    // Left to a screen reader that takes them, not held by another program.
    props.shortcutsLeftToScreenReader = true;
    view.setProps(props);
    EXPECT_EQ(left.props().note, en(TidewrightCopy::shortcutLeftToScreenReader));
    props.shortcutsLeftToScreenReader = false;

    // The conflict resolves: the group goes.
    props.decision = running();
    view.setProps(props);
    EXPECT_FALSE(view.group(TidewrightPreferences::Group::shortcuts).isVisibleTo(&view));
}

// Where the keys another program holds are freed: the desktop's settings page with the button that
// opens it; without a settings application, the window manager that runs by its own name and no
// button in either group.
TEST(TidewrightPreferencesTest, TheTakenKeysAdviceLeadsWhereTheKeysAreFreed) {
    struct Case {
        const char* name;
        KeyBindingsPlace place;
        const QLocale& locale;
        QString line;
        bool button;
    };
    // With a settings page there is a line naming it and a settings button; with only a window
    // manager name, the line names it and no button shows; with neither, a generic line.
    const std::vector<Case> cases{
        {"Xfce", {KeyBindingsPage::windowManagerThenKeyboard, ""}, english,
         u"Your desktop’s settings, under Window Manager › Keyboard"_s, true},
        {"Xfce, German", {KeyBindingsPage::windowManagerThenKeyboard, ""}, german,
         u"In den Einstellungen deines Desktops unter Fensterverwaltung › Tastatur"_s, true},
        {"stock openbox", {std::nullopt, "Openbox"}, english, u"The key bindings of your window manager, Openbox"_s,
         false},
        {"stock openbox, German", {std::nullopt, "Openbox"}, german,
         u"In den Tastenbelegungen deines Fenstermanagers Openbox"_s, false},
        {"no window manager", {std::nullopt, ""}, english, u"Your desktop’s keyboard settings"_s, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TidewrightPreferences::Props props = readyProps();
        props.decision = decision(FunctioningState::running(), {FixedShortcut::left, FixedShortcut::right});
        props.permissions = {PermissionState::denied};
        props.keyBindings = c.place;
        // Permission denied, so the permission buttons show too; the settings button there follows
        // the same case flag.
        Window window(props, {}, ColorScheme::light, c.locale);
        TidewrightPreferences& view = *window.view;
        ASSERT_TRUE(view.group(TidewrightPreferences::Group::shortcuts).isVisibleTo(&view));
        EXPECT_EQ(view.shortcutSettingsNote().props().text, c.line);
        EXPECT_EQ(view.shortcutSettingsButton().isVisibleTo(&view), c.button);
        EXPECT_EQ(view.permissionSettingsButton().isVisibleTo(&view), c.button);
        EXPECT_TRUE(view.allowButton().isVisibleTo(&view));
        if (!c.button) {
            // The allow button stands alone, with no room kept for the other.
            EXPECT_EQ(view.allowButton().parentWidget()->sizeHint().width(), view.allowButton().sizeHint().width());
        }
        // The button's margin goes with it: nothing is left below the last note.
        const QWidget& column = *view.shortcutSettingsNote().parentWidget();
        // Bottom edge of the lowest visible direct child, one past its last pixel.
        int bottom = 0;
        for (const QWidget* child : column.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (child->isVisibleTo(&column)) {
                bottom = std::max(bottom, child->geometry().bottom() + 1);
            }
        }
        // With the button there are 12 pixels below the last child; without it, none.
        EXPECT_EQ(column.height() - bottom, c.button ? 12 : 0);
    }
}

TEST(TidewrightPreferencesTest, ThePermissionControlsAskAndReadAsTheyShould) {
    int requests = 0;
    std::vector<TidewrightPresentationAction> asked;
    TidewrightPreferences::Props props = readyProps();
    props.permissions = {PermissionState::denied};
    // Permission denied, so the allow and settings buttons both show.
    Window window(props, {.requestPermission = [&] { ++requests; },
                          .action = [&](TidewrightPresentationAction action) { asked.push_back(action); }});
    TidewrightPreferences& view = *window.view;
    // The allow button reads its title followed by the row's title.
    EXPECT_EQ(testing::accessibleText(view.allowButton()),
              en(TidewrightCopy::allow) + u" "_s + en(TidewrightCopy::moveWindows));
    QTest::mouseClick(&view.allowButton(), Qt::LeftButton);
    QTest::mouseClick(&view.permissionSettingsButton(), Qt::LeftButton);
    // Allow requests permission once; the settings button asks for the system settings action
    // instead.
    EXPECT_EQ(requests, 1);
    EXPECT_EQ(asked, std::vector<TidewrightPresentationAction>{TidewrightPresentationAction::systemSettings});
    EXPECT_TRUE(view.moveWindowsRow().props().controlIsNamed);

    props.permissions = {PermissionState::granted};
    view.setProps(props);
    // Once granted, the mark reads as one element: name moveWindows, value permissionGranted, no
    // children.
    EXPECT_EQ(testing::accessibleText(view.grantedMark()), en(TidewrightCopy::moveWindows));
    EXPECT_EQ(testing::accessibleText(view.grantedMark(), QAccessible::Value), en(TidewrightCopy::permissionGranted));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&view.grantedMark())->childCount(), 0);
}

TEST(TidewrightPreferencesTest, RuleRowsKeepTheirWidgetsAndFocusAcrossUpdates) {
    Window window(readyProps());
    TidewrightPreferences& view = *window.view;
    TidewrightRuleRow* terminal = view.ruleRow(BundleID("org.gnome.Terminal"));
    ASSERT_NE(terminal, nullptr);
    // Focus on the Terminal menu is the state the update must keep.
    terminal->actionMenu().setFocus();
    ASSERT_EQ(window.host.focusWidget(), &terminal->actionMenu());

    // A rule comes before it, another goes, its action changes: the same row, still focused.
    TidewrightPreferences::Props props = readyProps();
    // Atlas is new and first, Firefox goes, Terminal switches to maximize.
    props.rules = {rule("com.example.Atlas", u"Atlas"_s, OpeningAction::maximize),
                   rule("org.gnome.Terminal", u"Terminal"_s, OpeningAction::maximize),
                   rule("org.gnome.Nautilus", u"Files"_s, OpeningAction::center)};
    view.setProps(props);
    // The existing row is reused and updated in place, so its focus survives.
    EXPECT_EQ(view.ruleRow(BundleID("org.gnome.Terminal")), terminal);
    EXPECT_EQ(window.host.focusWidget(), &terminal->actionMenu());
    EXPECT_EQ(terminal->actionMenu().props().title, en(TidewrightCopy::maximize));
    // A removed rule's lookup gives null.
    EXPECT_EQ(view.ruleRow(BundleID("org.mozilla.firefox")), nullptr);
    const std::vector<TidewrightRuleRow*> rows = view.ruleRows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0]->props().rule.name, u"Atlas"_s);
    EXPECT_EQ(rows[1], terminal);

    // A larger text size turns the row without making it anew.
    corbel::KitEnvironment::of(window.host).setTextSizeFactor(corbel::largestTextSizeFactor);
    EXPECT_EQ(view.ruleRow(BundleID("org.gnome.Terminal")), terminal);
    EXPECT_TRUE(terminal->isStacked());
    EXPECT_EQ(window.host.focusWidget(), &terminal->actionMenu());
}

// The controls Tab visits from the first, in its order, once around.
std::vector<QWidget*> tabWalk(QWidget& window) {
    // Walks the focus chain from the window until it comes back round, keeping only controls Tab
    // would visit; isVisible needs the window shown.
    std::vector<QWidget*> walked;
    QWidget* at = &window;
    for (QWidget* next = at->nextInFocusChain(); next != &window; next = next->nextInFocusChain()) {
        if ((next->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && next->isVisible() && next->isEnabled()) {
            walked.push_back(next);
        }
    }
    return walked;
}

// A rule made after the rest of the window is still visited where it stands, above the add row; a
// removed rule hands the focus to the control that takes its place.
TEST(TidewrightPreferencesTest, TabFollowsTheRowsAsTheyStandAndARemovalKeepsTheFocusNearby) {
    TidewrightPreferences::Props props = readyProps();
    props.rules = {shortRules()[0]};
    Window window(props);
    // Shown so isVisible holds in tabWalk.
    window.host.show();
    TidewrightPreferences& view = *window.view;
    props.rules = shortRules();
    // Two rules are made after the window; the walk expects them between the first rule and the
    // add row, not at the end.
    view.setProps(props);
    // Flushes posted events before the focus chain is read.
    QCoreApplication::sendPostedEvents();
    const std::vector<TidewrightRuleRow*> rows = view.ruleRows();
    ASSERT_EQ(rows.size(), 3U);
    std::vector<QWidget*> expected{&view.loginRow().toggle()};
    for (TidewrightRuleRow* row : rows) {
        expected.push_back(&row->actionMenu());
    }
    expected.push_back(&view.addMenu());
    expected.push_back(&view.chooseButton());
    EXPECT_EQ(tabWalk(window.host), expected) << "switch, the rules in their order, then the add row";

    // The middle rule goes while its menu has the focus: the next rule's menu takes it.
    rows[1]->actionMenu().setFocus();
    props.rules = {shortRules()[0], shortRules()[2]};
    view.setProps(props);
    // Terminal, the next rule, takes the focus from the removed Firefox row.
    EXPECT_EQ(window.host.focusWidget(), &rows[2]->actionMenu());
    // The last goes: the add menu after it.
    props.rules = {shortRules()[0]};
    view.setProps(props);
    EXPECT_EQ(window.host.focusWidget(), &view.addMenu());
}

TEST(TidewrightPreferencesTest, ARuleRowChoosesRemovesAndReadsAsItsMenu) {
    std::vector<std::pair<BundleID, OpeningAction>> changes;
    std::vector<BundleID> removals;
    TidewrightPreferences::Props props = readyProps();
    // Files gets an icon and Terminal does not, for the edge check at the end.
    props.rules = {rule("org.gnome.Nautilus", u"Files"_s, OpeningAction::center, testing::letterIcon(Qt::blue, u'F')),
                   rule("org.gnome.Terminal", u"Terminal"_s, OpeningAction::maximize)};
    Window window(props, {.changeRule = [&](const BundleID& id, OpeningAction action) { changes.emplace_back(id, action); },
                          .removeRule = [&](const BundleID& id) { removals.push_back(id); }});
    TidewrightRuleRow& files = *window.view->ruleRow(BundleID("org.gnome.Nautilus"));
    TidewrightRuleRow& terminal = *window.view->ruleRow(BundleID("org.gnome.Terminal"));

    corbel::KitMenuButton& menu = files.actionMenu();
    EXPECT_EQ(testing::accessibleText(menu), en(TidewrightCopy::ruleAction) + u" Files"_s);
    EXPECT_EQ(testing::accessibleText(menu, QAccessible::Value), en(TidewrightCopy::center));
    // Maximize comes first, so selected index 1 is center.
    EXPECT_EQ(menu.props().options, (QStringList{en(TidewrightCopy::maximize), en(TidewrightCopy::center)}));
    EXPECT_EQ(menu.props().selected, 1);
    // The menu keeps the wider text's room whichever action is chosen.
    EXPECT_EQ(menu.sizeHint().width(), terminal.actionMenu().sizeHint().width());
    EXPECT_FALSE(corbel::accessiblyVisible(files.nameRow())) << "the name is read through the menu";

    // The menu: the two actions, a divider, remove.
    menu.openMenu();
    const QList<QAction*> entries = menu.menu()->actions();
    ASSERT_EQ(entries.size(), 4);
    EXPECT_TRUE(entries[2]->isSeparator());
    EXPECT_EQ(entries[3]->text(), en(TidewrightCopy::remove));
    // Entry 0 changes Files to maximize; entry 3 removes Files.
    entries[0]->trigger();
    entries[3]->trigger();

    // The named action of accessibility tools.
    QAccessibleActionInterface* named = QAccessible::queryAccessibleInterface(&terminal.actionMenu())->actionInterface();
    ASSERT_NE(named, nullptr);
    const QString removeTerminal = en(TidewrightCopy::removeRule) + u" Terminal"_s;
    EXPECT_TRUE(named->actionNames().contains(removeTerminal));
    named->doAction(removeTerminal);

    EXPECT_EQ(changes, (std::vector<std::pair<BundleID, OpeningAction>>{{BundleID("org.gnome.Nautilus"),
                                                                         OpeningAction::maximize}}));
    // One change and two removals, in the order they were made.
    EXPECT_EQ(removals, (std::vector<BundleID>{BundleID("org.gnome.Nautilus"), BundleID("org.gnome.Terminal")}));

    // With or without an icon, the names start at one edge.
    EXPECT_EQ(files.icon().size(), QSize(24, 24));
    EXPECT_EQ(terminal.icon().size(), QSize(24, 24));
    EXPECT_EQ(files.name().mapTo(window.view, QPoint()).x(), terminal.name().mapTo(window.view, QPoint()).x());
}

TEST(TidewrightPreferencesTest, AtAccessibilitySizesTheMenuStandsUnderTheNameAtTheTrailingEdge) {
    Window window(readyProps());
    // layOut is needed after changing the factor so the row is placed again.
    corbel::KitEnvironment::of(window.host).setTextSizeFactor(corbel::accessibilityTextSizeFactor);
    window.layOut();
    TidewrightRuleRow& row = *window.view->ruleRow(BundleID("org.gnome.Nautilus"));
    ASSERT_TRUE(row.isStacked());
    // Stacked: the menu is 8 below the name and right-aligned, its last pixel at width - 1.
    EXPECT_EQ(row.actionMenu().y(), row.nameRow().geometry().bottom() + 1 + 8);
    EXPECT_EQ(row.actionMenu().geometry().right(), row.width() - 1);
    EXPECT_EQ(row.nameRow().x(), 0);

    corbel::KitEnvironment::of(window.host).setTextSizeFactor(1);
    window.layOut();
    EXPECT_FALSE(row.isStacked());
    // Side by side again at factor 1, the menu 12 after the name.
    EXPECT_EQ(row.actionMenu().x(), row.nameRow().geometry().right() + 1 + 12);
}

TEST(TidewrightPreferencesTest, TheSwitchAsksAndTheOwnerAnswers) {
    std::vector<bool> asked;
    TidewrightPreferences::Props props = readyProps();
    props.opensAtLogin = false;
    Window window(props, {.setOpensAtLogin = [&](bool on) { asked.push_back(on); }});
    // The click asks for true, but the switch shows off until the owner sends new props.
    QTest::mouseClick(&window.view->loginRow().toggle(), Qt::LeftButton);
    EXPECT_EQ(asked, std::vector<bool>{true});
    EXPECT_FALSE(window.view->loginRow().props().isOn);
}

std::vector<TidewrightRulePresentation> elevenRules() {
    const std::vector<std::tuple<const char*, QString, QColor>> apps{
        {"com.example.Atlas", u"Atlas"_s, QColor(52, 120, 246)},
        {"org.gnome.Calculator", u"Calculator"_s, QColor(90, 90, 96)},
        {"org.gnome.Calendar", u"Calendar"_s, QColor(230, 70, 60)},
        {"org.gnome.Nautilus", u"Files"_s, QColor(70, 140, 220)},
        {"org.mozilla.firefox", u"Firefox"_s, QColor(240, 120, 30)},
        {"org.gimp.GIMP", u"GNU Image Manipulation Program"_s, QColor(120, 100, 80)},
        {"org.gnome.Maps", u"Maps"_s, QColor(60, 170, 90)},
        {"org.gnome.Music", u"Music"_s, QColor(220, 60, 130)},
        {"org.gnome.Terminal", u"Terminal"_s, QColor(40, 40, 40)},
        {"org.gnome.TextEditor", u"Text Editor"_s, QColor(100, 180, 230)},
        {"org.videolan.VLC", u"VLC media player"_s, QColor(250, 140, 0)},
    };
    std::vector<TidewrightRulePresentation> rules;
    int index = 0;
    for (const auto& [id, name, color] : apps) {
        std::optional<QIcon> icon;
        // Indices 1, 5 and 9 (Calculator, GIMP, Text Editor) get no icon.
        if (index % 4 != 1) { // some have none
            icon = testing::letterIcon(color, name[0]);
        }
        // Indices 0, 3, 6 and 9 (Atlas, Files, Maps, Text Editor) maximize; the rest center.
        rules.push_back(rule(id, name, index % 3 == 0 ? OpeningAction::maximize : OpeningAction::center, icon));
        ++index;
    }
    return rules;
}

struct Look {
    const char* name;
    ColorScheme scheme;
    QLocale locale;
    double textSize;
    // Changes the ready props for this look before the window is built.
    std::function<void(TidewrightPreferences::Props&)> change;
};

class PreferencesLook : public ::testing::TestWithParam<Look> {};

TEST_P(PreferencesLook, Window) {
    const Look& look = GetParam();
    TidewrightPreferences::Props props = readyProps();
    // The first two rules get icons, and Terminal is left without one.
    props.rules[0].icon = testing::letterIcon(QColor(70, 140, 220), u'F');
    props.rules[1].icon = testing::letterIcon(QColor(240, 120, 30), u'F');
    look.change(props);
    QWidget host;
    // Scheme, locale and text size are set on the host before the view is created.
    testing::prepareHost(host, look.scheme, look.locale);
    corbel::KitEnvironment::of(host).setTextSizeFactor(look.textSize);
    auto* column = new QVBoxLayout(&host);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new TidewrightPreferences(props, {}, &host));
    // The rendered window at 560 wide is compared with the stored golden image under the look's
    // name.
    EXPECT_TRUE(testing::goldens().matches(QString::fromLatin1(look.name),
                                           corbel::testing::renderOffscreen(host, QSize(560, host.heightForWidth(560)))));
}

INSTANTIATE_TEST_SUITE_P(
    States, PreferencesLook,
    ::testing::Values(
        Look{"preferences-light", ColorScheme::light, english, 1, [](auto&) {}},
        Look{"preferences-dark", ColorScheme::dark, english, 1, [](auto&) {}},
        Look{"preferences-many-largest-text", ColorScheme::light, english, corbel::largestTextSizeFactor,
             [](TidewrightPreferences::Props& props) { props.rules = elevenRules(); }},
        Look{"preferences-conflicts", ColorScheme::light, english, 1,
             [](TidewrightPreferences::Props& props) {
                 props.decision = decision(FunctioningState::running(), {FixedShortcut::left, FixedShortcut::d});
             }},
        Look{"preferences-conflicts-de", ColorScheme::dark, german, 1,
             [](TidewrightPreferences::Props& props) {
                 props.decision = decision(FunctioningState::running(), {FixedShortcut::left, FixedShortcut::d});
             }},
        Look{"preferences-permission-denied", ColorScheme::light, english, 1,
             [](TidewrightPreferences::Props& props) {
                 props.permissions = {PermissionState::denied};
                 props.decision = decision(FunctioningState::needsPermissions({PermissionState::denied}));
                 props.rules.clear();
             }},
        // "Fenster verschieben" beside its two buttons: the buttons go under the title rather than
        // the title shrinking.
        Look{"preferences-permission-denied-de", ColorScheme::light, german, 1,
             [](TidewrightPreferences::Props& props) {
                 props.permissions = {PermissionState::denied};
                 props.decision = decision(FunctioningState::needsPermissions({PermissionState::denied}));
                 props.rules.clear();
             }},
        Look{"preferences-sync-issue", ColorScheme::dark, english, 1,
             [](TidewrightPreferences::Props& props) {
                 props.decision = decision(FunctioningState::needsPreferences());
                 props.issues = {TidewrightIssue::preferences};
             }}),
    [](const ::testing::TestParamInfo<Look>& info) {
        // Hyphens become underscores because googletest accepts only letters, digits and
        // underscores in parameter names.
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

} // namespace
} // namespace tidewright
