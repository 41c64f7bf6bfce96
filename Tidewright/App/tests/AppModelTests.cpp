/*
 * Tests of TidewrightAppModel, run through the Harness, which builds the model over fakes that
 * write each call they receive into one shared log. A test drives the model by calling the
 * callbacks the model stored in the fakes (onChange, onShortcut, onLifecycle and the like) or the
 * model's own methods. It then compares a slice of the log, taken from a size recorded beforehand,
 * with a fixed list, and checks the generation, decision, issues and observer counts. Tests of
 * authorisation use live reads: the permission fake's reads wait as tasks on the manual executor
 * until the test answers them. Each answer must be followed by runUntilIdle before a result can be
 * seen.
 */
#include <gtest/gtest.h>

#include <QLoggingCategory>
#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "AppHarness.hpp"

namespace tidewright {
namespace {

using namespace fakes;
using Strings = std::vector<std::string>;
using State = FunctioningState::Case;

// The six fixed shortcuts. The reconcile tests expect a running model to hand all of them to the
// hot keys (a desired set of 6), and compare desired and conflicting sets with this one.
const ShortcutSet allShortcuts{FixedShortcut::left, FixedShortcut::right, FixedShortcut::up,
                               FixedShortcut::d,    FixedShortcut::down,  FixedShortcut::c};

// The exact log one stop writes, from the execution owner first to the catalog last. A stop writes
// all eight entries even if the model never started, and each further stop writes them again.
const Strings stopOrder{"execution.stop",   "trustNotices.stop", "openingRules.stop", "openAtLogin.stop",
                        "preferences.stop", "permissions.stop",  "hotkeys.stop",      "catalog.stop"};

// Construction decides once from the given summary with the permission still unknown. So the
// switch on gives needsPermissions rather than running, with no shortcuts desired and rules not
// allowed.
TEST(AppModelConstruction, DecidesOnceWithTheSummaryAndAnUnknownPermission) {
    // One row per summary kind: its name for failure messages, the summary, and the state the
    // first decision must hold.
    const struct {
        const char* name;
        PreferenceSummary summary;
        State state;
    } cases[] = {
        {"on", switchSummary(true), State::needsPermissions},
        {"off", switchSummary(false), State::off},
        {"unavailable", unavailableSummary(), State::needsPreferences},
    };
    for (const auto& c : cases) {
        // A fresh harness per row, so no log entry or generation carries over between rows.
        Harness h(c.summary);
        const TidewrightAppModel& model = *h.model;
        EXPECT_EQ(model.decision().state.kind(), c.state) << c.name;
        EXPECT_TRUE(model.decision().desiredShortcuts.empty()) << c.name;
        EXPECT_FALSE(model.decision().rulesAllowed) << c.name;
        EXPECT_EQ(model.preferences(), c.summary) << c.name;
        EXPECT_EQ(model.permissions(), WindowPermissions{PermissionState::unknown}) << c.name;
        EXPECT_TRUE(model.issues().empty()) << c.name;
        EXPECT_EQ(model.welcomeOpenings(), 0) << c.name;
        EXPECT_EQ(model.generation(), 0u) << c.name;
        EXPECT_FALSE(model.running()) << c.name;
        EXPECT_FALSE(model.permissionReadCompleted()) << c.name;
        // Built, wired, and nothing started or read yet.
        EXPECT_TRUE(h.log.empty()) << c.name;
        // The execution factory runs once, inside make, before any start.
        EXPECT_EQ(h.executionsBuilt, 1) << c.name;
        // Construction alone must have set every callback the model listens to, so events can
        // reach it before start.
        EXPECT_TRUE(h.preferences->onChange && h.permissions->onChange && h.hotkeys->onShortcut &&
                    h.hotkeys->onChange && h.openAtLogin->onResult && h.catalog->onChange &&
                    h.catalog->onFocusChange && h.catalog->onLifecycle)
            << c.name;
    }
}

// Only two of the services are set, so make throws invalid_argument instead of building a model
// with the rest empty.
TEST(AppModelConstruction, RefusesAMissingService) {
    CallLog log;
    TidewrightAppModel::Services services;
    services.preferences = std::make_shared<FakePreferences>(log, switchSummary(true));
    services.permissions = std::make_shared<FakePermissions>(log);
    EXPECT_THROW(TidewrightAppModel::make(services), std::invalid_argument);
}

TEST(AppModelStart, StartsEveryServiceInOrderOnce) {
    Harness h;
    // Given out of pid order, so the test can check that the model sorts the processes before
    // handing them on.
    h.catalog->processes = {process("org.example.B", 30, 2), process("org.example.A", 12, 7),
                            process("org.example.C", 30, 1)};
    h.model->start();
    // One start: the services start, the permission read is asked for, then a single pass applies
    // the hot keys, tells the execution owner the facts and applies the rules. The execution owner
    // and the trust notices start last.
    EXPECT_EQ(h.log, (Strings{"openingRules.start", "openAtLogin.start", "preferences.start", "catalog.start",
                              "permissions.refresh", "hotkeys.apply(0)", "execution.factsChanged",
                              "openingRules.apply", "execution.start", "trustNotices.start"}));
    EXPECT_TRUE(h.model->running());
    EXPECT_TRUE(h.model->presentation().running());
    // Sorted by pid, then incarnation.
    const std::vector<ProcessID> sorted{process("org.example.A", 12, 7), process("org.example.C", 30, 1),
                                        process("org.example.B", 30, 2)};
    // started holds one entry per start of the execution owner, each the process list it was
    // given.
    ASSERT_EQ(h.execution->started.size(), 1u);
    EXPECT_EQ(h.execution->started.front(), sorted);
    EXPECT_EQ(h.execution->changes.back(), sorted);

    // A second start while running must log nothing and leave the generation as it was.
    const std::size_t before = h.log.size();
    const std::uint64_t generation = h.model->generation();
    h.model->start();
    EXPECT_EQ(h.logSince(before), Strings{});
    EXPECT_EQ(h.model->generation(), generation);
}

TEST(AppModelStart, AStartAfterAStopStartsEverythingAgainAndWaitsForANewRead) {
    Harness h;
    h.startWith(PermissionState::granted);
    EXPECT_TRUE(h.model->permissionReadCompleted());
    h.model->stop();
    const std::size_t before = h.log.size();
    h.model->start();
    // The new start asked for a new read that no one has answered yet, so the earlier completed
    // read no longer counts.
    EXPECT_FALSE(h.model->permissionReadCompleted());
    EXPECT_EQ(h.logSince(before).front(), "openingRules.start");
    EXPECT_EQ(h.logSince(before).back(), "trustNotices.start");
    // The execution owner built at construction is started again rather than built anew.
    EXPECT_EQ(h.execution->started.size(), 2u);
}

// Stop is checked both before any start and after one, because it must run its whole order in both
// cases.
TEST(AppModelStop, StopsEveryServiceInOrderEachTimeAndRaisesTheGeneration) {
    const struct {
        const char* name;
        bool startFirst;
    } cases[] = {{"never started", false}, {"after start", true}};
    for (const auto& c : cases) {
        Harness h;
        if (c.startFirst) {
            h.startWith(PermissionState::granted);
        }
        const std::uint64_t generation = h.model->generation();
        const std::size_t before = h.log.size();
        h.model->stop();
        EXPECT_EQ(h.logSince(before), stopOrder) << c.name;
        EXPECT_FALSE(h.model->running()) << c.name;
        EXPECT_FALSE(h.model->presentation().running()) << c.name;
        // A second stop on a stopped model still logs the full order and raises the generation
        // again. So two stops give generation + 2 and twice the stop log.
        h.model->stop();
        EXPECT_EQ(h.model->generation(), generation + 2) << c.name;
        EXPECT_EQ(h.log.size(), before + 2 * stopOrder.size()) << c.name;
    }
}

// Releasing the last reference to the model runs the same stop order as an explicit stop.
TEST(AppModelStop, DestroyingTheModelStopsEveryService) {
    Harness h;
    h.startWith(PermissionState::granted);
    const std::size_t before = h.log.size();
    h.model.reset();
    EXPECT_EQ(h.logSince(before), stopOrder);
}

// The opening facts allow an operation only while running with the switch on and the permission
// granted. Each row removes one of these.
TEST(AppModelFacts, OpeningFactsFollowTheRunningStateAndTheDecision) {
    const BundleID app("org.example.Editor");
    const struct {
        const char* name;
        bool start;
        bool on;
        PermissionState permission;
        bool stopAfterwards;
        bool allowed;
    } cases[] = {
        {"built", false, true, PermissionState::granted, false, false},
        {"running and granted", true, true, PermissionState::granted, false, true},
        {"running, switched off", true, false, PermissionState::granted, false, false},
        {"running, denied", true, true, PermissionState::denied, false, false},
        {"stopped", true, true, PermissionState::granted, true, false},
    };
    for (const auto& c : cases) {
        // The summary always carries one rule for the editor, so the rules in the facts can be
        // checked in every row.
        Harness h(switchSummary(c.on, {{app, OpeningAction::maximize}}));
        h.catalog->frontmost = process("org.example.Editor", 77);
        if (c.start) {
            h.startWith(c.permission);
        } else {
            // Without a start no read is made, so the fake's current permission is set directly
            // for the facts to read.
            h.permissions->current = WindowPermissions{c.permission};
        }
        if (c.stopAfterwards) {
            h.model->stop();
            // The hot keys were withdrawn by the stop; the facts still read them afresh.
        }
        const OpeningObservationFacts facts = h.model->openingFacts();
        // Only the "running and granted" row expects true.
        EXPECT_EQ(facts.operationAllowed, c.allowed) << c.name;
        // The facts carry the model's present generation, so a result computed from older facts
        // can be told apart.
        EXPECT_EQ(facts.generation, h.model->generation()) << c.name;
        EXPECT_EQ(facts.frontmost, process("org.example.Editor", 77)) << c.name;
        // The rules are handed on whatever the decision says; operationAllowed gates them.
        EXPECT_EQ(facts.rules, (std::unordered_map<BundleID, OpeningAction>{{app, OpeningAction::maximize}}))
            << c.name;
        // The execution owner's facts hook answers the same.
        EXPECT_EQ(h.execution->hooks.facts(), facts) << c.name;
    }
}

// The hooks handed to the execution owner can outlive the model. After it is gone they must answer
// empty facts, no processes and a refusal.
TEST(AppModelFacts, TheHooksAnswerTheFallbackOnceTheModelIsGone) {
    Harness h;
    h.catalog->processes = {process("org.example.A", 3)};
    h.catalog->frontmost = process("org.example.A", 3);
    h.startWith(PermissionState::granted);
    // A copy of the hooks, so they are still reachable once the model and the fake that held them
    // are released.
    WindowExecutionHooks hooks = h.execution->hooks;
    EXPECT_TRUE(hooks.facts().operationAllowed);
    // While the model lives, processes answers the catalog's single process.
    EXPECT_EQ(hooks.processes().size(), 1u);

    h.model.reset();
    EXPECT_EQ(hooks.facts(), OpeningObservationFacts{});
    EXPECT_TRUE(hooks.processes().empty());

    std::optional<bool> authorized;
    // authorize is awaited, so it is run as a task on the manual executor and only finishes when
    // the executor runs.
    auto task = platform::spawn(h.executor, [&hooks, &authorized]() -> platform::Async<> {
        authorized = co_await hooks.authorize();
    });
    h.executor.runUntilIdle();
    EXPECT_EQ(authorized, false);

    // Late callbacks of the services reach nothing.
    const std::size_t before = h.log.size();
    // Each service callback is called after the model's release; none of them may reach the
    // released model, so the log gains nothing.
    hooks.completed(WindowOperationOutcome::unconfirmed());
    h.preferences->change(switchSummary(false));
    h.permissions->complete(PermissionState::denied);
    h.hotkeys->onShortcut(FixedShortcut::left);
    h.hotkeys->onChange();
    h.catalog->onChange();
    h.catalog->onFocusChange();
    h.catalog->onLifecycle(ApplicationLifecycle::deactivated(process("org.example.Settings", 9)));
    h.openAtLogin->onResult(false);
    h.trustNotices->handler();
    EXPECT_EQ(h.logSince(before), Strings{});
}

// Authorisation runs in a task while the permission service reads in tasks of its own.
struct AuthorizeRun {
    // Stays empty while the authorisation waits for its permission read; it holds the answer once
    // the task finishes.
    std::optional<bool> result;
    // Keeps the spawned task in the run, so it outlives authorizeIn.
    std::optional<platform::Task<>> task;
};

// The task captures raw pointers to the model and to run.result, so both the harness and the run
// must outlive it. runUntilIdle drives the task until it waits on the read the authorisation asked
// for.
void authorizeIn(Harness& h, AuthorizeRun& run) {
    TidewrightAppModel* model = h.model.get();
    std::optional<bool>* result = &run.result;
    run.task = platform::spawn(h.executor, [model, result]() -> platform::Async<> {
        *result = co_await model->authorizeExecution();
    });
    h.executor.runUntilIdle();
}

// Authorisation asks for a fresh read and waits for it. It is granted only if the answer is
// trusted and nothing that decides the operation changed while it waited.
TEST(AppModelAuthorization, WaitsForThePermissionReadAndRefusesWhenAnythingMoved) {
    const struct {
        const char* name;
        // Runs while the authorisation waits for its read.
        std::function<void(Harness&)> duringWait;
        bool trusted;
        bool authorized;
        int reads; // reads the authorisation waits for; a stopped service's read still ends
    } cases[] = {
        {"the same permission", {}, true, true, 1},
        {"the permission withdrawn", {}, false, false, 1},
        {"the frontmost application changed", [](Harness& h) { h.catalog->onFocusChange(); }, true, false, 1},
        {"the model stopped", [](Harness& h) { h.model->stop(); }, true, false, 1},
        {"the switch turned off", [](Harness& h) { h.preferences->change(switchSummary(false)); }, true,
         false, 1},
        {"another read asked for", [](Harness& h) { h.permissions->refresh(); }, true, true, 2},
    };
    for (const auto& c : cases) {
        // Live reads, so each read stays waiting until the test calls answer.
        Harness h(switchSummary(true), /*liveReads=*/true);
        h.startWith(PermissionState::granted);
        ASSERT_EQ(h.model->decision().state.kind(), State::running) << c.name;
        const int refreshes = h.permissions->refreshes;

        AuthorizeRun run;
        authorizeIn(h, run);
        // Authorisation itself asks for one more refresh.
        EXPECT_EQ(h.permissions->refreshes, refreshes + 1) << c.name;
        ASSERT_EQ(h.permissions->waitingReads(), 1u) << c.name;
        if (c.duringWait) {
            c.duringWait(h);
        }
        // Answers each read in turn. In "another read asked for", the extra refresh made during
        // the wait becomes a second read that the authorisation also waits for; with both trusted
        // and nothing else changed it is granted.
        for (int read = 0; read < c.reads; ++read) {
            EXPECT_FALSE(run.result.has_value()) << c.name << ": answered before read " << read;
            ASSERT_EQ(h.permissions->waitingReads(), 1u) << c.name;
            h.permissions->answer(c.trusted);
            h.executor.runUntilIdle();
        }
        EXPECT_EQ(run.result, c.authorized) << c.name;
    }
}

// Refusal without waiting: a model never started, or a task cancelled before it runs, answers
// false and asks for no read.
TEST(AppModelAuthorization, RefusesAtOnceWhenNotRunningOrCancelled) {
    const struct {
        const char* name;
        bool start;
        bool cancel;
    } cases[] = {{"built", false, false}, {"cancelled", true, true}};
    for (const auto& c : cases) {
        Harness h(switchSummary(true), /*liveReads=*/true);
        if (c.start) {
            h.startWith(PermissionState::granted);
        }
        const int refreshes = h.permissions->refreshes;
        std::optional<bool> result;
        TidewrightAppModel* model = h.model.get();
        std::optional<bool>* out = &result;
        auto task = platform::spawn(
            h.executor, [model, out]() -> platform::Async<> { *out = co_await model->authorizeExecution(); });
        if (c.cancel) {
            // Cancelled before the executor has run the task even once.
            task.cancel();
        }
        h.executor.runUntilIdle();
        EXPECT_EQ(result, false) << c.name;
        // No refresh proves the refusal came before any read was asked for.
        EXPECT_EQ(h.permissions->refreshes, refreshes) << c.name;
    }
}

// Every callback reconciles and applies the hot keys once. The generation rises only when the
// decision, the summary or the permission really changed, and observers are told only then.
TEST(AppModelReconcile, RaisesTheGenerationOnlyWhenTheDecisionSummaryOrPermissionChanged) {
    const BundleID app("org.example.Editor");
    const struct {
        const char* name;
        std::function<void(Harness&)> change;
        bool rises;
        State state;
        std::size_t desired; // the desired set handed to the hot keys
    } cases[] = {
        {"nothing", [](Harness& h) { h.hotkeys->onChange(); }, false, State::running, 6},
        {"the same permission read again",
         [](Harness& h) { h.permissions->complete(PermissionState::granted); }, false, State::running, 6},
        {"the permission withdrawn", [](Harness& h) { h.permissions->complete(PermissionState::denied); },
         true, State::needsPermissions, 0},
        {"the switch turned off", [](Harness& h) { h.preferences->change(switchSummary(false)); }, true,
         State::off, 0},
        {"a rule added",
         [app](Harness& h) {
             // Adding a rule changes only the summary, yet that alone raises the generation while
             // the state stays running.
             h.preferences->change(switchSummary(true, {{app, OpeningAction::center}}));
         },
         true, State::running, 6},
        {"the preferences unusable", [](Harness& h) { h.preferences->change(unavailableSummary()); }, true,
         State::needsPreferences, 0},
    };
    for (const auto& c : cases) {
        Harness h;
        h.startWith(PermissionState::granted);
        const std::uint64_t generation = h.model->generation();
        // Counters for the three observers; the tokens a, b and d are kept so the observers stay
        // registered for the case.
        int preferenceNotices = 0, permissionNotices = 0, decisionNotices = 0;
        auto a = h.model->observePreferences([&](const PreferenceSummary&) { ++preferenceNotices; });
        auto b = h.model->observePermissions([&](const WindowPermissions&) { ++permissionNotices; });
        auto d = h.model->observeDecision([&](const AppDecision&) { ++decisionNotices; });
        // The number of hot-key applications so far, so each case can check that its change added
        // exactly one.
        const std::size_t applied = h.hotkeys->applied.size();

        c.change(h);
        EXPECT_EQ(h.model->generation(), generation + (c.rises ? 1 : 0)) << c.name;
        EXPECT_EQ(h.model->decision().state.kind(), c.state) << c.name;
        ASSERT_EQ(h.hotkeys->applied.size(), applied + 1) << c.name;
        EXPECT_EQ(h.hotkeys->applied.back().size(), c.desired) << c.name;
        // When nothing rose, no observer of any of the three kinds may have been told.
        if (!c.rises) {
            EXPECT_EQ(preferenceNotices + permissionNotices + decisionNotices, 0) << c.name;
        }
        // Every reconcile hands the processes and the rules on.
        EXPECT_EQ(h.openingRules->applied, h.model->preferences().usableRules()) << c.name;
        // The execution owner's last facts carry the new generation, so it sees each raise.
        EXPECT_EQ(h.execution->factsSeen.back().generation, h.model->generation()) << c.name;
    }
}

// The decision records what the hot-key service did with the desired set: refused keys are
// conflicting, and the rest are usable.
TEST(AppModelReconcile, TheStoredDecisionReflectsTheRegistrationsTheDesiredSetProduced) {
    Harness h;
    // The fake refuses one of the six keys, so 5 are usable and 1 conflicting, and the indicator
    // asks for attention.
    h.hotkeys->refused = {FixedShortcut::c};
    h.startWith(PermissionState::granted);
    const AppDecision& decision = h.model->decision();
    EXPECT_EQ(decision.state.kind(), State::running);
    EXPECT_EQ(decision.desiredShortcuts, allShortcuts);
    EXPECT_EQ(decision.conflictingShortcuts, ShortcutSet{FixedShortcut::c});
    EXPECT_EQ(decision.usableShortcuts.size(), 5u);
    EXPECT_EQ(decision.operatingIndicator(), OperatingIndicator::attention);

    // The screen reader comes: the service withdrew everything and reports it.
    const std::uint64_t generation = h.model->generation();
    // Emptying the fake's current registrations and refusals and then calling onChange stands for
    // the service withdrawing everything and reporting it. The model reconciles, applies again and
    // gets all six.
    h.hotkeys->current.clear();
    h.hotkeys->refused = {};
    h.hotkeys->onChange();
    EXPECT_EQ(h.model->generation(), generation + 1);
    EXPECT_EQ(h.model->decision().usableShortcuts, allShortcuts);
    EXPECT_FALSE(h.model->shortcutsLeftToScreenReader());

    // A reader that takes the keys: every one is conflicting, and the decision's observers hear
    // whose they are with it, each time either changes, never an old reason with a new decision.
    std::vector<std::pair<ShortcutSet, bool>> heard;
    // Each notice records the conflicting set together with whether the keys are left to a screen
    // reader. This shows the reason is already current when the decision is told.
    auto token = h.model->observeDecision([&](const AppDecision& heardDecision) {
        heard.emplace_back(heardDecision.conflictingShortcuts, h.model->shortcutsLeftToScreenReader());
    });
    h.hotkeys->screenReader = true;
    h.hotkeys->onChange();
    EXPECT_EQ(h.model->decision().conflictingShortcuts, allShortcuts);
    EXPECT_TRUE(h.model->shortcutsLeftToScreenReader());
    h.hotkeys->screenReader = false;
    h.hotkeys->onChange();
    EXPECT_FALSE(h.model->shortcutsLeftToScreenReader());
    // Another program holds every key; a reader that comes then changes only whose they are.
    h.hotkeys->refused = allShortcuts;
    h.hotkeys->onChange();
    h.hotkeys->screenReader = true;
    h.hotkeys->onChange();
    EXPECT_TRUE(h.model->shortcutsLeftToScreenReader());
    // Four notices for four changes: the reader takes all keys, the reader leaves and none
    // conflict, another program refuses all, then a reader comes. The last changes only the reason
    // while the conflicting set stays all six.
    EXPECT_EQ(heard, (std::vector<std::pair<ShortcutSet, bool>>{
                         {allShortcuts, true}, {{}, false}, {allShortcuts, false}, {allShortcuts, true}}));
}

// Once stopped, service callbacks change nothing: no calls, no generation rise, and the last
// decision, running, is kept.
TEST(AppModelReconcile, DoesNothingWhileStopped) {
    Harness h;
    h.startWith(PermissionState::granted);
    h.model->stop();
    const std::size_t before = h.log.size();
    const std::uint64_t generation = h.model->generation();
    h.preferences->change(switchSummary(false));
    h.permissions->complete(PermissionState::denied);
    h.hotkeys->onChange();
    EXPECT_EQ(h.logSince(before), Strings{});
    EXPECT_EQ(h.model->generation(), generation);
    EXPECT_EQ(h.model->decision().state.kind(), State::running);
}

// A shortcut reaches the execution owner only while running and only if it is usable; a key
// refused by the system, or any key after stop, is dropped.
TEST(AppModelShortcuts, HandsOnlyUsableShortcutsWhileRunning) {
    const struct {
        const char* name;
        bool stop;
        FixedShortcut shortcut;
        bool performed;
    } cases[] = {
        {"usable", false, FixedShortcut::left, true},
        {"refused by the system", false, FixedShortcut::c, false},
        {"after stop", true, FixedShortcut::left, false},
    };
    for (const auto& c : cases) {
        Harness h;
        h.hotkeys->refused = {FixedShortcut::c};
        h.startWith(PermissionState::granted);
        if (c.stop) {
            h.model->stop();
        }
        h.hotkeys->onShortcut(c.shortcut);
        EXPECT_EQ(h.execution->performed,
                  c.performed ? std::vector{c.shortcut} : std::vector<FixedShortcut>{})
            << c.name;
    }
}

// Each outcome raises the operation issue, resolves it, or leaves it as it was. Each is tried with
// the issue absent and present.
TEST(AppModelIssues, WindowOutcomesRaiseOrResolveTheOperationIssue) {
    // The frame an observed outcome reports; only its presence matters to the issue.
    const DesktopFrame frame{DesktopPoint{Points(0), Points(0)}, WindowSize{Points(400), Points(300)}};
    const struct {
        const char* name;
        WindowOperationOutcome outcome;
        bool raisedAfterAbsent;
        bool raisedAfterPresent;
    } cases[] = {
        {"observed", WindowOperationOutcome::observed(frame), false, false},
        {"failed: construction", WindowOperationOutcome::failed(WindowOperationFailure::construction(-1)),
         true, true},
        {"failed: transport", WindowOperationOutcome::failed(WindowOperationFailure::transport(-25204)), true,
         true},
        {"failed: remote", WindowOperationOutcome::failed(WindowOperationFailure::remote(-25200)), true,
         true},
        {"failed: geometry",
         WindowOperationOutcome::failed(
             WindowOperationFailure::geometry(GeometryError{GeometryError::Kind::noScreens})),
         true, true},
        {"failed: malformed", WindowOperationOutcome::failed(WindowOperationFailure::malformedResponse()),
         true, true},
        {"failed: deadline", WindowOperationOutcome::failed(WindowOperationFailure::deadlineExceeded()), true,
         true},
        {"failed: invalidated", WindowOperationOutcome::failed(WindowOperationFailure::invalidated()), true,
         true},
        {"failed: no unique window",
         WindowOperationOutcome::failed(WindowOperationFailure::noUniqueEligibleWindow()), false, true},
        {"unconfirmed", WindowOperationOutcome::unconfirmed(), true, true},
        {"blocked", WindowOperationOutcome::blocked(), false, true},
        {"already pending", WindowOperationOutcome::alreadyPending(), false, true},
        {"invalidated", WindowOperationOutcome::invalidated(), false, true},
    };
    for (const auto& c : cases) {
        for (const bool present : {false, true}) {
            Harness h;
            // Outcomes change the issues whether or not the model runs.
            h.model->raiseIssue(TidewrightIssue::login);
            if (present) {
                h.model->raiseIssue(TidewrightIssue::operation);
            }
            // Called without a start: outcomes change the issues whether or not the model runs.
            h.execution->hooks.completed(c.outcome);
            // Rows with false then true leave the issue as found: no unique window, blocked,
            // already pending and invalidated. Observed resolves it; every failure listed and
            // unconfirmed raise it.
            const bool raised = present ? c.raisedAfterPresent : c.raisedAfterAbsent;
            std::vector<TidewrightIssue> expected{TidewrightIssue::login};
            if (raised) {
                expected.push_back(TidewrightIssue::operation);
            }
            EXPECT_EQ(h.model->issues(), expected) << c.name << (present ? " (issue present)" : "");
        }
    }
}

// A key that did nothing says why in a debug log: every outcome is logged, a failure with its case
// and code.
TEST(AppModelIssues, EveryOutcomeIsLoggedAtDebugLevel) {
    // Static because qInstallMessageHandler takes a plain function pointer, so the handler lambda
    // must capture nothing and reaches the lines through this pointer.
    static Strings* captured = nullptr;
    Strings lines;
    captured = &lines;
    // Debug messages of the category are off unless a filter rule enables them.
    QLoggingCategory::setFilterRules(QStringLiteral("app.corbelthane.tidewright.app.debug=true"));
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& message) {
            // Only debug messages of the model's category are kept; other output passes through
            // untouched.
            if (type == QtDebugMsg && context.category != nullptr &&
                std::string_view(context.category) == "app.corbelthane.tidewright.app") {
                captured->push_back(message.toStdString());
            }
        });
    {
        Harness h;
        h.execution->hooks.completed(WindowOperationOutcome::failed(WindowOperationFailure::transport(-25204)));
        h.execution->hooks.completed(WindowOperationOutcome::unconfirmed());
        h.execution->hooks.completed(WindowOperationOutcome::failed(WindowOperationFailure::noUniqueEligibleWindow()));
    }
    // Restores the handler and clears the filter rules, so later tests log as before.
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
    captured = nullptr;
    // A failure logs its case name and code; noUniqueEligibleWindow carries no code and logs 0.
    EXPECT_EQ(lines, (Strings{"window action failed: transport -25204", "window action unconfirmed",
                              "window action failed: noUniqueEligibleWindow 0"}));
}

