// The tray panel's content on the widget tree: the status word and dot, the notices and their
// buttons, the six rows with their conflict marks and what tools read of them, the update card.

#include "tidewright/views/TidewrightPanel.hpp"

#include "corbel/ui/KitButton.hpp"
#include "corbel/ui/KitSwitch.hpp"
#include "corbel/ui/NoticeCard.hpp"
#include "corbel/ui/PanelActionRow.hpp"
#include "corbel/ui/PanelFooterButton.hpp"
#include "corbel/ui/PanelShortcutKeys.hpp"
#include "corbel/ui/SampleUpdateNotifier.hpp"
#include "corbel/ui/TextLabel.hpp"
#include "corbel/ui/UpdateCard.hpp"
#include "corbel/ui/testing/Descendants.hpp"
#include "corbel/ui/testing/GoldenImages.hpp"
#include "tidewright/presentation/TidewrightShortcutPresentation.hpp"

#include <QAccessible>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <unordered_map>
#include <vector>

namespace tidewright {
namespace {

using Registrations = std::unordered_map<FixedShortcut, ShortcutRegistration>;

// Built on the first call and returned by every later one, so all tests and all panels here read
// one and the same string tables, with English and German available.
const corbel::StringBundle& tables() {
    static const corbel::StringBundle bundle(QStringLiteral(TIDEWRIGHT_STRING_TABLE_FOLDER),
                                             QStringLiteral("Tidewright"),
                                             {QStringLiteral("en"), QStringLiteral("de")}, QStringLiteral("en"));
    return bundle;
}

// Always resolves under English, whatever locale the panel under test has, so expectations stay
// fixed even in tests that switch the panel to German.
QString english(TidewrightCopy copy) {
    return localizedCopy(copy, QLocale(QLocale::English), tables());
}

// Only the program name, with no further flags; compare the update card test, where adding
// --snapshot-update changes what the panel shows.
const QStringList noArguments{QStringLiteral("tidewright")};

// Starts with every fixed shortcut registered, then lays the given changes over it; for example
// {d: unavailable} yields all registered except d.
Registrations allRegistered(Registrations changes = {}) {
    Registrations registrations;
    for (FixedShortcut shortcut : allFixedShortcuts) {
        registrations[shortcut] = ShortcutRegistration::registered;
    }
    // Written after the defaults, so a change always overrides the registered entry for its
    // shortcut.
    for (const auto& [shortcut, registration] : changes) {
        registrations[shortcut] = registration;
    }
    return registrations;
}

// With the defaults (all shortcuts registered, permission granted, preferences available), only
// `enabled` varies; each case changes just the one input it is about.
AppDecision decide(bool enabled, Registrations registrations = allRegistered(),
                   PermissionState permission = PermissionState::granted,
                   PreferenceAvailability preferences = PreferenceAvailability::available) {
    return AppPolicy::decide(enabled, WindowPermissions{permission}, registrations, preferences);
}

using corbel::testing::descendantsOf;

// The notice cards top to bottom, as laid out.
std::vector<corbel::NoticeCard*> noticeCards(TidewrightPanel& panel) {
    // Lays the panel out at width 368 with the height that width needs, so every card has a real
    // position before the sort reads it.
    corbel::testing::renderOffscreen(panel, QSize(368, panel.heightForWidth(368)));
    std::vector<corbel::NoticeCard*> cards = descendantsOf<corbel::NoticeCard>(panel);
    // Sorting by each card's y in its window's coordinates gives the on-screen order, whatever
    // order descendantsOf returns.
    std::sort(cards.begin(), cards.end(),
              [](auto* a, auto* b) { return a->mapTo(a->window(), QPoint()).y() < b->mapTo(b->window(), QPoint()).y(); });
    return cards;
}

// Each row's title, key caps, conflict mark and what tools read, in the rows' order.
struct RowReading {
    // Copied from the row's own props.
    QString title;
    QStringList keys;
    bool conflict;
    // The name and value are what accessibility tools read, taken from the row's parent element
    // rather than the row itself.
    QString name;
    QString value;
    // Accessible child count; the expected rows give 0, so tools meet the row as one element.
    int children;

