/*
 * Turns command-line flags into a snapshot of one view (preferences, welcome or panel) drawn from
 * a fixed fixture, and shows it through the corbel snapshot window. runSnapshotIfRequested parses
 * the options, sets the style and fonts, builds the content with makeSnapshotContent, shows it,
 * and repaints it with increased contrast when asked. Each named state chooses a fixture: enabled
 * or off, permission denied, a conflicting left shortcut, unavailable preferences, or a longer
 * list of rules. Rule rows take their names and icons from installed applications when the lookup
 * finds them.
 */
#include "tidewright/views/TidewrightSnapshot.hpp"

#include "corbel/ui/AccessibilityTextSize.hpp"
#include "corbel/ui/CorbelFont.hpp"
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
#include <QGuiApplication>
#include <QLocale>
#include <QWidget>

#include <algorithm>
#include <array>

namespace tidewright {

namespace {

// rawValue indexes this array by the state's integer value, so the names follow the order of the
// enum's states.
constexpr std::array<std::string_view, 6> stateNames{"ready", "off", "permissions", "conflicts", "sync", "many"};

const QString stateOption = QStringLiteral("--snapshot-state");
const QString localeOption = QStringLiteral("--snapshot-locale");

} // namespace

std::string_view rawValue(SnapshotState state) noexcept {
    return stateNames[static_cast<std::size_t>(state)];
}

std::optional<SnapshotState> snapshotStateFromRawValue(std::string_view text) noexcept {
    // Example: "sync" matches its state; text that matches no name gives nullopt.
    for (SnapshotState state : allSnapshotStates) {
        if (rawValue(state) == text) {
            return state;
        }
    }
    return std::nullopt;
}

std::optional<SnapshotOptions> snapshotOptions(const QStringList& arguments, const QString& currentLocale) {
    using corbel::CorbelSnapshot;
    // Without a snapshot request nothing else is parsed, and the caller starts normally.
    if (!CorbelSnapshot::isRequested(arguments)) {
        return std::nullopt;
    }
    const auto flag = [&](const char* name) { return CorbelSnapshot::hasArgument(arguments, QLatin1String(name)); };
    SnapshotOptions options;
    if (const std::optional<QString> name = CorbelSnapshot::value(arguments, stateOption)) {
        // An unknown state name falls back to ready instead of failing; with no state option the
        // default in SnapshotOptions stays.
        options.state = snapshotStateFromRawValue(name->toStdString()).value_or(SnapshotState::ready);
    }
    // Without a locale option the snapshot uses the current locale.
    options.locale = CorbelSnapshot::value(arguments, localeOption).value_or(currentLocale);
    // If both scheme flags are given, dark wins; with neither, the scheme stays unset and
    // makeSnapshotContent uses the application's.
    if (flag("--snapshot-dark")) {
        options.scheme = corbel::ColorScheme::dark;
    } else if (flag("--snapshot-light")) {
        options.scheme = corbel::ColorScheme::light;
    }
    // Preferences wins over welcome; with neither flag, the view in SnapshotOptions stays as it
    // was.
    if (flag("--snapshot-preferences")) {
        options.view = SnapshotView::preferences;
    } else if (flag("--snapshot-welcome")) {
        options.view = SnapshotView::welcome;
    }
    options.asked = flag("--snapshot-asked");
    options.increasedContrast = flag("--snapshot-increased-contrast");
    options.largeText = flag("--snapshot-large-text");
    return options;
}

std::unordered_map<FixedShortcut, ShortcutRegistration>
snapshotRegistrations(const std::vector<std::pair<FixedShortcut, ShortcutRegistration>>& pairs) {
    std::unordered_map<FixedShortcut, ShortcutRegistration> registrations;
    for (const auto& [shortcut, registration] : pairs) {
        // A repeated shortcut stops debug builds at the assert; in release builds emplace keeps
        // the first registration and ignores the repeat.
        const bool fresh = registrations.emplace(shortcut, registration).second;
        Q_ASSERT(fresh);
        (void)fresh;
    }
    return registrations;
}

SnapshotFixture snapshotFixture(SnapshotState state) {
    SnapshotFixture fixture;
    // Example: state conflicts gives enabled, permission granted, the left shortcut unavailable
    // and every other shortcut registered.
    fixture.isEnabled = state != SnapshotState::off;
    fixture.permission = state == SnapshotState::permissions ? PermissionState::denied : PermissionState::granted;
    std::vector<std::pair<FixedShortcut, ShortcutRegistration>> pairs;
    for (FixedShortcut shortcut : allFixedShortcuts) {
        pairs.emplace_back(shortcut, shortcut == FixedShortcut::left && state == SnapshotState::conflicts
                                         ? ShortcutRegistration::unavailable
                                         : ShortcutRegistration::registered);
    }
    fixture.registrations = snapshotRegistrations(pairs);
    fixture.preferences =
        state == SnapshotState::sync ? PreferenceAvailability::unavailable : PreferenceAvailability::available;
    // The fixture's decision comes from the same policy call the application makes, given these
    // inputs.
    fixture.decision = AppPolicy::decide(fixture.isEnabled, WindowPermissions{fixture.permission},
                                         fixture.registrations, fixture.preferences);
    // Only the sync state reports an issue, the preferences one.
    if (state == SnapshotState::sync) {
        fixture.issues = {TidewrightIssue::preferences};
    }
    return fixture;
}

const std::vector<std::pair<QString, OpeningAction>>& snapshotRuleFixture(SnapshotState state) {
    using enum OpeningAction;
    // Desktop-entry ids of well-known applications, as the workspace names them: a machine that has
    // them installed shows their names and icons.
    static const std::vector<std::pair<QString, OpeningAction>> shortList{
        {QStringLiteral("org.gnome.TextEditor"), center},
        {QStringLiteral("org.mozilla.firefox"), maximize},
    };
    static const std::vector<std::pair<QString, OpeningAction>> longList{
        {QStringLiteral("org.gnome.SystemMonitor"), center}, {QStringLiteral("org.telegram.desktop"), center},
        {QStringLiteral("org.gnome.Rhythmbox3"), center},    {QStringLiteral("org.gnome.Terminal"), center},
        {QStringLiteral("org.gnome.Nautilus"), center},      {QStringLiteral("org.gnome.Calendar"), maximize},
        {QStringLiteral("org.gnome.Notes"), center},         {QStringLiteral("org.mozilla.firefox"), maximize},
        {QStringLiteral("org.gnome.TextEditor"), center},    {QStringLiteral("org.gnome.Evince"), maximize},
        {QStringLiteral("org.gnome.Evolution"), center},
    };
    // The many state shows the long list; every other state shows the two-rule list.
    return state == SnapshotState::many ? longList : shortList;
}

std::vector<TidewrightRulePresentation> snapshotApplications(SnapshotState state,
                                                             const platform::InstalledApplicationLookup& lookup) {
    std::vector<TidewrightRulePresentation> rules;
    for (const auto& [identifier, action] : snapshotRuleFixture(state)) {
        const std::string text = identifier.toStdString();
        // An id that fails validation is skipped instead of making a row.
        if (!BundleID::isValid(text)) {
            continue;
        }
        const BundleID id(text);
        // Until the lookup finds the application, the name is the raw identifier and there is no
        // icon.
        TidewrightRulePresentation rule{id, identifier, action, std::nullopt};
        // Only an installed application that itself has a valid identifier lends its name and icon.
        if (const std::optional<platform::InstalledApplication> installed = lookup.installedApplication(id);
            installed && installed->bundleIdentifier) {
            rule.name = installed->name;
            rule.icon = lookup.icon(*installed);
        }
        rules.push_back(std::move(rule));
    }
    // stable_sort keeps the fixture's order among rules that ruleOrder ranks equal.
    std::stable_sort(rules.begin(), rules.end(), ruleOrder);
    return rules;
}

corbel::CorbelSnapshot::Surface snapshotSurface(SnapshotView view) noexcept {
    // The panel draws on the menu surface; preferences and welcome both use the welcome surface.
    return view == SnapshotView::panel ? corbel::CorbelSnapshot::Surface::menu
                                       : corbel::CorbelSnapshot::Surface::welcome;
}

namespace {

// The scheme the application draws in when a snapshot names none.
corbel::ColorScheme applicationScheme() {
    return corbel::schemeOf(QGuiApplication::palette());
}

void paintIn(QWidget& content, corbel::ColorScheme scheme, bool increasedContrast) {
    content.setPalette(corbel::kitPalette(scheme, increasedContrast, tidewrightBrand().accent(scheme)));
}

} // namespace

std::unique_ptr<QWidget> makeSnapshotContent(const SnapshotOptions& options,
                                             const platform::InstalledApplicationLookup& lookup,
                                             const corbel::StringBundle& bundle) {
    const SnapshotFixture fixture = snapshotFixture(options.state);
    // Set before the view is built, so that every text it and the kit look up is in that locale.
    const QLocale locale(options.locale);
    // Example: locale "de" makes every text the views look up German, both in this view and in the
    // kit.
    QLocale::setDefault(locale);

    std::unique_ptr<QWidget> content;
    switch (options.view) {
    case SnapshotView::preferences: {
        // Every fixture application is open and already has a rule, so the add menu offers none.
        TidewrightPreferencesProps props;
        props.rules = snapshotApplications(options.state, lookup);
        for (const TidewrightRulePresentation& rule : props.rules) {
            props.openApps.push_back({rule.id, rule.name});
        }
        props.permissions = WindowPermissions{fixture.permission};
        props.decision = fixture.decision;
        props.issues = fixture.issues;
        // Empty actions: controls in a snapshot do nothing when used.
        content = std::make_unique<TidewrightPreferences>(std::move(props), TidewrightPreferencesActions{});
        break;
    }
    case SnapshotView::welcome:
        content = std::make_unique<TidewrightWelcome>(
            TidewrightWelcomeProps{.opensAtLogin = false,
                                   .permissions = WindowPermissions{fixture.permission},
                                   .tryShortcut = shortcutToTry(fixture.decision),
                                   .functioning = fixture.decision.state.kind(),
                                   .conflictingShortcuts = fixture.decision.conflictingShortcuts},
            TidewrightWelcomeActions{}, options.asked);
        break;
    case SnapshotView::panel:
        // No update notifier: a snapshot never checks for updates.
        content = std::make_unique<TidewrightPanel>(
            TidewrightPanelProps{fixture.isEnabled, fixture.decision, fixture.issues}, TidewrightPanelActions{},
            nullptr, nullptr, bundle);
        break;
    }
    // The content's own locale is set as well, since the views read their texts from the widget's
    // locale.
    content->setLocale(locale);
    // With increased contrast the scheme is left to the window's look, which the contrast sets.
    const corbel::ColorScheme scheme =
        options.scheme && !options.increasedContrast ? *options.scheme : applicationScheme();
    // Painted without contrast here; applyIncreasedContrast repaints it later when asked.
    paintIn(*content, scheme, false);
    if (options.largeText) {
        // Large text uses the largest factor, which puts rule rows in their stacked layout.
        corbel::KitEnvironment::of(*content).setTextSizeFactor(corbel::largestTextSizeFactor);
    }
    return content;
}

void applyIncreasedContrast(std::optional<corbel::ColorScheme> scheme, QWidget& content,
                            corbel::CorbelSnapshot::Surface surface) {
    const QString title = corbel::CorbelSnapshot::title(tidewrightBrand());
    corbel::SnapshotWindow* window = nullptr;
    // The window is found by its title among the top-level widgets, so this does nothing unless
    // the snapshot window is already up.
    for (QWidget* candidate : QApplication::topLevelWidgets()) {
        if (candidate->windowTitle() == title) {
            window = dynamic_cast<corbel::SnapshotWindow*>(candidate);
            if (window != nullptr) {
                break;
            }
        }
    }
    if (window == nullptr) {
        return;
    }
    // Without a scheme, the one the window already shows decides.
    const corbel::ColorScheme chosen = scheme.value_or(corbel::schemeOf(content.palette()));
    paintIn(content, chosen, true);
    corbel::KitEnvironment::of(content).setIncreasedContrast(true);
    // Renders again at the window's current device pixel ratio, so the new image replaces the old
    // one at the same sharpness.
    window->setContent(corbel::CorbelSnapshot::render(content, surface, window->content().devicePixelRatio()));
    corbel::placeOnSharpestScreen(*window);
}

bool runSnapshotIfRequested(const platform::InstalledApplicationLookup& lookup, const QStringList& arguments) {
    // The current locale's name is the default when no locale option is given.
    const std::optional<SnapshotOptions> options = snapshotOptions(arguments, QLocale().name());
    if (!options) {
        // Returning false leaves the application untouched, so normal startup goes on.
        return false;
    }
    // Snapshots draw the same everywhere: the kit's style and faces, whatever the desktop's.
    QApplication::setStyle(QStringLiteral("Fusion"));
    corbel::loadKitFonts();
    QApplication::setFont(corbel::roleFont(corbel::CorbelFont::support));

    const std::unique_ptr<QWidget> content = makeSnapshotContent(*options, lookup);
    const corbel::CorbelSnapshot::Surface surface = snapshotSurface(options->view);
    corbel::CorbelSnapshot::show(*content, tidewrightBrand(), surface);
    // Contrast is applied only after show, because applyIncreasedContrast looks for the window
    // that show puts up.
    if (options->increasedContrast) {
        applyIncreasedContrast(options->scheme, *content, surface);
    }
    return true;
}

} // namespace tidewright
