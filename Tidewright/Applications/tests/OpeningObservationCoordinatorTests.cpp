/*
 * Unit tests that drive the opening coordinator with one fake desktop. The fake fills the
 * inventory role, both metadata roles and, unless a test turns it off, the signal. A manual
 * executor and manual clock control time, so work runs only through runUntilIdle and time moves
 * only through clock.advance. That lets the tests assert the exact instants of presence, inventory
 * and main-window reads. The facts are a member the coordinator's callback returns by copy, so a
 * test changes frontmost, generation, rules or operationAllowed between steps and calls
 * refreshFacts or sends a lifecycle event. Table-driven tests call fresh() for each case and stop
 * that case's coordinator at its end.
 */
#include "tidewright/applications/OpeningObservationCoordinator.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FakeOpeningDesktop.hpp"
#include "platform/concurrency/ManualClock.hpp"
#include "platform/concurrency/ManualExecutor.hpp"

namespace tidewright {
namespace {

using namespace std::chrono_literals;
using Coordinator = OpeningObservationCoordinator;
using testing::FakeOpeningDesktop;
using testing::FakeWindow;
using testing::frameOf;

const BundleID editorApp("org.example.Editor");
const BundleID viewerApp("org.example.Viewer");
// A ProcessID is bundle, pid and incarnation, as the reborn editor below shows by raising only the
// third field.
const ProcessID editor{editorApp, 42, 1};
const ProcessID viewer{viewerApp, 77, 2};

// The default frame of every fake window, 640 by 480 at (100, 80).
const DesktopFrame placed = frameOf(100, 80, 640, 480);

// Public: the cases of a table reach into it.
class CoordinatorTest : public ::testing::Test {
public:
    CoordinatorTest() { make(true); }

    // Passing nullptr as the signal leaves the coordinator with no window-created signal, which
    // the polling test needs. The facts lambda copies the member at each call, so later edits to
    // facts are seen.
    void make(bool withSignal) {
        coordinator = Coordinator::create(
            desktop, desktop, desktop, [this] { return facts; }, clock, withSignal ? desktop : nullptr, executor);
        coordinator->onCandidate = [this](const OpeningObservationProposal& proposal) {
            proposals.push_back(proposal);
        };
    }

    // A new desktop and coordinator for the next case of a table; the clock goes on.
    void fresh() {
        desktop = std::make_shared<FakeOpeningDesktop>(clock);
        make(true);
        proposals.clear();
    }

    // Runs an operation in a task of its own as far as the executor gets without the clock.
    template <class Body>
    void run(Body body) {
        // Work that waits on a timer goes on only when the clock is advanced later.
        auto task = platform::spawn(executor, std::move(body));
        executor.runUntilIdle();
    }
    void start(std::vector<ProcessID> processes) {
        run([c = coordinator, processes] { return c->start(processes); });
    }
    void receive(ApplicationLifecycle event, ContinuousInstant at) {
        run([c = coordinator, event, at] { return c->receive(event, at); });
    }
    // Stamps the event with the current manual time.
    void receive(ApplicationLifecycle event) { receive(std::move(event), clock.now()); }
    // result stays empty, and nullopt is returned, if complete is still waiting on the clock when
    // the executor goes idle.
    std::optional<bool> complete(const OpeningObservationProposal& proposal, DesktopFrame observed) {
        auto result = std::make_shared<std::optional<bool>>();
        auto task = platform::spawn(executor,
                                    [c = coordinator, proposal, observed, result,
                                     deadline = clock.now() + 2s]() -> platform::Async<> {
                                        *result = co_await c->complete(proposal, deadline, observed);
                                    });
        executor.runUntilIdle();
        return *result;
    }

    // The application's facts as the app model would give them: front, and the generation raised.
    void bringToFront(const std::optional<ProcessID>& process) {
        facts.frontmost = process;
        // The generation rises on every call, even when the same process is brought to the front
        // again.
        ++facts.generation;
    }

    // A launched, frontmost editor opens its first window: the window server lists it, then the
    // signal fires. Answers the one proposal.
    OpeningObservationProposal openFirstWindow() {
        start({});
        bringToFront(editor);
        receive(ApplicationLifecycle::launched(editor));
        // The window server lists the window first, and the signal fires 300 ms later. The
        // one-second advance covers that plus the settle pause.
        desktop->windows.push_back({501, editor.pid, placed});
        desktop->createWindowAt(editor.pid, clock.now() + 300ms);
        clock.advance(1s);
        EXPECT_EQ(proposals.size(), 1u);
        return proposals.empty()
                   ? OpeningObservationProposal{WindowID{editor, 0},   placed, OpeningCycleID{editor, 0},
                                                OpeningAction::center, 0,      clock.now()}
                   : proposals.back();
    }

