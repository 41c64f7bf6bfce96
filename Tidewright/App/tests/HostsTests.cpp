// The preferences and welcome hosts over the app model's fakes: the props follow the model, each
// hook does what it should in the running and the stopped model, a second open-at-login change is
// dropped while one is in flight; and the native presenter's windows, one of each kind.

#include <QApplication>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AppHarness.hpp"
#include "FakeDesktop.hpp"
#include "WelcomeButton.hpp"
#include "corbel/ui/KitButton.hpp"
#include "corbel/ui/PreferencesRows.hpp"
#include "corbel/ui/TextLabel.hpp"
#include "corbel/ui/WelcomeStepRow.hpp"
#include "corbel/ui/WindowKinds.hpp"
#include "corbel/ui/testing/Descendants.hpp"
#include "corbel/ui/testing/GoldenImages.hpp"
#include "platform/concurrency/Continuation.hpp"
#include "tidewright/app/NativeTidewrightPresenter.hpp"
#include "tidewright/app/TidewrightPreferencesHost.hpp"
#include "tidewright/app/TidewrightWelcomeHost.hpp"
#include "tidewright/presentation/TidewrightCopy.hpp"
#include "tidewright/presentation/TidewrightDesktopCopy.hpp"
#include "tidewright/shell/OpenAtLogin.hpp"
#include "tidewright/views/TidewrightRuleRow.hpp"

