// Snapshot mode's driver: the command line's options and their precedence, the fixture states, the
// fixture rules resolved through the installed applications, the content it builds, and the
// high-contrast look it gives the snapshot window.

#include "tidewright/views/TidewrightSnapshot.hpp"

#include "corbel/ui/AccessibilityTextSize.hpp"
#include "corbel/ui/KitEnvironment.hpp"
#include "corbel/ui/QtWorkarounds.hpp"
#include "corbel/ui/SnapshotWindow.hpp"
#include "platform/workspace/InstalledApplicationLookup.hpp"
#include "tidewright/applications/OpeningRules.hpp"
#include "tidewright/presentation/TidewrightBrand.hpp"
#include "tidewright/views/TidewrightPanel.hpp"
#include "tidewright/views/TidewrightPreferences.hpp"
#include "tidewright/views/TidewrightWelcome.hpp"

#include <QApplication>
#include <QPixmap>

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace tidewright {
namespace {

using corbel::ColorScheme;

// A function-local static, built on the first call, so every test shares one bundle. It reads the
// string tables from the folder set by a build-time macro, lists en and de, and passes en as the
// last argument.
const corbel::StringBundle& tables() {
    static const corbel::StringBundle bundle(QStringLiteral(TIDEWRIGHT_STRING_TABLE_FOLDER),
                                             QStringLiteral("Tidewright"),
                                             {QStringLiteral("en"), QStringLiteral("de")}, QStringLiteral("en"));
    return bundle;
}

// Installed applications by identifier; an entry may carry no valid identifier of its own.
class FakeLookup final : public platform::InstalledApplicationLookup {
public:
    // Keyed by the identifier string a rule asks for. That key may differ from the entry's own
    // identifier, which the editor entry below leaves empty.
    std::map<std::string, platform::InstalledApplication> installed;

    // Looks the key up by the raw identifier string. A missing key gives nullopt, and the rules
    // test shows such an application is presented by its identifier, with no icon.
    std::optional<platform::InstalledApplication> installedApplication(const BundleID& id) const override {
        const auto found = installed.find(id.rawValue());
        return found != installed.end() ? std::optional(found->second) : std::nullopt;
    }
    // Returns the same icon for every application, so a test can match a presented icon against
    // icon_ by its cache key.
    QIcon icon(const platform::InstalledApplication&) const override { return icon_; }

    // An immediately invoked lambda builds one 16×16 red pixmap for each FakeLookup, which gives
    // icon_ a single fixed cache key.
    QIcon icon_ = [] {
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::red);
        return QIcon(pixmap);
    }();
};

class TidewrightSnapshotTest : public ::testing::Test {
protected:
    // Clears the shared snapshot state that the contrast test creates with show. It also puts the
    // default locale back to C, so neither carries into the next test.
    void TearDown() override {
        corbel::CorbelSnapshot::reset();
        QLocale::setDefault(QLocale::c());
    }
};

// Table-driven: each case adds its arguments after a program path and compares the whole parsed
// result, or its absence, with the expected one.
TEST_F(TidewrightSnapshotTest, OptionsAndTheirPrecedence) {
    using State = SnapshotState;
    using View = SnapshotView;
    struct Case {
        const char* name;
        QStringList arguments;
        std::optional<SnapshotOptions> expected;
    };
    // Passed as the current locale. Every expected result keeps it unless --snapshot-locale
    // replaces it.
    const QString current = QStringLiteral("fr_FR");
    // Starts from default options with the current locale and applies the case's change. It wraps
    // the result in an optional so it compares directly with what snapshotOptions returns.
    const auto options = [&](auto change) {
        SnapshotOptions o;
        o.locale = current;
        change(o);
        return std::optional(o);
    };
    // Leaves the defaults, for cases that only switch snapshot mode on.
    const auto same = [](SnapshotOptions&) {};
    // A single dash or a capital letter does not count. Any argument with the exact "--snapshot-"
    // prefix turns snapshot mode on, even an unknown one. A missing or unknown state keeps the
    // default state. In the next-argument case, the second "--snapshot-state" is taken as the
    // value and is unknown, so "sync" is never read. With light given first, dark still wins, and
    // with welcome given first, preferences still wins.
    const std::vector<Case> cases{
        {"no argument", {}, std::nullopt},
        {"other arguments only", {QStringLiteral("-snapshot-dark"), QStringLiteral("--Snapshot-dark")}, std::nullopt},
        {"an unknown option still asks", {QStringLiteral("--snapshot-")}, options(same)},
        {"state missing its value", {QStringLiteral("--snapshot-state")}, options(same)},
        {"unknown state", {QStringLiteral("--snapshot-state"), QStringLiteral("Conflicts")}, options(same)},
        {"each state by name",
         {QStringLiteral("--snapshot-state"), QStringLiteral("many")},
         options([](SnapshotOptions& o) { o.state = State::many; })},
        {"the value is the next argument",
         {QStringLiteral("--snapshot-state"), QStringLiteral("--snapshot-state"), QStringLiteral("sync")},
         options(same)},
        {"locale",
         {QStringLiteral("--snapshot-locale"), QStringLiteral("de")},
         options([](SnapshotOptions& o) { o.locale = QStringLiteral("de"); })},
        {"dark", {QStringLiteral("--snapshot-dark")}, options([](SnapshotOptions& o) { o.scheme = ColorScheme::dark; })},
        {"light", {QStringLiteral("--snapshot-light")}, options([](SnapshotOptions& o) { o.scheme = ColorScheme::light; })},
        {"dark with light is dark",
         {QStringLiteral("--snapshot-light"), QStringLiteral("--snapshot-dark")},
         options([](SnapshotOptions& o) { o.scheme = ColorScheme::dark; })},
        {"preferences", {QStringLiteral("--snapshot-preferences")},
         options([](SnapshotOptions& o) { o.view = View::preferences; })},
        {"welcome", {QStringLiteral("--snapshot-welcome")}, options([](SnapshotOptions& o) { o.view = View::welcome; })},
        {"preferences with welcome is preferences",
         {QStringLiteral("--snapshot-welcome"), QStringLiteral("--snapshot-preferences")},
         options([](SnapshotOptions& o) { o.view = View::preferences; })},
        {"asked",
         {QStringLiteral("--snapshot-welcome"), QStringLiteral("--snapshot-asked")},
         options([](SnapshotOptions& o) {
             o.view = View::welcome;
             o.asked = true;
         })},
        {"contrast and large text",
         {QStringLiteral("--snapshot-increased-contrast"), QStringLiteral("--snapshot-large-text")},
         options([](SnapshotOptions& o) {
             o.increasedContrast = true;
             o.largeText = true;
         })},
        {"the chrome's own option asks too", {QStringLiteral("--snapshot-update")}, options(same)},
    };
    for (const Case& c : cases) {
        // Argument lists start with the program's path, so the test checks that this first entry
        // is never read as an option.
        QStringList arguments{QStringLiteral("/usr/bin/tidewright")};
        arguments += c.arguments;
        EXPECT_EQ(snapshotOptions(arguments, current), c.expected) << c.name;
    }
}

// Pins each state's fixture: its functioning case, its conflicting shortcuts, its issues, whether
// it is enabled, its registrations and its permission.
TEST_F(TidewrightSnapshotTest, EachStateGivesItsDecision) {
    struct Case {
        SnapshotState state;
        FunctioningState::Case kind;
        ShortcutSet conflicting;
        std::vector<TidewrightIssue> issues;
        bool enabled;
    };
    const std::vector<Case> cases{
        {SnapshotState::ready, FunctioningState::Case::running, {}, {}, true},
        {SnapshotState::off, FunctioningState::Case::off, {}, {}, false},
        {SnapshotState::permissions, FunctioningState::Case::needsPermissions, {}, {}, true},
        {SnapshotState::conflicts, FunctioningState::Case::running, {FixedShortcut::left}, {}, true},
        {SnapshotState::sync, FunctioningState::Case::needsPreferences, {}, {TidewrightIssue::preferences}, true},
        {SnapshotState::many, FunctioningState::Case::running, {}, {}, true},
    };
    // Ties the table to allSnapshotStates. If a state is added without a row here, the test fails
    // at this line.
    ASSERT_EQ(cases.size(), allSnapshotStates.size());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(rawValue(c.state)));
        // The raw name of each state must parse back to the same state.
        EXPECT_EQ(snapshotStateFromRawValue(rawValue(c.state)), c.state);
        const SnapshotFixture fixture = snapshotFixture(c.state);
        EXPECT_EQ(fixture.decision.state.kind(), c.kind);
        EXPECT_EQ(fixture.decision.conflictingShortcuts, c.conflicting);
        EXPECT_EQ(fixture.issues, c.issues);
        EXPECT_EQ(fixture.isEnabled, c.enabled);
        // All six states share six registrations. Only the other fields vary.
        EXPECT_EQ(fixture.registrations.size(), 6u);
        // Only the permissions state is denied, and every other state is granted.
        EXPECT_EQ(fixture.permission,
                  c.state == SnapshotState::permissions ? PermissionState::denied : PermissionState::granted);
    }
}

