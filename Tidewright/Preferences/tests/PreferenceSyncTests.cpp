// Two installations of the application's preferences over one synced folder: the real folder,
// inotify and defaults files, one manual executor and one manual clock.

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "platform/cloud/KeyFileName.hpp"
#include "platform/defaults/FileContents.hpp"
#include "platform/testing/UnprivilegedUser.hpp"
#include "tidewright/preferences/PreferenceInstallation.hpp"
#include "tidewright/preferences/PreferenceKeys.hpp"
#include "tidewright/preferences/PreferenceWriter.hpp"

namespace tidewright {
namespace {

namespace fs = std::filesystem;
using testing::PreferenceInstallation;

// Each test gets a fresh temporary directory holding a "synced" folder that all of its
// installations share. Every installation is driven by the one manual executor and clock, so
// nothing runs until a test drains or delivers work.
class PreferenceSyncTest : public ::testing::Test {
protected:
    // Member order matters: members are initialised in declaration order, so root needs directory,
    // synced needs root, and clock needs executor to already exist.
    QTemporaryDir directory;
    fs::path root = fs::path(directory.path().toStdString());
    fs::path synced = root / "synced";
    platform::ManualExecutor executor;
    platform::ManualClock clock{executor};

    void SetUp() override {
        fs::create_directories(synced);
        // The account file is written before any installation exists, so each one starts with an
        // account. BothInstallationsFollowANewAccount later rewrites this file to change the
        // account.
        testing::writeAccountFile(synced, "alice\n");
    }

    // Each name gets its own defaults file, root/<name>.json, beside the shared synced folder.
    // Calling install with a name used before, as ARestartOverOneUnreadableValue does, reopens the
    // same defaults file. The executor is drained so startup work finishes before the test looks
    // at the installation.
    std::unique_ptr<PreferenceInstallation> install(const char* name) {
        auto installation = std::make_unique<PreferenceInstallation>(
            synced, root / (std::string(name) + ".json"), executor, clock);
        executor.runUntilIdle();
        return installation;
    }

    // Hands each installation what the other wrote until neither has anything left to say.
    void exchange(PreferenceInstallation& a, PreferenceInstallation& b) {
        // This runs a fixed ten rounds rather than stopping when things go quiet. An exchange that
        // needs more than ten hand-offs each way would leave work undelivered.
        for (int round = 0; round < 10; ++round) {
            a.deliver();
            b.deliver();
        }
    }

