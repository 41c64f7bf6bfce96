// The repository, its publication and its retries over a scripted store and identity, real
// defaults in a temporary folder, and the manual executor and clock.

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "platform/cloud/ScriptedKeyValueStore.hpp"
#include "platform/concurrency/ManualClock.hpp"
#include "platform/concurrency/ManualExecutor.hpp"
#include "platform/defaults/WarningCapture.hpp"
#include "tidewright/preferences/KVSPreferenceCloud.hpp"
#include "tidewright/preferences/LocalPreferenceAccount.hpp"
#include "tidewright/preferences/PreferenceKeys.hpp"
#include "tidewright/preferences/PreferenceRepository.hpp"

namespace tidewright {
namespace {

using namespace std::chrono_literals;
using platform::PropertyValue;
using Barrier = PreferenceRepository::AccountBarrier;
using platform::testing::WarningCapture;

const std::string enabledKey(enabledPreferenceKey);

// Payloads as another writer would store them: their revision's writer is other, so a local edit's
// revision differs from them.
std::string rulePayload(const std::string& app, OpeningAction action = OpeningAction::center,
                        std::uint64_t counter = 1) {
    PreferencePayload payload;
    payload.rules.push_back(OpeningRulePreference{BundleID(app), ItemRevision{counter, "other"}, action});
    return payload.encoded().value();
}

std::string enabledPayload(bool value, std::uint64_t counter = 1) {
    PreferencePayload payload;
    payload.enabled = EnabledPreference{ItemRevision{counter, "other"}, value};
    return payload.encoded().value();
}

// The cloud over the scripted store, with a hook that runs in the middle of a read.
class HookedCloud final : public PreferenceCloud {
public:
    // Forwards the inner cloud's events through this object's onEvent, which is the hook the
    // repository sets.
    HookedCloud(std::shared_ptr<platform::KeyValueStore> store,
                std::shared_ptr<platform::CloudIdentity> identity)
        : inner_(std::move(store), std::move(identity)) {
        inner_.onEvent = [this](PreferenceCloudEvent event) {
            if (onEvent) {
                onEvent(event);
            }
        };
    }
    PreferenceCloudSnapshot snapshot() override {
        ++snapshots;
        // The hook is cleared before it runs, so it fires once even if it causes another read.
        if (auto hook = std::exchange(duringSnapshot, nullptr)) {
            hook();
        }
        return inner_.snapshot();
    }
    void write(std::string_view key, std::string data) override {
        // Throws before the store is reached, so a failed write leaves store->writes unchanged.
        if (failWrites) {
            throw std::runtime_error("the store refused the write");
        }
        inner_.write(key, std::move(data));
    }

    int snapshots = 0;
    bool failWrites = false;
    // Runs once, inside the next read.
    std::function<void()> duringSnapshot;

private:
    KVSPreferenceCloud inner_;
};

// Members initialize in declaration order: the directory exists before defaults, the executor
// before the clock, and the store and identity before the cloud and accounts that use them.
class PreferenceRepositoryTest : public ::testing::Test {
public:
    QTemporaryDir directory;
    platform::ManualExecutor executor;
    platform::ManualClock clock{executor};
    std::shared_ptr<platform::UserDefaults> defaults = std::make_shared<platform::UserDefaults>(
        std::filesystem::path(directory.path().toStdString()) / "standard.json", executor);
    std::shared_ptr<DefaultsPreferenceCache> cache = std::make_shared<DefaultsPreferenceCache>(defaults);
    std::shared_ptr<platform::ScriptedKeyValueStore> store =
        std::make_shared<platform::ScriptedKeyValueStore>();
    std::shared_ptr<platform::ScriptedCloudIdentity> identity =
        std::make_shared<platform::ScriptedCloudIdentity>();
    std::shared_ptr<HookedCloud> cloud = std::make_shared<HookedCloud>(store, identity);
    std::shared_ptr<LocalPreferenceAccount> accounts =
        std::make_shared<LocalPreferenceAccount>(cache, [this] { return identity->token; });
    std::shared_ptr<PreferenceRepository> repository;
    int changes = 0;
    // make copies this into each repository, so a test that replaces wait must do it before make.
    PreferenceRepository::Wait wait = [clock = &clock](platform::ContinuousDuration d) {
        return platform::sleepFor(*clock, d);
    };

    void SetUp() override { identity->token = platform::scriptedToken(1); }