TEST_F(TidewrightSnapshotTest, RulesResolveThroughTheInstalledApplications) {
    // An empty lookup, so no rule finds an installed application.
    FakeLookup nothing;
    // None installed: the identifiers as names, no icons, sorted by name.
    const std::vector<TidewrightRulePresentation> many = snapshotApplications(SnapshotState::many, nothing);
    // The many state holds eleven rules.
    ASSERT_EQ(many.size(), 11u);
    for (const TidewrightRulePresentation& rule : many) {
        // With nothing installed, each rule shows its raw identifier as its name.
        EXPECT_EQ(rule.name.toStdString(), rule.id.rawValue());
        EXPECT_FALSE(rule.icon.has_value());
    }
    // Checks that no rule orders before the one above it, so the list is sorted by ruleOrder.
    // Equal neighbours are allowed.
    for (std::size_t i = 1; i < many.size(); ++i) {
        EXPECT_FALSE(ruleOrder(many[i], many[i - 1])) << i;
    }
    // Returns the action of the first rule with the given identifier in the many list.
    const auto actionOf = [&](const char* id) {
        return std::find_if(many.begin(), many.end(), [&](const auto& rule) { return rule.id.rawValue() == id; })
            ->action;
    };
    EXPECT_EQ(actionOf("org.gnome.Calendar"), OpeningAction::maximize);
    EXPECT_EQ(actionOf("org.gnome.Evolution"), OpeningAction::center);

    // The browser installed under another name; the editor's entry has no valid identifier of its own.
    FakeLookup some;
    // The browser is installed under its own identifier, with the display name "Browser", so its
    // rule should show that name and the lookup's icon.
    some.installed.emplace("org.mozilla.firefox",
                           platform::InstalledApplication{QStringLiteral("org.mozilla.firefox"),
                                                          BundleID("org.mozilla.firefox"), QStringLiteral("Browser"),
                                                          QStringLiteral("browser")});
    some.installed.emplace("org.gnome.TextEditor",
                           platform::InstalledApplication{QStringLiteral("textedit"), std::nullopt,
                                                          QStringLiteral("Editor"), QString()});
    // Here the ready state's two rules resolve against the partly filled lookup.
    const std::vector<TidewrightRulePresentation> shortList = snapshotApplications(SnapshotState::ready, some);
    ASSERT_EQ(shortList.size(), 2u);
    // "Browser" sorts before "org.gnome.TextEditor", so the installed name decides the order.
    EXPECT_EQ(shortList[0].name, QStringLiteral("Browser")) << "sorted by the installed name";
    EXPECT_EQ(shortList[0].action, OpeningAction::maximize);
    ASSERT_TRUE(shortList[0].icon.has_value());
    // The cache keys match, so the presented icon is the lookup's own icon.
    EXPECT_EQ(shortList[0].icon->cacheKey(), some.icon_.cacheKey());
    EXPECT_EQ(shortList[1].name, QStringLiteral("org.gnome.TextEditor"));
    EXPECT_FALSE(shortList[1].icon.has_value());
    // Every state except many gives two rules, even when nothing is installed.
    for (SnapshotState state : allSnapshotStates) {
        EXPECT_EQ(snapshotApplications(state, nothing).size(), state == SnapshotState::many ? 11u : 2u);
    }
}