    platform::ManualExecutor executor;
    platform::ManualClock clock{executor};
    std::shared_ptr<FakeOpeningDesktop> desktop = std::make_shared<FakeOpeningDesktop>(clock);
    // Operation allowed, generation 7, nothing in front, the editor maximized and the viewer
    // centered.
    OpeningObservationFacts facts{
        true, 7, std::nullopt, {{editorApp, OpeningAction::maximize}, {viewerApp, OpeningAction::center}}};
    std::shared_ptr<Coordinator> coordinator;
    std::vector<OpeningObservationProposal> proposals;
};

TEST_F(CoordinatorTest, ALaunchedApplicationsFirstWindowIsProposedOnceAfterTheSignalAndTheSettlePause) {
    start({});
    bringToFront(editor);
    const ContinuousInstant launchedAt = clock.now();
    receive(ApplicationLifecycle::launched(editor), launchedAt);

    // A launch is reported with its first window, so it counts as that window's signal: the first
    // pass runs after the settle pause. Here it finds no window yet, and the worker waits for the
    // signal.
    EXPECT_TRUE(desktop->presenceReads.empty()) << "no pass before the launch's settle pause";
    // The launch counts as the signal, so the first pass comes one settle pause (150 ms) after it.
    // It finds no window and waits up to one second for the signal.
    clock.advance(150ms);
    const ContinuousInstant firstPassAt = launchedAt + 150ms;
    ASSERT_EQ(desktop->presenceReads, std::vector{firstPassAt});
    ASSERT_EQ(desktop->waits.size(), 1u);
    EXPECT_EQ(desktop->waits[0].second, 1s);
    desktop->windows.push_back({501, editor.pid, placed});
    desktop->createWindowAt(editor.pid, firstPassAt + 300ms);

    // The signal fires 300 ms after the first pass, at firstPassAt + 300 ms; another 150 ms settle
    // pause puts the next pass at firstPassAt + 450 ms.
    clock.advance(300ms);
    EXPECT_EQ(desktop->presenceReads.size(), 1u) << "no pass before the settle pause";
    clock.advance(150ms);

    const ContinuousInstant passAt = firstPassAt + 450ms;
    // That pass reads presence and the inventory twice each and the main window once, all at one
    // instant because the fake answers without delay.
    EXPECT_EQ(desktop->presenceReads, (std::vector{firstPassAt, passAt, passAt}));
    EXPECT_EQ(desktop->inventoryReads, (std::vector{passAt, passAt}));
    EXPECT_EQ(desktop->mainReads, std::vector{passAt});
    // The pass's presence deadline is two seconds after it begins.
    EXPECT_EQ(desktop->presenceDeadlines.back(), passAt + 2s);
    ASSERT_EQ(proposals.size(), 1u);
    // The proposal carries the launch's cycle ordinal 1, the generation at the time and an expiry
    // ten seconds after the launch.
    const OpeningObservationProposal expected{WindowID{editor, 501},     placed,
                                              OpeningCycleID{editor, 1}, OpeningAction::maximize,
                                              facts.generation,          launchedAt + 10s};
    EXPECT_EQ(proposals[0], expected);
    EXPECT_EQ(coordinator->proposal(), expected);
    EXPECT_FALSE(coordinator->claimed());

    // The opportunity is used up: the worker ended and nothing more is read or proposed.
    EXPECT_FALSE(coordinator->hasWorker());
    EXPECT_FALSE(coordinator->active().has_value());
    EXPECT_FALSE(coordinator->state(editor)->opportunity.has_value());
    clock.advance(20s);
    EXPECT_EQ(proposals.size(), 1u);
    EXPECT_EQ(desktop->presenceReads.size(), 3u);
}

// The window a launch is reported with may still set its own size: the pass reads it once the
// settle pause after the launch is over, so the proposal carries the frame it settled at. A worker
// that starts later, on the activation, finds the pause over and reads at once.
TEST_F(CoordinatorTest, ALaunchsWindowIsReadOnceTheSettlePauseAfterTheLaunchIsOver) {
    const DesktopFrame resized = frameOf(100, 80, 900, 700);
    struct Case {
        ContinuousDuration resizedAfter; // the client's own resize, after the launch
        ContinuousDuration activatedAfter; // it comes to the front; 0 when it is in front at its launch
        ContinuousDuration passAfter;
    };
    // The pass comes 150 ms after the launch, even for a resize at 149 ms, so it sees the resized
    // frame. Activation at 40 ms still waits for that 150 ms. Activation at 400 ms starts the
    // worker after the pause, so it reads at once at 400 ms.
    const Case cases[] = {
        {0ms, 0ms, 150ms},   {10ms, 0ms, 150ms},  {50ms, 0ms, 150ms},
        {100ms, 0ms, 150ms}, {149ms, 0ms, 150ms}, {100ms, 40ms, 150ms},
        {100ms, 400ms, 400ms},
    };
    for (const Case& c : cases) {
        // The duration counts are nanoseconds, divided down to milliseconds for the trace.
        SCOPED_TRACE(std::to_string(c.resizedAfter.count() / 1000000) + " ms, activated after " +
                     std::to_string(c.activatedAfter.count() / 1000000) + " ms");
        fresh();
        start({});
        bringToFront(c.activatedAfter == 0ms ? std::optional(editor) : viewer);
        desktop->windows.push_back({501, editor.pid, placed});
        const ContinuousInstant launchedAt = clock.now();
        // Applies the client's own resize to window 501 at its offset after the launch.
        clock.startTimer(launchedAt + c.resizedAfter, [this, resized] { desktop->window(501).frame = resized; });
        receive(ApplicationLifecycle::launched(editor), launchedAt);
        if (c.activatedAfter != 0ms) {
            clock.advance(c.activatedAfter);
            bringToFront(editor);
            receive(ApplicationLifecycle::activated(editor));
        }
        clock.advance(1s);
        ASSERT_EQ(proposals.size(), 1u);
        EXPECT_EQ(desktop->presenceReads.front(), launchedAt + c.passAfter);
        EXPECT_EQ(proposals[0].expectedFrame, resized);
        clock.advance(20s);
        EXPECT_EQ(proposals.size(), 1u) << "one proposal a launch";
        coordinator->stop();
    }
}

// Ten seconds is the launch's whole lifetime. At 9999 ms the settle pause is long over, so the
// pass reads at once, 1 ms before the expiry, and still proposes. A ten-second-old launch in front
// opens nothing and takes no baseline; behind the front it takes a baseline.
TEST_F(CoordinatorTest, ALaunchTenSecondsOldOpensNothingAndOnlyABackgroundOneTakesABaseline) {
    struct Case {
        ContinuousDuration age;
        bool inFront;
        std::size_t proposals;
        OpeningBaseline baseline;
    };
    const Case cases[] = {
        {10s, true, 0, OpeningBaseline::unknown}, // no opportunity, no worker, and no baseline either
        {10s, false, 0, OpeningBaseline::hasWindows},
        {9999ms, true, 1, OpeningBaseline::hasWindows}, // seen by the pass
        {0s, true, 1, OpeningBaseline::hasWindows},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.age.count()) + " ns old, " + (c.inFront ? "in front" : "behind"));
        fresh();
        start({});
        bringToFront(c.inFront ? std::optional(editor) : viewer);
        desktop->windows.push_back({501, editor.pid, placed});
        // Launch instants lie in the past by the case's age, so the current time is launchedAt
        // plus age.
        const ContinuousInstant launchedAt = clock.now() - c.age;
        receive(ApplicationLifecycle::launched(editor), launchedAt);
        clock.advance(Coordinator::settlePause);
        EXPECT_EQ(proposals.size(), c.proposals);
        EXPECT_EQ(coordinator->state(editor)->ordinal, c.proposals);
        EXPECT_EQ(coordinator->state(editor)->ledger.baseline(), c.baseline);
        if (!proposals.empty()) {
            EXPECT_EQ(proposals[0].expiresAt, launchedAt + 10s);
        }
        coordinator->stop();
    }
}