// The preferences issue is raised by a summary whose switch cannot be used or whose notices
// include anything besides accountUnavailable. An unavailable account alone does not raise it, but
// with a full store it does.
TEST(AppModelIssues, ThePreferencesIssueFollowsTheSummaryNotices) {
    const struct {
        const char* name;
        PreferenceSummary summary;
        bool raised;
    } cases[] = {
        {"no notice", switchSummary(true), false},
        {"an unavailable account only", summaryWithNotices({PreferenceIssue::accountUnavailable}), false},
        {"an unusable switch", unavailableSummary(), true},
        {"a damaged rule key", summaryWithNotices({PreferenceIssue::invalidPayload}), true},
        {"an unavailable account and a full store",
         summaryWithNotices({PreferenceIssue::accountUnavailable, PreferenceIssue::storageLimit}), true},
    };
    for (const auto& c : cases) {
        Harness h;
        h.startWith(PermissionState::granted);
        h.preferences->change(c.summary);
        // Compares the whole list, so the preferences issue must be the only issue.
        const bool present = h.model->issues() == std::vector{TidewrightIssue::preferences};
        EXPECT_EQ(present, c.raised) << c.name;
        // A summary without such notices resolves it again.
        h.preferences->change(switchSummary(true));
        EXPECT_TRUE(h.model->issues().empty()) << c.name;
    }
}