namespace tidewright {
namespace {

using namespace fakes;
using Log = std::vector<std::string>;
using Session = WindowPresentationOwner::WelcomeSession;

// The one bundle id shared by the rule cases; its raw value is what the expected log lines
// contain.
const BundleID editor("org.example.Editor");

// The model running with the permission granted, its log cleared.
struct RunningHarness : Harness {
    explicit RunningHarness(std::shared_ptr<OpenAtLoginDriving> login = nullptr)
        : Harness(switchSummary(true), false, nullptr, std::move(login)) {
        // The log is cleared after start, so each test's expectations hold only the calls its own
        // actions cause.
        startWith(PermissionState::granted);
        log.clear();
    }
};

TEST(TidewrightPreferencesHost, ThePropsFollowEveryObservedValue) {
    RunningHarness h;
    TidewrightPreferencesHost host(h.model);
    // Reads props afresh on each call, so every check sees what the host shows at that moment
    // rather than a copy taken at the start.
    const auto shown = [&] {
        return host.view().props();
    };
    // The host's initial props match what the static props() derives from the model.
    EXPECT_EQ(shown(), TidewrightPreferencesHost::props(*h.model));
    EXPECT_EQ(shown().permissions.moveWindows, PermissionState::granted);

    // complete() fires the permissions hook, so the model re-derives its decision and the host
    // updates without any call on the host.
    h.permissions->complete(PermissionState::denied);
    EXPECT_EQ(shown().permissions.moveWindows, PermissionState::denied);
    EXPECT_EQ(shown().decision, h.model->decision());

    h.model->raiseIssue(TidewrightIssue::settings);
    EXPECT_EQ(shown().issues, std::vector<TidewrightIssue>{TidewrightIssue::settings});

    h.openingRules->rebuild({{editor, QStringLiteral("Editor"), OpeningAction::maximize, std::nullopt}},
                            {{BundleID("org.example.Terminal"), QStringLiteral("Terminal")}});
    ASSERT_EQ(shown().rules.size(), 1u);
    EXPECT_EQ(shown().rules[0].id, editor);
    ASSERT_EQ(shown().openApps.size(), 1u);
    EXPECT_EQ(shown().openApps[0].name, QStringLiteral("Terminal"));

    EXPECT_FALSE(shown().opensAtLogin);
    // state.set reaches the model through observeState; only enabled turns the switch on.
    h.openAtLogin->state.set(LoginState::enabled);
    EXPECT_TRUE(shown().opensAtLogin);
    h.openAtLogin->state.set(LoginState::approvalRequired);
    EXPECT_FALSE(shown().opensAtLogin) << "only enabled shows the switch on";
}

// Where the keys are freed is read again with each permission read, which follows every change of
// the window manager, and reaches both views.
TEST(TidewrightPreferencesHost, TheTakenKeysAdviceIsReadWithEachPermissionRead) {
    RunningHarness h;
    h.hotkeys->refused = {FixedShortcut::left, FixedShortcut::right};
    // Refusals reach the registrations only when the model applies hotkeys again, which
    // reconcile() makes it do.
    h.model->reconcile();
    TidewrightPreferencesHost preferences(h.model);
    TidewrightWelcomeHost welcome(h.model);
    const TidewrightPreferences& view = preferences.view();
    EXPECT_EQ(view.props().keyBindings, h.settings->place);
    EXPECT_TRUE(welcome.view().props().offersSettings);

    // The settings application goes and openbox runs: nothing changes until the next read.
    h.settings->place = {std::nullopt, "Openbox"};
    EXPECT_EQ(view.props().keyBindings.settingsPage, KeyBindingsPage::keyboardThenShortcuts);
    // A completed read makes the model read keyBindingsPlace() again; with no settings page the
    // note names the window manager instead.
    h.permissions->complete(PermissionState::granted);
    EXPECT_EQ(view.props().keyBindings, (KeyBindingsPlace{std::nullopt, "Openbox"}));
    EXPECT_EQ(view.shortcutSettingsNote().props().text,
              keyBindingsLine({std::nullopt, "Openbox"}, view.locale()));
    EXPECT_FALSE(view.shortcutSettingsButton().isVisibleTo(&view));
    EXPECT_FALSE(welcome.view().props().offersSettings);
}

// Each case presses one hook and checks the calls it produced. The stopped column is empty for the
// permission request and the settings opening: the model drops those while stopped, while the
// other hooks reach their service either way.
TEST(TidewrightPreferencesHost, EachHookInTheRunningAndTheStoppedModel) {
    const struct {
        const char* name;
        std::function<void(const TidewrightPreferencesActions&)> press;
        Log running;
        Log stopped;
    } cases[] = {
        {"open at login",
         [](const auto& a) { a.setOpensAtLogin(true); },
         {"openAtLogin.requestChange(true)"},
         {"openAtLogin.requestChange(true)"}},
        {"change a rule",
         [](const auto& a) { a.changeRule(editor, OpeningAction::maximize); },
         {"openingRules.setAction(org.example.Editor, maximize)"},
         {"openingRules.setAction(org.example.Editor, maximize)"}},
        {"remove a rule",
         [](const auto& a) { a.removeRule(editor); },
         {"openingRules.removeRule(org.example.Editor)"},
         {"openingRules.removeRule(org.example.Editor)"}},
        {"add an open application",
         [](const auto& a) { a.addOpenApp(editor); },
         {"openingRules.addRule(org.example.Editor)"},
         {"openingRules.addRule(org.example.Editor)"}},
        // The opening rules decide by their own running state, and keep the one chooser.
        {"choose applications",
         [](const auto& a) { a.chooseApplications(); },
         {"openingRules.presentChooser"},
         {"openingRules.presentChooser"}},
        {"request the permission",
         [](const auto& a) { a.requestPermission(); },
         {"permissions.request(preferences)"},
         {}},
        {"open System Settings",
         [](const auto& a) { a.action(TidewrightPresentationAction::systemSettings); },
         {"settings.open"},
         {}},
    };
    for (const auto& c : cases) {
        for (const bool running : {true, false}) {
            RunningHarness h;
            if (!running) {
                h.model->stop();
                h.log.clear();
            }
            // actions() is built from the harness's shared pointer each time, so every case starts
            // from a fresh model.
            c.press(TidewrightPreferencesHost::actions(h.model));
            EXPECT_EQ(h.log, running ? c.running : c.stopped)
                << c.name << (running ? " running" : " stopped");
        }
        // Once the model is gone the hook does nothing.
        std::weak_ptr<TidewrightAppModel> gone;
        {
            RunningHarness h;
            gone = h.model;
            // The actions are built from a weak pointer that is still alive; the model is reset
            // only afterwards, so the press tests the hooks' behaviour once the model is gone.
            const TidewrightPreferencesActions actions = TidewrightPreferencesHost::actions(gone);
            h.model.reset();
            h.log.clear();
            c.press(actions);
            EXPECT_EQ(h.log, Log{}) << c.name << " after the model";
        }
    }
}

TEST(TidewrightPreferencesHost, TheViewsControlsReachTheModel) {
    RunningHarness h;
    TidewrightPreferencesHost host(h.model);
    // Sizing to the height for a width of 560 and rendering lays out the view, so the button has
    // geometry for the click to land on.
    host.resize(560, host.heightForWidth(560));
    corbel::testing::renderOffscreen(host, host.size());
    QTest::mouseClick(&host.view().allowButton(), Qt::LeftButton);
    // The denial makes the model re-apply its services. Those log entries are erased so that only
    // the two permission requests are compared.
    h.permissions->complete(PermissionState::denied);
    std::erase(h.log, "hotkeys.apply(0)");
    std::erase(h.log, "execution.factsChanged");
    std::erase(h.log, "openingRules.apply");
    corbel::testing::renderOffscreen(host, host.size());
    QTest::mouseClick(&host.view().allowButton(), Qt::LeftButton);
    EXPECT_EQ(h.log, (Log{"permissions.request(preferences)", "permissions.request(preferences)"}));
}

// Unlike the preferences cases, finish cancels the welcome request whether the model runs or not,
// while the request and the settings opening are dropped when stopped.
TEST(TidewrightWelcomeHost, EachHookInTheRunningAndTheStoppedModel) {
    const struct {
        const char* name;
        std::function<void(const TidewrightWelcomeActions&)> press;
        Log running;
        Log stopped;
    } cases[] = {
        {"open at login",
         [](const auto& a) { a.setOpensAtLogin(false); },
         {"openAtLogin.requestChange(false)"},
         {"openAtLogin.requestChange(false)"}},
        {"request the permission",
         [](const auto& a) { a.requestPermission(); },
         {"permissions.request(welcome)"},
         {}},
        {"open System Settings", [](const auto& a) { a.openSystemSettings(); }, {"settings.open"}, {}},
        {"finish",
         [](const auto& a) { a.finish(); },
         {"permissions.cancelRequest(welcome)"},
         {"permissions.cancelRequest(welcome)"}},
    };
    for (const auto& c : cases) {
        for (const bool running : {true, false}) {
            RunningHarness h;
            if (!running) {
                h.model->stop();
                h.log.clear();
            }
            c.press(TidewrightWelcomeHost::actions(h.model));
            EXPECT_EQ(h.log, running ? c.running : c.stopped)
                << c.name << (running ? " running" : " stopped");
        }
    }
}

// Finishing moves the session from presented to suppressed. A stop and a start bring it back to
// waiting, so the suppression lasts only for one running period.
TEST(TidewrightWelcomeHost, FinishingClosesTheWelcomeForThisRunningPeriodOnly) {
    RunningHarness h;
    h.model->showWelcome();
    ASSERT_EQ(h.model->presentation().welcome(), Session::presented);
    TidewrightWelcomeHost::actions(h.model).finish();
    EXPECT_EQ(h.model->presentation().welcome(), Session::suppressed);

    h.model->stop();
    h.model->start();
    EXPECT_EQ(h.model->presentation().welcome(), Session::waiting);
    h.model->stop();
    TidewrightWelcomeHost::actions(h.model).finish();
    // With the model stopped, finish still cancels the request but leaves the session as it is.
    EXPECT_EQ(h.model->presentation().welcome(), Session::waiting) << "nothing to suppress while stopped";
}

// The same hook raises the settings issue when open() fails and clears it when a later open
// succeeds.
TEST(TidewrightWelcomeHost, SystemSettingsRaisesItsIssueOnFailureAndResolvesItOnSuccess) {
    RunningHarness h;
    const TidewrightWelcomeActions actions = TidewrightWelcomeHost::actions(h.model);
    h.settings->opens = false;
    actions.openSystemSettings();
    EXPECT_EQ(h.model->issues(), std::vector<TidewrightIssue>{TidewrightIssue::settings});
    h.settings->opens = true;
    actions.openSystemSettings();
    EXPECT_TRUE(h.model->issues().empty());
}

TEST(TidewrightWelcomeHost, TheStepNamesAKeyTheProgramHoldsAndTheWayToThePanel) {
    RunningHarness h;
    TidewrightWelcomeHost host(h.model);
    // With nothing refused, the step offers left and the tray shows by default.
    EXPECT_EQ(host.view().props().tryShortcut, FixedShortcut::left);
    EXPECT_TRUE(host.view().props().trayShown);

    // Stock openbox takes Control+Alt with the four arrows for its desktops.
    h.hotkeys->refused = {FixedShortcut::left, FixedShortcut::right, FixedShortcut::up, FixedShortcut::down};
    // With the four arrows refused, the step falls to d, the next shortcut the program still holds
    // here.
    h.model->reconcile();
    EXPECT_EQ(host.view().props().tryShortcut, FixedShortcut::d);
    EXPECT_EQ(host.view().firstStepText().props().text,
              tryShortcutLine(FixedShortcut::d, FunctioningState::Case::running, QLocale()));

    // With every shortcut refused there is nothing to try, so the step shows the tryNone copy
    // instead of a key.
    h.hotkeys->refused = {allFixedShortcuts.begin(), allFixedShortcuts.end()};
    h.model->reconcile();
    EXPECT_EQ(host.view().props().tryShortcut, std::nullopt);
    EXPECT_EQ(host.view().firstStepText().props().text, localizedCopy(TidewrightDesktopCopy::tryNone, QLocale()));

    // Switched off, or without its preferences, the program holds nothing and no other program is why.
    h.preferences->change(switchSummary(false));
    EXPECT_EQ(host.view().props().functioning, FunctioningState::Case::off);
    EXPECT_EQ(host.view().firstStepText().props().text, localizedCopy(TidewrightDesktopCopy::tryOff, QLocale()));
    h.preferences->change(unavailableSummary());
    EXPECT_EQ(host.view().props().functioning, FunctioningState::Case::needsPreferences);
    EXPECT_EQ(host.view().firstStepText().props().text,
              localizedCopy(TidewrightCopy::preferencesUnavailableNote, QLocale()));
    h.preferences->change(switchSummary(true));
    EXPECT_EQ(host.view().props().functioning, FunctioningState::Case::running);

    // trayChanged goes straight to the model; no service call is involved.
    h.model->trayChanged(false);
    EXPECT_FALSE(host.view().props().trayShown);
    h.model->trayChanged(true);
    EXPECT_TRUE(host.view().props().trayShown);
}

// The open welcome follows the keys other programs hold as the program learns of them: taken,
// freed, or all left to a screen reader.
TEST(TidewrightWelcomeHost, TheListFollowsTheKeysOtherProgramsHold) {
    using enum FixedShortcut;
    RunningHarness h;
    TidewrightWelcomeHost host(h.model);
    const auto shown = [&] {
        return std::pair(host.view().props().conflictingShortcuts, host.view().props().shortcutsLeftToScreenReader);
    };
    EXPECT_EQ(shown(), std::pair(ShortcutSet{}, false));

    h.hotkeys->refused = {left, right, up, down};
    h.model->reconcile();
    EXPECT_EQ(shown(), std::pair(ShortcutSet{left, right, up, down}, false));
    h.hotkeys->refused = {left, right, up};
    h.model->reconcile();
    EXPECT_EQ(shown(), std::pair(ShortcutSet{left, right, up}, false)) << "down freed";
    // The screen-reader case is reported through the hotkeys' own hook rather than reconcile().
    // Every shortcut then counts as conflicting, and the flag is set.
    h.hotkeys->screenReader = true;
    h.hotkeys->onChange();
    EXPECT_EQ(shown(), std::pair(ShortcutSet(allFixedShortcuts.begin(), allFixedShortcuts.end()), true));
    h.hotkeys->screenReader = false;
    h.hotkeys->refused = {};
    h.hotkeys->onChange();
    EXPECT_EQ(shown(), std::pair(ShortcutSet{}, false));
}

TEST(TidewrightWelcomeHost, EachOpeningGetsAFreshViewThatHasNotAsked) {
    RunningHarness h;
    h.model->showWelcome();
    TidewrightWelcomeHost host(h.model);
    h.permissions->complete(PermissionState::denied);
    EXPECT_EQ(host.view().props().permissions.moveWindows, PermissionState::denied);
    h.log.clear();

    host.resize(560, host.heightForWidth(560));
    corbel::testing::renderOffscreen(host, host.size());
    // The view exposes the step's button only as const, and QTest needs a mutable widget to click.
    auto& allow = const_cast<corbel::WelcomeButton&>(host.view().stepRow().actionButton());
    QTest::mouseClick(&allow, Qt::LeftButton);
    EXPECT_EQ(h.log, Log{"permissions.request(welcome)"});
    ASSERT_TRUE(host.view().asked());

    h.permissions->complete(PermissionState::denied); // the request's own read, unchanged
    const TidewrightWelcome* first = &host.view();
    EXPECT_TRUE(host.view().asked()) << "a new permission alone keeps the view";

    // A second showWelcome() replaces the view with one that has not asked, and it keeps the
    // current denied state.
    h.model->showWelcome();
    EXPECT_NE(&host.view(), first);
    EXPECT_FALSE(host.view().asked());
    EXPECT_EQ(host.view().props().permissions.moveWindows, PermissionState::denied);
    // The old view is removed by deferred deletion, so posted deletes are run before counting
    // exactly one view under the host.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(corbel::testing::descendantsOf<TidewrightWelcome>(host).size(), 1u);
}

// A login item whose every change waits until the test finishes it.
class HeldLogin final : public LoginManaging {
public:
    // 1 when the last finished change enabled the item, 0 otherwise.
    int status() const override { return enabled ? 1 : 0; }
    // The request is recorded at once, but enabled changes only after finish() resumes the held
    // continuation, so a test can look at the state while a change is in flight.
    platform::Async<> setEnabled(bool value) override {
        requests.push_back(value);
        co_await platform::withContinuation<bool>(
            "held login change", [this](platform::Continuation<bool> c) { held.push_back(c); });
        enabled = value;
    }
    // Resumes the oldest held change. At least one change must be held.
    void finish() {
        const auto change = held.front();
        held.erase(held.begin());
        change.resume(true);
    }

