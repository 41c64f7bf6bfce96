// The hot-key service and the registrar over the in-memory platform backend: what is bound with
// which key code, modifiers and identifier, how the screen reader withdraws everything, and which
// presses get through.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

#include "platform/hotkeys/FakeHotkeyBackend.hpp"
#include "tidewright/windowcontrol/CarbonHotkeyRegistrar.hpp"
#include "tidewright/windowcontrol/HotkeyService.hpp"

#include "HotkeyTestSupport.hpp"

namespace tidewright {
namespace {

using platform::EventHotKeyID;
using platform::FakeHotkeyBackend;
using Call = FakeHotkeyBackend::Call;
using Kind = FakeHotkeyBackend::Call::Kind;
using Registrations = HotkeyService::Registrations;

// Signature carried by every hot-key identifier the registrar binds; a press whose identifier has
// any other signature is answered as not the registrar's (the foreign-signature case below).
constexpr platform::FourCharCode tide = platform::fourCharCode("TIDE");
// The desired set that asks for all fixed shortcuts at once, as most tests pass to apply.
const std::unordered_set<FixedShortcut> everyShortcut(allFixedShortcuts.begin(), allFixedShortcuts.end());

// Builds the registrations map the service should report when every fixed shortcut stands in the
// same state, so a whole-map comparison with registrations() checks all six entries.
Registrations allAs(ShortcutRegistration state) {
    Registrations result;
    for (FixedShortcut shortcut : allFixedShortcuts) {
        result[shortcut] = state;
    }
    return result;
}

// The bindings the backend should hold after applying every shortcut, in the order they were
// registered. Identifiers run 1 to 6 in the order of allFixedShortcuts; the tests below rely on 1
// being left, 3 up, 4 d, 5 down and 6 c.
std::vector<FakeHotkeyBackend::HotKey> sixHotKeys() {
    return {{123, 0x1800, {tide, 1}}, {124, 0x1800, {tide, 2}}, {126, 0x1800, {tide, 3}},
            {2, 0x1800, {tide, 4}},   {125, 0x1800, {tide, 5}}, {8, 0x1800, {tide, 6}}};
}

// One service over a registrar on the in-memory backend and a fake screen-reader source; presses
// and changes record what the two hooks receive, so each test can count them.
class HotkeyServiceTest : public ::testing::Test {
protected:
    HotkeyServiceTest() {
        auto registrar = std::make_shared<CarbonHotkeyRegistrar>(backend);
        auto source = std::make_shared<FakeVoiceOver>();
        // Kept as a raw pointer because the service takes shared ownership of the source; it stays
        // valid while service lives.
        voiceOver = source.get();
        service = HotkeyService::make(registrar, source);
        service->onShortcut = [this](FixedShortcut shortcut) {
            presses.push_back(shortcut);
        };
        service->onChange = [this] {
            ++changes;
        };
    }

    // Sets the reader state and then reports it. Both steps are needed: a report without a change
    // does nothing, and a change without a report is never seen.
    void turnVoiceOver(bool on) {
        voiceOver->enabled = on;
        voiceOver->report();
    }