// The unsaved issue follows the fake's unsaved flag, read when the model reconciles a summary, and
// only once the model has started.
TEST(AppModelIssues, TheUnsavedIssueLastsWhileTheLocalPreferencesCannotBeSaved) {
    Harness h;
    h.preferences->unsaved = true;
    h.preferences->change(switchSummary(true));
    // The summary change before start is not reconciled, so the flag is not seen yet.
    EXPECT_TRUE(h.model->issues().empty()) << "nothing before the start";
    h.startWith(PermissionState::granted);
    EXPECT_EQ(h.model->issues(), std::vector{TidewrightIssue::unsaved}) << "a start finds it";
    h.model->raiseIssue(TidewrightIssue::login);
    h.preferences->unsaved = false;
    h.preferences->change(switchSummary(true));
    EXPECT_EQ(h.model->issues(), std::vector{TidewrightIssue::login}) << "a save that succeeded resolves it";
    h.preferences->unsaved = true;
    h.preferences->change(unavailableSummary());
    // Issues keep the order they were raised: login first, then preferences and unsaved from one
    // reconcile.
    EXPECT_EQ(h.model->issues(),
              (std::vector{TidewrightIssue::login, TidewrightIssue::preferences, TidewrightIssue::unsaved}));
    // The notices built from the state and the issues end with the unsaved notice, so it follows
    // the others.
    const std::vector<TidewrightNotice> notices =
        makeNotices(h.model->decision().state, {}, h.model->issues());
    ASSERT_FALSE(notices.empty());
    EXPECT_EQ(notices.back().title, TidewrightCopy::unsavedIssue);
}

