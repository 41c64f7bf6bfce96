/*
 * Keeps the current account's preference entries in memory, seeded from a local cache whose keys
 * carry the account's marker. It merges them with cloud snapshots and publishes changed keys back.
 * create resolves the account and loads its cache; start hooks cloud events and calls refresh,
 * which reads a snapshot, merges it, then either starts a publication or schedules a retry. apply
 * and handle feed edits and cloud events into the same entries, and commit applies each settled
 * update to pending_, the cache and entries_. Each coroutine captures epoch_ and quits once
 * setAccount, stop or handle has moved it; while running_ is false, refresh, apply and handle
 * return at once.
 */
#include "tidewright/preferences/PreferenceRepository.hpp"

#include <QLoggingCategory>

#include <array>
#include <chrono>
#include <exception>
#include <limits>

#include "platform/concurrency/WeakCall.hpp"
#include "tidewright/preferences/KVSPreferenceCloud.hpp"
#include "tidewright/preferences/LocalPreferenceAccount.hpp"
#include "tidewright/preferences/PreferenceKeys.hpp"
#include "tidewright/preferences/PreferenceWriter.hpp"
#include "tidewright/preferences/StoredPreferenceData.hpp"

namespace tidewright {

namespace {

// Warnings from a failed publication and from a failed retry wait are logged under this category.
Q_LOGGING_CATEGORY(preferencesLog, "app.corbelthane.tidewright.preferences")

constexpr std::string_view cacheKeyPrefix = "tidewright.preference.cache.";

using namespace std::chrono_literals;
// The retry task's delays before its first, second and third read.
constexpr std::array<platform::ContinuousDuration, 3> retryDelays{1s, 3s, 10s};

// The empty payload of version 0, which the policy takes for unusable stored data.
PreferencePayload unusablePayload() {
    PreferencePayload payload;
    payload.version = 0;
    return payload;
}

// What was caught, for the one warning that says why the sync stalled.
std::string describeCaught(std::exception_ptr caught) {
    // Rethrowing is the only way to reach the object inside an exception_ptr: a std::exception
    // gives its what() text and anything else a fixed phrase, so the warning always carries a
    // reason.
    try {
        std::rethrow_exception(std::move(caught));
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
        return "an exception of unknown type";
    }
}

// Whether adding more to a store already holding used stays within limit. used may be the
// largest size_t (a store that cannot be measured), so the sum is never formed.
bool fitsWithin(std::size_t used, std::size_t more, std::size_t limit) {
    // Example with a limit of 1024: used 1023 and more 1 gives 1023 <= 1024 and 1 <= 1, so it
    // fits. With used the largest size_t, the test stops at used <= limit, where used + more would
    // have wrapped round to a small number.
    return used <= limit && more <= limit - used;
}

} // namespace

// Only stores its arguments; create then resolves the account and hooks the cache, which needs a
// weak_ptr to the finished repository.
PreferenceRepository::PreferenceRepository(std::shared_ptr<PreferenceCache> local,
                                           std::shared_ptr<PreferenceCloud> cloud,
                                           std::shared_ptr<PreferenceAccountReading> accountSource,
                                           std::string writer, platform::Executor& executor, Wait wait)
    : local_(std::move(local)), cloud_(std::move(cloud)), accountSource_(std::move(accountSource)),
      writer_(std::move(writer)), executor_(executor), wait_(std::move(wait)) {}

std::shared_ptr<PreferenceRepository>
PreferenceRepository::create(std::shared_ptr<PreferenceCache> local, std::shared_ptr<PreferenceCloud> cloud,
                             std::shared_ptr<PreferenceAccountReading> accountSource, std::string writer,
                             platform::Executor& executor, Wait wait) {
    std::shared_ptr<PreferenceRepository> repository(
        new PreferenceRepository(std::move(local), std::move(cloud), std::move(accountSource),
                                 std::move(writer), executor, std::move(wait)));
    // Loads the resolved account's cached entries at once, so summary reflects the cache even
    // before start is called.
    repository->setAccount(repository->accountSource_->resolve());
    // The hook holds only a weak_ptr, so it neither keeps the repository alive nor calls into it
    // after destruction; a save that starts failing in the cache is reported as a change of the
    // repository.
    repository->local_->onUnsavedChange = [weak = std::weak_ptr<PreferenceRepository>(repository)] {
        if (const auto strong = weak.lock(); strong && strong->onChange) {
            strong->onChange();
        }
    };
    return repository;
}

std::shared_ptr<PreferenceRepository>
PreferenceRepository::live(std::shared_ptr<platform::UserDefaults> defaults,
                           std::shared_ptr<platform::CloudFolder> folder, platform::Executor& executor,
                           platform::Clock& clock) {
    // Must read defaults before the next line moves it into the cache, after which this pointer is
    // empty.
    std::string writer = preferenceWriter(*defaults);
    auto cache = std::make_shared<DefaultsPreferenceCache>(std::move(defaults));
    auto cloud = std::make_shared<KVSPreferenceCloud>(folder->makeStore(), folder);
    // The lambda holds the folder weakly and returns its identity token, or nullopt once the
    // folder has been destroyed.
    auto account = std::make_shared<LocalPreferenceAccount>(
        cache,
        [folder =
             std::weak_ptr<platform::CloudFolder>(folder)]() -> std::optional<platform::CloudIdentityToken> {
            if (const auto strong = folder.lock()) {
                return strong->identityToken();
            }
            return std::nullopt;
        });
    // Captures the clock by pointer, so the clock must outlive the repository and every retry it
    // schedules.
    Wait wait = [clock = &clock](platform::ContinuousDuration duration) {
        return platform::sleepFor(*clock, duration);
    };
    return create(std::move(cache), std::move(cloud), std::move(account), std::move(writer), executor,
                  std::move(wait));
}

// stop bumps epoch_ and cancels both tasks, so coroutines still queued find either no object or a
// stale epoch.
PreferenceRepository::~PreferenceRepository() {
    stop();
}

// Cancels and forgets the retry and the publication, so a later scheduleRetry or startPublication
// is free to start new ones.
void PreferenceRepository::dropTasks() {
    if (retry_) {
        retry_->cancel();
        retry_.reset();
    }
    if (publication_) {
        publication_->cancel();
        publication_.reset();
    }
    // A publication finishing after this no longer matches publicationSequence_, so it cannot
    // clear a publication_ started later.
    ++publicationSequence_;
}

// A second start while running does nothing. A restart after stop puts the barrier back to ready,
// the only way out of ambiguous, and reloads the account's cache before the first read.
void PreferenceRepository::start() {
    if (running_) {
        return;
    }
    running_ = true;
    barrier_ = AccountBarrier::ready;
    setAccount(accountSource_->resolve());
    // weak_from_this needs the shared ownership that create provides; the cloud's events reach
    // handle through this weak reference.
    cloud_->onEvent = platform::weakCall(weak_from_this(), &PreferenceRepository::handle);
    refresh();
}

// Bumping epoch_ makes every running coroutine give up at its next check. pending_ and entries_
// are left as they are; start reloads both through setAccount.
void PreferenceRepository::stop() {
    running_ = false;
    ++epoch_;
    cloud_->onEvent = nullptr;
    synchronized_ = false;
    dropTasks();
}

// Everything held belongs to one account, so a new account drops the tasks, pending keys and
// entries and rebuilds them from that account's cache. Example: for marker m the prefix is
// tidewright.preference.cache.m., with no account it is tidewright.preference.cache.offline., and
// the cache key tidewright.preference.cache.m.K yields the entry K.
void PreferenceRepository::setAccount(PreferenceAccount account) {
    ++epoch_;
    dropTasks();
    account_ = std::move(account);
    synchronized_ = false;
    awaitingCloudRead_ = false;
    pending_.clear();
    entries_.clear();
    cloudState_ =
        account_.isAvailable() ? PreferenceCloudState::available : PreferenceCloudState::unavailable;
    cachePrefix_ =
        std::string(cacheKeyPrefix) + (account_.isAvailable() ? account_.marker() : "offline") + ".";
    // entries returns each stored key that begins with the prefix. A key whose remainder is not a
    // known preference key is skipped, and a key whose data is absent gets no entry.
    for (const auto& cacheKey : local_->entries(cachePrefix_)) {
        std::string key = cacheKey.substr(cachePrefix_.size());
        if (!isPreferenceKey(key)) {
            continue;
        }
        if (auto data = local_->data(cacheKey)) {
            auto entry = loadEntry(key, data);
            entries_.insert_or_assign(std::move(key), std::move(entry));
        }
    }
}

// The enabled key always gets the enabled fragment, even without data. Any other key takes
// whatever fragment preferenceDataFragment finds in its data, possibly none, which summary reports
// as an unknown rule.
PreferenceRepository::Entry PreferenceRepository::loadEntry(std::string_view key,
                                                            const std::optional<std::string>& data) const {
    std::optional<PreferenceFragment> fragment;
    if (key == enabledPreferenceKey) {
        fragment = PreferenceFragment::enabled();
    } else if (data) {
        fragment = preferenceDataFragment(key, *data);
    }
    // No data gives the empty payload. Data that is refused or fails to decode keeps the version-0
    // payload, so damaged data is told apart from missing data.
    PreferencePayload payload = PreferencePayload::empty();
    if (data) {
        payload = unusablePayload();
        if (acceptsPreferenceData(key, *data)) {
            try {
                payload = PreferencePayload::decode(*data);
            } catch (const DecodingError&) {
            } catch (const IdentityError&) {
            }
        }
    }
    Entry entry{PreferencePolicy(std::move(payload), fragment), true, fragment};
    // An entry whose policy reports an issue is marked not cache-writable; publish skips it, and
    // settlePreference is told the flag.
    entry.cacheWritable = !entry.policy.issue().has_value();
    // Until the barrier is ready the account is not settled, so a freshly loaded entry is told at
    // once that the cloud is unavailable.
    if (barrier_ != AccountBarrier::ready) {
        (void)entry.policy.receive(std::nullopt, PreferenceCloudState::unavailable, false);
    }
    return entry;
}

// settlePreference weighs the policy's state before and after the step and decides whether the key
// becomes pending, is settled, or has bytes to cache.
void PreferenceRepository::handleResult(const std::string& key, Entry entry, const PreferencePayload& before,
                                        bool wasCacheWritable, const PreferencePublication& result) {
    commit(key, settlePreference(std::move(entry), before, wasCacheWritable, result));
}

// When an update both publishes and settles, the erase runs second, so the key ends up not
// pending. The cache write goes under the current cachePrefix_, so it must happen before
// setAccount changes the prefix.
void PreferenceRepository::commit(const std::string& key, PreferenceEntryUpdate update) {
    if (update.publish) {
        pending_.insert(key);
    }
    if (update.settle) {
        pending_.erase(key);
    }
    if (update.cacheWrite) {
        local_->set(cachePrefix_ + key, std::move(*update.cacheWrite));
    }
    entries_.insert_or_assign(key, std::move(update.entry));
}

// The enabled switch gets an entry even when nothing is stored for it, so the summary's switch
// shows the new state, such as the storage limit, too.
void PreferenceRepository::applyCloudState(PreferenceCloudState state) {
    if (!entries_.contains(enabledPreferenceKey)) {
        entries_.emplace(std::string(enabledPreferenceKey), loadEntry(enabledPreferenceKey, std::nullopt));
    }
    for (auto& [key, stored] : entries_) {
        Entry entry = stored;
        const PreferencePayload before = entry.policy.snapshot();
        const bool wasCacheWritable = entry.cacheWritable;
        const auto result = entry.policy.receive(std::nullopt, state, false);
        handleResult(key, std::move(entry), before, wasCacheWritable, result);
    }
}

void PreferenceRepository::moveBarrier(AccountSignal signal) {
    using B = AccountBarrier;
    // Rows: the barrier before; columns: seen by the account source, a notice with a new account,
    // a notice with the same account.
    static constexpr B table[4][3] = {
        {B::replacement, B::ready, B::identity},
        {B::ambiguous, B::ambiguous, B::ready},
        {B::ready, B::ready, B::ambiguous},
        {B::ambiguous, B::ambiguous, B::ambiguous},
    };
    // The table is indexed by the enums' underlying values, so the enumerators must keep the order
    // of these rows and columns. Example: from ready, a notice with the same account gives
    // identity, and the account source then seeing the new account gives ready. The source seeing
    // a new account first gives replacement, and the notice then gives ready. Two switches before
    // a notice reach ambiguous, which only start resets.
    barrier_ = table[static_cast<int>(barrier_)][static_cast<int>(signal)];
}

// Returns whether the account changed. The old entries first hear accountChanged while
// cachePrefix_ still names the old account, so their cache writes land there. setAccount loads the
// new entries under the old barrier, so when the moved barrier is not ready they are marked
// unavailable again below.
bool PreferenceRepository::checkAccount() {
    auto resolved = accountSource_->resolve();
    if (resolved == account_) {
        return false;
    }
    applyCloudState(PreferenceCloudState::accountChanged);
    const bool available = resolved.isAvailable();
    setAccount(std::move(resolved));
    moveBarrier(AccountSignal::source);
    // An account source that finds no account forces replacement, so the cloud stays unavailable
    // until a notice arrives.
    if (!available) {
        barrier_ = AccountBarrier::replacement;
    }
    if (barrier_ != AccountBarrier::ready) {
        cloudState_ = PreferenceCloudState::unavailable;
        applyCloudState(PreferenceCloudState::unavailable);
    }
    return true;
}

void PreferenceRepository::refresh() {
    if (!running_) {
        return;
    }
    // The user may have made the folder writable again meanwhile: try the held changes now rather
    // than keep saying they are unsaved until the next change.
    if (local_->unsaved()) {
        local_->retrySave();
    }
    // Settling the account first sends the read below to the current account.
    checkAccount();
    if (account_.isAvailable() && barrier_ == AccountBarrier::ready) {
        // Resolving the account on both sides of the snapshot and keeping the epoch catches an
        // account switch, or any event handled, during the read.
        const std::uint64_t epoch = epoch_;
        const auto first = accountSource_->resolve();
        auto snapshot = cloud_->snapshot();
        const auto second = accountSource_->resolve();
        if (!first.isAvailable() || first != second || first != account_ || epoch_ != epoch) {
            // The read may mix two accounts: drop it. A switch found now changed the summary.
            const bool switched = checkAccount();
            scheduleRetry();
            if (switched && onChange) {
                onChange();
            }
            return;
        }
        // An unsynchronized read sets awaitingCloudRead_, which keeps scheduleRetry and the retry
        // loop going even with no pending keys.
        synchronized_ = snapshot.synchronized;
        awaitingCloudRead_ = !synchronized_;
        cloudState_ = PreferenceCloudState::available;
        // A key the cloud has but no entry holds is built by loadEntry with no data.
        auto updates = mergePreferenceSnapshot(entries_, snapshot.values, synchronized_,
                                               [this](std::string_view key) { return loadEntry(key, std::nullopt); });
        for (auto& [key, update] : updates) {
            commit(key, std::move(update));
        }
        // Publishing needs a synchronized read: publish compares against this snapshot and
        // measures the quota from it.
        if (synchronized_) {
            startPublication(std::move(snapshot), epoch);
        } else {
            scheduleRetry();
        }
        if (onChange) {
            onChange();
        }
        return;
    }
    // Reached with no account or with the barrier not ready. With no account, setAccount has
    // already set the state to unavailable.
    if (account_.isAvailable()) {
        cloudState_ = PreferenceCloudState::unavailable;
    }
    applyCloudState(PreferenceCloudState::unavailable);
    if (onChange) {
        onChange();
    }
}

// The edit goes into a copy of the key's entry, or a fresh one, and is committed through
// handleResult, which caches it and marks it pending as settlePreference decides.
void PreferenceRepository::apply(const PreferenceEdit& edit) {
    if (!running_) {
        return;
    }
    checkAccount();
    const bool isEnabled = edit.kind() == PreferenceEdit::Kind::enabled;
    const std::string key = isEnabled ? std::string(enabledPreferenceKey) : ruleKey(*edit.app());
    const PreferenceFragment fragment =
        isEnabled ? PreferenceFragment::enabled() : PreferenceFragment::rule(*edit.app());
    const auto found = entries_.find(key);
    Entry entry = found != entries_.end() ? found->second : loadEntry(key, std::nullopt);
    try {
        entry.policy.bindFragment(fragment);
    } catch (const PreferenceFragmentIssue&) {
        // Only a rule whose key is another application's too gets here: the stored one stays.
        const std::string item = isEnabled ? "the on/off switch" : "the rule of " + edit.app()->rawValue();
        qCWarning(preferencesLog, "an edit of %s was dropped: its key holds another item", item.c_str());
        return;
    }
    entry.fragment = fragment;
    (void)entry.policy.receive(std::nullopt, cloudState_, false);
    const PreferencePayload before = entry.policy.snapshot();
    const bool wasCacheWritable = entry.cacheWritable;
    const auto result = entry.policy.edit(edit, writer_);
    handleResult(key, std::move(entry), before, wasCacheWritable, result);
    // When synchronized, refresh reads again and starts the publication, which writes on a later
    // turn; otherwise the key waits for the retry.
    if (synchronized_) {
        refresh();
    } else {
        scheduleRetry();
    }
    if (onChange) {
        onChange();
    }
}

void PreferenceRepository::handle(PreferenceCloudEvent event) {
    if (!running_) {
        return;
    }
    // Each event first makes running tasks stale and drops them; clearing retry_ also lets the
    // scheduleRetry calls below start a new retry.
    ++epoch_;
    synchronized_ = false;
    dropTasks();
    switch (event) {
    case PreferenceCloudEvent::server:
        refresh();
        break;
    // An initial download is not read now: the first retry reads it after one second, with no
    // change notice before then.
    case PreferenceCloudEvent::initialDownload:
        awaitingCloudRead_ = true;
        scheduleRetry();
        break;
    case PreferenceCloudEvent::quota:
        cloudState_ = PreferenceCloudState::quotaExceeded;
        applyCloudState(PreferenceCloudState::quotaExceeded);
        scheduleRetry();
        if (onChange) {
            onChange();
        }
        break;
    // A changed identity token goes through checkAccount, which is the account source's column of
    // the barrier table.
    case PreferenceCloudEvent::identityChanged:
        checkAccount();
        refresh();
        break;
    case PreferenceCloudEvent::accountChanged: {
        // An account notice compares the resolved account with the held one and moves the barrier
        // along the matching column; refresh then reads only if the barrier is ready.
        auto resolved = accountSource_->resolve();
        if (resolved != account_) {
            applyCloudState(PreferenceCloudState::accountChanged);
            setAccount(std::move(resolved));
            moveBarrier(AccountSignal::notificationNewAccount);
        } else {
            moveBarrier(AccountSignal::notificationSameAccount);
        }
        refresh();
        break;
    }
    }
}

// Sorts the entries into the on/off switch, rules keyed by their application, and issues of
// entries that have no fragment. An entry with neither a fragment nor an issue is left out, and
// with no enabled entry the switch is built from the empty payload.
PreferenceSummary PreferenceRepository::summary() const {
    std::map<BundleID, PreferencePolicy> rules;
    std::vector<PreferenceIssue> unknownRuleIssues;
    const PreferencePolicy* enabled = nullptr;
    for (const auto& [key, entry] : entries_) {
        if (key == enabledPreferenceKey) {
            enabled = &entry.policy;
        } else if (entry.fragment && entry.fragment->ruleApp()) {
            rules.insert_or_assign(*entry.fragment->ruleApp(), entry.policy);
        } else if (!entry.fragment && entry.policy.issue()) {
            unknownRuleIssues.push_back(*entry.policy.issue());
        }
    }
    if (enabled) {
        return PreferenceSummary(*enabled, rules, unknownRuleIssues);
    }
    return PreferenceSummary(PreferencePolicy(PreferencePayload::empty(), PreferenceFragment::enabled()),
                             rules, unknownRuleIssues);
}

// Publication and retry

void PreferenceRepository::startPublication(PreferenceCloudSnapshot snapshot, std::uint64_t epoch) {
    // Only one publication runs at a time: the previous one is cancelled, and the new sequence
    // lets only this one clear publication_ when it is done.
    if (publication_) {
        publication_->cancel();
    }
    const std::uint64_t sequence = ++publicationSequence_;
    // The body is a plain call, so the coroutine keeps its own copies of the arguments.
    publication_ = platform::spawn(
        executor_, [weak = weak_from_this(), epoch, sequence, snapshot = std::move(snapshot)]() {
            return publication(weak, epoch, sequence, snapshot);
        });
}

platform::Async<> PreferenceRepository::publication(std::weak_ptr<PreferenceRepository> weak,
                                                    std::uint64_t epoch, std::uint64_t sequence,
                                                    PreferenceCloudSnapshot snapshot) {
    // Lets the code that started the publication finish first.
    co_await platform::yield();
    {
        const auto self = weak.lock();
        // Checked after the yield, because stop, an event or an account switch may have run in
        // between.
        if (!self || !self->running_ || platform::isCancelled() || self->epoch_ != epoch) {
            co_return;
        }
    }
    try {
        co_await publish(weak, epoch, snapshot);
    } catch (...) {
        // Nothing in a publication throws on purpose; whatever did leaves the keys pending.
        qCWarning(preferencesLog, "publishing the preferences failed, the keys stay pending: %s",
                  describeCaught(std::current_exception()).c_str());
    }
    // A newer publication holds a larger sequence; in that case this one leaves publication_
    // alone.
    if (const auto self = weak.lock(); self && self->publicationSequence_ == sequence) {
        self->publication_.reset();
    }
}

// Works in two phases. Under one lock it picks the pending keys that may be sent and checks the
// quota; then it writes one key per turn, locking again each time so the suspended coroutine never
// keeps the repository alive.
platform::Async<> PreferenceRepository::publish(std::weak_ptr<PreferenceRepository> weak, std::uint64_t epoch,
                                                const PreferenceCloudSnapshot& snapshot) {
    std::map<std::string, std::string> batch;
    {
        const auto self = weak.lock();
        if (!self || !self->synchronized_ || self->cloudState_ != PreferenceCloudState::available) {
            co_return;
        }
        for (const auto& key : self->pending_) {
            const auto found = self->entries_.find(key);
            if (found == self->entries_.end()) {
                continue;
            }
            const Entry& entry = found->second;
            // Entries that cannot be cached, report an issue, or need a new account session stay
            // pending but are not sent.
            if (!entry.cacheWritable || entry.policy.issue() || entry.policy.requiresNewAccountSession()) {
                continue;
            }
            if (auto encoded = entry.policy.snapshot().encoded()) {
                batch.emplace(key, std::move(*encoded));
            }
        }
        std::size_t addedKeys = 0;
        std::size_t estimate = 0;
        for (const auto& [key, data] : batch) {
            if (!snapshot.values.contains(key)) {
                ++addedKeys;
            }
            // A rough cost per key of twice the payload plus 256 bytes. Example: a 100-byte
            // payload counts 456 bytes, and a key the snapshot lacks also counts as one more key.
            estimate += 2 * data.size() + 256;
        }
        // A refused batch sends nothing. The state becomes quotaExceeded, every entry hears it,
        // and a retry reads again later.
        if (!fitsWithin(snapshot.keyCount, addedKeys, maximumStoreKeys) ||
            !fitsWithin(snapshot.byteCount, estimate, maximumStoreBytes)) {
            self->cloudState_ = PreferenceCloudState::quotaExceeded;
            self->synchronized_ = false;
            self->applyCloudState(PreferenceCloudState::quotaExceeded);
            if (self->onChange) {
                self->onChange();
            }
            self->scheduleRetry();
            co_return;
        }
    }
    // std::map walks the batch in ascending key order.
    for (const auto& [key, data] : batch) {
        co_await platform::yield();
        const auto self = weak.lock();
        if (!self || !self->running_ || platform::isCancelled() || self->epoch_ != epoch) {
            co_return;
        }
        // Stops if the account changed, or an event cleared synchronized_, since the last turn.
        if (self->accountSource_->resolve() != self->account_ || !self->synchronized_) {
            co_return;
        }
        const auto stored = snapshot.values.find(key);
        // A key the snapshot already holds with the same bytes is not rewritten, but it is still
        // settled.
        if (stored == snapshot.values.end() || stored->second != data) {
            self->cloud_->write(key, data);
        }
        // If anything handled during the write bumped epoch_, the key stays pending for the next
        // read.
        if (self->epoch_ != epoch) {
            co_return;
        }
        self->pending_.erase(key);
    }
}

void PreferenceRepository::scheduleRetry() {
    // At most one retry exists, and only for a running repository with an account that has pending
    // keys or an unsynchronized read to repeat. The retry captures epoch_, so any later epoch
    // change ends it.
    if (!running_ || retry_ || !account_.isAvailable() || (pending_.empty() && !awaitingCloudRead_)) {
        return;
    }
    retry_ = platform::spawn(executor_, [weak = weak_from_this(), epoch = epoch_, wait = wait_]() {
        return retry(weak, epoch, wait);
    });
}

// Reads again after waits of 1, 3 and 10 seconds, that is at 1, 4 and 14 seconds after scheduling.
// It ends early when a read synchronizes, nothing is left to do, or the epoch moves.
platform::Async<> PreferenceRepository::retry(std::weak_ptr<PreferenceRepository> weak, std::uint64_t epoch,
                                              Wait wait) {
    const auto current = [&weak, epoch]() -> std::shared_ptr<PreferenceRepository> {
        auto self = weak.lock();
        if (!self || platform::isCancelled() || !self->running_ || self->epoch_ != epoch) {
            return nullptr;
        }
        return self;
    };
    if (current()) {
        std::size_t attempt = 0;
        for (;;) {
            bool waited = true;
            try {
                // A cancelled wait ends the loop quietly; any other failure is logged once and
                // also ends it.
                co_await wait(retryDelays[attempt]);
            } catch (const platform::CancellationError&) {
                waited = false;
            } catch (...) {
                qCWarning(preferencesLog, "the wait before reading the synced preferences again failed: %s",
                          describeCaught(std::current_exception()).c_str());
                waited = false;
            }
            if (!waited) {
                break;
            }
            std::optional<platform::Task<>> inFlight;
            {
                const auto self = current();
                // Checked after each wait, since the work may have settled meanwhile.
                if (!self || (self->pending_.empty() && !self->awaitingCloudRead_)) {
                    break;
                }
                // refresh may start a publication; waiting for it lets the check below see its
                // effect on pending_.
                self->refresh();
                inFlight = self->publication_;
            }
            if (inFlight) {
                // The publication catches and reports its own failures; this is whatever escaped it.
                try {
                    co_await inFlight->value();
                } catch (...) {
                    qCWarning(preferencesLog, "the publication the retry waited for failed: %s",
                              describeCaught(std::current_exception()).c_str());
                }
            }
            const auto self = weak.lock();
            if (!self || self->synchronized_ || (self->pending_.empty() && !self->awaitingCloudRead_) ||
                attempt + 1 == retryDelays.size()) {
                break;
            }
            ++attempt;
        }
    }
    // Only a retry of the current epoch clears retry_; after an epoch change, retry_ was already
    // dropped or belongs to a newer retry.
    if (const auto self = weak.lock(); self && self->epoch_ == epoch) {
        self->retry_.reset();
    }
}

} // namespace tidewright
