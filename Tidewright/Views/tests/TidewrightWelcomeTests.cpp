// The welcome view: its three states, the step's button and when it asks or opens the settings,
// the footer buttons, the shortcut list, and how it looks in English and German.

#include "tidewright/views/TidewrightWelcome.hpp"

#include "ViewsTesting.hpp"
#include "corbel/ui/KeyCaps.hpp"
#include "corbel/ui/KitSwitch.hpp"
#include "corbel/ui/PanelShortcutKeys.hpp"
#include "corbel/ui/PreferencesRows.hpp"
#include "corbel/ui/SymbolView.hpp"
#include "corbel/ui/TextLabel.hpp"
#include "corbel/ui/WelcomeStepDetail.hpp"
#include "corbel/ui/WelcomeStepsLayout.hpp"
#include "corbel/ui/testing/Descendants.hpp"
#include "tidewright/presentation/TidewrightCopy.hpp"
#include "tidewright/presentation/TidewrightShortcutPresentation.hpp"

#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "WelcomeButton.hpp" // the kit's own: the step row hands its button out as one

namespace tidewright {
namespace {

using namespace Qt::Literals::StringLiterals;
using corbel::ColorScheme;
using corbel::WelcomeStepState;
using testing::english;
using testing::german;

QString en(TidewrightCopy copy) {
    return localizedCopy(copy, english);
}

struct Window {
    QWidget host;
    TidewrightWelcome* view;