// Told from the model's making on, through every reconcile and a restart of the model, until the
// user dismisses it (only while running, as every action); never again in this process.
TEST(AppModelIssues, AFileMovedAsideAtTheStartIsAnIssueUntilTheUserDismissesIt) {
    // A preferences file set aside before the model was made, for a newer version.
    const platform::SetAsideFile file{.copy =
                                          "/home/u/.config/tidewright/standard.json.damaged-20261213T101010Z",
                                      .reason = platform::SetAsideFile::Reason::newerVersion};
    // Arguments in order: summary, no live reads, default history, the fake login driver, and the
    // set-aside file.
    Harness h(switchSummary(true), false, nullptr, nullptr, file);
    EXPECT_EQ(h.model->setAsidePreferences(), file);
    // The issue exists from construction, before any start.
    EXPECT_EQ(h.model->issues(), std::vector{TidewrightIssue::setAside}) << "before the start";
    h.preferences->unsaved = true;
    h.startWith(PermissionState::granted);
    h.preferences->change(unavailableSummary());
    EXPECT_EQ(h.model->issues(), (std::vector{TidewrightIssue::setAside, TidewrightIssue::unsaved,
                                              TidewrightIssue::preferences}));
    h.preferences->unsaved = false;
    h.preferences->change(switchSummary(true));
    EXPECT_EQ(h.model->issues(), std::vector{TidewrightIssue::setAside}) << "the others' resolving leaves it";
    h.model->stop();
    // Dismissing while stopped is ignored, like every presentation action.
    h.model->perform(TidewrightPresentationAction::dismissSetAside);
    EXPECT_EQ(h.model->issues(), std::vector{TidewrightIssue::setAside}) << "not dismissed while stopped";
    h.startWith(PermissionState::granted);
    EXPECT_EQ(h.model->issues(), std::vector{TidewrightIssue::setAside}) << "a restart keeps it";

    int told = 0;
    // Registered just before the dismissal, so the count shows the dismissal notifies once.
    auto subscription = h.model->observeIssues([&](const std::vector<TidewrightIssue>&) { ++told; });
    h.model->perform(TidewrightPresentationAction::dismissSetAside);
    EXPECT_TRUE(h.model->issues().empty());
    EXPECT_EQ(told, 1);
    h.preferences->change(switchSummary(true));
    h.model->stop();
    h.startWith(PermissionState::granted);
    // A later reconcile, a stop and a restart do not raise it again.
    EXPECT_TRUE(h.model->issues().empty()) << "dismissed for good";
    EXPECT_TRUE(h.presenter->preferencesFor.empty()) << "dismissing opens nothing";

    // A harness given no set-aside file reports none and never raises the issue.
    Harness fine;
    fine.startWith(PermissionState::granted);
    EXPECT_EQ(fine.model->setAsidePreferences(), std::nullopt);
    EXPECT_TRUE(fine.model->issues().empty()) << "a file that read";
}

