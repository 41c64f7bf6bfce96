// The wait that holds the desktop's looks and the tray icon back until the hot keys settle, over the
// app model's fakes, a manual clock and a manual executor: which decisions count as settled, a start
// that settles gets its looks without the fallback, one that does not gets them after it, and a
// quit ends the wait without them.

#include "tidewright/program/LooksWait.hpp"

#include "AppHarness.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tidewright {
namespace {

using namespace fakes;
using namespace std::chrono_literals;
using Causes = std::vector<LooksWait::Cause>;

constexpr platform::ContinuousDuration fallback = 2s;

const ShortcutSet allSix(allFixedShortcuts.begin(), allFixedShortcuts.end());

ShortcutSet without(FixedShortcut shortcut) {
    ShortcutSet set = allSix;
    set.erase(shortcut);
    return set;
}

TEST(LooksWait, TheKeysHaveSettledOnceNoneIsLeftToComeOrNoneIsWantedForGood) {
    const WindowPermissions denied{PermissionState::denied}, unknown{PermissionState::unknown};
    const struct {
        const char* name;
        AppDecision decision;
        bool settled;
    } cases[] = {
        {"running, every key held", {FunctioningState::running(), allSix, allSix, {}, true}, true},
        {"running, every key held or refused",
         {FunctioningState::running(), allSix, without(FixedShortcut::d), {FixedShortcut::d}, true},
         true},
        {"running, every key refused", {FunctioningState::running(), allSix, {}, allSix, true}, true},
        {"running, one key to come",
         {FunctioningState::running(), allSix, without(FixedShortcut::d), {}, true},
         false},
        {"running, every key to come", {FunctioningState::running(), allSix, {}, {}, true}, false},
        {"permission refused", {FunctioningState::needsPermissions(denied), {}, {}, {}, false}, true},
        {"permission not read yet", {FunctioningState::needsPermissions(unknown), {}, {}, {}, false}, false},
        {"off", {FunctioningState::off(), {}, {}, {}, false}, true},
        {"no preferences", {FunctioningState::needsPreferences(), {}, {}, {}, false}, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LooksWait::keysSettled(c.decision), c.settled) << c.name;
    }
}

// A start over the fakes with the wait following it, as the program's launch does.
struct Start {
    explicit Start(PreferenceSummary summary) : h(std::move(summary)) {}

    void follow() { wait.follow(h.model); }

    Harness h;
    std::vector<LooksWait::Cause> looks; // each run of ready
    LooksWait wait{h.clock, h.executor, fallback, [this](LooksWait::Cause cause) {
                       looks.push_back(cause);
                   }};
};

TEST(LooksWait, AStartWhoseKeysSettleGetsItsLooksOnTheNextTurnWithoutTheFallback) {
    const struct {
        const char* name;
        PreferenceSummary summary;
        PermissionState permission;
        ShortcutSet heldElsewhere;
    } cases[] = {
        {"every key held", switchSummary(true), PermissionState::granted, {}},
        {"a key held by another program", switchSummary(true), PermissionState::granted, {FixedShortcut::c}},
        {"permission refused", switchSummary(true), PermissionState::denied, {}},
        // Decided so before the start too: the start's decision is the same and tells nobody.
        {"switched off", switchSummary(false), PermissionState::granted, {}},
        {"no preferences", unavailableSummary(), PermissionState::granted, {}},
    };
    for (const auto& c : cases) {
        Start start(c.summary);
        start.h.hotkeys->refused = {c.heldElsewhere.begin(), c.heldElsewhere.end()};
        start.h.startWith(c.permission);
        start.follow();
        EXPECT_EQ(start.looks, Causes{}) << c.name << ": not inside the start";
        start.h.executor.runUntilIdle();
        EXPECT_EQ(start.looks, Causes{LooksWait::Cause::keysSettled}) << c.name;
        EXPECT_FALSE(start.wait.waiting()) << c.name;
        EXPECT_EQ(start.h.clock.pendingTimers(), 0u) << c.name << ": the fallback is stopped";
        start.h.clock.advance(fallback);
        start.h.preferences->change(switchSummary(true));
        start.h.executor.runUntilIdle();
        EXPECT_EQ(start.looks.size(), 1u) << c.name << ": once";
    }
}

TEST(LooksWait, KeysThatSettleLaterBringTheLooksThenAndOnesThatNeverDoAfterTheFallback) {
    {
        Start start(switchSummary(true));
        start.h.model->start(); // the permission read still runs
        start.follow();
        start.h.executor.runUntilIdle();
        start.h.clock.advance(fallback / 2);
        EXPECT_EQ(start.looks, Causes{}) << "the keys are still to come";
        start.h.permissions->complete(PermissionState::granted);
        EXPECT_EQ(start.looks, Causes{}) << "not inside the model's notification";
        start.h.executor.runUntilIdle();
        EXPECT_EQ(start.looks, Causes{LooksWait::Cause::keysSettled});
    }
    {
        Start start(switchSummary(true));
        start.h.model->start();
        start.follow();
        start.h.executor.runUntilIdle();
        start.h.clock.advance(fallback - 1ns);
        EXPECT_EQ(start.looks, Causes{});
        start.h.clock.advance(1ns);
        EXPECT_EQ(start.looks, Causes{LooksWait::Cause::fallback});
        start.h.permissions->complete(PermissionState::granted);
        start.h.executor.runUntilIdle();
        EXPECT_EQ(start.looks.size(), 1u) << "once";
    }
}

// A quit within the first seconds: the loop runs on while the program drains, and nothing of the
// wait may set up the looks then.
TEST(LooksWait, EndingTheWaitLeavesTheLooksUnsetWhateverCameNext) {
    const struct {
        const char* name;
        std::function<void(Start&)> beforeTheEnd;
        std::function<void(Start&)> afterTheEnd;
    } cases[] = {
        {"the fallback passes", [](Start&) {},
         [](Start& s) {
             s.h.clock.advance(fallback);
         }},
        {"the keys settle", [](Start&) {},
         [](Start& s) {
             s.h.permissions->complete(PermissionState::granted);
         }},
        {"the keys settled, the looks asked for",
         [](Start& s) { s.h.permissions->complete(PermissionState::granted); },
         [](Start&) {
         }},
    };
    for (const auto& c : cases) {
        Start start(switchSummary(true));
        start.h.model->start();
        start.follow();
        c.beforeTheEnd(start);
        start.wait.end();
        c.afterTheEnd(start);
        start.h.executor.runUntilIdle();
        start.h.clock.advance(fallback);
        EXPECT_EQ(start.looks, Causes{}) << c.name;
        EXPECT_FALSE(start.wait.waiting()) << c.name;
        EXPECT_EQ(start.h.clock.pendingTimers(), 0u) << c.name;
    }
}

} // namespace
} // namespace tidewright