TEST_F(TidewrightSnapshotTest, ThePanelsContentOverTheFixture) {
    FakeLookup nothing;
    SnapshotOptions options;
    options.state = SnapshotState::conflicts;
    options.locale = QStringLiteral("de_DE");
    options.scheme = ColorScheme::dark;
    options.largeText = true;
    // Builds the panel from the conflicts state in German, with the dark scheme and large text, so
    // each option can be seen on the result.
    const std::unique_ptr<QWidget> content = makeSnapshotContent(options, nothing, tables());
    auto* panel = dynamic_cast<TidewrightPanel*>(content.get());
    ASSERT_NE(panel, nullptr);
    const SnapshotFixture fixture = snapshotFixture(SnapshotState::conflicts);
    // The panel props pair true with the fixture's decision and leave the last field empty.
    EXPECT_EQ(panel->props(), (TidewrightPanelProps{true, fixture.decision, {}}));
    EXPECT_EQ(panel->chrome().activeNotifier(), nullptr) << "no update check in snapshot mode";
    // The dark option reaches the palette, and the tint is the brand accent for dark.
    EXPECT_EQ(corbel::schemeOf(panel->palette()), ColorScheme::dark);
    EXPECT_EQ(corbel::tintOf(panel->palette()), tidewrightBrand().accent(ColorScheme::dark));
    // Large text gives the largest text-size factor, not a step between.
    EXPECT_EQ(corbel::KitEnvironment::values(*panel).textSizeFactor, corbel::largestTextSizeFactor);
    // The status line is the German attention copy. The locale "de_DE" resolves to the German
    // tables.
    EXPECT_EQ(panel->chrome().props().status,
              localizedCopy(TidewrightCopy::attention, QLocale(QLocale::German), tables()));
    // The panel is shown on the menu surface, while the welcome and the preferences share the
    // welcome surface.
    EXPECT_EQ(snapshotSurface(SnapshotView::panel), corbel::CorbelSnapshot::Surface::menu);
    EXPECT_EQ(snapshotSurface(SnapshotView::welcome), corbel::CorbelSnapshot::Surface::welcome);
    EXPECT_EQ(snapshotSurface(SnapshotView::preferences), corbel::CorbelSnapshot::Surface::welcome);
}