// Raising an issue already present keeps a single entry and tells no one. Resolving always tells,
// even when the issue was absent.
TEST(AppModelIssues, RaiseKeepsOneAndResolveAlwaysNotifies) {
    Harness h;
    int notices = 0;
    auto subscription = h.model->observeIssues([&](const std::vector<TidewrightIssue>&) { ++notices; });
    h.model->raiseIssue(TidewrightIssue::settings);
    h.model->raiseIssue(TidewrightIssue::login);
    h.model->raiseIssue(TidewrightIssue::settings);
    EXPECT_EQ(h.model->issues(), (std::vector{TidewrightIssue::settings, TidewrightIssue::login}));
    // Two notices for two distinct issues; the repeated settings raise added neither an entry nor
    // a notice.
    EXPECT_EQ(notices, 2);
    h.model->resolveIssue(TidewrightIssue::operation);
    // Resolving an issue that was never raised still notifies.
    EXPECT_EQ(notices, 3);
    h.model->resolveIssue(TidewrightIssue::settings);
    EXPECT_EQ(h.model->issues(), std::vector{TidewrightIssue::login});
    EXPECT_EQ(notices, 4);
}

// A failed login result raises the login issue and a successful one resolves it; opening the
// system settings raises or resolves the settings issue the same way.
TEST(AppModelIssues, LoginResultsAndSettingsOpeningsRaiseOrResolveTheirIssues) {
    Harness h;
    h.openAtLogin->onResult(false);
    EXPECT_EQ(h.model->issues(), std::vector{TidewrightIssue::login});
    h.openAtLogin->onResult(true);
    EXPECT_TRUE(h.model->issues().empty());

    // Settings are opened only while running.
    h.model->perform(TidewrightPresentationAction::systemSettings);
    // Performed before start, so the settings service is never asked to open.
    EXPECT_EQ(std::count(h.log.begin(), h.log.end(), "settings.open"), 0);
    h.startWith(PermissionState::granted);
    // The fake fails to open, which raises the settings issue.
    h.settings->opens = false;
    h.model->perform(TidewrightPresentationAction::systemSettings);
    EXPECT_EQ(h.model->issues(), std::vector{TidewrightIssue::settings});
    h.settings->opens = true;
    h.model->perform(TidewrightPresentationAction::systemSettings);
    EXPECT_TRUE(h.model->issues().empty());
}