    // Defaulted comparison lets EXPECT_EQ compare whole vectors of rows.
    bool operator==(const RowReading&) const = default;
};

// Found by googletest through argument lookup, so a failing comparison prints each row readably
// instead of as bytes.
void PrintTo(const RowReading& row, std::ostream* out) {
    *out << row.title.toStdString() << " [" << row.keys.join(QLatin1Char(' ')).toStdString() << "]"
         << (row.conflict ? " conflict" : "") << " name=\"" << row.name.toStdString() << "\" value=\""
         << row.value.toStdString() << "\" children=" << row.children;
}

std::vector<RowReading> rowsOf(TidewrightPanel& panel) {
    std::vector<RowReading> rows;
    for (corbel::PanelActionRow* row : descendantsOf<corbel::PanelActionRow>(panel)) {
        // The parent widget is the element tools read; its accessible interface supplies name,
        // value and child count.
        QWidget* element = row->parentWidget();
        QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(element);
        // Takes the first key-caps widget inside the row; this relies on each row holding at least
        // one.
        const corbel::PanelShortcutKeys* keys = descendantsOf<corbel::PanelShortcutKeys>(*row).front();
        rows.push_back({row->props().title, keys->props().keys, keys->props().hasConflict,
                        spoken->text(QAccessible::Name), spoken->text(QAccessible::Value), spoken->childCount()});
    }
    return rows;
}

// Built in allFixedShortcuts order, the same order rowsOf must find the rows in, so index i on
// both sides is the same shortcut.
std::vector<RowReading> expectedRows(const ShortcutSet& conflicting) {
    std::vector<RowReading> rows;
    for (FixedShortcut shortcut : allFixedShortcuts) {
        const bool conflict = conflicting.contains(shortcut);
        // The modifiers as a Linux keyboard labels them; the key text still names them in full.
        const QStringList caps{QStringLiteral("Ctrl"), QStringLiteral("Alt"), shortcutKeyGlyph(shortcut)};
        // The spoken name joins title and key text with ", "; the value stays empty unless the
        // shortcut is in the conflicting set.
        rows.push_back({english(shortcutTitle(shortcut)), caps, conflict,
                        english(shortcutTitle(shortcut)) + QStringLiteral(", ") + english(shortcutKeyText(shortcut)),
                        conflict ? english(TidewrightCopy::shortcutUnavailable) : QString(), 0});
    }
    return rows;
}

// Hooks append a fixed label each, so a test can assert exactly which hooks ran and in what order.
struct Recorded {
    std::vector<std::string> ran;