    bool enabled = false;
    std::vector<bool> requests;
    std::vector<platform::Continuation<bool>> held;
};

TEST(OpenAtLoginSwitch, ASecondChangeWhileOneIsInFlightIsDropped) {
    // Nothing posted to this executor runs until runUntilIdle(), so the test decides when the
    // login service's work proceeds.
    platform::ManualExecutor main;
    auto login = std::make_shared<HeldLogin>();
    auto openAtLogin = OpenAtLogin::make(login, main);
    RunningHarness h(openAtLogin);
    TidewrightPreferencesHost preferences(h.model);
    h.model->showWelcome();
    TidewrightWelcomeHost welcome(h.model);

    // The first change reaches the login item and waits there until finish().
    TidewrightPreferencesHost::actions(h.model).setOpensAtLogin(true);
    main.runUntilIdle();
    // Both windows' switches share the one change in flight.
    TidewrightPreferencesHost::actions(h.model).setOpensAtLogin(false);
    TidewrightWelcomeHost::actions(h.model).setOpensAtLogin(true);
    main.runUntilIdle();
    // Only the first request reached the login item; the two made while it was held left no trace.
    EXPECT_EQ(login->requests, std::vector<bool>{true});

    // Once the held change finishes, both hosts show the new state through the same service.
    login->finish();
    main.runUntilIdle();
    EXPECT_TRUE(preferences.view().props().opensAtLogin);
    EXPECT_TRUE(welcome.view().props().opensAtLogin);

    TidewrightWelcomeHost::actions(h.model).setOpensAtLogin(false);
    main.runUntilIdle();
    EXPECT_EQ(login->requests, (std::vector<bool>{true, false})) << "the next change goes ahead";
    login->finish();
    main.runUntilIdle();
    EXPECT_FALSE(preferences.view().props().opensAtLogin);

    // After stop the hook no longer reaches the login item, so the request count stays at two.
    h.model->stop();
    TidewrightPreferencesHost::actions(h.model).setOpensAtLogin(true);
    main.runUntilIdle();
    EXPECT_EQ(login->requests.size(), 2u) << "no change while stopped";
}

class NativePresenterTest : public ::testing::Test {
protected:
    // One 1920 by 1080 screen whose work area differs from its frame, with the pointer on it,
    // installed as the windows' environment for each test.
    NativePresenterTest() {
        screens->list = {corbel::testing::screen(1, {0, 0, 1920, 1080}, {0, 32, 1920, 1048})};
        pointer->mouse = {100, 100};
        corbel::KitWindows::install({&executor, screens, pointer});
    }
    // Resetting the installed windows after each test keeps one test's windows from reaching the
    // next.
    ~NativePresenterTest() override { corbel::KitWindows::reset(); }

