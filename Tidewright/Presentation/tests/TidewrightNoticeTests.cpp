// Issues, the notices built from the decision and the issues, the shortcut help's order, the log's
// line on withheld shortcuts, and the application's brand.

#include "tidewright/presentation/TidewrightBrand.hpp"
#include "tidewright/presentation/TidewrightNotice.hpp"
#include "tidewright/presentation/TidewrightShortcutHelp.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace tidewright {
namespace {

using Action = TidewrightPresentationAction;
using Issue = TidewrightIssue;

// Every fixed shortcut as one set, used as the all-keys-taken case: with leftToScreenReader it
// selects the screen reader notice, and it gives the log's full key list.
ShortcutSet allShortcuts() {
    return {allFixedShortcuts.begin(), allFixedShortcuts.end()};
}

// The six issues must appear in allTidewrightIssues in this order and round-trip through their
// names. The parser rejects a capitalised name, the empty string, "permissions" (a notice id, not
// an issue) and a prefixed name.
TEST(TidewrightIssueTest, RawValuesAreTheCaseNames) {
    const std::vector<std::pair<Issue, std::string_view>> cases{
        {Issue::operation, "operation"}, {Issue::preferences, "preferences"}, {Issue::login, "login"},
        {Issue::settings, "settings"},   {Issue::unsaved, "unsaved"},         {Issue::setAside, "setAside"},
    };
    ASSERT_EQ(allTidewrightIssues.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(allTidewrightIssues[i], cases[i].first);
        EXPECT_EQ(rawValue(cases[i].first), cases[i].second);
        EXPECT_EQ(tidewrightIssueFromRawValue(cases[i].second), cases[i].first);
    }
    for (std::string_view text : {"Operation", "", "permissions", "tidewright.login"}) {
        EXPECT_EQ(tidewrightIssueFromRawValue(text), std::nullopt) << text;
    }
}

// The fields run id, title, message, button, action. The notices for states carry a button and an
// action.
const TidewrightNotice permissionsNotice{QStringLiteral("permissions"), TidewrightCopy::permissionsTitle,
                                         TidewrightCopy::permissionsNote,
                                         TidewrightCopy::configurePermissions, Action::permissions};
const TidewrightNotice preferencesNotice{
    QStringLiteral("preferences"), TidewrightCopy::preferencesUnavailable,
    TidewrightCopy::preferencesUnavailableNote, TidewrightCopy::preferences, Action::preferences};
const TidewrightNotice conflictsNotice{QStringLiteral("conflicts"), TidewrightCopy::conflictsTitle,
                                       TidewrightCopy::conflictsNote, TidewrightCopy::checkShortcuts,
                                       Action::shortcutHelp};
// screenReaderNotice has the same id as conflictsNotice, "conflicts", and the same button and
// action; only the title and the message differ.
const TidewrightNotice screenReaderNotice{QStringLiteral("conflicts"), TidewrightCopy::screenReaderTitle,
                                          TidewrightCopy::screenReaderNote, TidewrightCopy::checkShortcuts,
                                          Action::shortcutHelp};

// Issue notices carry neither a button nor an action; the set-aside notice below is the one
// exception.
TidewrightNotice issueNotice(const char* id, TidewrightCopy title, TidewrightCopy message) {
    return {QString::fromUtf8(id), title, message, std::nullopt, std::nullopt};
}

const TidewrightNotice operationNotice =
    issueNotice("operation", TidewrightCopy::operationFailed, TidewrightCopy::operationFailedNote);
// syncNotice has the id "preferences", like preferencesNotice. The "both preferences notices" case
// lists them together, so ids can repeat within one list.
const TidewrightNotice syncNotice =
    issueNotice("preferences", TidewrightCopy::syncIssue, TidewrightCopy::syncIssueNote);
const TidewrightNotice loginNotice =
    issueNotice("login", TidewrightCopy::loginIssue, TidewrightCopy::loginIssueNote);
const TidewrightNotice settingsNotice =
    issueNotice("settings", TidewrightCopy::settingsIssue, TidewrightCopy::settingsIssueNote);
const TidewrightNotice unsavedNotice =
    issueNotice("unsaved", TidewrightCopy::unsavedIssue, TidewrightCopy::unsavedIssueNote);

// The state's notice comes first. Permissions or preferences give their own; a running state gives
// conflicts or the screen reader notice; off gives none. Then one notice follows for each issue,
// in the order the issues are given, as each case here shows.
TEST(MakeNoticesTest, StateNoticeFirstThenOnePerIssueInOrder) {
    const auto permissions = [](PermissionState state) {
        // Unknown, denied and even granted permissions all give the permissions notice: the
        // needsPermissions state decides, not the value it wraps.
        return FunctioningState::needsPermissions(WindowPermissions{state});
    };
    struct Case {
        const char* name;
        FunctioningState state;
        ShortcutSet conflicting;
        std::vector<Issue> issues;
        std::vector<TidewrightNotice> expected;
        // Defaults to false, so only the screen reader cases set it.
        bool leftToScreenReader = false;
    };
    const std::vector<Case> cases{
        {"off, nothing", FunctioningState::off(), {}, {}, {}},
        {"off with issues",
         FunctioningState::off(),
         {},
         {Issue::login, Issue::operation},
         {loginNotice, operationNotice}},
        {"off ignores conflicts", FunctioningState::off(), {FixedShortcut::c}, {}, {}},
        {"running, nothing", FunctioningState::running(), {}, {}, {}},
        {"running with a conflict", FunctioningState::running(), {FixedShortcut::d}, {}, {conflictsNotice}},
        {"running with conflicts and an issue",
         FunctioningState::running(),
         {FixedShortcut::left, FixedShortcut::c},
         {Issue::settings},
         {conflictsNotice, settingsNotice}},
        {"running with the keys left to a screen reader",
         FunctioningState::running(),
         allShortcuts(),
         {Issue::operation},
         {screenReaderNotice, operationNotice},
         true},
        {"off while a screen reader runs", FunctioningState::off(), {}, {}, {}, true},
        {"permission unknown", permissions(PermissionState::unknown), {}, {}, {permissionsNotice}},
        {"permission denied",
         permissions(PermissionState::denied),
         {FixedShortcut::up},
         {},
         {permissionsNotice}},
        {"permission granted yet needed",
         permissions(PermissionState::granted),
         {},
         {Issue::operation},
         {permissionsNotice, operationNotice}},
        {"both preferences notices",
         FunctioningState::needsPreferences(),
         {},
         {Issue::preferences},
         {preferencesNotice, syncNotice}},
        {"every issue in the model's order",
         FunctioningState::needsPreferences(),
         {},
         {Issue::settings, Issue::preferences, Issue::unsaved, Issue::login, Issue::operation},
         {preferencesNotice, settingsNotice, syncNotice, unsavedNotice, loginNotice, operationNotice}},
    };
    for (const Case& c : cases) {
        const std::vector<TidewrightNotice> notices =
            makeNotices(c.state, c.conflicting, c.issues, c.leftToScreenReader);
        // Conflicts count only while running. Off drops {c}, and a denied permission with {up}
        // shows the permissions notice alone.
        EXPECT_EQ(notices, c.expected) << c.name;
        for (const TidewrightNotice& notice : notices) {
            // A notice has both a button and an action, or neither: a button with nothing to do,
            // or an action with no button, never occurs.
            EXPECT_EQ(notice.button.has_value(), notice.action.has_value()) << c.name;
        }
    }
}

// The notice of a preferences file moved aside names the kept copy and its folder, says whether a
// newer version wrote it, and is the one issue notice the user dismisses; without the copy's
// details there is nothing to name, and no notice.
TEST(MakeNoticesTest, TheFileMovedAsideIsNamedAndDismissed) {
    // The folder holds "&", a space and angle brackets, so the test checks that the notice takes
    // the name and the folder as they are, with no escaping.
    const TidewrightSetAside damaged{QStringLiteral("standard.json.damaged-20261213T101010Z"),
                                     QStringLiteral("/home/Q&A <x>/.config/tidewright"), false};
    TidewrightSetAside newer = damaged;
    newer.newerVersion = true;
    // The set-aside notice is the issue notice that has a button: Dismiss, with dismissSetAside.
    // Its arguments are the kept copy's file name, then its folder.
    const TidewrightNotice damagedNotice{
        QStringLiteral("setAside"), TidewrightCopy::setAsideIssue, TidewrightCopy::setAsideIssueNote,
        TidewrightCopy::dismiss,    Action::dismissSetAside,       {damaged.fileName, damaged.folder}};
    TidewrightNotice newerNotice = damagedNotice;
    // A copy written by a newer version changes only the message.
    newerNotice.message = TidewrightCopy::setAsideNewerIssueNote;

    EXPECT_EQ(makeNotices(FunctioningState::running(), {}, {Issue::setAside}, false, damaged),
              std::vector{damagedNotice});
    // The state's notice comes first, then the issues in the order given, so set-aside follows
    // login.
    EXPECT_EQ(
        makeNotices(FunctioningState::needsPreferences(), {}, {Issue::login, Issue::setAside}, false, newer),
        (std::vector{preferencesNotice, loginNotice, newerNotice}));
    // No details are passed, so the setAside issue gives no notice and only the operation notice
    // is left.
    EXPECT_EQ(makeNotices(FunctioningState::running(), {}, {Issue::setAside, Issue::operation}),
              std::vector{operationNotice});
    // Details without the issue give nothing: once the issue is cleared by dismissing, the notice
    // goes too.
    EXPECT_TRUE(makeNotices(FunctioningState::running(), {}, {}, false, damaged).empty()) << "dismissed";
}

// Each %n takes arguments[n-1] in one pass. The inserted text is not scanned again, so "a%2b"
// keeps its %2, and no HTML is escaped. A placeholder beyond the arguments, or a lone %, stays as
// it is.
TEST(NoticeArgumentsTest, EachPlaceholderTakesItsArgumentOnceAsItIs) {
    const QStringList arguments{QStringLiteral("a%2b"), QStringLiteral("<i>&amp;</i>")};
    EXPECT_EQ(withArguments(QStringLiteral("“%1” in “%2”."), arguments),
              QStringLiteral("“a%2b” in “<i>&amp;</i>”."));
    // Placeholders may come in any order: here %2 takes "<i>&amp;</i>" before %1 takes "a%2b".
    EXPECT_EQ(withArguments(QStringLiteral("„%2“ vor „%1“"), arguments),
              QStringLiteral("„<i>&amp;</i>“ vor „a%2b“"));
    // Tracing "100% %3 %1%": the % after 100 is followed by a space and stays, %3 has no third
    // argument and stays, %1 becomes "a%2b", and the trailing % stays.
    EXPECT_EQ(withArguments(QStringLiteral("100% %3 %1%"), arguments), QStringLiteral("100% %3 a%2b%"));
    // With no arguments, even %1 is left untouched.
    EXPECT_EQ(withArguments(QStringLiteral("%1"), {}), QStringLiteral("%1"));
}

// The help lists the set's members in one fixed order, left, right, up, d, down, c, whatever order
// the set was built in. An empty set gives an empty list.
TEST(ShortcutHelpTest, ListsTheSetInTheHotKeysOrder) {
    using S = FixedShortcut;
    const std::vector<std::pair<ShortcutSet, std::vector<S>>> cases{
        {{S::c, S::left, S::down}, {S::left, S::down, S::c}},
        {{}, {}},
        {{S::d}, {S::d}},
        {{S::c, S::down, S::d, S::up, S::right, S::left}, {S::left, S::right, S::up, S::d, S::down, S::c}},
    };
    for (const auto& [set, expected] : cases) {
        EXPECT_EQ(shortcutHelp(set), expected);
    }
}

// Whatever withholds a shortcut is what the log names.
TEST(WithheldShortcutsWarningTest, NamesTheProgramOrTheScreenReaderAndTheKeysInOrder) {
    // Without a screen reader, the line blames another program. Keys are written as Control+Alt+
    // plus the key and listed in the help's order, so Left comes before C although C is passed
    // first.
    EXPECT_EQ(withheldShortcutsWarning({FixedShortcut::c, FixedShortcut::left}, false),
              QStringLiteral("another program holds Control+Alt+Left, Control+Alt+C: these shortcuts do nothing "
                             "until it lets them go"));
    // With the screen reader flag set, the line names the screen reader as taking Control+Alt, and
    // lists all six keys in the fixed order.
    EXPECT_EQ(withheldShortcutsWarning(allShortcuts(), true),
              QStringLiteral("the screen reader that runs takes Control+Alt for itself: Control+Alt+Left, "
                             "Control+Alt+Right, Control+Alt+Up, Control+Alt+D, Control+Alt+Down, Control+Alt+C "
                             "are left to it until it stops"));
    // An empty set gives an empty string even with the screen reader flag set, so there is no line
    // to log.
    EXPECT_TRUE(withheldShortcutsWarning({}, true).isEmpty());
}

TEST(TidewrightBrandTest, IsTheBrandBlueWithADarkAccentOnly) {
    const corbel::CorbelBrand& brand = tidewrightBrand();
    // Comparing addresses shows that tidewrightBrand returns the same object on every call.
    EXPECT_EQ(&brand, &tidewrightBrand());
    EXPECT_EQ(brand.name(), QStringLiteral("Tidewright"));
    EXPECT_EQ(brand.color(), QColor(36, 92, 242));
    EXPECT_EQ(brand.connection(), corbel::CorbelBrand::Connection::offline);
    // The dark scheme takes its own accent. The light scheme's accent is the brand colour itself,
    // and no separate light accent is set.
    EXPECT_EQ(brand.accent(corbel::ColorScheme::dark), QColor(107, 152, 255));
    EXPECT_EQ(brand.accent(corbel::ColorScheme::light), QColor(36, 92, 242));
    EXPECT_FALSE(brand.lightAccent().has_value());
    EXPECT_EQ(brand.buttonLabelColor(), QColor(Qt::white));
    // It fetches its update feed, so the privacy line must not promise no internet.
    EXPECT_EQ(brand.privacyLine().text, corbel::KitLabel::noDataCollected);
}

} // namespace
} // namespace tidewright