// Every lifecycle event is passed to the execution owner, stamped with the clock's instant,
// running or not. Only the settings application leaving the front while running also refreshes the
// permission, the preferences and the open-at-login state.
TEST(AppModelEvents, LifecycleEventsReachTheOwnerAndLeavingTheSettingsRefreshes) {
    // The order of the three refreshes after the event is received.
    const Strings refreshes{"permissions.refresh", "preferences.refresh", "openAtLogin.refresh"};
    const struct {
        const char* name;
        ApplicationLifecycle event;
        bool running;
        bool refreshed;
    } cases[] = {
        {"settings deactivated", ApplicationLifecycle::deactivated(process("org.example.Settings", 5)), true,
         true},
        {"settings deactivated, stopped",
         ApplicationLifecycle::deactivated(process("org.example.Settings", 5)), false, false},
        {"settings activated", ApplicationLifecycle::activated(process("org.example.Settings", 5)), true,
         false},
        {"settings launched", ApplicationLifecycle::launched(process("org.example.Settings", 5)), true,
         false},
        {"settings terminated", ApplicationLifecycle::terminated(process("org.example.Settings", 5)), true,
         false},
        {"another application deactivated",
         ApplicationLifecycle::deactivated(process("org.example.Editor", 6)), true, false},
    };
    for (const auto& c : cases) {
        Harness h;
        if (c.running) {
            h.startWith(PermissionState::granted);
        }
        const std::size_t before = h.log.size();
        h.catalog->onLifecycle(c.event);
        // Every row expects the execution owner to receive the event first.
        Strings expected{"execution.receive"};
        if (c.refreshed) {
            expected.insert(expected.end(), refreshes.begin(), refreshes.end());
        }
        EXPECT_EQ(h.logSince(before), expected) << c.name;
        ASSERT_EQ(h.execution->received.size(), 1u) << c.name;
        EXPECT_EQ(h.execution->received.front().first, c.event) << c.name;
        // The stamp is the harness clock's instant, which stays at now since nothing advances it.
        EXPECT_EQ(h.execution->received.front().second, h.now) << c.name;
    }
}