    Window(TidewrightWelcome::Props props, TidewrightWelcomeActions actions = {}, bool asked = false,
           ColorScheme scheme = ColorScheme::light, const QLocale& locale = english) {
        testing::prepareHost(host, scheme, locale);
        auto* column = new QVBoxLayout(&host);
        column->setContentsMargins(0, 0, 0, 0);
        view = new TidewrightWelcome(props, std::move(actions), asked, &host);
        column->addWidget(view);
    }
    QImage render() { return corbel::testing::renderOffscreen(host, QSize(560, host.heightForWidth(560))); }
};

struct Shown {
    WelcomeStepState state;
    QString first;
    std::optional<QString> second;
    std::optional<QString> button; // the step's button, none when it shows none
    bool shortcuts;
};

Shown shownBy(const TidewrightWelcome& view) {
    corbel::WelcomeStepRow& row = view.stepRow();
    return {row.props().state,
            view.firstStepText().props().text,
            view.secondStepText().isVisibleTo(&view) ? std::optional(view.secondStepText().props().text) : std::nullopt,
            row.showsAction() ? std::optional(row.actionButton().props().title) : std::nullopt,
            view.shortcutList().isVisibleTo(&view)};
}

void expectShown(const TidewrightWelcome& view, const Shown& expected) {
    const Shown shown = shownBy(view);
    EXPECT_EQ(shown.state, expected.state);
    EXPECT_EQ(shown.first, expected.first);
    EXPECT_EQ(shown.second, expected.second);
    EXPECT_EQ(shown.button, expected.button);
    EXPECT_EQ(shown.shortcuts, expected.shortcuts);
}

// Made when asked: the texts can be looked up only once the application runs.
Shown todo() {
    return {WelcomeStepState::todo, en(TidewrightCopy::moveDescription), en(TidewrightCopy::movePrivacy),
            en(TidewrightCopy::allow), false};
}
Shown attention() {
    return {WelcomeStepState::attention, en(TidewrightCopy::moveRemaining), std::nullopt,
            en(TidewrightCopy::systemSettings), false};
}
Shown done() {
    return {WelcomeStepState::done, en(TidewrightCopy::tryShortcuts), std::nullopt, std::nullopt, true};
}

TEST(TidewrightWelcomeTest, EachPermissionAndAskedShowItsStep) {
    struct Case {
        PermissionState permission;
        bool asked;
        Shown shown;
    };
    for (const Case& c : {Case{PermissionState::unknown, false, todo()}, Case{PermissionState::denied, false, todo()},
                          Case{PermissionState::unknown, true, attention()},
                          Case{PermissionState::denied, true, attention()},
                          Case{PermissionState::granted, false, done()}, Case{PermissionState::granted, true, done()}}) {
        // The trace prints the permission as its number, followed by " asked" when the case starts
        // asked, so a failing case can be told apart.
        SCOPED_TRACE(::testing::PrintToString(static_cast<int>(c.permission)) + (c.asked ? " asked" : ""));
        // The permission goes in as the only entry of the permissions list, and asked is passed
        // straight to the view's constructor.
        Window window({.permissions = {c.permission}}, {}, c.asked);
        expectShown(*window.view, c.shown);
        EXPECT_EQ(window.view->stepsLayout().props().isStepDone, c.permission == PermissionState::granted);
        EXPECT_EQ(window.view->stepRow().showsCelebration(), c.permission == PermissionState::granted);
        // The celebration text is checked in every case, even where the celebration is hidden, so
        // the row carries the text before the grant arrives.
        EXPECT_EQ(window.view->stepRow().celebration().props().text, en(TidewrightCopy::moveCelebration));
    }
}

// A denied step is used here only to fill the layout; the test reads every text and button the
// view hands the steps layout, then checks that skip and the primary button both run the same
// finish action.
TEST(TidewrightWelcomeTest, TheLayoutGetsTheTextsAndBothFooterButtonsFinishOnce) {
    int finished = 0;
    Window window({.permissions = {PermissionState::denied}}, {.finish = [&] { ++finished; }});
    const corbel::WelcomeStepsLayout::Props& layout = window.view->stepsLayout().props();
    EXPECT_EQ(layout.title, en(TidewrightCopy::welcomeTitle));
    EXPECT_EQ(layout.lead, en(TidewrightCopy::welcomeLead));
    EXPECT_EQ(layout.stepTitle, en(TidewrightCopy::moveStepTitle));
    EXPECT_EQ(layout.step, 1);
    EXPECT_EQ(layout.stepCount, 1);
    EXPECT_EQ(layout.stepLabel, std::nullopt);
    EXPECT_EQ(layout.privacy, en(TidewrightCopy::privacy));
    EXPECT_EQ(layout.privacySymbol, u"rectangle"_s);
    EXPECT_EQ(layout.note, en(TidewrightCopy::welcomeNote));
    EXPECT_EQ(layout.back, std::nullopt);
    ASSERT_TRUE(layout.skip);
    EXPECT_EQ(layout.skip->title, en(TidewrightCopy::skipSetup));
    EXPECT_FALSE(layout.skip->isDisabled);
    EXPECT_EQ(layout.primary.title, en(TidewrightCopy::getStarted));
    EXPECT_FALSE(layout.primary.isDisabled);

    // The host is rendered before the clicks so that its widgets are laid out first, as in the
    // other tests that click.
    window.render();
    ASSERT_NE(window.view->stepsLayout().skipButton(), nullptr);
    QTest::mouseClick(window.view->stepsLayout().skipButton(), Qt::LeftButton);
    // Each footer button must run finish exactly once per click: one click on skip gives 1, and a
    // click on the primary button then gives 2.
    EXPECT_EQ(finished, 1);
    QTest::mouseClick(&window.view->stepsLayout().primaryButton(), Qt::LeftButton);
    EXPECT_EQ(finished, 2);
}

// The allow button must ask for the permission once and, from then on, open the system settings
// instead of asking again.
TEST(TidewrightWelcomeTest, AllowAsksOnceThenTheButtonOpensTheSettings) {
    std::vector<std::string> calls;
    // The request callback reads the view through this pointer, which is filled in after
    // construction; the callback runs only on a click, once the pointer is set.
    TidewrightWelcome* view = nullptr;
    // The request callback records whether the view already counted itself as asked when it was
    // called, which shows the order of the view's steps.
    Window window({.permissions = {PermissionState::unknown}},
                  {.requestPermission = [&] { calls.push_back(view->asked() ? "request after asked" : "request"); },
                   .openSystemSettings = [&] { calls.push_back("settings"); }});
    view = window.view;
    window.render();
    // The action button is reached through a const reference, so the const is cast away to click
    // it; the same button object is clicked again further down.
    auto& button = const_cast<corbel::WelcomeButton&>(view->stepRow().actionButton());
    QTest::mouseClick(&button, Qt::LeftButton);
    // The single entry "request after asked" shows two things: the first click asked exactly once,
    // and the view had already set its asked flag before it called requestPermission.
    EXPECT_EQ(calls, std::vector<std::string>{"request after asked"});
    expectShown(*view, attention());

    window.render();
    QTest::mouseClick(&button, Qt::LeftButton);
    // The second click on the same button now opens the settings, and no second request is
    // recorded.
    EXPECT_EQ(calls, (std::vector<std::string>{"request after asked", "settings"})) << "it does not ask again";

    // The grant arrives while the window is open.
    view->setProps({.permissions = {PermissionState::granted}});
    // Once asked, the flag stays set when the props change, so a grant moves the step from
    // attention to done without resetting it.
    expectShown(*view, done());
    EXPECT_TRUE(view->asked());

    // A new view starts from the value it is given.
    Window fresh({.permissions = {PermissionState::denied}});
    EXPECT_FALSE(fresh.view->asked());
    expectShown(*fresh.view, todo());
}

// Without a settings application the step offers no button once asked: it could only fail.
TEST(TidewrightWelcomeTest, WithoutASettingsApplicationTheAskedStepOffersNoButton) {
    int opened = 0;
    Window window({.permissions = {PermissionState::denied}, .offersSettings = false},
                  {.openSystemSettings = [&] { ++opened; }});
    TidewrightWelcome& view = *window.view;
    expectShown(view, todo()); // asking still works
    window.render();
    QTest::mouseClick(&const_cast<corbel::WelcomeButton&>(view.stepRow().actionButton()), Qt::LeftButton);
    // The expected state is the attention step with its button removed; its texts and state are
    // otherwise the same.
    Shown asked = attention();
    asked.button = std::nullopt;
    expectShown(view, asked);

    // A settings application appears meanwhile: the button comes back and opens it.
    view.setProps({.permissions = {PermissionState::denied}, .offersSettings = true});
    expectShown(view, attention());
    window.render();
    QTest::mouseClick(&const_cast<corbel::WelcomeButton&>(view.stepRow().actionButton()), Qt::LeftButton);
    // That one click counts as one call to openSystemSettings.
    EXPECT_EQ(opened, 1);
}

// A granted view shows the shortcut list; each row must come in the order of allFixedShortcuts,
// read as one accessible element, and name the action and then its key.
TEST(TidewrightWelcomeTest, TheShortcutListReadsEachShortcutByItsActionAndKey) {
    Window window({.permissions = {PermissionState::granted}});
    TidewrightWelcome& view = *window.view;
    window.render();
    // The previous row's top starts at -1, so the first row passes at any y of zero or more; each
    // later row must sit strictly lower than the one before.
    int previous = -1;
    for (FixedShortcut shortcut : allFixedShortcuts) {
        QWidget& row = view.shortcutRow(shortcut);
        EXPECT_GT(row.mapTo(&view, QPoint()).y(), previous) << "in the hot keys' order";
        previous = row.mapTo(&view, QPoint()).y();
        // A row with no accessible children is read by assistive tools as the single name checked
        // below, not piece by piece.
        EXPECT_EQ(QAccessible::queryAccessibleInterface(&row)->childCount(), 0);
        EXPECT_EQ(testing::accessibleText(row), localizedCopy(shortcutTitle(shortcut), english) + u", "_s +
                                                    localizedCopy(shortcutKeyText(shortcut), english));
    }
    // A literal check for the left shortcut, so the pattern cannot pass only because both sides
    // are built by the same lookup.
    EXPECT_EQ(testing::accessibleText(view.shortcutRow(FixedShortcut::left)),
              en(TidewrightCopy::leftHalf) + u", "_s + en(TidewrightCopy::leftKey));
    // The list stands in the step's detail, indented past the step's icon to the texts' edge.
    EXPECT_EQ(view.shortcutRow(FixedShortcut::left).mapTo(&view, QPoint()).x(),
              view.firstStepText().mapTo(&view, QPoint()).x());
}

// How a shortcut's row shows and reads: its keys in the conflict look (the plain caps hidden) and
// the value tools read, empty for a free key.
struct RowMark {
    // True when the row shows its keys as a visible conflict-marked PanelShortcutKeys matching the
    // shortcut's English key caps.
    bool conflictLook;
    // True when the row shows any visible KeyCaps outside a PanelShortcutKeys, that is, the keys
    // in their plain look.
    bool plainCaps;
    // The row's accessible Value text, which is empty for a free key.
    QString value;