TEST_F(TidewrightSnapshotTest, ThePreferencesAndTheWelcomeOverTheFixture) {
    FakeLookup nothing;
    // Builds the content for one view and state in English. The asked flag is false unless a case
    // gives it.
    const auto build = [&](SnapshotView view, SnapshotState state, bool asked = false) {
        SnapshotOptions options;
        options.view = view;
        options.state = state;
        options.locale = QStringLiteral("en");
        options.asked = asked;
        return makeSnapshotContent(options, nothing, tables());
    };
    for (SnapshotState state : allSnapshotStates) {
        SCOPED_TRACE(std::string(rawValue(state)));
        const std::unique_ptr<QWidget> content = build(SnapshotView::preferences, state);
        auto* preferences = dynamic_cast<TidewrightPreferences*>(content.get());
        ASSERT_NE(preferences, nullptr);
        const SnapshotFixture fixture = snapshotFixture(state);
        const TidewrightPreferencesProps& props = preferences->props();
        // Login opening is always off in the fixture.
        EXPECT_FALSE(props.opensAtLogin);
        EXPECT_EQ(props.rules, snapshotApplications(state, nothing));
        // Each rule has a matching open application with the same identifier and name, in the same
        // order.
        ASSERT_EQ(props.openApps.size(), props.rules.size()) << "every fixture application is open";
        for (std::size_t i = 0; i < props.rules.size(); ++i) {
            EXPECT_EQ(props.openApps[i], (TidewrightOpenAppPresentation{props.rules[i].id, props.rules[i].name}));
        }
        EXPECT_EQ(props.permissions, WindowPermissions{fixture.permission});
        EXPECT_EQ(props.decision, fixture.decision);
        EXPECT_EQ(props.issues, fixture.issues);
        // Only the conflicts state shows a shortcut, and it is the left one.
        const std::vector<FixedShortcut> conflicting =
            state == SnapshotState::conflicts ? std::vector{FixedShortcut::left} : std::vector<FixedShortcut>{};
        EXPECT_EQ(preferences->shownShortcuts(), conflicting);
        // Only the sync state raises general warnings, and it raises two of them.
        EXPECT_EQ(preferences->generalWarnings().size(), state == SnapshotState::sync ? 2u : 0u)
            << "preferences unavailable, then the sync issue";
    }
    for (bool asked : {false, true}) {
        // Every state except many is checked against the welcome view.
        for (SnapshotState state : {SnapshotState::ready, SnapshotState::permissions, SnapshotState::conflicts,
                                    SnapshotState::off, SnapshotState::sync}) {
            const std::unique_ptr<QWidget> content = build(SnapshotView::welcome, state, asked);
            auto* welcome = dynamic_cast<TidewrightWelcome*>(content.get());
            ASSERT_NE(welcome, nullptr);
            // The fixture's first free shortcut: with the left arrow taken, the right one; none while
            // the program holds none.
            const std::optional<FixedShortcut> tried =
                state == SnapshotState::conflicts ? std::optional(FixedShortcut::right)
                : state == SnapshotState::ready   ? std::optional(FixedShortcut::left)
                                                  : std::nullopt;
            // The welcome props are built field by field from the same fixture the preferences
            // use.
            EXPECT_EQ(welcome->props(),
                      (TidewrightWelcomeProps{.opensAtLogin = false,
                                              .permissions = WindowPermissions{snapshotFixture(state).permission},
                                              .tryShortcut = tried,
                                              .functioning = snapshotFixture(state).decision.state.kind(),
                                              .conflictingShortcuts =
                                                  snapshotFixture(state).decision.conflictingShortcuts}));
            // The asked option is passed through to the welcome as given.
            EXPECT_EQ(welcome->asked(), asked);
            EXPECT_EQ(welcome->stepRow().showsAction(), state == SnapshotState::permissions)
                << "the allow button, or the settings button once asked, until the permission is granted";
        }
    }
}