    platform::ManualExecutor executor;
    std::shared_ptr<corbel::testing::FakeScreens> screens = std::make_shared<corbel::testing::FakeScreens>();
    std::shared_ptr<corbel::testing::FakePointer> pointer = std::make_shared<corbel::testing::FakePointer>();
    NativeTidewrightPresenter native;
};

TEST_F(NativePresenterTest, ThePreferencesWindowIsOneAndItsCloseDropsThePreferencesWork) {
    RunningHarness h;
    native.presentPreferences(*h.model, QStringLiteral("Tidewright Preferences"));
    corbel::FixedNativeWindow* window = corbel::KitWindows::require().preferences().window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Tidewright Preferences"));
    EXPECT_EQ(corbel::testing::descendantsOf<TidewrightPreferencesHost>(*window).size(), 1u);

    // A second call reuses the one window and its one host; the window keeps its first title,
    // which this test does not recheck.
    native.presentPreferences(*h.model, QStringLiteral("Other"));
    EXPECT_EQ(corbel::KitWindows::require().preferences().window(), window);
    EXPECT_EQ(corbel::testing::descendantsOf<TidewrightPreferencesHost>(*window).size(), 1u);

    // Closing the preferences window cancels the chooser, the catalog selection and the
    // preferences permission request, in that order.
    window->close();
    EXPECT_EQ(h.log, (Log{"openingRules.cancelChooser", "catalog.cancelSelection",
                          "permissions.cancelRequest(preferences)"}));
}

TEST_F(NativePresenterTest, TheWelcomeWindowIsOneAndItsCloseIsTheModelsWelcomeClosed) {
    RunningHarness h;
    native.presentWelcome(*h.model);
    corbel::FixedNativeWindow* window = corbel::KitWindows::require().welcomeSteps().window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Tidewright"));
    native.presentWelcome(*h.model);
    EXPECT_EQ(corbel::testing::descendantsOf<TidewrightWelcomeHost>(*window).size(), 1u);

    // The welcome is marked presented first, so closing the window counts as the model's welcome
    // closed and leaves the session suppressed.
    h.model->presentation().markWelcomePresented();
    window->close();
    EXPECT_EQ(h.log, Log{"permissions.cancelRequest(welcome)"});
    EXPECT_EQ(h.model->presentation().welcome(), Session::suppressed);
}

TEST_F(NativePresenterTest, FinishingTheWelcomeClosesItsWindow) {
    RunningHarness h;
    native.presentWelcome(*h.model);
    corbel::FixedNativeWindow* window = corbel::KitWindows::require().welcomeSteps().window();
    ASSERT_TRUE(window->isVisible());
    // The finish hook reaches the native window through the model and hides it.
    TidewrightWelcomeHost::actions(h.model).finish();
    EXPECT_FALSE(window->isVisible());
}

// The panel's "check shortcuts" in German on a laptop's screen, where the preferences are taller
// than the window: the window holds them in its scroll area.
class GermanShortcutHelpTest : public NativePresenterTest {
protected:
    GermanShortcutHelpTest() {
        // A 1280 by 800 screen whose work area equals its frame, with all four arrows refused, so
        // the shortcuts group carries the conflict rows that make the page taller.
        screens->list = {corbel::testing::screen(1, {0, 0, 1280, 800}, {0, 0, 1280, 800})};
        h.hotkeys->refused = {FixedShortcut::left, FixedShortcut::right, FixedShortcut::up,
                              FixedShortcut::down};
        h.model->reconcile();
    }
    // The default locale is put back to C so that tests run later do not inherit German.
    ~GermanShortcutHelpTest() override { QLocale::setDefault(QLocale::c()); }

