// The coordinator's bookkeeping: one state per tracked process, the lifecycle events that open and
// close its opportunities, and the baselines that record the windows it already has. The worker and
// its passes are in OpeningObservationPasses.cpp.

#include "tidewright/applications/OpeningObservationCoordinator.hpp"

#include <limits>
#include <set>
#include <unordered_set>
#include <utility>

namespace tidewright {

// Built only through a shared_ptr. start, track, beginBaseline and startWorker take
// weak_from_this(), which is empty for an object that no shared_ptr owns, so their checks after an
// await would find it expired.
std::shared_ptr<OpeningObservationCoordinator> OpeningObservationCoordinator::create(
    std::shared_ptr<OpeningInventoryReading> inventory, std::shared_ptr<OpeningMainReading> main,
    std::shared_ptr<OpeningPresenceReading> presence, Facts facts, platform::Clock& clock,
    std::shared_ptr<OpeningWindowSignaling> signal, platform::Executor& executor) {
    return std::shared_ptr<OpeningObservationCoordinator>(
        new OpeningObservationCoordinator(std::move(inventory), std::move(main), std::move(presence),
                                          std::move(facts), clock, std::move(signal), executor));
}

// start() and stop() replace the owner token minted here. Leases and late reads carry it to tell
// one running period from another.
OpeningObservationCoordinator::OpeningObservationCoordinator(
    std::shared_ptr<OpeningInventoryReading> inventory, std::shared_ptr<OpeningMainReading> main,
    std::shared_ptr<OpeningPresenceReading> presence, Facts facts, platform::Clock& clock,
    std::shared_ptr<OpeningWindowSignaling> signal, platform::Executor& executor)
    : inventory_(std::move(inventory)), main_(std::move(main)), presence_(std::move(presence)),
      facts_(std::move(facts)), clock_(clock), signal_(std::move(signal)), executor_(executor),
      owner_(mint()) {}

// Cancels the worker task. The worker holds the coordinator only weakly, and it also ends at its
// next lock once the coordinator is gone.
OpeningObservationCoordinator::~OpeningObservationCoordinator() {
    if (worker_) {
        worker_->cancel();
    }
}

const OpeningObservationCoordinator::ProcessState*
OpeningObservationCoordinator::state(const ProcessID& process) const {
    auto it = states_.find(process);
    return it == states_.end() ? nullptr : &it->second;
}

OpeningObservationCoordinator::ProcessState*
OpeningObservationCoordinator::stateOf(const ProcessID& process) {
    auto it = states_.find(process);
    return it == states_.end() ? nullptr : &it->second;
}

// Two fresh tokens, so no lease or pass taken on an earlier state of the same process matches this
// one. With the ordinal at 0, the first cycle opened gets ordinal 1.
OpeningObservationCoordinator::ProcessState
OpeningObservationCoordinator::newState(const ProcessID& process) {
    return ProcessState{mint(),
                        OpeningObservationLedger(process),
                        OpeningPolicy(process),
                        std::nullopt,
                        std::nullopt,
                        std::nullopt,
                        0,
                        mint()};
}

// Rules are keyed by application, so every process of one application gets the same action. No
// entry means the process is not observed.
std::optional<OpeningAction> OpeningObservationCoordinator::ruleIn(const OpeningObservationFacts& facts,
                                                                   const ProcessID& process) {
    auto it = facts.rules.find(process.app);
    if (it == facts.rules.end()) {
        return std::nullopt;
    }
    return it->second;
}

// Reads the facts afresh on each call, so two calls on either side of an await can disagree.
std::optional<OpeningAction> OpeningObservationCoordinator::ruleOf(const ProcessID& process) const {
    return ruleIn(facts_(), process);
}

// ---- Life, tracking and lifecycle events ----

platform::Async<> OpeningObservationCoordinator::start(std::vector<ProcessID> processes) {
    if (running_ || platform::isCancelled()) {
        co_return;
    }
    // Taken before the first await. Each check of it afterwards ends the start if the coordinator
    // was destroyed meanwhile.
    const std::weak_ptr<OpeningObservationCoordinator> weak = weak_from_this();
    running_ = true;
    // A new serial and owner make every earlier worker, lease and late read stale before any state
    // is made.
    ++serial_;
    owner_ = mint();
    for (const ProcessID& process : processes) {
        if (ruleOf(process)) {
            storeState(newState(process), process);
        }
    }
    // All leases are taken before any await. Each mints its state a new version, so a later clear,
    // opening or baseline of that state invalidates its lease.
    std::vector<BaselineLease> leases;
    for (const auto& [process, state] : states_) {
        if (auto lease = makeLease(process)) {
            leases.push_back(std::move(*lease));
        }
    }
    // One deadline covers the whole start. Once readLimit has passed, the remaining leases skip
    // the presence read and get their baseline with unknown presence.
    const ContinuousInstant deadline = clock_.now() + readLimit;
    std::set<std::int32_t> pids;
    for (const BaselineLease& lease : leases) {
        pids.insert(lease.process.pid);
    }
    // An empty set asks the window server nothing.
    OpeningInventoryResult inventory = OpeningInventoryResult::available({}, {});
    if (!pids.empty()) {
        auto reader = inventory_;
        // A single inventory read covers every leased pid. Its answer is applied even after the
        // deadline, since applyBaseline checks the lease, not the clock.
        inventory = co_await reader->inventory(std::move(pids));
        if (weak.expired()) {
            co_return;
        }
    }
    for (const BaselineLease& lease : leases) {
        OpeningWindowPresence presence = OpeningWindowPresence::unknown;
        if (leaseIsValid(lease) && clock_.now() < deadline) {
            auto reader = presence_;
            const OpeningWindowPresence answer = co_await reader->windowPresence(lease.process, deadline);
            if (weak.expired()) {
                co_return;
            }
            // An answer that arrives after the deadline is dropped, and presence stays unknown.
            if (clock_.now() < deadline) {
                presence = answer;
            }
        }
        applyBaseline(inventory, presence, lease);
    }
}

// The new owner makes in-flight leases and late reads fail. reset() stops the worker and withdraws
// any proposal before every state is dropped.
void OpeningObservationCoordinator::stop() {
    running_ = false;
    owner_ = mint();
    reset();
    states_.clear();
}

platform::Async<> OpeningObservationCoordinator::track(std::vector<ProcessID> processes) {
    if (!running_ || platform::isCancelled()) {
        co_return;
    }
    const std::weak_ptr<OpeningObservationCoordinator> weak = weak_from_this();
    // Kept to notice a stop() or a new start() during one of the baseline awaits below.
    const Token owner = owner_;
    refreshFacts();
    for (const ProcessID& process : processes) {
        // Checked for every process, because the previous one's baseline awaited.
        if (weak.expired() || !running_ || owner_ != owner || platform::isCancelled()) {
            co_return;
        }
        if (!ruleOf(process)) {
            continue;
        }
        if (!stateOf(process)) {
            storeState(newState(process), process);
        }
        if (!stateOf(process)->opportunity) {
            co_await beginBaseline(process);
        }
    }
}

platform::Async<> OpeningObservationCoordinator::receive(ApplicationLifecycle event, ContinuousInstant at) {
    if (!running_) {
        co_return;
    }
    // Brought up to date first, so the event meets no stale opportunity or worker.
    refreshFacts();
    const ProcessID& process = event.process;
    switch (event.kind) {
    case ApplicationLifecycle::Case::launched:
        co_await receiveLaunch(process, at);
        co_return;
    case ApplicationLifecycle::Case::activated:
        co_await receiveActivation(process, at);
        co_return;
    case ApplicationLifecycle::Case::deactivated:
        // Deactivation ends the worker if it was watching this process and closes the process's
        // opportunity. If the process still has a rule, a new baseline of the windows it now has
        // is read.
        if (active_ && active_->process == process) {
            reset();
        }
        clearOpportunity(process);
        if (ruleOf(process)) {
            co_await beginBaseline(process);
        }
        co_return;
    case ApplicationLifecycle::Case::terminated:
        // Termination drops the state with everything in it. A later process on the same pid
        // starts afresh.
        if (active_ && active_->process == process) {
            reset();
        }
        storeState(std::nullopt, process);
        co_return;
    }
}

platform::Async<> OpeningObservationCoordinator::receiveLaunch(ProcessID process, ContinuousInstant at) {
    // A process that is already tracked keeps its state, and its launch opens nothing.
    if (stateOf(process)) {
        co_return;
    }
    // An earlier incarnation on the same pid is gone for good.
    std::erase_if(states_, [&](const auto& entry) { return entry.first.pid == process.pid; });
    if (!ruleOf(process)) {
        co_return;
    }
    storeState(newState(process), process);
    // The opportunity counts from the launch time at. openOpportunity may refuse it, for instance
    // when at lies further back than opportunityLength.
    openOpportunity(process, OpeningEvidence::launch, at);
    if (facts_().frontmost == process) {
        startWorker(process);
    } else if (!stateOf(process)->opportunity) {
        co_await beginBaseline(process);
    }
    // With an opportunity the worker starts when the process is activated.
}

platform::Async<> OpeningObservationCoordinator::receiveActivation(ProcessID process, ContinuousInstant at) {
    if (!ruleOf(process)) {
        co_return;
    }
    ProcessState* state = stateOf(process);
    // A process first seen at activation gets only a baseline, no opportunity.
    if (!state) {
        storeState(newState(process), process);
        co_await beginBaseline(process);
        co_return;
    }
    if (state->opportunity) {
        startWorker(process);
        co_return;
    }
    // Activation opens an opportunity only when the last baseline found the process without
    // windows; otherwise a new baseline is read.
    if (state->ledger.baseline() == OpeningBaseline::noWindows) {
        openOpportunity(process, OpeningEvidence::activationFromNoWindows, at);
    }
    if (stateOf(process)->opportunity) {
        startWorker(process);
    } else {
        co_await beginBaseline(process);
    }
}

void OpeningObservationCoordinator::refreshFacts() {
    const OpeningObservationFacts facts = facts_();
    // The worker loses its opportunity and stops when its process is no longer in front, or when
    // the facts' generation has moved on since the worker started.
    if (active_ && (facts.generation != active_->generation || facts.frontmost != active_->process)) {
        clearOpportunity(active_->process);
        reset();
    }
    std::vector<ProcessID> processes;
    processes.reserve(states_.size());
    for (const auto& [process, state] : states_) {
        processes.push_back(process);
    }
    for (const ProcessID& process : processes) {
        const ProcessState* state = stateOf(process);
        if (!state) {
            continue;
        }
        const std::optional<OpeningAction> rule = ruleIn(facts, process);
        if (!facts.operationAllowed || !rule) {
            // Also without an opportunity: the new version makes any outstanding lease stale.
            clearOpportunity(process);
        } else if (state->opportunity &&
                   (state->opportunity->action != *rule || !(state->opportunity->deadline > clock_.now()))) {
            clearOpportunity(process);
        }
    }
    // Without permission to operate, the worker and any proposal go even when no state is tracked.
    if (!facts.operationAllowed) {
        reset();
    }
    // A published proposal that the current facts no longer accept is withdrawn.
    if (proposal_ && !accepts(*proposal_)) {
        proposal_.reset();
    }
}

// ---- States, opportunities and the worker's start ----

void OpeningObservationCoordinator::storeState(std::optional<ProcessState> state, const ProcessID& process) {
    if (state) {
        states_.insert_or_assign(process, std::move(*state));
    } else {
        states_.erase(process);
    }
}

void OpeningObservationCoordinator::openOpportunity(const ProcessID& process, OpeningEvidence evidence,
                                                    ContinuousInstant at) {
    // The deadline runs from the event's time, not from now. If opportunityLength were 5 s, an
    // event stamped 6 s ago would open nothing.
    const ContinuousInstant deadline = at + opportunityLength;
    if (!(clock_.now() < deadline)) {
        return;
    }
    const OpeningObservationFacts facts = facts_();
    if (!facts.operationAllowed) {
        return;
    }
    const std::optional<OpeningAction> action = ruleIn(facts, process);
    if (!action) {
        return;
    }
    const ProcessState* state = stateOf(process);
    // A saturated ordinal refuses further cycles instead of wrapping, so a cycle ID is never
    // reused.
    if (!state || state->ordinal == std::numeric_limits<std::uint64_t>::max()) {
        return;
    }
    // A refused begin leaves neither the ordinal nor the policy changed.
    ProcessState copy = *state;
    ++copy.ordinal;
    const OpeningCycleID cycle{process, copy.ordinal};
    if (!copy.policy.begin(cycle, evidence, *action)) {
        return;
    }
    copy.opportunity = Opportunity{cycle, *action, deadline};
    // Only a launch waits settlePause after at before the worker's first pass; runWorker sleeps
    // until settledAt.
    if (evidence == OpeningEvidence::launch) {
        copy.opportunity->settledAt = at + settlePause;
    }
    // A new cycle starts with no candidate or pending observation, and the new version voids any
    // lease taken before it.
    copy.candidate.reset();
    copy.pendingObservation.reset();
    copy.version = mint();
    storeState(std::move(copy), process);
}

void OpeningObservationCoordinator::clearOpportunity(const ProcessID& process) {
    ProcessState* state = stateOf(process);
    if (!state) {
        return;
    }
    // The policy is invalidated and a version minted even when no opportunity was open, so any
    // outstanding lease fails.
    state->opportunity.reset();
    state->policy.invalidate();
    state->candidate.reset();
    state->pendingObservation.reset();
    state->version = mint();
}

void OpeningObservationCoordinator::reset() {
    // The new serial makes the running worker's isCurrent fail and its exitWorker a no-op. The
    // claim is released along with the proposal.
    ++serial_;
    if (worker_) {
        worker_->cancel();
        worker_.reset();
    }
    active_.reset();
    proposal_.reset();
    claimed_ = false;
    if (signal_) {
        signal_->cancel();
    }
}

void OpeningObservationCoordinator::startWorker(const ProcessID& process) {
    if (active_ && active_->process == process) {
        return;
    }
    const ProcessState* state = stateOf(process);
    // Needs an open, unexpired opportunity, with the process in front and operation allowed.
    if (!state || !state->opportunity || !(clock_.now() < state->opportunity->deadline)) {
        return;
    }
    const OpeningObservationFacts facts = facts_();
    if (!facts.operationAllowed || facts.frontmost != process) {
        return;
    }
    // A worker on another process gives up that process's opportunity as well.
    if (active_) {
        clearOpportunity(active_->process);
    }
    reset();
    // The new version voids any baseline read still in flight for this process, and its windows go
    // to rememberWindows instead.
    stateOf(process)->version = mint();
    active_ = Active{process, facts_().generation};
    std::weak_ptr<OpeningObservationCoordinator> weak = weak_from_this();
    // Read after reset()'s increment, so this is the worker that isCurrent and exitWorker
    // recognise. The task captures only the weak pointer, the process and the serial.
    const std::uint64_t serial = serial_;
    worker_ =
        platform::spawn(executor_, [weak, process, serial] { return runWorker(weak, process, serial); });
}

// ---- Baselines ----

std::optional<OpeningObservationCoordinator::BaselineLease>
OpeningObservationCoordinator::makeLease(const ProcessID& process) {
    ProcessState* state = stateOf(process);
    if (!state) {
        return std::nullopt;
    }
    // Minting here voids every earlier lease for the process, so only the newest baseline read is
    // applied.
    state->version = mint();
    const OpeningObservationFacts facts = facts_();
    return BaselineLease{process,        owner_,           state->identity,
                         state->version, facts.generation, ruleIn(facts, process)};
}

bool OpeningObservationCoordinator::leaseIsValid(const BaselineLease& lease) const {
    // A lease holds only while nothing it recorded has changed: the running period, the state's
    // identity and version, the facts' generation and the rule's action.
    if (!running_ || platform::isCancelled() || owner_ != lease.owner) {
        return false;
    }
    const ProcessState* current = state(lease.process);
    if (!current || current->identity != lease.stateOwner || current->version != lease.version) {
        return false;
    }
    const OpeningObservationFacts facts = facts_();
    return facts.generation == lease.generation && ruleIn(facts, lease.process) == lease.action;
}

platform::Async<> OpeningObservationCoordinator::beginBaseline(ProcessID process) {
    if (!running_ || platform::isCancelled()) {
        co_return;
    }
    const std::weak_ptr<OpeningObservationCoordinator> weak = weak_from_this();
    const std::optional<BaselineLease> lease = makeLease(process);
    if (!lease) {
        co_return;
    }
    // One readLimit covers both reads. The inventory is applied even when late, but presence is
    // read only while the lease holds and before the deadline; otherwise it stays unknown.
    const ContinuousInstant deadline = clock_.now() + readLimit;
    auto inventoryReader = inventory_;
    const OpeningInventoryResult inventory = co_await inventoryReader->inventory(pidsOf(process));
    if (weak.expired()) {
        co_return;
    }
    OpeningWindowPresence presence = OpeningWindowPresence::unknown;
    if (leaseIsValid(*lease) && clock_.now() < deadline) {
        auto presenceReader = presence_;
        const OpeningWindowPresence answer = co_await presenceReader->windowPresence(process, deadline);
        if (weak.expired()) {
            co_return;
        }
        if (clock_.now() < deadline) {
            presence = answer;
        }
    }
    applyBaseline(inventory, presence, *lease);
}

void OpeningObservationCoordinator::applyBaseline(const OpeningInventoryResult& inventory,
                                                  OpeningWindowPresence presence,
                                                  const BaselineLease& lease) {
    if (!leaseIsValid(lease)) {
        // Too late to set the baseline, but the windows were there: they are not new.
        rememberWindows(inventory, lease.process, lease.owner, lease.stateOwner);
        return;
    }
    // The lease held, so the state exists. The ledger's result is not needed here, and the new
    // version voids other leases on this state.
    ProcessState* state = stateOf(lease.process);
    (void)state->ledger.observe(inventory.observedWindows(lease.process), presence);
    state->version = mint();
}

void OpeningObservationCoordinator::rememberWindows(const OpeningInventoryResult& inventory,
                                                    const ProcessID& process, Token owner,
                                                    std::optional<Token> stateOwner) {
    // Nothing is remembered across a stop() or a new start(), nor for a state replaced since the
    // read. Without a stateOwner, only the owner and process are checked.
    if (!running_ || owner != owner_) {
        return;
    }
    ProcessState* state = stateOf(process);
    if (!state || (stateOwner && *stateOwner != state->identity)) {
        return;
    }
    const auto windows = inventory.observedWindows(process);
    // Stops when the inventory has no windows for the process or the ledger's rememberIdentities
    // reports false.
    if (!windows || !state->ledger.rememberIdentities(windows)) {
        return;
    }
    std::unordered_set<WindowID> ids;
    for (const OpeningObservedWindow& window : *windows) {
        ids.insert(window.id);
    }
    // Remembered windows can no longer count as new in the pending observation, and a candidate
    // among them closes the opportunity.
    if (state->pendingObservation) {
        for (const WindowID& id : ids) {
            state->pendingObservation->notPreviouslyObserved.erase(id);
        }
    }
    if (state->candidate && ids.contains(*state->candidate)) {
        clearOpportunity(process);
    }
    // A proposal for one of these windows is withdrawn and its claim released.
    if (proposal_ && proposal_->candidateID.process == process && ids.contains(proposal_->candidateID)) {
        proposal_.reset();
        claimed_ = false;
    }
}

} // namespace tidewright