// With the settings application's identity cleared, its deactivation is only received, and no
// refresh follows.
TEST(AppModelEvents, WithoutAKnownSettingsApplicationNothingRefreshes) {
    Harness h;
    h.settings->identity.reset();
    h.startWith(PermissionState::granted);
    const std::size_t before = h.log.size();
    h.catalog->onLifecycle(ApplicationLifecycle::deactivated(process("org.example.Settings", 5)));
    // Only the receive entry, although the model is running.
    EXPECT_EQ(h.logSince(before), Strings{"execution.receive"});
}

// Catalog and focus changes reach the execution owner and the rules even when the model is not
// running, and raise the generation.
TEST(AppModelEvents, CatalogChangesReachTheOwnerAndTheRulesWhetherOrNotRunning) {
    for (const bool running : {false, true}) {
        Harness h;
        h.catalog->processes = {process("org.example.B", 9), process("org.example.A", 4)};
        if (running) {
            h.startWith(PermissionState::granted);
        }
        const std::uint64_t generation = h.model->generation();
        const std::size_t before = h.log.size();
        // The two callbacks together add one factsChanged and one rules refresh and raise the
        // generation by exactly one, so each entry appears once in the log.
        h.catalog->onFocusChange();
        h.catalog->onChange();
        EXPECT_EQ(h.logSince(before), (Strings{"execution.factsChanged", "openingRules.refresh"}));
        EXPECT_EQ(h.model->generation(), generation + 1);
        // Sorted by pid, so pid 4 comes before pid 9.
        EXPECT_EQ(h.execution->changes.back(),
                  (std::vector{process("org.example.A", 4), process("org.example.B", 9)}));
    }
}

// A trust notice asks for a permission refresh while running and is ignored after stop.
TEST(AppModelEvents, TrustNoticesRefreshThePermissionOnlyWhileRunning) {
    Harness h;
    h.startWith(PermissionState::granted);
    std::size_t before = h.log.size();
    h.trustNotices->handler();
    EXPECT_EQ(h.logSince(before), Strings{"permissions.refresh"});
    h.model->stop();
    before = h.log.size();
    h.trustNotices->handler();
    EXPECT_EQ(h.logSince(before), Strings{});
}

// Dropping the preferences requests cancels the chooser, the selection and the preferences'
// permission request, in that order, and nothing else.
TEST(AppModelEvents, ClosingThePreferencesDropsTheirRequestsOnly) {
    Harness h;
    h.startWith(PermissionState::granted);
    const std::size_t before = h.log.size();
    h.model->cancelPreferencesRequests();
    EXPECT_EQ(h.logSince(before), (Strings{"openingRules.cancelChooser", "catalog.cancelSelection",
                                           "permissions.cancelRequest(preferences)"}));
}

} // namespace
} // namespace tidewright