    FakeHotkeyBackend backend;
    FakeVoiceOver* voiceOver = nullptr;
    std::shared_ptr<HotkeyService> service;
    std::vector<FixedShortcut> presses;
    int changes = 0;
};

// The first backend call is installEventHandler, so the handler exists before any hot key is
// bound. The first apply starts the reader source exactly once.
TEST_F(HotkeyServiceTest, RegistersTheSixHotKeysInOrderWithOneHandler) {
    service->apply(everyShortcut);

    EXPECT_EQ(backend.hotKeys(), sixHotKeys());
    EXPECT_EQ(backend.handlerCount(), 1u);
    ASSERT_FALSE(backend.calls().empty());
    EXPECT_EQ(backend.calls().front().kind, Kind::installEventHandler);
    EXPECT_EQ(service->registrations(), allAs(ShortcutRegistration::registered));
    EXPECT_EQ(voiceOver->starts, 1);
}

// A reader already on at the first apply withholds everything, and installs no handler either.
// changes stays 0 because onChange is only for changes the service makes by itself, not for the
// result of apply.
TEST_F(HotkeyServiceTest, ScreenReaderOnAtFirstApplyRegistersNothing) {
    voiceOver->enabled = true;
    service->apply(everyShortcut);

    EXPECT_TRUE(backend.hotKeys().empty());
    EXPECT_EQ(backend.handlerCount(), 0u);
    EXPECT_EQ(service->registrations(), allAs(ShortcutRegistration::unavailable));
    EXPECT_EQ(changes, 0);
}

// A reader coming withdraws all six keys and the handler; its going rebinds the same six with the
// same identifiers. Each transition fires onChange once.
TEST_F(HotkeyServiceTest, ScreenReaderWithdrawsEveryHotKeyAndGivesThemBack) {
    service->apply(everyShortcut);
    EXPECT_FALSE(service->leavesShortcutsToScreenReader());

    turnVoiceOver(true);
    EXPECT_TRUE(backend.hotKeys().empty());
    EXPECT_EQ(backend.handlerCount(), 0u);
    EXPECT_EQ(service->registrations(), allAs(ShortcutRegistration::unavailable));
    EXPECT_TRUE(service->leavesShortcutsToScreenReader()) << "the reason is the reader's";
    EXPECT_EQ(changes, 1);

    turnVoiceOver(false);
    EXPECT_EQ(backend.hotKeys(), sixHotKeys());
    EXPECT_EQ(service->registrations(), allAs(ShortcutRegistration::registered));
    EXPECT_FALSE(service->leavesShortcutsToScreenReader());
    EXPECT_EQ(changes, 2);

    // A key another program holds is refused for that reason alone.
    backend.refuse(platform::keyCodeC);
    // After stop nothing is withheld. The refusal of C that follows is another program's, so
    // leavesShortcutsToScreenReader stays false even though C is unavailable.
    service->stop();
    EXPECT_FALSE(service->leavesShortcutsToScreenReader()) << "stopped, it withholds nothing";
    service->apply(everyShortcut);
    EXPECT_EQ(service->registrations().at(FixedShortcut::c), ShortcutRegistration::unavailable);
    EXPECT_FALSE(service->leavesShortcutsToScreenReader());
}

// A report that carries the state the service already holds makes no platform call and fires no
// change.
TEST_F(HotkeyServiceTest, ReportsWithoutAChangeOfStateDoNothing) {
    service->apply(everyShortcut);
    backend.clearCalls();

    voiceOver->report();
    EXPECT_TRUE(backend.calls().empty());
    EXPECT_EQ(changes, 0);
}

// When the desired set equals what is already applied, apply makes no platform call at all.
TEST_F(HotkeyServiceTest, TheSameSetAgainMakesNoPlatformCall) {
    service->apply(everyShortcut);
    backend.clearCalls();

    service->apply(everyShortcut);
    EXPECT_TRUE(backend.calls().empty());
}

// The reader state is read only when the source starts, at the first apply. A later apply neither
// restarts the source nor picks up an unreported change.
TEST_F(HotkeyServiceTest, ScreenReaderIsReadOnlyAtTheFirstApply) {
    service->apply(everyShortcut);
    voiceOver->enabled = true; // changed without a report
    service->apply(everyShortcut);

    EXPECT_EQ(service->registrations(), allAs(ShortcutRegistration::registered));
    EXPECT_EQ(voiceOver->starts, 1);
}

// Narrowing to {d} withdraws five keys but keeps the handler while one key is bound. Dropping the
// last key unregisters it first and removes the handler after it, in exactly that order.
TEST_F(HotkeyServiceTest, DroppingShortcutsWithdrawsThemAndTheLastTakesTheHandler) {
    service->apply(everyShortcut);
    service->apply({FixedShortcut::d});
    EXPECT_EQ(backend.hotKeys(), (std::vector<FakeHotkeyBackend::HotKey>{{2, 0x1800, {tide, 4}}}));
    EXPECT_EQ(service->registrations(),
              (Registrations{{FixedShortcut::d, ShortcutRegistration::registered}}));
    EXPECT_EQ(backend.handlerCount(), 1u);

    backend.clearCalls();
    service->apply({});
    EXPECT_EQ(backend.calls(), (std::vector<Call>{{Kind::unregisterEventHotKey, 0, 0, {tide, 4}},
                                                  {Kind::removeEventHandler}}));
    EXPECT_TRUE(service->registrations().empty());
}

// A refused key is marked unavailable and stays so on ordinary applies, which make no calls. Only
// a reader change, here on and then off, tries every key again.
TEST_F(HotkeyServiceTest, ARefusalStaysUntilTheScreenReaderChanges) {
    backend.refuse(platform::keyCodeD);
    service->apply(everyShortcut);
    Registrations expected = allAs(ShortcutRegistration::registered);
    expected[FixedShortcut::d] = ShortcutRegistration::unavailable;
    EXPECT_EQ(service->registrations(), expected);

    // The combination is free now, but nothing is tried again on an ordinary apply.
    backend.allow(platform::keyCodeD);
    backend.clearCalls();
    service->apply(everyShortcut);
    EXPECT_TRUE(backend.calls().empty());
    EXPECT_EQ(service->registrations(), expected);

    turnVoiceOver(true);
    turnVoiceOver(false);
    EXPECT_EQ(service->registrations(), allAs(ShortcutRegistration::registered));
}

// stop clears the registrations, unbinds every key and the handler, and stops the source. The next
// apply counts as a first apply: it starts the source again and retries the key that was refused
// before.
TEST_F(HotkeyServiceTest, ARefusalStaysUntilStop) {
    backend.refuse(platform::keyCodeC);
    service->apply(everyShortcut);
    EXPECT_EQ(service->registrations().at(FixedShortcut::c), ShortcutRegistration::unavailable);

    backend.allow(platform::keyCodeC);
    service->stop();
    EXPECT_TRUE(service->registrations().empty());
    EXPECT_TRUE(backend.hotKeys().empty());
    EXPECT_EQ(backend.handlerCount(), 0u);
    EXPECT_EQ(voiceOver->stops, 1);

    service->apply(everyShortcut);
    EXPECT_EQ(service->registrations(), allAs(ShortcutRegistration::registered));
    EXPECT_EQ(voiceOver->starts, 2);
}

// Once stopped, the service ignores reports from the source: no platform call, no change, and
// registrations stay empty.
TEST_F(HotkeyServiceTest, AReportAfterStopDoesNothing) {
    service->apply(everyShortcut);
    service->stop();
    backend.clearCalls();

    turnVoiceOver(true);
    EXPECT_TRUE(backend.calls().empty());
    EXPECT_TRUE(service->registrations().empty());
    EXPECT_EQ(changes, 0);
}

// Up was refused, so only left is forwarded. Identifier 3 gets eventNotHandledErr, which hands the
// press on to whoever else handles it.
TEST_F(HotkeyServiceTest, ForwardsOnlyPressesOfRegisteredHotKeys) {
    backend.refuse(platform::keyCodeUpArrow);
    service->apply({FixedShortcut::left, FixedShortcut::up});

    EXPECT_EQ(backend.press(EventHotKeyID{tide, 1}), platform::noErr);
    // Up was refused, so the platform never bound it: a press of it is someone else's.
    EXPECT_EQ(backend.press(EventHotKeyID{tide, 3}), platform::eventNotHandledErr);
    EXPECT_EQ(presses, std::vector<FixedShortcut>{FixedShortcut::left});
}

// While the keys are withdrawn the handler is gone too, so a press is neither answered nor
// forwarded.
TEST_F(HotkeyServiceTest, APressWhileWithdrawnIsNotForwarded) {
    service->apply(everyShortcut);
    turnVoiceOver(true);

    EXPECT_EQ(backend.press(EventHotKeyID{tide, 1}), platform::eventNotHandledErr);
    EXPECT_TRUE(presses.empty());
}

// The test holds its own reference to the registrar, which outlives the service. Its binding of
// identifier 2 still answers noErr after the service is destroyed, and the test requires only that
// this press does not crash.
TEST_F(HotkeyServiceTest, APressAfterTheServiceIsGoneIsHarmless) {
    auto registrar = std::make_shared<CarbonHotkeyRegistrar>(backend);
    {
        auto other = HotkeyService::make(registrar, std::make_shared<FakeVoiceOver>());
        other->apply(everyShortcut);
    }
    EXPECT_EQ(backend.press(EventHotKeyID{tide, 2}), platform::noErr);
}

// Drives the registrar directly, without a service; presses records what its onShortcut hook
// receives.
class CarbonHotkeyRegistrarTest : public ::testing::Test {
protected:
    CarbonHotkeyRegistrarTest() {
        registrar.onShortcut = [this](FixedShortcut shortcut) {
            presses.push_back(shortcut);
        };
    }
    FakeHotkeyBackend backend;
    CarbonHotkeyRegistrar registrar{backend};
    std::vector<FixedShortcut> presses;
};

// All six are registered and then C is withdrawn. The table covers identifiers still bound, the
// withdrawn one, out-of-range values (0, 7 and the largest 32-bit value), a foreign signature and
// an identifier that cannot be read; only bound identifiers are forwarded.
TEST_F(CarbonHotkeyRegistrarTest, AnswersOnlyPressesOfItsOwnHotKeys) {
    for (FixedShortcut shortcut : allFixedShortcuts) {
        ASSERT_TRUE(registrar.registerShortcut(shortcut));
    }
    registrar.unregisterShortcut(FixedShortcut::c);

    struct Case {
        const char* name;
        std::optional<EventHotKeyID> id;
        platform::HotkeyStatus status;
        std::optional<FixedShortcut> forwarded;
    };
    const Case cases[] = {
        {"first", EventHotKeyID{tide, 1}, platform::noErr, FixedShortcut::left},
        {"d", EventHotKeyID{tide, 4}, platform::noErr, FixedShortcut::d},
        {"down", EventHotKeyID{tide, 5}, platform::noErr, FixedShortcut::down},
        {"unregistered c", EventHotKeyID{tide, 6}, platform::eventNotHandledErr, std::nullopt},
        {"id 0", EventHotKeyID{tide, 0}, platform::eventNotHandledErr, std::nullopt},
        {"id 7", EventHotKeyID{tide, 7}, platform::eventNotHandledErr, std::nullopt},
        {"huge id", EventHotKeyID{tide, 0xffffffffu}, platform::eventNotHandledErr, std::nullopt},
        {"foreign signature", EventHotKeyID{platform::fourCharCode("TIDF"), 1}, platform::eventNotHandledErr,
         std::nullopt},
        {"unreadable identifier", std::nullopt, platform::eventNotHandledErr, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        presses.clear();
        EXPECT_EQ(backend.press(c.id), c.status);
        EXPECT_EQ(presses,
                  c.forwarded ? std::vector<FixedShortcut>{*c.forwarded} : std::vector<FixedShortcut>{});
    }
    presses.clear();
    // A press with no event at all, and handlePress called with a null event and the registrar as
    // its context, are both declined without forwarding.
    EXPECT_EQ(backend.pressWithoutEvent(), platform::eventNotHandledErr);
    EXPECT_EQ(CarbonHotkeyRegistrar::handlePress(nullptr, &registrar), platform::eventNotHandledErr);
    EXPECT_TRUE(presses.empty());
}

// Registering a key that is already bound reports success and makes no platform call.
TEST_F(CarbonHotkeyRegistrarTest, RegisteringTwiceBindsOnce) {
    ASSERT_TRUE(registrar.registerShortcut(FixedShortcut::up));
    backend.clearCalls();
    EXPECT_TRUE(registrar.registerShortcut(FixedShortcut::up));
    EXPECT_TRUE(backend.calls().empty());
}

// Each fault makes the first registration fail, whether the key is refused, is invalid, returns no
// reference or the handler install fails. In every case no handler is left behind and nothing
// answers a press.
TEST(CarbonHotkeyRegistrarFailureTest, AFailedFirstRegistrationLeavesNoHandler) {
    struct Case {
        const char* name;
        std::function<void(FakeHotkeyBackend&)> fault;
    };
    const Case cases[] = {
        {"refused",
         [](FakeHotkeyBackend& b) {
             b.refuse(platform::keyCodeLeftArrow);
         }},
        {"invalid key",
         [](FakeHotkeyBackend& b) {
             b.refuse(platform::keyCodeLeftArrow, platform::eventHotKeyInvalidErr);
         }},
        {"no reference",
         [](FakeHotkeyBackend& b) {
             b.withholdReferences(true);
         }},
        {"handler refused",
         [](FakeHotkeyBackend& b) {
             b.failNextInstall(platform::paramErr);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHotkeyBackend backend;
        c.fault(backend);
        CarbonHotkeyRegistrar registrar(backend);
        EXPECT_FALSE(registrar.registerShortcut(FixedShortcut::left));
        EXPECT_EQ(backend.handlerCount(), 0u);
        // Nothing registered, so a press is not this registrar's.
        EXPECT_EQ(backend.press(EventHotKeyID{tide, 1}), platform::eventNotHandledErr);
    }
}

// A refusal while another key is bound keeps the shared handler, and the bound key still answers
// its press.
TEST_F(CarbonHotkeyRegistrarTest, ARefusalBesideRegisteredKeysKeepsTheHandler) {
    ASSERT_TRUE(registrar.registerShortcut(FixedShortcut::left));
    backend.refuse(platform::keyCodeRightArrow);
    EXPECT_FALSE(registrar.registerShortcut(FixedShortcut::right));
    EXPECT_EQ(backend.handlerCount(), 1u);
    EXPECT_EQ(backend.press(EventHotKeyID{tide, 1}), platform::noErr);
}

// Withdrawing a key that is not bound, or withdrawing all keys with none bound, makes no platform
// call.
TEST_F(CarbonHotkeyRegistrarTest, UnregisteringWhatIsNotRegisteredDoesNothing) {
    registrar.unregisterShortcut(FixedShortcut::d);
    registrar.unregisterAll();
    EXPECT_TRUE(backend.calls().empty());
}

// Destroying a registrar unbinds every key it registered and removes its handler.
TEST_F(CarbonHotkeyRegistrarTest, DestructionUnbindsEverything) {
    {
        CarbonHotkeyRegistrar local(backend);
        ASSERT_TRUE(local.registerShortcut(FixedShortcut::left));
        ASSERT_TRUE(local.registerShortcut(FixedShortcut::c));
    }
    EXPECT_TRUE(backend.hotKeys().empty());
    EXPECT_EQ(backend.handlerCount(), 0u);
}

} // namespace
} // namespace tidewright