    // The model's presenter records; the native one stands in for it with the same window. Returns
    // the window's host, once the layouts and the window's resize have run.
    TidewrightPreferencesHost* showShortcutHelp() {
        // The native presenter opens the window first; perform() then goes to the harness's
        // recording presenter, while the native window, already open, shows the help.
        native.presentPreferences(*h.model, localizedCopy(TidewrightCopy::preferencesTitle, german));
        h.model->perform(TidewrightPresentationAction::shortcutHelp);
        settle();
        const std::vector<TidewrightPreferencesHost*> hosts =
            corbel::testing::descendantsOf<TidewrightPreferencesHost>(
                *corbel::KitWindows::require().preferences().window());
        return hosts.size() == 1 ? hosts[0] : nullptr;
    }

    // Alternates posted layout requests with executor work for a fixed three rounds, so a resize
    // posted by one can be handled by the other.
    void settle() {
        for (int round = 0; round < 3; ++round) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            executor.runUntilIdle();
        }
    }

    // The part of the page the viewport shows that holds all of the widget.
    static bool whollyShown(const QWidget& widget, const QWidget& viewport) {
        // Maps the widget's origin into the viewport's coordinates and checks that its whole
        // rectangle lies inside the viewport.
        return viewport.rect().contains(QRect(widget.mapTo(&viewport, QPoint(0, 0)), widget.size()));
    }