    // The cache key is built from the account marker, so after an account change it reads entries
    // under the new marker. With marker M and key K it reads "tidewright.preference.cache.M.K".
    static std::optional<std::string> cached(PreferenceInstallation& installation, const std::string& key) {
        return installation.defaults->data("tidewright.preference.cache." +
                                           installation.repository->account().marker() + "." + key);
    }
};

TEST_F(PreferenceSyncTest, AFreshInstallationTakesARuleWithoutWritingItBack) {
    auto a = install("a");
    a->repository->apply(PreferenceEdit::rule(BundleID("org.example.Editor"), OpeningAction::center));
    executor.runUntilIdle();
    const std::string key = ruleKey(BundleID("org.example.Editor"));
    const fs::path file = synced / platform::keyFileName(key);
    ASSERT_TRUE(fs::exists(file));
    const auto bytes = platform::testing::readFile(file);
    // The write time is recorded as well as the bytes, so a rewrite of identical bytes still fails
    // the check below.
    const auto written = fs::last_write_time(file);
    // The change count is taken after A's own write has settled, so any later increase can only
    // come from B.
    const int aChanges = a->changes;

    auto b = install("b");
    exchange(*a, *b);
    EXPECT_EQ(b->repository->summary().usableRules(),
              (std::map<BundleID, OpeningAction>{{BundleID("org.example.Editor"), OpeningAction::center}}));
    ASSERT_TRUE(cached(*b, key).has_value());
    EXPECT_EQ(cached(*b, key), cached(*a, key));
    EXPECT_TRUE(b->repository->pendingKeys().empty());
    // B's adoption of the rule must not touch the file A wrote, neither its contents nor its write
    // time.
    EXPECT_EQ(platform::testing::readFile(file), bytes);
    EXPECT_EQ(fs::last_write_time(file), written);
    EXPECT_EQ(a->changes, aChanges) << "B wrote nothing that A would be told of";
}

TEST_F(PreferenceSyncTest, ConcurrentEditsOfOneKeyConvergeOnTheGreaterRevision) {
    auto a = install("a");
    auto b = install("b");
    const BundleID app("org.example.Editor");
    const std::string key = ruleKey(app);
    a->repository->apply(PreferenceEdit::rule(app, OpeningAction::maximize));
    b->repository->apply(PreferenceEdit::rule(app, OpeningAction::center));
    // value() throws if the cache holds no entry, so this line also checks that apply fills the
    // cache before the executor runs.
    const auto aRule = PreferencePayload::decode(cached(*a, key).value()).rules.front();
    const auto bRule = PreferencePayload::decode(cached(*b, key).value()).rules.front();
    // Equal revisions would give no single winner, so the test stops here rather than pick one at
    // random.
    ASSERT_NE(aRule.revision, bRule.revision);
    // The greater revision is chosen: if A's rule had revision 7 and B's 5, both installations
    // must end up with A's maximize.
    const auto expected = aRule.revision > bRule.revision ? aRule : bRule;

    executor.runUntilIdle();
    exchange(*a, *b);
    for (auto* installation : {a.get(), b.get()}) {
        EXPECT_EQ(installation->repository->summary().usableRules(),
                  (std::map<BundleID, OpeningAction>{{app, *expected.action}}));
        EXPECT_EQ(PreferencePayload::decode(cached(*installation, key).value()).rules.front(), expected);
        EXPECT_TRUE(installation->repository->pendingKeys().empty());
    }
}

TEST_F(PreferenceSyncTest, SwitchingOperationOffReachesTheOtherInstallation) {
    auto a = install("a");
    auto b = install("b");
    ASSERT_TRUE(b->repository->summary().operationEnabled());
    const int bChanges = b->changes;
    a->repository->apply(PreferenceEdit::enabled(false));
    executor.runUntilIdle();
    // A single delivery is enough here; the test uses no full exchange.
    b->deliver();
    EXPECT_FALSE(b->repository->summary().operationEnabled());
    EXPECT_GT(b->changes, bChanges);
}

TEST_F(PreferenceSyncTest, BothInstallationsFollowANewAccount) {
    auto a = install("a");
    auto b = install("b");
    const std::string aFirst = a->repository->account().marker();
    const std::string bFirst = b->repository->account().marker();

    // Rewriting the account file while both installations run stands in for a change of account,
    // and each installation learns of it through the exchange.
    testing::writeAccountFile(synced, "bob\n");
    exchange(*a, *b);
    for (auto* installation : {a.get(), b.get()}) {
        EXPECT_TRUE(installation->repository->account().isAvailable());
        EXPECT_EQ(installation->repository->barrier(), PreferenceRepository::AccountBarrier::ready);
        EXPECT_EQ(installation->repository->cloudState(), PreferenceCloudState::available);
        EXPECT_TRUE(installation->repository->summary().issues().empty());
    }
    EXPECT_NE(a->repository->account().marker(), aFirst);
    EXPECT_NE(b->repository->account().marker(), bFirst);

    // The new account syncs as the old one did.
    a->repository->apply(PreferenceEdit::enabled(false));
    exchange(*a, *b);
    EXPECT_FALSE(b->repository->summary().operationEnabled());
}

TEST_F(PreferenceSyncTest, ARuleRefusedByAReadOnlyFolderGoesOutOnceTheFolderIsWritableAgain) {
    const auto user = platform::testing::UnprivilegedUser::forCurrentTest();
    if (user.skipped()) {
        GTEST_SKIP() << user.reason();
    }
    // When here() is false the body returns at once and checks nothing; only when it is true does
    // the test go on.
    if (!user.here()) {
        return;
    }
    auto a = install("a");
    const BundleID app("org.example.Editor");
    const fs::path file = synced / platform::keyFileName(ruleKey(app));

    // With read and execute only, the folder can still be listed and read, but no file can be
    // created in it. The refused write must show up as quotaExceeded plus an issue for the user.
    fs::permissions(synced, fs::perms::owner_read | fs::perms::owner_exec);
    a->repository->apply(PreferenceEdit::rule(app, OpeningAction::center));
    a->deliver();
    ASSERT_FALSE(fs::exists(file));
    EXPECT_EQ(a->repository->cloudState(), PreferenceCloudState::quotaExceeded);
    EXPECT_FALSE(a->repository->summary().issues().empty()) << "the user is told the rule did not sync";

    // No time passes: the rule goes out on the folder's own change, not on a retry's schedule.
    fs::permissions(synced, fs::perms::owner_all);
    // The clock is not advanced, so the write can only happen on this delivery, after the
    // permissions change.
    a->deliver();
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(a->repository->cloudState(), PreferenceCloudState::available);
    EXPECT_TRUE(a->repository->summary().issues().empty()) << "the notice goes";
    EXPECT_TRUE(a->repository->pendingKeys().empty());
    // B is installed only after A has written, so it can only take the rule from the file in the
    // synced folder.
    auto b = install("b");
    EXPECT_EQ(b->repository->summary().usableRules(),
              (std::map<BundleID, OpeningAction>{{app, OpeningAction::center}}));
}

// A value the program cannot read, written by a newer version or by hand, beside the writer, the
// welcome's state and a cached rule: a restart keeps all of them and the value's text.
TEST_F(PreferenceSyncTest, ARestartOverOneUnreadableValueKeepsTheWriterTheRuleAndTheValue) {
    const BundleID editor("org.example.Editor");
    // This is the same defaults file that install("a") opens, so the text can be inserted between
    // the two runs.
    const fs::path defaultsFile = root / "a.json";
    std::string writer;
    {
        // The first installation lives only in this scope. It is destroyed before the file is
        // edited, and the writer is recorded while it still exists.
        auto a = install("a");
        a->defaults->setString("tidewright.welcomePresentation.v1", "presented");
        a->repository->apply(PreferenceEdit::rule(editor, OpeningAction::center));
        executor.runUntilIdle();
        writer = preferenceWriter(*a->defaults);
    }
    const std::string unreadable = R"({"uuid": "6C1E0F9A-2B7D-4E1C-9A55-3D1B0C2E7F10"})";
    // The insert is checked before going on. On failure the file's text is printed to show why.
    ASSERT_TRUE(platform::testing::insertDefaultsValue(defaultsFile, "tidewright.installation", unreadable))
        << platform::testing::readFile(defaultsFile);

    auto a = install("a");
    EXPECT_EQ(a->defaults->string("tidewright.preference.writer"), writer);
    EXPECT_EQ(a->defaults->string("tidewright.welcomePresentation.v1"), "presented");
    EXPECT_EQ(a->repository->summary().usableRules(),
              (std::map<BundleID, OpeningAction>{{editor, OpeningAction::center}}));
    a->repository->apply(PreferenceEdit::rule(editor, OpeningAction::maximize));
    executor.runUntilIdle();
    // The new edit forces a save, and the inserted text must survive that save unchanged.
    EXPECT_NE(platform::testing::readFile(defaultsFile).find(unreadable), std::string::npos)
        << "the value's text outlives a save";
    EXPECT_FALSE(fs::exists(root / "a.json.damaged")) << "nothing was moved aside";
    // Any file named with ".damaged-" counts as a moved-aside copy, not just a.json.damaged.
    for (const auto& entry : fs::directory_iterator(root)) {
        EXPECT_EQ(entry.path().filename().string().find(".damaged-"), std::string::npos) << entry.path();
    }
}

// Root ignores a folder's permissions: this runs as an ordinary user.
TEST_F(PreferenceSyncTest, EditsTheDefaultsFolderRefusesAreReportedAndSavedOnceItTakesThem) {
    const auto user = platform::testing::UnprivilegedUser::forCurrentTest();
    if (user.skipped()) {
        GTEST_SKIP() << user.reason();
    }
    if (!user.here()) {
        return;
    }
    // The defaults file sits in its own folder, so locking it leaves the synced folder writable.
    const fs::path config = root / "config";
    fs::create_directories(config);
    const fs::path defaultsFile = config / "a.json";
    const auto lock = [&] {
        fs::permissions(config, fs::perms::owner_read | fs::perms::owner_exec);
    };
    const auto unlock = [&] {
        fs::permissions(config, fs::perms::owner_all);
    };
    const BundleID editor("org.example.Editor");
    const BundleID terminal("org.example.Terminal");
    const BundleID viewer("org.example.Viewer");
    const auto rules = [](PreferenceInstallation& installation) {
        return installation.repository->summary().usableRules();
    };
    // What the file holds, read apart from the installation (the synced folder has the rules too).
    std::string marker;
    std::vector<bool> heard;
    const auto savedData = [&](const BundleID& app) {
        // A separate UserDefaults is opened on the file, so each check reads what is on disk, not
        // the installation's memory. It uses the marker captured below, so it must only be called
        // after that assignment.
        const platform::UserDefaults file(defaultsFile, executor);
        return file.data("tidewright.preference.cache." + marker + "." + ruleKey(app));
    };
    const auto saved = [&](const BundleID& app) { return savedData(app).has_value(); };
    {
        auto a = std::make_unique<PreferenceInstallation>(synced, defaultsFile, executor, clock);
        executor.runUntilIdle();
        ASSERT_FALSE(a->repository->localChangesUnsaved());
        marker = a->repository->account().marker();
        // What each onChange could read: the refused save is heard after the edit's own calls.
        a->repository->onChange = [&heard, &repository = *a->repository] {
            heard.push_back(repository.localChangesUnsaved());
        };

        lock();
        // With the folder locked this edit cannot be saved. It must stay in memory, be reported as
        // unsaved, and reach onChange after the failed save.
        a->repository->apply(PreferenceEdit::rule(editor, OpeningAction::center));
        executor.runUntilIdle();
        EXPECT_TRUE(a->repository->localChangesUnsaved());
        ASSERT_FALSE(heard.empty());
        EXPECT_TRUE(heard.back()) << "the refused save calls onChange";
        EXPECT_EQ(rules(*a).size(), 1u) << "the edit holds in memory";

        unlock();
        // After unlocking, a new edit's save must carry the held editor rule as well as the
        // terminal rule.
        a->repository->apply(PreferenceEdit::rule(terminal, OpeningAction::maximize));
        executor.runUntilIdle();
        EXPECT_FALSE(a->repository->localChangesUnsaved());
        EXPECT_FALSE(heard.back()) << "the save that succeeded calls onChange too";
        EXPECT_TRUE(saved(editor)) << "what was held went with the next save";
        EXPECT_TRUE(saved(terminal));

        // Made writable again with no change to follow: the next refresh (the program becoming
        // active, say) saves what was held.
        const auto terminalRule = savedData(terminal);
        lock();
        a->repository->apply(PreferenceEdit::removeRule(terminal));
        executor.runUntilIdle();
        ASSERT_TRUE(a->repository->localChangesUnsaved());
        unlock();
        // Nothing changed after unlocking, so only refresh can trigger the save of the held
        // removal.
        a->repository->refresh();
        EXPECT_FALSE(a->repository->localChangesUnsaved());
        EXPECT_FALSE(heard.back());
        EXPECT_NE(savedData(terminal), terminalRule) << "the removal is on disk";
        // The executor is drained so nothing queued by the refresh carries into the next step.
        executor.runUntilIdle();

        lock();
        a->repository->apply(PreferenceEdit::rule(viewer, OpeningAction::center));
        executor.runUntilIdle();
        EXPECT_TRUE(a->repository->localChangesUnsaved());
        EXPECT_FALSE(saved(viewer));
        // The folder is unlocked but no save is triggered. The installation's destruction at the
        // end of this scope is what writes viewer, as checked just below.
        unlock();
        // The program quits: its last save takes what was held.
    }
    EXPECT_TRUE(saved(viewer));
    // A restart on the same defaults file must find the rule that was saved when the installation
    // was destroyed, and must start with nothing unsaved.
    PreferenceInstallation restarted(synced, defaultsFile, executor, clock);
    executor.runUntilIdle();
    EXPECT_EQ(rules(restarted).count(viewer), 1u);
    EXPECT_FALSE(restarted.repository->localChangesUnsaved());
}

} // namespace
} // namespace tidewright