TEST_F(TidewrightSnapshotTest, IncreasedContrastLeavesTheSchemeToTheWindow) {
    FakeLookup nothing;
    // Uses the scheme opposite to the application's. Otherwise a scheme the option never applied
    // could not be told from one it did apply.
    const ColorScheme application = corbel::schemeOf(QApplication::palette());
    const ColorScheme other = application == ColorScheme::dark ? ColorScheme::light : ColorScheme::dark;
    SnapshotOptions options;
    options.locale = QStringLiteral("en");
    options.scheme = other;
    options.increasedContrast = true;
    const std::unique_ptr<QWidget> content = makeSnapshotContent(options, nothing, tables());
    // When increased contrast is asked for, building the content keeps the application's scheme
    // and does not yet set the contrast flag. The window applies both later.
    EXPECT_EQ(corbel::schemeOf(content->palette()), application) << "the scheme option is not applied";
    EXPECT_FALSE(corbel::KitEnvironment::values(*content).increasedContrast);

    // No snapshot window yet: nothing changes.
    applyIncreasedContrast(other, *content, corbel::CorbelSnapshot::Surface::menu);
    EXPECT_FALSE(corbel::KitEnvironment::values(*content).increasedContrast);

    corbel::SnapshotWindow& window =
        corbel::CorbelSnapshot::show(*content, tidewrightBrand(), corbel::CorbelSnapshot::Surface::menu);
    // Captured before the change, so the redraw can be detected.
    const QImage before = window.content();
    applyIncreasedContrast(other, *content, corbel::CorbelSnapshot::Surface::menu);
    EXPECT_TRUE(corbel::KitEnvironment::values(*content).increasedContrast);
    // The palette becomes the kit palette for the requested scheme, in high contrast, with that
    // scheme's brand accent.
    EXPECT_EQ(content->palette(), corbel::kitPalette(other, true, tidewrightBrand().accent(other)));
    // The size is unchanged but the pixels differ, so the window was redrawn in place.
    EXPECT_EQ(window.content().size(), before.size());
    EXPECT_NE(window.content(), before) << "drawn again in the high-contrast look";

    // Without a scheme, the one the content shows stays.
    applyIncreasedContrast(std::nullopt, *content, corbel::CorbelSnapshot::Surface::menu);
    // With no scheme given, the palette stays on the earlier requested scheme, in high contrast.
    EXPECT_EQ(content->palette(), corbel::kitPalette(other, true, tidewrightBrand().accent(other)));
}

} // namespace
} // namespace tidewright