    static QLocale germanByDefault() {
        const QLocale german(QLocale::German, QLocale::Germany);
        QLocale::setDefault(german);
        return german;
    }

    // The locale is set before the model starts.
    const QLocale german = germanByDefault();
    // Members are built in declaration order, so german, and with it the default locale, is set
    // before this harness builds and starts the model.
    RunningHarness h;
};

// The window scrolls so that the whole shortcuts group shows, down to its button that opens the
// desktop's settings.
TEST_F(GermanShortcutHelpTest, TheShortcutHelpShowsTheWholeShortcutsGroupInGerman) {
    // Four conflicts confirm the constructor's refusals reached the model before the window opens.
    ASSERT_EQ(h.model->decision().conflictingShortcuts.size(), 4u);
    TidewrightPreferencesHost* host = showShortcutHelp();
    ASSERT_NE(host, nullptr);
    // The page sits in the window's scroll area.
    QWidget& viewport = *host->parentWidget();
    ASSERT_NE(qobject_cast<QScrollArea*>(viewport.parentWidget()), nullptr);
    ASSERT_LT(viewport.height(), host->height()) << "the page scrolls";
    corbel::PreferencesGroup& group = host->view().group(TidewrightPreferences::Group::shortcuts);
    const QRect shown(group.mapTo(&viewport, QPoint(0, 0)), group.size());
    EXPECT_TRUE(viewport.rect().contains(shown))
        << "the group's rows " << shown.top() << " to " << shown.bottom() << " of " << viewport.height();
    const QString settings = localizedCopy(TidewrightCopy::systemSettings, german);
    // Guards the button search below: if the German table were not loaded, the title would not
    // match and the test would fail for the wrong reason.
    ASSERT_EQ(settings, QStringLiteral("Desktop-Einstellungen öffnen")) << "the German table";
    std::vector<const corbel::KitButton*> buttons;
    for (const corbel::KitButton* button : corbel::testing::descendantsOf<corbel::KitButton>(group)) {
        // Only visible buttons with the settings title count, and exactly one must be found.
        if (button->isVisibleTo(&group) && button->props().title == settings) {
            buttons.push_back(button);
        }
    }
    ASSERT_EQ(buttons.size(), 1u);
    EXPECT_TRUE(whollyShown(*buttons[0], viewport));
}

// After the help the user chooses a second application with the button the help left in view: the
// rules and the add row stay in view, and the view does not go back to the shortcuts group.
TEST_F(GermanShortcutHelpTest, ARuleTheUserAddsAfterTheShortcutHelpStaysInView) {
    // One rule exists before the help, so the page already lists a rule row above the add row.
    const TidewrightRulePresentation terminal{BundleID("org.example.Terminal"), QStringLiteral("Terminal"),
                                              OpeningAction::maximize, std::nullopt};
    h.openingRules->rebuild({terminal}, {});
    TidewrightPreferencesHost* host = showShortcutHelp();
    ASSERT_NE(host, nullptr);
    QWidget& viewport = *host->parentWidget();
    TidewrightPreferences& view = host->view();
    ASSERT_TRUE(whollyShown(view.chooseButton(), viewport)) << "the help leaves the add row in view";

    h.log.clear();
    QTest::mouseClick(&view.chooseButton(), Qt::LeftButton);
    ASSERT_EQ(h.log, Log{"openingRules.presentChooser"});
    // The rebuild puts the new rule first, above the existing one, as the service's list would be
    // delivered after the chooser.
    h.openingRules->rebuild(
        {{editor, QStringLiteral("Editor"), OpeningAction::center, std::nullopt}, terminal}, {});
    settle();
    ASSERT_EQ(view.ruleRows().size(), 2u);
    for (const TidewrightRuleRow* row : view.ruleRows()) {
        EXPECT_TRUE(whollyShown(*row, viewport)) << row->props().rule.name.toStdString();
    }
    EXPECT_TRUE(whollyShown(view.chooseButton(), viewport)) << "the add row";
}

// The model hands the presenter itself and the localized title.
TEST(TidewrightAppModelWindows, ShowPreferencesHandsThePresenterTheLocalizedTitle) {
    RunningHarness h;
    h.model->showPreferences();
    ASSERT_EQ(h.presenter->preferencesFor.size(), 1u);
    EXPECT_EQ(h.presenter->preferencesFor[0].first, h.model.get());
    EXPECT_EQ(h.presenter->preferencesFor[0].second,
              localizedCopy(TidewrightCopy::preferencesTitle, QLocale()));
    h.model->stop();
    // The model calls the presenter even when stopped, so a second entry is recorded.
    h.model->showPreferences();
    EXPECT_EQ(h.presenter->preferencesFor.size(), 2u) << "the callers check running, not the model";
}

} // namespace
} // namespace tidewright