    // Not started: the repository holds its cached entries but neither reads the cloud nor reacts
    // to events.
    std::shared_ptr<PreferenceRepository> make() {
        auto made = PreferenceRepository::create(cache, cloud, accounts, "local-writer", executor, wait);
        made->onChange = [this] {
            ++changes;
        };
        return made;
    }
    void startFresh() {
        repository = make();
        repository->start();
        // Runs the publication spawned by the first read and any other queued work.
        executor.runUntilIdle();
    }
    // The marker the registry gives the token, made when the token is new.
    std::string markerOf(std::uint8_t byte) {
        // Restores the token, so only the registry keeps the new marker, not the scripted
        // identity.
        const auto saved = identity->token;
        identity->token = platform::scriptedToken(byte);
        const auto marker = accounts->resolve().marker();
        identity->token = saved;
        return marker;
    }
    // Mirrors the repository's cache prefix, followed by the marker and the key.
    std::string cacheKey(const std::string& marker, const std::string& key) {
        return "tidewright.preference.cache." + marker + "." + key;
    }
    std::optional<PreferencePayload> stored(const std::string& key) {
        const auto data = store->data(key);
        // decode may throw on bytes that are not a payload; the tests call this only on keys the
        // repository wrote.
        return data ? std::optional(PreferencePayload::decode(*data)) : std::nullopt;
    }
};

TEST_F(PreferenceRepositoryTest, AFreshInstallOperatesWithoutRules) {
    // Without a token and before start, summary already works from the cache, which is empty here.
    identity->token = std::nullopt;
    repository = make();
    const auto summary = repository->summary();
    EXPECT_TRUE(summary.operationEnabled());
    EXPECT_EQ(summary.enabledAvailability(), PreferenceAvailability::available);
    EXPECT_TRUE(summary.usableRules().empty());

    identity->token = platform::scriptedToken(1);
    startFresh();
    EXPECT_TRUE(repository->summary().operationEnabled());
    EXPECT_TRUE(repository->summary().issues().empty());
    EXPECT_TRUE(repository->isSynchronized());
    // A synchronized read of an empty store leaves nothing pending, so nothing is written.
    EXPECT_TRUE(store->writes.empty());
}

TEST_F(PreferenceRepositoryTest, LoadsTheCacheOfTheCurrentAccountOnly) {
    // There are four cached values: the current marker's switch, another marker's rule, an offline
    // rule, and a key outside the known preference keys. With token 1 only the first shows; with
    // no token only the offline rule does.
    const std::string marker = markerOf(1);
    const std::string ab = ruleKey(BundleID("a.b"));
    cache->set(cacheKey(marker, enabledKey), enabledPayload(false));
    cache->set(cacheKey(markerOf(2), ab), rulePayload("a.b"));
    cache->set(cacheKey("offline", ab), rulePayload("a.b", OpeningAction::maximize));
    cache->set(cacheKey(marker, "tidewright.preference.v2.enabled"), enabledPayload(true));

    repository = make();
    EXPECT_FALSE(repository->summary().operationEnabled());
    EXPECT_TRUE(repository->summary().usableRules().empty());

    // With no token the prefix becomes offline.
    identity->token = std::nullopt;
    repository = make();
    EXPECT_TRUE(repository->summary().operationEnabled());
    EXPECT_EQ(repository->summary().usableRules(),
              (std::map<BundleID, OpeningAction>{{BundleID("a.b"), OpeningAction::maximize}}));
}

TEST_F(PreferenceRepositoryTest, ARuleUnderAnotherApplicationsKeyIsNeitherUsedNorOverwritten) {
    const std::string marker = markerOf(1);
    const std::string ab = ruleKey(BundleID("a.b"));
    const std::string cd = ruleKey(BundleID("c.d"));
    // Each stored rule names the other application, one in the cache and one in the store. Both
    // come back with no fragment and an invalid payload, so they show as unknown-rule issues and
    // not as usable rules.
    cache->set(cacheKey(marker, ab), rulePayload("c.d"));
    store->values.insert_or_assign(cd, PropertyValue::data(rulePayload("a.b")));
    startFresh();

    const auto summary = repository->summary();
    EXPECT_TRUE(summary.usableRules().empty());
    ASSERT_EQ(summary.issues().size(), 2u);
    for (const auto& notice : summary.issues()) {
        EXPECT_EQ(notice.origin, PreferenceIssueOrigin::unknownRule());
        EXPECT_EQ(notice.issue, PreferenceSummaryIssue::preference(PreferenceIssue::invalidPayload));
    }
    EXPECT_EQ(cache->data(cacheKey(marker, ab)), rulePayload("c.d"));
    EXPECT_TRUE(store->writes.empty());

    // An edit of a.b is held in memory only: the damaged value stays for the user to see.
    repository->apply(PreferenceEdit::rule(BundleID("a.b"), OpeningAction::center));
    executor.runUntilIdle();
    EXPECT_EQ(cache->data(cacheKey(marker, ab)), rulePayload("c.d"));
    EXPECT_TRUE(store->writes.empty());
}

TEST_F(PreferenceRepositoryTest, ALaterVersionReachesThePolicyUnchanged) {
    // A payload of a later version is reported as futureVersion rather than as damaged, and the
    // store is left alone.
    store->values.insert_or_assign(enabledKey, PropertyValue::data(R"({"version":2,"rules":"later"})"));
    startFresh();
    ASSERT_FALSE(repository->summary().issues().empty());
    EXPECT_EQ(repository->summary().issues().front().issue,
              PreferenceSummaryIssue::preference(PreferenceIssue::futureVersion));
    EXPECT_TRUE(store->writes.empty());
}

TEST_F(PreferenceRepositoryTest, AnEditIsCachedAndPublished) {
    startFresh();
    const int before = changes;
    repository->apply(PreferenceEdit::rule(BundleID("a.b"), OpeningAction::maximize));
    EXPECT_EQ(store->writes, std::vector<std::string>{}) << "publication runs on a later turn";
    executor.runUntilIdle();

    const std::string ab = ruleKey(BundleID("a.b"));
    EXPECT_EQ(store->writes, (std::vector<std::string>{"set " + ab}));
    ASSERT_TRUE(stored(ab));
    EXPECT_EQ(stored(ab)->action(BundleID("a.b")), OpeningAction::maximize);
    EXPECT_EQ(stored(ab)->rules.front().revision.writer, "local-writer");
    // The cache and the store hold the same bytes for the edited rule.
    EXPECT_EQ(cache->data(cacheKey(repository->account().marker(), ab)), store->data(ab));
    EXPECT_TRUE(repository->pendingKeys().empty());
    EXPECT_GT(changes, before);
    EXPECT_EQ(repository->summary().usableRules(),
              (std::map<BundleID, OpeningAction>{{BundleID("a.b"), OpeningAction::maximize}}));
}

TEST_F(PreferenceRepositoryTest, AnEditWhileNotSynchronizedWaitsForARetry) {
    // While reads report unsynchronized, the edit is cached and pending but not published. Once
    // reads synchronize, the retry's read at one second publishes it and the retry ends.
    store->synchronizeAnswer = false;
    startFresh();
    repository->apply(PreferenceEdit::enabled(false));
    executor.runUntilIdle();
    EXPECT_TRUE(store->writes.empty());
    EXPECT_EQ(repository->pendingKeys(), (std::set<std::string, std::less<>>{enabledKey}));
    EXPECT_TRUE(repository->hasRetry());
    EXPECT_TRUE(cache->data(cacheKey(repository->account().marker(), enabledKey)).has_value());
    EXPECT_FALSE(repository->summary().operationEnabled());

    store->synchronizeAnswer = true;
    clock.advance(1s);
    EXPECT_EQ(store->writes, (std::vector<std::string>{"set " + enabledKey}));
    EXPECT_TRUE(repository->pendingKeys().empty());
    EXPECT_FALSE(repository->hasRetry());
}

TEST_F(PreferenceRepositoryTest, ACloudThatNeverSynchronizesIsReadAtOneFourAndFourteenSeconds) {
    store->synchronizeAnswer = false;
    startFresh();
    // The start read is the first. The retry reads at 1 s, 4 s (1 + 3) and 14 s (4 + 10), then
    // stops after its third attempt and leaves no timer behind.
    EXPECT_EQ(cloud->snapshots, 1);
    EXPECT_TRUE(repository->isAwaitingCloudRead());
    const std::vector<std::pair<platform::ContinuousDuration, int>> steps{
        {999ms, 1}, {1ms, 2}, {2999ms, 2}, {1ms, 3}, {9999ms, 3}, {1ms, 4}, {1h, 4}};
    for (const auto& [step, reads] : steps) {
        clock.advance(step);
        EXPECT_EQ(cloud->snapshots, reads);
    }
    EXPECT_FALSE(repository->hasRetry());
    EXPECT_EQ(clock.pendingTimers(), 0u);
}

struct QuotaCase {
    const char* name;
    std::size_t otherKeys;
    bool accepted;
};

class PreferenceQuotaTest : public PreferenceRepositoryTest,
                            public ::testing::WithParamInterface<QuotaCase> {};

TEST_P(PreferenceQuotaTest, ANewKeyCountsAgainstTheStoresKeys) {
    // The otherKeys integer values already sit in the store; the rule adds one new key.
    for (std::size_t i = 0; i < GetParam().otherKeys; ++i) {
        store->values.insert_or_assign("k" + std::to_string(i), PropertyValue::integer(1));
    }
    startFresh();
    const int before = changes;
    repository->apply(PreferenceEdit::rule(BundleID("a.b"), OpeningAction::center));
    executor.runUntilIdle();
    const std::string ab = ruleKey(BundleID("a.b"));
    if (GetParam().accepted) {
        EXPECT_TRUE(store->data(ab).has_value());
        EXPECT_TRUE(repository->pendingKeys().empty());
        EXPECT_EQ(repository->cloudState(), PreferenceCloudState::available);
    } else {
        EXPECT_TRUE(store->writes.empty());
        EXPECT_FALSE(repository->isSynchronized());
        EXPECT_EQ(repository->cloudState(), PreferenceCloudState::quotaExceeded);
        EXPECT_EQ(repository->pendingKeys(), (std::set<std::string, std::less<>>{ab}));
        EXPECT_GE(changes, before + 2) << "the edit and the refusal";
        EXPECT_TRUE(repository->hasRetry());
        EXPECT_EQ(repository->summary().issues().front().issue,
                  PreferenceSummaryIssue::preference(PreferenceIssue::storageLimit));
    }
}

// 1023 other keys plus the new one still fit; 1024 plus one are refused.
INSTANTIATE_TEST_SUITE_P(Limits, PreferenceQuotaTest,
                         ::testing::Values(QuotaCase{"fillsTheStore", 1023, true},
                                           QuotaCase{"oneKeyTooMany", 1024, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PreferenceRepositoryTest, AStoreThatCannotBeMeasuredRefusesEveryBatch) {
    // The largest size plus the batch's estimate must not wrap round to a small size.
    const std::string ab = ruleKey(BundleID("a.b"));
    // The cached rule is missing from the store, so the first synchronized read leaves it pending
    // for publication.
    cache->set(cacheKey(markerOf(1), ab), rulePayload("a.b"));
    store->values.insert_or_assign("other", PropertyValue::string("control \x01 character"));
    startFresh();
    EXPECT_TRUE(store->writes.empty());
    EXPECT_EQ(repository->cloudState(), PreferenceCloudState::quotaExceeded);
    EXPECT_EQ(repository->pendingKeys(), (std::set<std::string, std::less<>>{ab}));
}

TEST_F(PreferenceRepositoryTest, ADiscardedReadThatSwitchedTheAccountReportsTheChange) {
    startFresh();
    const auto before = repository->summary();
    const std::string first = repository->account().marker();
    const int changesBefore = changes;
    // The hook switches the token in the middle of the read, so the two resolves around it
    // disagree. The read is dropped, the account switches, and onChange fires exactly once.
    cloud->duringSnapshot = [this] {
        identity->token = platform::scriptedToken(2);
    };
    repository->refresh();
    EXPECT_NE(repository->account().marker(), first);
    EXPECT_NE(repository->summary(), before);
    EXPECT_EQ(changes, changesBefore + 1);
}

TEST_F(PreferenceRepositoryTest, TheAccountBarrierWaitsForBothSignals) {
    // Each step acts, runs the executor, then checks the barrier and cloud state it must leave
    // behind.
    struct Step {
        const char* what;
        std::function<void(PreferenceRepositoryTest&)> act;
        Barrier barrier;
        PreferenceCloudState state;
    };
    // An account-change notice delivered while the token stays as it is.
    const auto notice = [](PreferenceRepositoryTest& t) {
        t.store->deliver(platform::KeyValueStoreChangeReason::accountChange, {});
    };
    const auto newAccount = [](std::uint8_t byte) {
        return [byte](PreferenceRepositoryTest& t) {
            t.identity->change(platform::scriptedToken(byte));
        };
    };
    // A restart puts the barrier back to ready, the only way out of ambiguous.
    const auto restart = [](PreferenceRepositoryTest& t) {
        t.repository->stop();
        t.repository->start();
    };
    // noticeFirst: the notice finds the same account, ready becomes identity, and the new token
    // then comes through the account source, identity becomes ready. markerFirst: ready becomes
    // replacement, then the notice finds the account already switched and replacement becomes
    // ready. twoMarkers: the second switch makes it ambiguous, which a notice cannot clear.
    const std::vector<std::pair<const char*, std::vector<Step>>> sequences{
        {"noticeFirst",
         {{"notice", notice, Barrier::identity, PreferenceCloudState::unavailable},
          {"marker", newAccount(2), Barrier::ready, PreferenceCloudState::available}}},
        {"markerFirst",
         {{"marker", newAccount(2), Barrier::replacement, PreferenceCloudState::unavailable},
          {"notice", notice, Barrier::ready, PreferenceCloudState::available}}},
        {"twoMarkers",
         {{"marker", newAccount(2), Barrier::replacement, PreferenceCloudState::unavailable},
          {"marker", newAccount(3), Barrier::ambiguous, PreferenceCloudState::unavailable},
          {"notice", notice, Barrier::ambiguous, PreferenceCloudState::unavailable},
          {"restart", restart, Barrier::ready, PreferenceCloudState::available}}},
    };
    for (const auto& [name, steps] : sequences) {
        SCOPED_TRACE(name);
        identity->token = platform::scriptedToken(1);
        startFresh();
        for (const auto& step : steps) {
            SCOPED_TRACE(step.what);
            const int reads = cloud->snapshots;
            step.act(*this);
            executor.runUntilIdle();
            EXPECT_EQ(repository->barrier(), step.barrier);
            EXPECT_EQ(repository->cloudState(), step.state);
            // The cloud is read exactly when the barrier lets it.
            EXPECT_EQ(cloud->snapshots > reads, step.barrier == Barrier::ready);
        }
        // Stops this sequence's repository so its tasks do not run into the next sequence.
        repository->stop();
    }
}

TEST_F(PreferenceRepositoryTest, CloudEventsWhileStoppedDoNothing) {
    // Before start, events, an identity change, an edit and a refresh all do nothing: no read, no
    // notice, and the switch keeps its default.
    repository = make();
    store->values.insert_or_assign(enabledKey, PropertyValue::data(enabledPayload(false)));
    for (auto reason : {platform::KeyValueStoreChangeReason::serverChange,
                        platform::KeyValueStoreChangeReason::quotaViolationChange,
                        platform::KeyValueStoreChangeReason::accountChange}) {
        store->deliver(reason, {});
    }
    identity->change(platform::scriptedToken(2));
    repository->apply(PreferenceEdit::enabled(false));
    repository->refresh();
    executor.runUntilIdle();
    EXPECT_EQ(cloud->snapshots, 0);
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(repository->summary().operationEnabled());

    identity->token = platform::scriptedToken(1);
    startFresh();
    // stop clears the hooked cloud's onEvent, so the server notice reaches no handler and causes
    // no read.
    repository->stop();
    const int reads = cloud->snapshots;
    store->deliver(platform::KeyValueStoreChangeReason::serverChange, {});
    executor.runUntilIdle();
    EXPECT_EQ(cloud->snapshots, reads);
}

TEST_F(PreferenceRepositoryTest, AQuotaNoticeShowsTheLimitUntilTheNextGoodRead) {
    startFresh();
    // A quota notice marks every entry; the next synchronized read sets the state back to
    // available and the issue is gone.
    store->deliver(platform::KeyValueStoreChangeReason::quotaViolationChange, {});
    executor.runUntilIdle();
    EXPECT_EQ(repository->cloudState(), PreferenceCloudState::quotaExceeded);
    EXPECT_EQ(repository->summary().issues().front().issue,
              PreferenceSummaryIssue::preference(PreferenceIssue::storageLimit));
    repository->refresh();
    executor.runUntilIdle();
    EXPECT_EQ(repository->cloudState(), PreferenceCloudState::available);
    EXPECT_TRUE(repository->summary().issues().empty());
}

TEST_F(PreferenceRepositoryTest, AnInitialDownloadIsReadOnARetryWithoutAChangeNotice) {
    startFresh();
    const int before = changes;
    store->values.insert_or_assign(enabledKey, PropertyValue::data(enabledPayload(false)));
    // The initial-download event only schedules a retry, so the new value and the change notice
    // wait for the read at one second. That read synchronizes, and the retry ends.
    store->deliver(platform::KeyValueStoreChangeReason::initialSyncChange, {});
    executor.runUntilIdle();
    EXPECT_EQ(changes, before);
    EXPECT_TRUE(repository->summary().operationEnabled());
    clock.advance(1s);
    EXPECT_FALSE(repository->summary().operationEnabled());
    EXPECT_FALSE(repository->hasRetry());
}

TEST_F(PreferenceRepositoryTest, StopMakesAPublicationInFlightStale) {
    startFresh();
    // apply only spawns the publication; stop cancels it before it runs, so nothing is written and
    // the key stays pending.
    repository->apply(PreferenceEdit::enabled(false));
    ASSERT_TRUE(repository->hasPublication());
    repository->stop();
    executor.runUntilIdle();
    EXPECT_TRUE(store->writes.empty());
    EXPECT_EQ(repository->pendingKeys(), (std::set<std::string, std::less<>>{enabledKey}));
    // Destroying the repository with its tasks queued leaves them nothing to touch.
    repository->start();
    // The destructor stops the repository; the queued tasks then fail to lock it, and advancing
    // the clock must not reach it.
    repository.reset();
    executor.runUntilIdle();
    clock.advance(1min);
}

// A failure that stalls the sync leaves one warning in the log, so a user's log says why; the
// keys it held up stay pending for the next read.
TEST_F(PreferenceRepositoryTest, APublicationThatFailsIsLoggedOnceAndItsKeysStayPending) {
    WarningCapture warnings;
    startFresh();
    // Writes throw inside publish. The publication catches the exception, logs one warning with
    // its text, and keeps the key pending.
    cloud->failWrites = true;
    repository->apply(PreferenceEdit::enabled(false));
    executor.runUntilIdle();
    EXPECT_EQ(WarningCapture::containing("publishing the preferences failed").size(), 1u);
    EXPECT_EQ(WarningCapture::containing("the store refused the write").size(), 1u);
    EXPECT_EQ(repository->pendingKeys(), (std::set<std::string, std::less<>>{enabledKey}));
    // The publication still clears publication_, because its sequence is current.
    EXPECT_FALSE(repository->hasPublication());

    cloud->failWrites = false;
    // A later synchronized read publishes the held key.
    repository->refresh();
    executor.runUntilIdle();
    EXPECT_EQ(store->writes, (std::vector<std::string>{"set " + enabledKey}));
    EXPECT_TRUE(repository->pendingKeys().empty());
}

TEST_F(PreferenceRepositoryTest, ARetryWhoseWaitFailsIsLoggedOnceAndACancelledOneNotAtAll) {
    // Reads report unsynchronized, so each start schedules a retry. In the first block, stop
    // cancels the wait and the retry ends with no warning. In the second, the wait throws; the
    // retry logs once, ends and clears retry_, and the key stays pending.
    store->synchronizeAnswer = false;
    {
        SCOPED_TRACE("cancelled by a stop");
        WarningCapture warnings;
        startFresh();
        repository->apply(PreferenceEdit::enabled(false));
        executor.runUntilIdle();
        ASSERT_TRUE(repository->hasRetry());
        repository->stop();
        executor.runUntilIdle();
        clock.advance(1min);
        EXPECT_FALSE(repository->hasRetry());
        EXPECT_TRUE(WarningCapture::containing("").empty());
    }
    {
        SCOPED_TRACE("a wait that fails");
        WarningCapture warnings;
        // Set before make, which copies wait into the repository.
        wait = [](platform::ContinuousDuration) -> platform::Async<> {
            throw std::runtime_error("the clock is gone");
            co_return;
        };
        repository = make();
        repository->start();
        // Held up by the retry that the incomplete read scheduled, which has not run yet.
        repository->apply(PreferenceEdit::enabled(false));
        executor.runUntilIdle();
        EXPECT_EQ(WarningCapture::containing("the clock is gone").size(), 1u);
        EXPECT_FALSE(repository->hasRetry());
        EXPECT_EQ(repository->pendingKeys(), (std::set<std::string, std::less<>>{enabledKey}));
    }
}

} // namespace
} // namespace tidewright
