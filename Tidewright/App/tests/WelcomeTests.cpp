/*
 * Tests when the welcome window opens, at three levels: the record kept in the defaults file, the
 * presentation owner's offer rule within one running period, and the app model, which turns
 * permission reads and user actions into openings. `LocalWelcomeHistory` keeps a string under its
 * key, and only the exact text "presented" reads back as presented. In the cases below,
 * `WindowPresentationOwner` shows the welcome only between `start` and `stop`, at most once per
 * period, and only after a completed permission read when it was never presented before or
 * permission is denied. The `Harness` tests drive the model through fake permissions, hotkeys and
 * a fake presenter.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "AppHarness.hpp"
#include "platform/defaults/FileContents.hpp"
#include "platform/defaults/UserDefaults.hpp"
#include "tidewright/app/LocalWelcomeHistory.hpp"
#include "tidewright/app/WindowPresentationOwner.hpp"

namespace tidewright {
namespace {

using namespace fakes;
using Session = WindowPresentationOwner::WelcomeSession;

// Each instance owns a fresh temporary directory, so every case and every pair of launches gets
// its own defaults file. The folder must outlive any `UserDefaults` built on `file()`.
struct DefaultsFolder {
    std::filesystem::path file() const {
        return std::filesystem::path(folder.path().toStdString()) / "standard.json";
    }
    QTemporaryDir folder;
};

// The stored value must be a string equal to "presented": a different case, another word, the
// integer 1 and data holding the same bytes all read as not presented.
TEST(LocalWelcomeHistory, OnlyTheTextPresentedCountsAsPresented) {
    const struct {
        const char* name;
        std::optional<platform::PropertyValue> stored;
        bool presented;
    } cases[] = {
        {"nothing", std::nullopt, false},
        {"presented", platform::PropertyValue::string("presented"), true},
        {"neverPresented", platform::PropertyValue::string("neverPresented"), false},
        {"another text", platform::PropertyValue::string("Presented"), false},
        {"a number", platform::PropertyValue::integer(1), false},
        {"data of the text", platform::PropertyValue::data("presented"), false},
    };
    for (const auto& c : cases) {
        // A new folder per case, so a value written by an earlier case cannot be read by a later
        // one.
        DefaultsFolder folder;
        platform::ManualExecutor executor;
        platform::UserDefaults defaults(folder.file(), executor);
        if (c.stored) {
            // Asserted so that a failed write is not mistaken for a value that reads as not
            // presented.
            ASSERT_TRUE(defaults.set(LocalWelcomeHistory::key, *c.stored)) << c.name;
        }
        EXPECT_EQ(LocalWelcomeHistory(defaults).hasPresented(), c.presented) << c.name;
    }
}

TEST(LocalWelcomeHistory, TheRecordSurvivesARelaunch) {
    DefaultsFolder folder;
    {
        platform::ManualExecutor executor;
        platform::UserDefaults defaults(folder.file(), executor);
        // A non-string value is stored first, so `markPresented` must overwrite it: the integer 7
        // becomes the string "presented".
        defaults.set(LocalWelcomeHistory::key, platform::PropertyValue::integer(7));
        LocalWelcomeHistory history(defaults);
        history.markPresented();
        EXPECT_TRUE(history.hasPresented());
        // Writes the file before the scope ends; the second `UserDefaults` below sees only what
        // reached the file.
        ASSERT_TRUE(defaults.synchronize());
    }
    platform::ManualExecutor executor;
    platform::UserDefaults defaults(folder.file(), executor);
    EXPECT_EQ(defaults.string(LocalWelcomeHistory::key), "presented");
    EXPECT_TRUE(LocalWelcomeHistory(defaults).hasPresented());
}

// Traced from the table: "shown before, denied" shows because denial reopens it, while "shown
// before, unknown" does not. Without a completed read nothing shows, whatever the history says.
TEST(WindowPresentationOwner, OffersTheWelcomeOncePerRunningPeriod) {
    const struct {
        const char* name;
        bool everPresented;
        PermissionState permission;
        bool readCompleted;
        bool shows;
    } cases[] = {
        {"first launch, granted", false, PermissionState::granted, true, true},
        {"first launch, no read yet", false, PermissionState::unknown, false, false},
        {"first launch, unknown after a read", false, PermissionState::unknown, true, true},
        {"shown before, granted", true, PermissionState::granted, true, false},
        {"shown before, denied", true, PermissionState::denied, true, true},
        {"shown before, unknown", true, PermissionState::unknown, true, false},
        {"shown before, denied, no read yet", true, PermissionState::denied, false, false},
    };
    for (const auto& c : cases) {
        auto history = std::make_shared<MemoryWelcomeHistory>();
        history->presented = c.everPresented;
        int shown = 0;
        WindowPresentationOwner owner(history, [&shown] { ++shown; });

        // An offer made before `start` is ignored even when every other condition holds.
        owner.offerWelcome(c.permission, c.readCompleted);
        EXPECT_EQ(shown, 0) << c.name << ": offered before start";

        owner.start();
        owner.offerWelcome(c.permission, c.readCompleted);
        // A second offer in the same period adds no showing, and the session stays presented.
        owner.offerWelcome(c.permission, c.readCompleted);
        EXPECT_EQ(shown, c.shows ? 1 : 0) << c.name;
        EXPECT_EQ(owner.welcome(), c.shows ? Session::presented : Session::waiting) << c.name;
        EXPECT_EQ(history->presented, c.everPresented || c.shows) << c.name;
        // The record is written only when it changes from not presented to presented; a history
        // already marked is not written again.
        EXPECT_EQ(history->writes, !c.everPresented && c.shows ? 1 : 0) << c.name;

        // A new running period may offer it once more.
        owner.stop();
        owner.start();
        owner.offerWelcome(c.permission, c.readCompleted);
        // The second period sees the record already set, so only a denied permission after a
        // completed read shows again. For example, "first launch, granted" totals 1, and "shown
        // before, denied" totals 2.
        const bool showsAgain = c.readCompleted && c.permission == PermissionState::denied;
        EXPECT_EQ(shown, (c.shows ? 1 : 0) + (showsAgain ? 1 : 0)) << c.name;
        EXPECT_LE(history->writes, 1) << c.name;
    }
}

TEST(WindowPresentationOwner, AClosedWelcomeIsNotOfferedAgainInTheSamePeriod) {
    auto history = std::make_shared<MemoryWelcomeHistory>();
    history->presented = true;
    int shown = 0;
    WindowPresentationOwner owner(history, [&shown] { ++shown; });
    owner.start();
    owner.offerWelcome(PermissionState::granted, true);
    // Suppressing while running marks the session suppressed, so even a denied offer afterwards
    // shows nothing.
    owner.suppress();
    EXPECT_EQ(owner.welcome(), Session::suppressed);
    owner.offerWelcome(PermissionState::denied, true);
    EXPECT_EQ(shown, 0);
    // Suppressing while stopped changes nothing.
    owner.stop();
    owner.start();
    owner.stop();
    // After `stop`, `suppress` leaves the new period's session at waiting.
    owner.suppress();
    EXPECT_EQ(owner.welcome(), Session::waiting);
}

TEST(AppModelWelcome, OpensAfterTheFirstReadAtFirstLaunchAndWhileDenied) {
    const struct {
        const char* name;
        bool everPresented;
        PermissionState first;
        bool opens;
    } cases[] = {
        {"first launch, granted", false, PermissionState::granted, true},
        {"first launch, denied", false, PermissionState::denied, true},
        {"later launch, granted", true, PermissionState::granted, false},
        {"later launch, denied", true, PermissionState::denied, true},
    };
    for (const auto& c : cases) {
        Harness h;
        h.memoryHistory->presented = c.everPresented;
        h.model->start();
        // The first reconcile runs before any permission read completes.
        EXPECT_TRUE(h.presenter->presentedFor.empty()) << c.name;
        // The repeated completion and the hotkey change trigger further reconciles; each case
        // still expects at most one opening.
        h.permissions->complete(c.first);
        h.permissions->complete(c.first);
        h.hotkeys->onChange();
        EXPECT_EQ(h.model->welcomeOpenings(), c.opens ? 1 : 0) << c.name;
        EXPECT_EQ(h.presenter->presentedFor,
                  c.opens ? std::vector{h.model.get()} : std::vector<TidewrightAppModel*>{})
            << c.name;
        // Holds in every case: later launches were already marked, and first launches are marked
        // when the welcome opens.
        EXPECT_TRUE(h.memoryHistory->presented) << c.name;
    }
}

TEST(AppModelWelcome, AWithdrawnPermissionLaterInThePeriodOpensIt) {
    Harness h;
    h.memoryHistory->presented = true;
    h.startWith(PermissionState::granted);
    EXPECT_EQ(h.model->welcomeOpenings(), 0);
    h.permissions->complete(PermissionState::denied);
    EXPECT_EQ(h.model->welcomeOpenings(), 1);

    // Closed by the user: not again in this period, once more in the next.
    h.model->welcomeClosed();
    // Closing the welcome cancels its pending permission request, which is the last call logged.
    EXPECT_EQ(h.log.back(), "permissions.cancelRequest(welcome)");
    EXPECT_EQ(h.model->presentation().welcome(), Session::suppressed);
    h.permissions->complete(PermissionState::denied);
    EXPECT_EQ(h.model->welcomeOpenings(), 1);
    h.model->stop();
    // The new period starts from waiting, so a denied read opens it again, bringing the count to
    // 2.
    h.startWith(PermissionState::denied);
    EXPECT_EQ(h.model->welcomeOpenings(), 2);
}

TEST(AppModelWelcome, OpeningItOnRequestCountsEveryOpeningAndWritesTheRecordOnce) {
    Harness h;
    h.memoryHistory->presented = false;
    // Neither the action nor `showWelcome` counts while the model is not running.
    h.model->perform(TidewrightPresentationAction::permissions);
    h.model->showWelcome();
    EXPECT_EQ(h.model->welcomeOpenings(), 0) << "opened while not running";

    h.model->start();
    int notices = 0;
    // The subscription must stay alive for the notices to arrive, and it is notified once per
    // opening.
    auto subscription = h.model->observeWelcomeOpenings([&](const std::int64_t&) { ++notices; });
    h.model->perform(TidewrightPresentationAction::permissions);
    h.model->perform(TidewrightPresentationAction::permissions);
    EXPECT_EQ(h.model->welcomeOpenings(), 2);
    EXPECT_EQ(notices, 2);
    EXPECT_EQ(h.presenter->presentedFor.size(), 2u);
    // Two openings but one write: the first opening marks the record, and the second finds it
    // already set.
    EXPECT_EQ(h.memoryHistory->writes, 1);
    // Shown on request before the first read: the automatic offer is spent for this period.
    h.permissions->complete(PermissionState::granted);
    EXPECT_EQ(h.model->welcomeOpenings(), 2);
}

// Also beside a value of the file that cannot be read (a newer version's, a hand edit): that is no
// first start.
TEST(AppModelWelcome, IsRememberedAcrossStartsInTheDefaultsFile) {
    // The second run adds a value under another key after the first launch, so the second launch
    // must still find the record beside that value.
    for (const bool unreadableValue : {false, true}) {
        DefaultsFolder folder;
        for (const int launch : {1, 2}) {
            platform::ManualExecutor executor;
            {
                platform::UserDefaults defaults(folder.file(), executor);
                Harness h(switchSummary(true), false, std::make_shared<LocalWelcomeHistory>(defaults));
                h.startWith(PermissionState::granted);
                EXPECT_EQ(h.model->welcomeOpenings(), launch == 1 ? 1 : 0)
                    << "launch " << launch << (unreadableValue ? ", a value not read" : "");
                // The model is destroyed before the defaults are synchronized, while `defaults` is
                // still in scope.
                h.model.reset();
                ASSERT_TRUE(defaults.synchronize());
            }
            // Inserted only between launch 1 and launch 2, directly into the file, after the first
            // launch's defaults have been written and destroyed.
            if (unreadableValue && launch == 1) {
                ASSERT_TRUE(platform::testing::insertDefaultsValue(
                    folder.file(), "tidewright.installation", R"({"uuid":"6C1E0F9A-2B7D-4E1C-9A55-3D1B0C2E7F10"})"));
            }
        }
    }
}

} // namespace
} // namespace tidewright