TEST_F(CoordinatorTest, WindowsOpenBeforeTheOpportunityNeverCountAsNew) {
    struct Case {
        const char* name;
        // The fields are token, pid, frame, layer and onscreen; hidden and shown differ only in
        // onscreen.
        std::vector<FakeWindow> before; // none on screen, so the baseline is "no windows"
        std::vector<FakeWindow> after;  // one on screen
        std::optional<std::uint64_t> proposed;
    };
    const auto hidden = [](std::uint64_t token) {
        return FakeWindow{token, editor.pid, placed, 0, false};
    };
    const auto shown = [](std::uint64_t token) {
        return FakeWindow{token, editor.pid, placed, 0, true};
    };
    // A token already seen off screen is never new, whatever its order in the list. Only token 9,
    // absent from the baseline, is proposed.
    const Case cases[] = {
        {"its one window shown again", {hidden(1)}, {shown(1)}, std::nullopt},
        {"several windows, listed in another order",
         {hidden(1), hidden(2), hidden(3)},
         {hidden(3), shown(2), hidden(1)},
         std::nullopt},
        {"a new window among them", {hidden(1), hidden(2)}, {hidden(2), shown(9), hidden(1)}, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        desktop->windows = c.before;
        // Start with the editor running takes the baseline from the hidden windows, which counts
        // as no windows.
        start({editor});
        ASSERT_EQ(coordinator->state(editor)->ledger.baseline(), OpeningBaseline::noWindows);

        desktop->windows = c.after;
        bringToFront(editor);
        receive(ApplicationLifecycle::activated(editor));
        clock.advance(1s);
        EXPECT_EQ(coordinator->state(editor)->ordinal, 1u) << "the activation opened an opportunity";
        if (c.proposed) {
            ASSERT_EQ(proposals.size(), 1u);
            EXPECT_EQ(proposals[0].candidateID, (WindowID{editor, *c.proposed}));
        } else {
            EXPECT_TRUE(proposals.empty());
        }
        EXPECT_FALSE(coordinator->hasWorker());
        coordinator->stop();
    }
}

TEST_F(CoordinatorTest, AProposalIsClaimedOnceAndCompletedOnlyAtTheInventorysFrame) {
    const OpeningObservationProposal proposal = openFirstWindow();
    EXPECT_TRUE(coordinator->claim(proposal));
    EXPECT_FALSE(coordinator->claim(proposal));

    // Confirmation keeps the proposal. A later completion at a frame one pixel taller fails and
    // drops it, and with nothing left every completion fails.
    EXPECT_EQ(complete(proposal, placed), std::optional(true));
    EXPECT_EQ(coordinator->proposal(), proposal) << "a confirmed proposal stays";
    EXPECT_TRUE(coordinator->claimed());

    EXPECT_EQ(complete(proposal, frameOf(100, 80, 640, 481)), std::optional(false));
    EXPECT_FALSE(coordinator->proposal().has_value());
    EXPECT_EQ(complete(proposal, placed), std::optional(false)) << "nothing left to confirm";
}

TEST_F(CoordinatorTest, CompleteFailsWhenTheWindowMovedOrAnotherAppearedMeanwhile) {
    struct Case {
        const char* name;
        std::function<void(FakeOpeningDesktop&)> change;
    };
    // Each change comes after the claim and before completion at the proposed frame. Every one
    // makes completion fail and drops the proposal.
    const Case cases[] = {
        {"the window server shows it elsewhere",
         [](FakeOpeningDesktop& d) {
             d.window(501).frame = frameOf(0, 0, 640, 480);
         }},
        {"a second window",
         [](FakeOpeningDesktop& d) {
             d.windows.push_back({502, editor.pid, placed});
         }},
        {"the window closed",
         [](FakeOpeningDesktop& d) {
             d.remove(501);
         }},
        {"no inventory",
         [](FakeOpeningDesktop& d) {
             d.inventoryUnavailable = true;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        const OpeningObservationProposal proposal = openFirstWindow();
        ASSERT_TRUE(coordinator->claim(proposal));
        c.change(*desktop);
        EXPECT_EQ(complete(proposal, placed), std::optional(false));
        EXPECT_FALSE(coordinator->proposal().has_value());
        coordinator->stop();
    }
}

TEST_F(CoordinatorTest, AClaimIsRefusedOnceTheProposalNoLongerHolds) {
    struct Case {
        const char* name;
        std::function<void(CoordinatorTest&)> change;
        std::function<OpeningObservationProposal(OpeningObservationProposal)> offered;
    };
    const auto same = [](OpeningObservationProposal p) {
        return p;
    };
    // The proposal expires ten seconds after the launch, and openFirstWindow has already used one
    // second, so advancing ten more puts it past expiry. The last case offers a copy that differs
    // only by 1 ns in expiry, and the claim still refuses it.
    const Case cases[] = {
        {"expired", [](CoordinatorTest& t) { t.clock.advance(10s); }, same},
        {"another application in front", [](CoordinatorTest& t) { t.facts.frontmost = viewer; }, same},
        {"a new generation", [](CoordinatorTest& t) { ++t.facts.generation; }, same},
        {"the rule changed",
         [](CoordinatorTest& t) { t.facts.rules.insert_or_assign(editorApp, OpeningAction::center); }, same},
        {"operation not allowed", [](CoordinatorTest& t) { t.facts.operationAllowed = false; }, same},
        {"stopped", [](CoordinatorTest& t) { t.coordinator->stop(); }, same},
        {"another expiry", [](CoordinatorTest&) {},
         [](OpeningObservationProposal p) {
             p.expiresAt += 1ns;
             return p;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        // Facts outlive fresh(), so an earlier case's change to the permission or rule is undone
        // here. openFirstWindow resets the front and the generation itself.
        facts.operationAllowed = true;
        facts.rules.insert_or_assign(editorApp, OpeningAction::maximize);
        const OpeningObservationProposal proposal = openFirstWindow();
        c.change(*this);
        EXPECT_FALSE(coordinator->claim(c.offered(proposal)));
        coordinator->stop();
    }
}

TEST_F(CoordinatorTest, TheGeometryLoopWaitsForTheMainWindowAndTheInventoryToAgree) {
    start({});
    bringToFront(editor);
    desktop->windows.push_back({501, editor.pid, placed});
    desktop->mainDelay = 100ms;
    desktop->presenceDelay = 10ms;
    // Until 500 ms after the launch the main window reports a height of 400 against the
    // inventory's 480. Once the override is cleared, they agree at placed.
    desktop->mainAnswer = frameOf(100, 80, 640, 400); // the client is still resizing itself
    const ContinuousInstant launchedAt = clock.now();
    clock.startTimer(launchedAt + 500ms, [this] { desktop->mainAnswer.reset(); });
    receive(ApplicationLifecycle::launched(editor), launchedAt);
    clock.advance(2s);

    ASSERT_EQ(proposals.size(), 1u);
    EXPECT_EQ(proposals[0].expectedFrame, placed);
    // More than two main reads shows the loop retried while the frames disagreed.
    EXPECT_GT(desktop->mainReads.size(), 2u);
    // Only the first try reads presence between the main window and the inventory.
    EXPECT_EQ(desktop->presenceReads.size(), desktop->mainReads.size() + 1);
}

TEST_F(CoordinatorTest, FramesThatNeverAgreeEndThePassAtItsDeadlineWithoutAProposal) {
    start({});
    bringToFront(editor);
    desktop->windows.push_back({501, editor.pid, placed});
    desktop->mainDelay = 100ms;
    desktop->mainAnswer = frameOf(100, 80, 640, 400);
    const ContinuousInstant launchedAt = clock.now();
    receive(ApplicationLifecycle::launched(editor), launchedAt);
    clock.advance(15s);

    EXPECT_TRUE(proposals.empty());
    ASSERT_FALSE(desktop->mainReads.empty());
    // The pass starts one settle pause after the launch, and its last main read falls before that
    // start plus two seconds.
    EXPECT_LT(desktop->mainReads.back(), launchedAt + Coordinator::settlePause + 2s);
    EXPECT_FALSE(coordinator->hasWorker());
    EXPECT_FALSE(coordinator->state(editor)->opportunity.has_value());
}

TEST_F(CoordinatorTest, PassesThatCannotProposeEndTheOpportunity) {
    struct Case {
        const char* name;
        std::function<void(FakeOpeningDesktop&)> setUp;
        OpeningBaseline baseline;
    };
    // Every case allows one pass only, ends the opportunity with no proposal, and leaves the
    // baseline shown beside it.
    const Case cases[] = {
        {"several windows", [](FakeOpeningDesktop& d) { d.presenceAnswer = OpeningWindowPresence::several; },
         OpeningBaseline::unknown},
        {"presence unknown", [](FakeOpeningDesktop& d) { d.presenceAnswer = OpeningWindowPresence::unknown; },
         OpeningBaseline::unknown},
        {"no main window", [](FakeOpeningDesktop& d) { d.mainAnswer = std::optional<DesktopFrame>(); },
         OpeningBaseline::hasWindows},
        {"no inventory", [](FakeOpeningDesktop& d) { d.inventoryUnavailable = true; },
         OpeningBaseline::unknown},
        {"a window off the normal layer",
         [](FakeOpeningDesktop& d) {
             d.windows[0].layer = 3;
             d.presenceAnswer = OpeningWindowPresence::one;
         },
         OpeningBaseline::hasWindows},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        start({});
        bringToFront(editor);
        desktop->windows.push_back({501, editor.pid, placed});
        c.setUp(*desktop);
        receive(ApplicationLifecycle::launched(editor));
        clock.advance(11s);
        EXPECT_TRUE(proposals.empty());
        EXPECT_EQ(desktop->presenceReads.front(), desktop->presenceReads.back()) << "one pass only";
        EXPECT_FALSE(coordinator->hasWorker());
        EXPECT_FALSE(coordinator->state(editor)->opportunity.has_value());
        EXPECT_EQ(coordinator->state(editor)->ledger.baseline(), c.baseline);
        coordinator->stop();
    }
}

TEST_F(CoordinatorTest, WithoutASignalTheWorkerPollsUntilTheOpportunityEnds) {
    make(false);
    start({});
    bringToFront(editor);
    const ContinuousInstant launchedAt = clock.now();
    receive(ApplicationLifecycle::launched(editor), launchedAt);
    clock.advance(400ms);
    const ContinuousInstant settled = launchedAt + 150ms;
    // Without a signal the worker polls presence every 100 ms from the end of the settle pause.
    EXPECT_EQ(desktop->presenceReads, (std::vector{settled, settled + 100ms, settled + 200ms}));

    clock.advance(20s);
    // Reads fall at 0.15, 0.25 and so on up to 9.95 s: (9.95 − 0.15) / 0.1 + 1 = 99. The read due
    // at 10.05 s is past the ten-second expiry.
    EXPECT_EQ(desktop->presenceReads.size(), 99u) << "one read every 0.1 s from 0.15 s until 10 s";
    EXPECT_LT(desktop->presenceReads.back(), launchedAt + 10s);
    EXPECT_FALSE(coordinator->hasWorker());
    EXPECT_FALSE(coordinator->state(editor)->opportunity.has_value());
}

TEST_F(CoordinatorTest, WithASignalThatNeverFiresTheWorkerWaitsASecondBetweenPasses) {
    start({});
    bringToFront(editor);
    const ContinuousInstant launchedAt = clock.now();
    receive(ApplicationLifecycle::launched(editor), launchedAt);
    clock.advance(20s);
    ASSERT_EQ(desktop->presenceReads.size(), 10u);
    for (std::size_t i = 0; i < desktop->presenceReads.size(); ++i) {
        // Reads come at 0.15 s plus whole seconds, 0.15 through 9.15 s, giving ten reads. The
        // next, at 10.15 s, is past expiry.
        EXPECT_EQ(desktop->presenceReads[i], launchedAt + Coordinator::settlePause + i * 1s);
    }
    EXPECT_GE(desktop->cancels, 1) << "the worker's end lets go of the watched process";
}

TEST_F(CoordinatorTest, ALaunchInTheBackgroundWaitsForItsActivation) {
    start({});
    bringToFront(viewer);
    const ContinuousInstant launchedAt = clock.now();
    receive(ApplicationLifecycle::launched(editor), launchedAt);
    EXPECT_TRUE(coordinator->state(editor)->opportunity.has_value());
    EXPECT_FALSE(coordinator->hasWorker());
    // A background launch keeps its opportunity open but starts no worker and reads no baseline.
    EXPECT_TRUE(desktop->inventoryReads.empty()) << "no baseline while the opportunity is open";

    desktop->windows.push_back({501, editor.pid, placed});
    clock.advance(3s);
    bringToFront(editor);
    // The launch's settle pause is long over, so the activation's pass runs at once, without the
    // clock. Expiry still counts from the launch, not from the activation.
    receive(ApplicationLifecycle::activated(editor));
    ASSERT_EQ(proposals.size(), 1u);
    EXPECT_EQ(proposals[0].expiresAt, launchedAt + 10s);
    EXPECT_EQ(proposals[0].cycle, (OpeningCycleID{editor, 1}));
}

TEST_F(CoordinatorTest, LaunchesReplaceEarlierIncarnationsAndIgnoreRepeats) {
    start({});
    bringToFront(viewer);
    receive(ApplicationLifecycle::launched(editor));
    const Coordinator::Token identity = coordinator->state(editor)->identity;
    receive(ApplicationLifecycle::launched(editor));
    // A launch of the very same ProcessID leaves identity and ordinal unchanged.
    EXPECT_EQ(coordinator->state(editor)->identity, identity) << "the same process again changes nothing";
    EXPECT_EQ(coordinator->state(editor)->ordinal, 1u);

    const ProcessID reborn{editorApp, editor.pid, editor.incarnation + 1};
    // A higher incarnation on the same pid replaces the earlier state.
    receive(ApplicationLifecycle::launched(reborn));
    EXPECT_EQ(coordinator->state(editor), nullptr);
    ASSERT_NE(coordinator->state(reborn), nullptr);

    // An application without a rule on the same pid: no state, and the old one is gone.
    const ProcessID other{BundleID("org.example.Other"), editor.pid, editor.incarnation + 2};
    // A launch on that pid by an application without a rule drops the old state and creates none.
    receive(ApplicationLifecycle::launched(other));
    EXPECT_EQ(coordinator->state(reborn), nullptr);
    EXPECT_EQ(coordinator->state(other), nullptr);
}

TEST_F(CoordinatorTest, AnActivationOpensAnOpportunityOnlyFromABaselineWithoutWindows) {
    start({});
    bringToFront(editor);
    receive(ApplicationLifecycle::activated(editor));
    ASSERT_NE(coordinator->state(editor), nullptr);
    EXPECT_EQ(coordinator->state(editor)->ordinal, 0u) << "a first activation only takes a baseline";
    EXPECT_EQ(coordinator->state(editor)->ledger.baseline(), OpeningBaseline::noWindows);

    desktop->windows.push_back({501, editor.pid, placed});
    bringToFront(editor);
    // Window 501 appeared after a no-window baseline, so this activation opens an opportunity and
    // proposes at once.
    receive(ApplicationLifecycle::activated(editor));
    ASSERT_EQ(proposals.size(), 1u);
    EXPECT_EQ(proposals[0].cycle.ordinal, 1u);

    // Now the application has a window: leaving and coming back opens nothing.
    bringToFront(viewer);
    receive(ApplicationLifecycle::deactivated(editor));
    EXPECT_EQ(coordinator->state(editor)->ledger.baseline(), OpeningBaseline::hasWindows);
    bringToFront(editor);
    receive(ApplicationLifecycle::activated(editor));
    EXPECT_EQ(coordinator->state(editor)->ordinal, 1u);
    EXPECT_FALSE(coordinator->hasWorker());
    EXPECT_EQ(proposals.size(), 1u);
}

TEST_F(CoordinatorTest, AnOpportunityThatCannotOpenLeavesTheOrdinalAlone) {
    struct Case {
        const char* name;
        std::function<void(OpeningObservationFacts&)> change;
    };
    const Case cases[] = {
        {"operation not allowed",
         [](OpeningObservationFacts& f) {
             f.operationAllowed = false;
         }},
        {"rule removed",
         [](OpeningObservationFacts& f) {
             f.rules.erase(editorApp);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        start({});
        // Activating the editor while the facts put the viewer in front only creates its state and
        // a no-window baseline.
        facts = {true, 7, viewer, {{editorApp, OpeningAction::maximize}}};
        receive(ApplicationLifecycle::activated(editor)); // a state, with a baseline of no windows
        ASSERT_EQ(coordinator->state(editor)->ledger.baseline(), OpeningBaseline::noWindows);
        c.change(facts);
        // With the permission or rule gone, this activation opens no opportunity and the ordinal
        // stays 0.
        receive(ApplicationLifecycle::activated(editor));
        ASSERT_NE(coordinator->state(editor), nullptr);
        EXPECT_EQ(coordinator->state(editor)->ordinal, 0u);
        coordinator->stop();
    }
}

TEST_F(CoordinatorTest, DeactivatingTheActiveProcessResetsAndTakesANewBaseline) {
    start({});
    bringToFront(editor);
    receive(ApplicationLifecycle::launched(editor));
    ASSERT_TRUE(coordinator->hasWorker());
    const std::uint64_t serial = coordinator->serial();

    desktop->windows.push_back({501, editor.pid, placed});
    bringToFront(viewer);
    // Deactivating the active process ends its worker, raises the serial and re-reads the
    // baseline, which now knows 501.
    receive(ApplicationLifecycle::deactivated(editor));
    EXPECT_FALSE(coordinator->hasWorker());
    EXPECT_GT(coordinator->serial(), serial);
    EXPECT_FALSE(coordinator->state(editor)->opportunity.has_value());
    EXPECT_EQ(coordinator->state(editor)->ledger.baseline(), OpeningBaseline::hasWindows);
    EXPECT_TRUE(coordinator->state(editor)->ledger.known().contains(WindowID{editor, 501}));
    clock.advance(11s);
    EXPECT_TRUE(proposals.empty());

    // Termination removes the process's state.
    receive(ApplicationLifecycle::terminated(editor));
    EXPECT_EQ(coordinator->state(editor), nullptr);
}

TEST_F(CoordinatorTest, ANewGenerationWhileAPassReadsDropsThePassButItsWindowsBecomeKnown) {
    start({});
    bringToFront(editor);
    desktop->windows.push_back({501, editor.pid, placed});
    desktop->inventoryDelay = 100ms;
    receive(ApplicationLifecycle::launched(editor));
    // The inventory read takes 100 ms, so after the settle pause the pass is still waiting on it.
    clock.advance(Coordinator::settlePause);
    ASSERT_EQ(desktop->inventoryReads.size(), 1u) << "the first pass is reading the inventory";

    ++facts.generation; // say, the preferences changed
    // The new generation ends the worker at once. The late inventory answer proposes nothing, but
    // still adds 501 to the ledger.
    coordinator->refreshFacts();
    EXPECT_FALSE(coordinator->hasWorker());
    clock.advance(200ms);
    EXPECT_TRUE(proposals.empty());
    EXPECT_TRUE(coordinator->state(editor)->ledger.known().contains(WindowID{editor, 501}))
        << "a late inventory still teaches the ledger its windows";
    EXPECT_FALSE(coordinator->state(editor)->opportunity.has_value());
}

TEST_F(CoordinatorTest, AnOldWorkersExitLeavesTheNewerWorkerAlone) {
    start({});
    bringToFront(editor);
    desktop->windows.push_back({501, editor.pid, placed});
    desktop->windows.push_back({601, viewer.pid, placed});
    // The 100 ms presence delay keeps the editor's pass waiting when the viewer's launch arrives.
    desktop->presenceDelay = 100ms;
    receive(ApplicationLifecycle::launched(editor));
    clock.advance(Coordinator::settlePause);
    ASSERT_EQ(desktop->presenceReads.size(), 1u);

    // The viewer comes to the front while the editor's pass awaits its presence read.
    bringToFront(viewer);
    // The viewer's launch takes over as the active opportunity and clears the editor's. The
    // editor's pass returning later must not disturb it.
    receive(ApplicationLifecycle::launched(viewer));
    ASSERT_TRUE(coordinator->active().has_value());
    EXPECT_EQ(coordinator->active()->process, viewer);
    EXPECT_FALSE(coordinator->state(editor)->opportunity.has_value());

    clock.advance(1s);
    ASSERT_EQ(proposals.size(), 1u);
    EXPECT_EQ(proposals[0].candidateID, (WindowID{viewer, 601}));
    EXPECT_EQ(proposals[0].action, OpeningAction::center);
}

TEST_F(CoordinatorTest, AStaleBaselineMarksItsWindowsKnownWithoutSettingTheBaseline) {
    start({});
    bringToFront(viewer);
    desktop->windows.push_back({501, editor.pid, placed});
    desktop->inventoryDelay = 100ms;
    // With the viewer in front, the activation only reads a baseline, which takes 100 ms.
    receive(ApplicationLifecycle::activated(editor)); // a state and a baseline read
    // Raising the generation before that read lands leaves the baseline unknown, yet 501 still
    // becomes known.
    ++facts.generation;
    clock.advance(200ms);
    EXPECT_EQ(coordinator->state(editor)->ledger.baseline(), OpeningBaseline::unknown);
    EXPECT_TRUE(coordinator->state(editor)->ledger.known().contains(WindowID{editor, 501}));
}

TEST_F(CoordinatorTest, ARestartDropsEverythingBegunBefore) {
    desktop->windows.push_back({501, editor.pid, placed});
    desktop->inventoryDelay = 100ms;
    facts.frontmost = viewer;
    start({editor});
    const auto firstState = coordinator->state(editor)->identity;
    // Stopping drops all state. The baseline read still in flight then lands nowhere.
    coordinator->stop();
    EXPECT_EQ(coordinator->state(editor), nullptr);
    clock.advance(200ms);
    EXPECT_EQ(coordinator->state(editor), nullptr) << "the old baseline lands nowhere";

    desktop->windows.clear();
    // The restarted coordinator gets a new identity, and its empty desktop gives a baseline with
    // no windows and nothing known from the first read.
    start({editor});
    clock.advance(200ms);
    ASSERT_NE(coordinator->state(editor), nullptr);
    EXPECT_NE(coordinator->state(editor)->identity, firstState);
    EXPECT_EQ(coordinator->state(editor)->ledger.baseline(), OpeningBaseline::noWindows);
    EXPECT_TRUE(coordinator->state(editor)->ledger.known().empty());
}

TEST_F(CoordinatorTest, StartAndTrackTakeABaselineOfEveryProcessWithARule) {
    const ProcessID unruled{BundleID("org.example.Other"), 90, 3};
    desktop->windows = {
        {501, editor.pid, placed}, {601, viewer.pid, placed, 0, false}, {901, unruled.pid, placed}};
    start({editor, viewer, unruled});
    // Start reads the inventory once for all processes. Only processes with a rule get state, and
    // the viewer's off-screen window counts as no windows.
    EXPECT_EQ(desktop->inventoryReads.size(), 1u) << "one inventory for all";
    EXPECT_EQ(coordinator->state(editor)->ledger.baseline(), OpeningBaseline::hasWindows);
    EXPECT_EQ(coordinator->state(viewer)->ledger.baseline(), OpeningBaseline::noWindows);
    EXPECT_EQ(coordinator->state(unruled), nullptr);

    // A rule added later: track gives the process its state and baseline.
    facts.rules.insert_or_assign(unruled.app, OpeningAction::center);
    // track gives a process whose rule was added later its state, taking a baseline that sees
    // window 901.
    run([c = coordinator, unruled] { return c->track({unruled}); });
    ASSERT_NE(coordinator->state(unruled), nullptr);
    EXPECT_EQ(coordinator->state(unruled)->ledger.baseline(), OpeningBaseline::hasWindows);
}

TEST_F(CoordinatorTest, FactsThatNoLongerAllowAnOpportunityClearIt) {
    struct Case {
        const char* name;
        std::function<void(CoordinatorTest&)> change;
    };
    const Case cases[] = {
        {"the rule's action changed",
         [](CoordinatorTest& t) {
             t.facts.rules.insert_or_assign(editorApp, OpeningAction::center);
         }},
        {"the rule was removed",
         [](CoordinatorTest& t) {
             t.facts.rules.erase(editorApp);
         }},
        {"operation not allowed",
         [](CoordinatorTest& t) {
             t.facts.operationAllowed = false;
         }},
        {"the opportunity ran out",
         [](CoordinatorTest& t) {
             // Ten seconds is the launch's whole lifetime, so the refresh finds the opportunity
             // expired.
             t.clock.advance(10s);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        facts = {true, 7, viewer, {{editorApp, OpeningAction::maximize}}};
        start({});
        // With the viewer in front, the launch's opportunity stays open with no worker. Each
        // change below, followed by a refresh, clears it.
        receive(ApplicationLifecycle::launched(editor)); // in the background: the opportunity waits
        ASSERT_TRUE(coordinator->state(editor)->opportunity.has_value());
        c.change(*this);
        coordinator->refreshFacts();
        EXPECT_FALSE(coordinator->state(editor)->opportunity.has_value());
        coordinator->stop();
    }
}

TEST_F(CoordinatorTest, ARefreshDropsAProposalTheFactsNoLongerAccept) {
    const OpeningObservationProposal proposal = openFirstWindow();
    // Refreshing with unchanged facts keeps the proposal. Bringing another process to the front
    // makes the next refresh drop it.
    coordinator->refreshFacts();
    EXPECT_EQ(coordinator->proposal(), proposal);
    bringToFront(viewer);
    coordinator->refreshFacts();
    EXPECT_FALSE(coordinator->proposal().has_value());
}

TEST_F(CoordinatorTest, TheWorkerEndsWithTheCoordinator) {
    start({});
    bringToFront(editor);
    receive(ApplicationLifecycle::launched(editor));
    clock.advance(Coordinator::settlePause);
    ASSERT_TRUE(coordinator->hasWorker());
    std::weak_ptr<Coordinator> weak = coordinator;
    // Resetting the only owning pointer destroys the coordinator even with its worker mid-wait, so
    // the worker does not keep it alive. After that, no further pass reads presence.
    coordinator.reset();
    EXPECT_TRUE(weak.expired());
    clock.advance(11s);
    EXPECT_EQ(desktop->presenceReads.size(), 1u);
}

} // namespace
} // namespace tidewright