    // Defaulted equality compares all three fields, so EXPECT_EQ can compare a whole mark at once.
    bool operator==(const RowMark&) const = default;
};

// Lets googletest print a RowMark in a failure message: its flags by name, then the value in
// quotes.
void PrintTo(const RowMark& mark, std::ostream* out) {
    *out << (mark.conflictLook ? "conflict look" : "") << (mark.plainCaps ? "plain caps" : "") << " \""
         << mark.value.toStdString() << '"';
}

// Walks the row's descendant widgets, so it does not depend on how the row nests its keys.
RowMark markOf(TidewrightWelcome& view, FixedShortcut shortcut) {
    QWidget& row = view.shortcutRow(shortcut);
    bool conflictLook = false;
    // Only a visible, conflict-marked PanelShortcutKeys showing this shortcut's own caps counts; a
    // hidden one or one with other keys does not.
    for (const corbel::PanelShortcutKeys* keys : corbel::testing::descendantsOf<corbel::PanelShortcutKeys>(row)) {
        conflictLook = conflictLook || (keys->isVisibleTo(&row) && keys->props().hasConflict &&
                                        keys->props().keys == shortcutKeyCaps(shortcut, english));
    }
    bool plainCaps = false;
    for (const corbel::KeyCaps* caps : corbel::testing::descendantsOf<corbel::KeyCaps>(row)) {
        // The caps inside the marked keys are theirs, not the plain ones.
        plainCaps = plainCaps || (caps->isVisibleTo(&row) &&
                                  dynamic_cast<const corbel::PanelShortcutKeys*>(caps->parentWidget()) == nullptr);
    }
    // The value is read from the accessibility interface, the same source a screen reader would
    // use.
    return {conflictLook, plainCaps, testing::accessibleText(row, QAccessible::Value)};
}

// The keys other programs hold, as the welcome stays open and they are taken and freed: exactly
// those rows are marked, as the panel marks them, and their titles stay in one column.
TEST(TidewrightWelcomeTest, TheListMarksEveryKeyAnotherProgramHoldsAndOnlyThose) {
    using enum FixedShortcut;
    // Expected marks: a free key shows plain caps and an empty value; a taken key shows the
    // conflict look with the unavailable text; a key left to a screen reader shows the same look
    // with its own text.
    const RowMark free{false, true, QString()};
    const RowMark taken{true, false, en(TidewrightCopy::shortcutUnavailable)};
    const RowMark leftToReader{true, false, en(TidewrightCopy::shortcutLeftToScreenReader)};
    const struct {
        const char* name;
        ShortcutSet conflicting;
        bool leftToScreenReader;
    } cases[] = {
        {"nothing taken", {}, false},
        {"stock openbox", {left, right, up, down}, false},
        {"stock icewm", {left, right, down, d}, false},
        {"one freed", {left, right, down}, false},
        {"only C", {c}, false},
        {"every key", {left, right, up, d, down, c}, false},
        {"left to a screen reader", {left, right, up, d, down, c}, true},
        {"all freed again", {}, false},
    };
    // One window serves every case in turn, so each setProps changes the state of the case before
    // it; the final "all freed again" case checks that the marks are removed again.
    TidewrightWelcome::Props props{.permissions = {PermissionState::granted}};
    Window window(props);
    TidewrightWelcome& view = *window.view;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        props.conflictingShortcuts = c.conflicting;
        props.shortcutsLeftToScreenReader = c.leftToScreenReader;
        view.setProps(props);
        window.render();
        std::optional<int> titles;
        for (FixedShortcut shortcut : allFixedShortcuts) {
            SCOPED_TRACE(localizedCopy(shortcutTitle(shortcut), english).toStdString());
            // A key outside the conflicting set is free; inside it, the screen-reader flag picks
            // which text is read. For example, in "only C" the C row is taken and the other five
            // are free.
            const RowMark expected =
                !c.conflicting.contains(shortcut) ? free : c.leftToScreenReader ? leftToReader : taken;
            EXPECT_EQ(markOf(view, shortcut), expected);
            // The label names the action and its key, marked or not.
            EXPECT_EQ(testing::accessibleText(view.shortcutRow(shortcut)),
                      localizedCopy(shortcutTitle(shortcut), english) + u", "_s +
                          localizedCopy(shortcutKeyText(shortcut), english));
            // The row's last TextLabel is taken as its title; its x is compared with the previous
            // row's, and the first row has nothing to compare with, so it is compared with itself.
            const QWidget* title = corbel::testing::descendantsOf<corbel::TextLabel>(view.shortcutRow(shortcut)).back();
            const int x = title->mapTo(&view, QPoint()).x();
            EXPECT_EQ(x, titles.value_or(x)) << "the titles line up";
            titles = x;
        }
    }
}

// The sets of Control+Alt keys that each stock window manager of the tests holds, and the key the
// granted step must then invite the user to try: the first of the six that the program holds; with
// none held, why.
TEST(TidewrightWelcomeTest, TheTryLineNamesTheFirstShortcutTheProgramHolds) {
    using enum FixedShortcut;
    // Every shortcut, used as the second field of each running decision.
    const ShortcutSet all(allFixedShortcuts.begin(), allFixedShortcuts.end());
    // Builds a running decision whose usable keys are those neither taken nor pending. For
    // example, taken {left} and pending {right, up} leave {d, down, c} as usable.
    const auto running = [&](const ShortcutSet& taken, ShortcutSet pending = {}) {
        ShortcutSet usable;
        for (FixedShortcut shortcut : allFixedShortcuts) {
            if (!taken.contains(shortcut) && !pending.contains(shortcut)) {
                usable.insert(shortcut);
            }
        }
        // The fields, in order, are the running state, every shortcut, the usable keys, the taken
        // keys and true.
        return AppDecision{FunctioningState::running(), all, usable, taken, true};
    };
    // The cases set the rule shortcutToTry must follow: the first usable key, so D is chosen ahead
    // of a pending Right; with none usable, the first key not taken, so Right; with every key
    // taken, or with the program off or without its preferences, no key at all.
    const struct {
        const char* name;
        AppDecision decision;
        std::optional<FixedShortcut> tried;
        QString english;
        QString german;
    } cases[] = {
        {"nothing taken", running({}), left, u"Try it: press Control, Alt and the Left Arrow."_s,
         u"Probier es aus: Drück Strg, Alt und Pfeil nach links."_s},
        {"stock openbox", running({left, right, up, down}), d, u"Try it: press Control, Alt and D."_s,
         u"Probier es aus: Drück Strg, Alt und D."_s},
        {"stock fluxbox", running({left, right}), up, u"Try it: press Control, Alt and the Up Arrow."_s,
         u"Probier es aus: Drück Strg, Alt und Pfeil nach oben."_s},
        {"stock icewm", running({left, right, down, d}), up, u"Try it: press Control, Alt and the Up Arrow."_s,
         u"Probier es aus: Drück Strg, Alt und Pfeil nach oben."_s},
        {"only C left", running({left, right, up, d, down}), c, u"Try it: press Control, Alt and C."_s,
         u"Probier es aus: Drück Strg, Alt und C."_s},
        {"a held key before a pending one", running({left}, {right, up}), d, u"Try it: press Control, Alt and D."_s,
         u"Probier es aus: Drück Strg, Alt und D."_s},
        {"all still registering", running({left}, {right, up, d, down, c}), right,
         u"Try it: press Control, Alt and the Right Arrow."_s,
         u"Probier es aus: Drück Strg, Alt und Pfeil nach rechts."_s},
        {"every key taken", running(all), std::nullopt,
         u"None of the shortcuts is Tidewright’s right now. Preferences shows which keys another program "
         u"holds and how to free them."_s,
         u"Gerade gehört Tidewright keines seiner Tastenkürzel. In den Einstellungen siehst du, welche Tasten "
         u"ein anderes Programm belegt und wie du sie freigibst."_s},
        // Holding nothing for a reason of its own, the program names that reason, not another program.
        {"switched off", AppDecision{FunctioningState::off(), {}, {}, {}, false}, std::nullopt,
         u"Tidewright is off, so its shortcuts do nothing. Turn it on with the switch where you see every "
         u"shortcut."_s,
         u"Tidewright ist aus, darum tun seine Tastenkürzel nichts. Schalte es mit dem Schalter dort ein, wo du "
         u"alle Tastenkürzel siehst."_s},
        {"preferences unavailable", AppDecision{FunctioningState::needsPreferences(), {}, {}, {}, false},
         std::nullopt, u"Tidewright can’t read its saved preferences, so it stays off for now."_s,
         u"Tidewright kann seine gespeicherten Einstellungen nicht lesen und bleibt deshalb vorerst aus."_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(shortcutToTry(c.decision), c.tried);
        // The view is given the key chosen above and the kind of functioning state, so its text
        // follows the same decision.
        TidewrightWelcome::Props props{.permissions = {PermissionState::granted},
                                       .tryShortcut = c.tried,
                                       .functioning = c.decision.state.kind()};
        Window window(props);
        EXPECT_EQ(window.view->firstStepText().props().text, c.english);
        // The text is read again after only the host's locale has changed, so the view must
        // re-localise its text without new props.
        window.host.setLocale(german);
        EXPECT_EQ(window.view->firstStepText().props().text, c.german);
    }
}

// The panel line has one text while the tray is shown and another once trayShown is false; it also
// follows the host's locale.
TEST(TidewrightWelcomeTest, ThePanelLineSaysHowThePanelShowsWithAndWithoutATray) {
    Window window({.permissions = {PermissionState::granted}});
    // The panel line is fetched anew on each read, in case the view replaces it.
    const auto last = [&] { return &window.view->panelLine(); };
    EXPECT_EQ(last()->props().text, en(TidewrightCopy::allShortcutsInPanel));
    window.view->setProps({.permissions = {PermissionState::granted}, .trayShown = false});
    EXPECT_EQ(last()->props().text, u"Start Tidewright again to see every shortcut."_s);
    window.host.setLocale(german);
    EXPECT_EQ(last()->props().text, u"Alle Tastenkürzel siehst du, wenn du Tidewright noch einmal startest."_s);
}

TEST(TidewrightWelcomeTest, TheSwitchAsksAndTheOwnerAnswers) {
    std::vector<bool> asked;
    Window window({.permissions = {PermissionState::denied}}, {.setOpensAtLogin = [&](bool on) { asked.push_back(on); }});
    window.render();
    corbel::KitSwitch& toggle = window.view->stepsLayout().loginRow().toggle();
    QTest::mouseClick(&toggle, Qt::LeftButton);
    EXPECT_EQ(asked, std::vector<bool>{true});
    // The click only reports the wish to the owner: the switch stays off until the owner sets
    // opensAtLogin in new props.
    EXPECT_FALSE(toggle.props().isOn);
    window.view->setProps({.opensAtLogin = true, .permissions = {PermissionState::denied}});
    EXPECT_TRUE(toggle.props().isOn);
}

// Parameters of one golden image; taken defaults to empty, which means no conflicts.
struct Look {
    const char* name;
    PermissionState permission;
    bool asked;
    QLocale locale;
    ColorScheme scheme;
    ShortcutSet taken{};
};

class WelcomeLook : public ::testing::TestWithParam<Look> {};

// Renders the view for each Look and compares the result with the golden image stored under the
// Look's name.
TEST_P(WelcomeLook, Window) {
    const Look& look = GetParam();
    // The step invites the user to try the first key that is free, as the host has it.
    std::optional<FixedShortcut> tried;
    // Picks the first key that is not taken, with no pending keys involved. For example, with the
    // four arrows taken, the order left, right, up, d gives D.
    for (FixedShortcut shortcut : allFixedShortcuts) {
        if (!tried && !look.taken.contains(shortcut)) {
            tried = shortcut;
        }
    }
    // The taken keys are used both as the conflict marks and to choose the key to try, so the
    // image shows both together.
    Window window({.permissions = {look.permission}, .tryShortcut = tried, .conflictingShortcuts = look.taken}, {},
                  look.asked, look.scheme, look.locale);
    EXPECT_TRUE(testing::goldens().matches(QString::fromLatin1(look.name), window.render()));
}

INSTANTIATE_TEST_SUITE_P(
    States, WelcomeLook,
    ::testing::Values(Look{"welcome-todo-en", PermissionState::unknown, false, english, ColorScheme::light},
                      Look{"welcome-todo-de", PermissionState::unknown, false, german, ColorScheme::light},
                      Look{"welcome-asked-en", PermissionState::denied, true, english, ColorScheme::dark},
                      Look{"welcome-asked-de", PermissionState::denied, true, german, ColorScheme::dark},
                      Look{"welcome-granted-en", PermissionState::granted, false, english, ColorScheme::light},
                      Look{"welcome-granted-de", PermissionState::granted, false, german, ColorScheme::dark},
                      // Stock openbox holds the four arrows.
                      Look{"welcome-taken-en", PermissionState::granted, false, english, ColorScheme::light,
                           {FixedShortcut::left, FixedShortcut::right, FixedShortcut::up, FixedShortcut::down}},
                      Look{"welcome-taken-de", PermissionState::granted, false, german, ColorScheme::dark,
                           {FixedShortcut::left, FixedShortcut::right, FixedShortcut::up, FixedShortcut::down}}),
    [](const ::testing::TestParamInfo<Look>& info) {
        // googletest accepts only letters, digits and underscores in parameter names, so the
        // hyphens in the golden names are replaced; the golden files keep their hyphenated names.
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

} // namespace
} // namespace tidewright