    // The lambdas capture this, so a Recorded must outlive every panel holding its hooks; the
    // tests declare it before the panel so it is destroyed after.
    TidewrightPanelActions actions() {
        return {
            .setEnabled = [this](bool on) { ran.push_back(on ? "on" : "off"); },
            .showPreferences = [this] { ran.push_back("preferences"); },
            .showWelcome = [this] { ran.push_back("welcome"); },
            .showShortcutHelp = [this] { ran.push_back("shortcut help"); },
            .openSystemSettings = [this] { ran.push_back("system settings"); },
            .dismissSetAside = [this] { ran.push_back("dismiss set aside"); },
        };
    }
};

std::unique_ptr<TidewrightPanel> makePanel(TidewrightPanelProps props, Recorded& recorded,
                                           corbel::UpdateNotifier* notifier = nullptr,
                                           const QStringList& arguments = noArguments) {
    // Each panel gets the shared tables() and, by default, arguments with no flags.
    auto panel = std::make_unique<TidewrightPanel>(std::move(props), recorded.actions(), notifier, nullptr,
                                                   tables(), arguments);
    // English is set so texts compare equal to english().
    panel->setLocale(QLocale(QLocale::English));
    return panel;
}

// Status word, dot and notice cards each follow the decision and the issues; rows follow only the
// decision's conflicting set.
TEST(TidewrightPanelTest, StatusWordDotAndNoticesFollowTheDecision) {
    struct Case {
        const char* name;
        bool enabled;
        AppDecision decision;
        std::vector<TidewrightIssue> issues;
        TidewrightCopy status;
        corbel::PanelStatus dot;
        // Each card's title, and its button's title when it has one.
        std::vector<std::pair<TidewrightCopy, std::optional<TidewrightCopy>>> notices;
    };
    // "one pending" shows the registering word with the attention dot but no card, and its row is
    // unmarked because pending is not in conflictingShortcuts.
    const std::vector<Case> cases{
        {"off, no issues", false, decide(false), {}, TidewrightCopy::off, corbel::PanelStatus::off, {}},
        {"ready", true, decide(true), {}, TidewrightCopy::ready, corbel::PanelStatus::working, {}},
        {"d conflicting",
         true,
         decide(true, allRegistered({{FixedShortcut::d, ShortcutRegistration::unavailable}})),
         {},
         TidewrightCopy::attention,
         corbel::PanelStatus::attention,
         {{TidewrightCopy::conflictsTitle, TidewrightCopy::checkShortcuts}}},
        {"one pending: registering, not marked",
         true,
         decide(true, allRegistered({{FixedShortcut::up, ShortcutRegistration::pending}})),
         {},
         TidewrightCopy::registering,
         corbel::PanelStatus::attention,
         {}},
        {"permission denied",
         true,
         decide(true, allRegistered(), PermissionState::denied),
         {},
         TidewrightCopy::attention,
         corbel::PanelStatus::attention,
         {{TidewrightCopy::permissionsTitle, TidewrightCopy::configurePermissions}}},
        {"issues have no button",
         false,
         decide(false),
         {TidewrightIssue::login, TidewrightIssue::operation},
         TidewrightCopy::off,
         corbel::PanelStatus::off,
         {{TidewrightCopy::loginIssue, std::nullopt}, {TidewrightCopy::operationFailed, std::nullopt}}},
        {"preferences that cannot be saved",
         true,
         decide(true),
         {TidewrightIssue::unsaved},
         TidewrightCopy::ready,
         corbel::PanelStatus::working,
         {{TidewrightCopy::unsavedIssue, std::nullopt}}},
        {"both notices about preferences",
         true,
         decide(true, allRegistered(), PermissionState::granted, PreferenceAvailability::unavailable),
         {TidewrightIssue::preferences},
         TidewrightCopy::attention,
         corbel::PanelStatus::attention,
         {{TidewrightCopy::preferencesUnavailable, TidewrightCopy::preferences},
          {TidewrightCopy::syncIssue, std::nullopt}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Recorded recorded;
        auto panel = makePanel({c.enabled, c.decision, c.issues}, recorded);
        const corbel::CorbelPanel::Props& chrome = panel->chrome().props();
        EXPECT_EQ(chrome.status, english(c.status));
        // The dot holds either a PanelStatus or a QColor, so the expected value is wrapped in the
        // same variant.
        EXPECT_EQ(chrome.dot, (std::variant<corbel::PanelStatus, QColor>(c.dot)));
        EXPECT_EQ(chrome.isOn, c.enabled);
        EXPECT_EQ(chrome.privacy, english(TidewrightCopy::privacy));
        EXPECT_EQ(chrome.privacySymbol, QStringLiteral("rectangle"));

        const std::vector<corbel::NoticeCard*> cards = noticeCards(*panel);
        ASSERT_EQ(cards.size(), c.notices.size());
        for (std::size_t i = 0; i < cards.size(); ++i) {
            EXPECT_EQ(cards[i]->props().title, english(c.notices[i].first)) << i;
            EXPECT_EQ(cards[i]->props().symbol, QStringLiteral("exclamationmark.triangle.fill"));
            const std::vector<corbel::KitButton*> buttons = descendantsOf<corbel::KitButton>(*cards[i]);
            if (c.notices[i].second) {
                ASSERT_EQ(buttons.size(), 1u) << i;
                EXPECT_EQ(buttons.front()->props().title, english(*c.notices[i].second));
            } else {
                EXPECT_TRUE(buttons.empty()) << i;
            }
        }
        // Rows are checked in every case, so notices never change the rows.
        EXPECT_EQ(rowsOf(*panel), expectedRows(c.decision.conflictingShortcuts));
        // Building and laying out the panel must run no hook.
        EXPECT_TRUE(recorded.ran.empty());
    }
}

TEST(TidewrightPanelTest, ANoticeButtonRunsItsActionAndTheConflictingRowSaysSo) {
    Recorded recorded;
    auto panel = makePanel(
        {true, decide(true, allRegistered({{FixedShortcut::d, ShortcutRegistration::unavailable}})), {}}, recorded);
    const std::vector<corbel::NoticeCard*> cards = noticeCards(*panel);
    ASSERT_EQ(cards.size(), 1u);
    // The card's one button runs the shortcut help hook.
    QTest::mouseClick(descendantsOf<corbel::KitButton>(*cards.front()).front(), Qt::LeftButton);
    EXPECT_EQ(recorded.ran, std::vector<std::string>{"shortcut help"});

    const std::vector<RowReading> rows = rowsOf(*panel);
    // Index 3 is d, the fourth shortcut in allFixedShortcuts order.
    EXPECT_EQ(rows[3].name, english(TidewrightCopy::nearlyMaximize) + QStringLiteral(", ") +
                                english(TidewrightCopy::dKey));
    EXPECT_EQ(rows[3].value, english(TidewrightCopy::shortcutUnavailable));
    EXPECT_TRUE(rows[3].conflict);

    // Left to a screen reader that takes them: the notice and the rows name the reader instead.
    Registrations withheld;
    for (FixedShortcut shortcut : allFixedShortcuts) {
        withheld[shortcut] = ShortcutRegistration::unavailable;
    }
    // Every shortcut unavailable and the fourth field true: one notice, with the screen reader
    // title and note, replaces the conflicts card.
    panel->setProps({true, decide(true, withheld), {}, true});
    const std::vector<corbel::NoticeCard*> readerCards = noticeCards(*panel);
    ASSERT_EQ(readerCards.size(), 1u);
    EXPECT_EQ(readerCards.front()->props().title, english(TidewrightCopy::screenReaderTitle));
    EXPECT_EQ(readerCards.front()->props().message, english(TidewrightCopy::screenReaderNote));
    // Every row now reads shortcutLeftToScreenReader, not shortcutUnavailable.
    for (const RowReading& row : rowsOf(*panel)) {
        EXPECT_EQ(row.value, english(TidewrightCopy::shortcutLeftToScreenReader)) << row.title.toStdString();
    }
}

TEST(TidewrightPanelTest, PerformRunsTheHookEachActionNames) {
    // The permissions action opens the welcome, not preferences; each other action reaches the
    // hook of its own name.
    const std::vector<std::pair<TidewrightPresentationAction, std::string>> cases{
        {TidewrightPresentationAction::permissions, "welcome"},
        {TidewrightPresentationAction::preferences, "preferences"},
        {TidewrightPresentationAction::shortcutHelp, "shortcut help"},
        {TidewrightPresentationAction::systemSettings, "system settings"},
        {TidewrightPresentationAction::dismissSetAside, "dismiss set aside"},
    };
    for (const auto& [action, hook] : cases) {
        Recorded recorded;
        // A fresh Recorded per action, so each case sees exactly one entry.
        auto panel = makePanel({}, recorded);
        panel->perform(action);
        EXPECT_EQ(recorded.ran, std::vector<std::string>{hook});
    }
    // Empty hooks do nothing.
    TidewrightPanel bare({}, {}, nullptr, nullptr, tables(), noArguments);
    bare.perform(TidewrightPresentationAction::systemSettings);
}

TEST(TidewrightPanelTest, TheChromesControlsReachTheCurrentHooks) {
    Recorded recorded;
    auto panel = makePanel({false, decide(false), {}}, recorded);
    noticeCards(*panel); // lays the panel out
    // The switch starts off (enabled false), so clicking it at (2, 2) records "on".
    QTest::mouseClick(descendantsOf<corbel::KitSwitch>(*panel).front(), Qt::LeftButton, {}, QPoint(2, 2));
    std::vector<corbel::PanelFooterButton*> footer = descendantsOf<corbel::PanelFooterButton>(*panel);
    // Sorted by x, the footer reads left to right: preferences, guide, quit; quit is never
    // clicked.
    std::sort(footer.begin(), footer.end(), [](auto* a, auto* b) { return a->x() < b->x(); });
    ASSERT_EQ(footer.size(), 3u) << "preferences, guide, quit";
    QTest::mouseClick(footer[0], Qt::LeftButton);
    QTest::mouseClick(footer[1], Qt::LeftButton);
    EXPECT_EQ(recorded.ran, (std::vector<std::string>{"on", "preferences", "welcome"}));

    Recorded other;
    // After setActions, the same footer buttons and perform reach the new hooks.
    panel->setActions(other.actions());
    QTest::mouseClick(footer[1], Qt::LeftButton);
    panel->perform(TidewrightPresentationAction::preferences);
    EXPECT_EQ(other.ran, (std::vector<std::string>{"welcome", "preferences"}));
    // The old Recorded keeps its three entries, so no earlier hook remains attached.
    EXPECT_EQ(recorded.ran.size(), 3u);
}

// A notice that stays across setProps keeps its card widget; a new notice adds a card below; a
// notice that goes removes only its own card.
TEST(TidewrightPanelTest, CardsAreKeptAcrossUpdatesAndGoWhenTheirNoticeGoes) {
    Recorded recorded;
    const AppDecision conflicts =
        decide(true, allRegistered({{FixedShortcut::d, ShortcutRegistration::unavailable}}));
    auto panel = makePanel({true, conflicts, {}}, recorded);
    const std::vector<corbel::NoticeCard*> before = noticeCards(*panel);
    ASSERT_EQ(before.size(), 1u);

    panel->setProps({true, conflicts, {TidewrightIssue::settings}});
    const std::vector<corbel::NoticeCard*> both = noticeCards(*panel);
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[0], before[0]) << "the conflicts card is the same widget";
    EXPECT_EQ(both[1]->props().title, english(TidewrightCopy::settingsIssue));

    // The conflicts go, so the settings card, the same widget as before, is the only one left and
    // no row is marked.
    panel->setProps({true, decide(true), {TidewrightIssue::settings}});
    const std::vector<corbel::NoticeCard*> after = noticeCards(*panel);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0], both[1]);
    EXPECT_EQ(rowsOf(*panel), expectedRows({}));
}

TEST(TidewrightPanelTest, TextsFollowTheWidgetsLocale) {
    Recorded recorded;
    auto panel = makePanel({false, decide(false), {TidewrightIssue::login}}, recorded);
    const QLocale german(QLocale::German, QLocale::Germany);
    // The texts change on setLocale alone, without new props.
    panel->setLocale(german);
    EXPECT_EQ(panel->chrome().props().status, localizedCopy(TidewrightCopy::off, german, tables()));
    EXPECT_NE(panel->chrome().props().status, english(TidewrightCopy::off));
    EXPECT_EQ(noticeCards(*panel).front()->props().title,
              localizedCopy(TidewrightCopy::loginIssue, german, tables()));
    EXPECT_EQ(descendantsOf<corbel::PanelActionRow>(*panel).front()->props().title,
              localizedCopy(TidewrightCopy::leftHalf, german, tables()));
    // A German keyboard labels Control "Strg".
    EXPECT_EQ(descendantsOf<corbel::PanelShortcutKeys>(*panel).front()->props().keys,
              (QStringList{QStringLiteral("Strg"), QStringLiteral("Alt"), QStringLiteral("\u2190")}));
}

// The kept copy's name and folder stand in the message as they are, in either language and for
// either reason; the card's one button dismisses it.
TEST(TidewrightPanelTest, TheFileMovedAsideIsNamedAsItIsAndItsButtonDismissesIt) {
    // The folder holds &, < and > on purpose; the message must carry it exactly as given, not
    // treated as markup or a mnemonic.
    const QString name = QStringLiteral("standard.json.damaged-20261213T101010Z");
    const QString folder = QStringLiteral("/home/Q&A <b>x</b>/.config/tidewright");
    const QLocale german(QLocale::German, QLocale::Germany);
    // Covers both reasons (newer or damaged) in both languages, four panels in all.
    for (const bool newer : {false, true}) {
        for (const QLocale& locale : {QLocale(QLocale::English), german}) {
            SCOPED_TRACE(locale.name().toStdString() + (newer ? " newer" : " damaged"));
            Recorded recorded;
            auto panel = makePanel({true,
                                    decide(true),
                                    {TidewrightIssue::setAside},
                                    false,
                                    TidewrightSetAside{name, folder, newer}},
                                   recorded);
            panel->setLocale(locale);
            const std::vector<corbel::NoticeCard*> cards = noticeCards(*panel);
            ASSERT_EQ(cards.size(), 1u);
            const auto text = [&](TidewrightCopy copy) {
                return localizedCopy(copy, locale, tables());
            };
            EXPECT_EQ(cards[0]->props().title, text(TidewrightCopy::setAsideIssue));
            const QString message = cards[0]->props().message;
            EXPECT_EQ(message, withArguments(text(newer ? TidewrightCopy::setAsideNewerIssueNote
                                                        : TidewrightCopy::setAsideIssueNote),
                                             {name, folder}));
            // The name stands in English or German quotation marks, depending on locale.
            EXPECT_TRUE(message.contains(QStringLiteral("“") + name + QStringLiteral("”")) ||
                        message.contains(QStringLiteral("„") + name + QStringLiteral("“")))
                << message.toStdString();
            EXPECT_TRUE(message.contains(folder)) << message.toStdString();
            const std::vector<corbel::KitButton*> buttons = descendantsOf<corbel::KitButton>(*cards[0]);
            ASSERT_EQ(buttons.size(), 1u);
            EXPECT_EQ(buttons[0]->props().title, text(TidewrightCopy::dismiss));
            QTest::mouseClick(buttons[0], Qt::LeftButton);
            // The hook is not called from within the click; it runs only after queued events are
            // processed.
            EXPECT_TRUE(recorded.ran.empty()) << "not while the press that takes the card away lasts";
            QCoreApplication::processEvents();
            EXPECT_EQ(recorded.ran, std::vector<std::string>{"dismiss set aside"});
        }
    }
    Recorded recorded;
    // The set-aside details without the setAside issue show no card at all.
    auto dismissed =
        makePanel({true, decide(true), {}, false, TidewrightSetAside{name, folder, false}}, recorded);
    EXPECT_TRUE(noticeCards(*dismissed).empty()) << "without its issue the copy is not named";
}

// No notifier means no card; a notifier that offers shows one until it sets itself aside;
// --snapshot-update shows one even without a notifier.
TEST(TidewrightPanelTest, TheUpdateCardShowsOnlyWithANotifierThatOffers) {
    Recorded recorded;
    {
        auto panel = makePanel({true, decide(true), {}}, recorded);
        EXPECT_EQ(panel->chrome().activeNotifier(), nullptr);
        EXPECT_TRUE(descendantsOf<corbel::UpdateCard>(*panel).empty());
    }
    {
        corbel::SampleUpdateNotifier program;
        auto panel = makePanel({true, decide(true), {}}, recorded, &program);
        EXPECT_EQ(panel->chrome().activeNotifier(), &program) << "handed to the chrome";
        EXPECT_EQ(descendantsOf<corbel::UpdateCard>(*panel).size(), 1u);
        // The card goes without any setProps call on the panel.
        program.setAside();
        EXPECT_TRUE(descendantsOf<corbel::UpdateCard>(*panel).empty());
    }
    {
        auto panel = makePanel({true, decide(true), {}}, recorded, nullptr,
                               {QStringLiteral("tidewright"), QStringLiteral("--snapshot-update")});
        EXPECT_EQ(descendantsOf<corbel::UpdateCard>(*panel).size(), 1u) << "the chrome's own sample";
    }
}

} // namespace
} // namespace tidewright
