// The coordinator's worker: while a process with an open opportunity is in front, its passes look
// for the one new window, confirm it against the main window and offer it to the execution owner,
// which claims the proposal and reports the frame it saw. The bookkeeping the worker reads and
// clears is in OpeningObservationCoordinator.cpp.

#include <algorithm>
#include <set>
#include <utility>

#include "tidewright/applications/OpeningObservationCoordinator.hpp"
#include "tidewright/core/OpeningCorrelation.hpp"

namespace tidewright {

namespace {

using Coordinator = OpeningObservationCoordinator;

// The wait before the next pass: for the window-created signal and then the settle pause, or
// without a signal the poll pause. Throws when the task is cancelled.
platform::Async<> waitForWindow(std::shared_ptr<OpeningWindowSignaling> signal, platform::Clock& clock,
                                std::int32_t pid) {
    // Without a window-created signal, the worker polls every pollPause.
    if (!signal) {
        co_await platform::sleepFor(clock, Coordinator::pollPause);
        co_return;
    }
    // Through a variable: with this co_await in the condition, g++ 12 made a coroutine that never
    // ran its body.
    const bool created = co_await signal->wait(pid, Coordinator::signalWait);
    // A created window gets settlePause to settle. A wait that ran out without one goes straight
    // on to the next pass.
    if (created) {
        co_await platform::sleepFor(clock, Coordinator::settlePause);
    }
    // A cancellation noticed here throws, which ranToItsEnd turns into false.
    platform::checkCancellation();
}

// Whether a wait of the worker ran to its end; one cut short (a cancelled sleep) ends the worker.
platform::Async<bool> ranToItsEnd(platform::Async<> wait) {
    // Any exception, not only a cancelled sleep, counts as cut short and ends the worker through
    // its break.
    bool interrupted = false;
    try {
        co_await std::move(wait);
    } catch (...) {
        interrupted = true;
    }
    co_return !interrupted;
}

} // namespace

// ---- The worker ----

bool OpeningObservationCoordinator::isCurrent(const ProcessID& process, std::uint64_t serial) const {
    // A reset() since the worker was spawned changes serial_, so an old worker fails here even if
    // the same process is watched again.
    if (!running_ || platform::isCancelled() || serial_ != serial || !active_ ||
        active_->process != process) {
        return false;
    }
    const ProcessState* current = state(process);
    if (!current || !current->opportunity) {
        return false;
    }
    // The facts must still allow operation, show the process in front under the generation the
    // worker started with, and give the same action as the opportunity.
    const OpeningObservationFacts facts = facts_();
    if (!facts.operationAllowed || facts.frontmost != process || facts.generation != active_->generation ||
        ruleIn(facts, process) != current->opportunity->action) {
        return false;
    }
    return clock_.now() < current->opportunity->deadline;
}

platform::Async<> OpeningObservationCoordinator::runWorker(std::weak_ptr<OpeningObservationCoordinator> weak,
                                                           ProcessID process, std::uint64_t serial) {
    // The coordinator is held only between awaits, never across one.
    while (true) {
        // The coordinator is locked afresh on each turn. Once it is gone, the worker ends without
        // any cleanup.
        auto self = weak.lock();
        if (!self) {
            co_return;
        }
        // exitWorker closes the opportunity and clears the worker, unless a reset with a newer
        // serial got there first.
        if (!self->isCurrent(process, serial) || platform::isCancelled()) {
            self->exitWorker(process, serial);
            co_return;
        }
        platform::Clock& clock = self->clock_;
        // The first pass runs at once, unless the launch's window has yet to settle; every later
        // one after a wait.
        if (const std::optional<ContinuousInstant> settled = self->stateOf(process)->opportunity->settledAt;
            settled && clock.now() < *settled) {
            self.reset();
            // self is released before the sleep. A cancelled sleep breaks out to the cleanup after
            // the loop.
            const bool slept = co_await ranToItsEnd(platform::sleepUntil(clock, *settled));
            if (!slept) {
                break;
            }
            continue; // looked at afresh: anything may have changed meanwhile
        }
        // The round is made while self is held and awaited after it is released. true from the
        // round ends the worker; false means no window yet, so the worker waits and passes again.
        auto round = self->observeRound(process, serial);
        self.reset();
        const bool stop = co_await std::move(round);

        self = weak.lock();
        if (!self) {
            co_return;
        }
        if (stop || !self->isCurrent(process, serial) || platform::isCancelled()) {
            self->exitWorker(process, serial);
            co_return;
        }
        // Copied out so the wait holds the signal and not the coordinator.
        std::shared_ptr<OpeningWindowSignaling> signal = self->signal_;
        self.reset();
        const bool waited = co_await ranToItsEnd(waitForWindow(std::move(signal), clock, process.pid));
        if (!waited) {
            break;
        }
    }
    // Reached only through a break, and the cleanup needs the coordinator to still exist.
    if (const auto self = weak.lock()) {
        self->exitWorker(process, serial);
    }
}

void OpeningObservationCoordinator::exitWorker(const ProcessID& process, std::uint64_t serial) {
    if (serial_ != serial) {
        return; // a reset already cleaned up, and a newer worker may run
    }
    // Cancels the signal, closes the opportunity and drops worker_, the handle of the very worker
    // that is calling.
    if (signal_) {
        signal_->cancel();
    }
    clearOpportunity(process);
    active_.reset();
    worker_.reset();
}

// ---- One observation pass ----

platform::Async<bool> OpeningObservationCoordinator::observeRound(ProcessID process, std::uint64_t serial) {
    // true ends the worker; false asks for another pass after a wait.
    if (!isCurrent(process, serial)) {
        co_return true;
    }
    // The pass fixes its deadline at the earlier of now plus readLimit and the opportunity's
    // deadline. It records the owner and state identity for late reads.
    const Pass pass = beginPass(process, serial);
    auto presenceReader = presence_;
    auto inventoryReader = inventory_;

    const OpeningWindowPresence presence = co_await presenceReader->windowPresence(process, pass.deadline);
    if (!goesOn(pass)) {
        co_return true;
    }
    if (presence == OpeningWindowPresence::none) {
        co_return false; // no window yet
    }
    // Any presence other than none or one spoils the baseline and ends the worker.
    if (presence != OpeningWindowPresence::one) {
        stateOf(process)->ledger.invalidateBaseline();
        co_return true;
    }
    // An inventory that arrives too late is remembered rather than searched for a candidate.
    const OpeningInventoryResult first = co_await inventoryReader->inventory(pidsOf(process));
    if (!goesOnAfter(pass, first)) {
        co_return true;
    }
    // A candidate is confirmed at most once per worker: the round ends it whether or not the
    // confirmation matched.
    if (const std::optional<WindowID> candidate = takeCandidate(process, first)) {
        co_await confirmCandidate(pass, *candidate);
    }
    co_return true;
}

OpeningObservationCoordinator::Pass OpeningObservationCoordinator::beginPass(const ProcessID& process,
                                                                             std::uint64_t serial) {
    // isCurrent was checked just before, so the state and its opportunity exist.
    const ProcessState* current = state(process);
    return Pass{weak_from_this(), process,
                serial,           std::min(clock_.now() + readLimit, current->opportunity->deadline),
                owner_,           current->identity};
}

bool OpeningObservationCoordinator::goesOn(const Pass& pass) {
    // Fails once the coordinator is gone, the worker is no longer current, or the pass's deadline
    // has passed.
    const auto self = pass.coordinator.lock();
    return self && self->isCurrent(pass.process, pass.serial) && self->clock_.now() < pass.deadline;
}

bool OpeningObservationCoordinator::goesOnAfter(const Pass& pass, const OpeningInventoryResult& inventory) {
    const auto self = pass.coordinator.lock();
    // A destroyed coordinator leaves nothing to remember.
    if (!self) {
        return false;
    }
    if (goesOn(pass)) {
        return true;
    }
    // Too late for this pass, but the windows were there: they are not new.
    self->rememberWindows(inventory, pass.process, pass.owner, pass.stateOwner);
    return false;
}

std::optional<WindowID>
OpeningObservationCoordinator::takeCandidate(const ProcessID& process,
                                             const OpeningInventoryResult& inventory) {
    // The ledger's delta against the windows it knew. No delta, or no candidate in it, leaves the
    // state untouched.
    ProcessState* state = stateOf(process);
    std::optional<OpeningInventoryDelta> delta =
        state->ledger.observe(inventory.observedWindows(process), OpeningWindowPresence::one);
    if (!delta) {
        return std::nullopt;
    }
    const std::optional<OpeningObservedWindow> candidate = OpeningCorrelation::firstCandidate(*delta);
    if (!candidate) {
        return std::nullopt;
    }
    // Kept so rememberWindows can strike windows later found to be old, and close the opportunity
    // if the candidate is one of them.
    state->pendingObservation = std::move(delta);
    state->candidate = candidate->id;
    return candidate->id;
}

platform::Async<> OpeningObservationCoordinator::confirmCandidate(Pass pass, WindowID candidate) {
    auto mainReader = main_;
    auto inventoryReader = inventory_;
    bool geometryRetry = false;
    // Each turn reads the main window's frame, checks that presence is still one, reads the
    // inventory again and asks the correlation about the candidate. Only a match is offered.
    while (true) {
        const std::optional<DesktopFrame> frame =
            co_await mainReader->mainWindowFrame(pass.process, pass.deadline);
        if (!frame || !goesOn(pass)) {
            co_return;
        }
        // After a geometry wait, presence was just checked, so the check is skipped.
        if (!geometryRetry) {
            const bool showsOne = co_await stillShowsOne(pass);
            if (!showsOne) {
                co_return;
            }
        }
        // Read in a task of its own; the task touches nothing of the coordinator.
        auto read = platform::spawn(executor_, [inventoryReader, pid = pass.process.pid] {
            return inventoryReader->inventory(std::set<std::int32_t>{pid});
        });
        const OpeningInventoryResult second = co_await read.value();
        if (!goesOnAfter(pass, second)) {
            co_return;
        }
        const std::optional<OpeningInventoryDelta> delta =
            stateOf(pass.process)
                ->ledger.observe(second.observedWindows(pass.process), OpeningWindowPresence::one);
        if (!delta) {
            co_return;
        }
        // The second inventory's windows and the main window frame decide between rejected,
        // waiting for geometry and matched.
        switch (OpeningCorrelation::confirm(candidate, delta->windows, OpeningWindowPresence::one, *frame)) {
        case OpeningCorrelationResult::rejected:
            co_return;
        case OpeningCorrelationResult::waitingForGeometry: {
            // Presence is rechecked, and the loop goes round with a fresh frame until a match, a
            // rejection or the pass deadline ends it.
            geometryRetry = true;
            const bool showsOne = co_await stillShowsOne(pass);
            if (!showsOne) {
                co_return;
            }
            continue;
        }
        case OpeningCorrelationResult::matched:
            offer(pass.process, candidate, *frame);
            co_return;
        }
        // Any other result ends the pass.
        co_return;
    }
}

// The same check as observeRound's: a presence other than one spoils the baseline and ends the
// pass.
platform::Async<bool> OpeningObservationCoordinator::stillShowsOne(Pass pass) {
    auto reader = presence_;
    const OpeningWindowPresence presence = co_await reader->windowPresence(pass.process, pass.deadline);
    if (!goesOn(pass)) {
        co_return false;
    }
    if (presence != OpeningWindowPresence::one) {
        stateOf(pass.process)->ledger.invalidateBaseline();
        co_return false;
    }
    co_return true;
}

void OpeningObservationCoordinator::offer(const ProcessID& process, const WindowID& candidate,
                                          const DesktopFrame& frame) {
    ProcessState* state = stateOf(process);
    const Opportunity opportunity = *state->opportunity;
    // Offered with fixed evidence: a standard, non-modal window seen for the first time and the
    // only one.
    const OpeningCandidate offered{candidate, WindowKind::standard, WindowProvenance::notPreviouslyObserved,
                                   FirstWindowEvidence::firstUniqueObservation, ModalEvidence::nonModal};
    const OpeningDecision decision = state->policy.evaluate(opportunity.cycle, {offered}, true, true);
    // Published only when the policy decides to apply this very candidate with the opportunity's
    // action in its cycle.
    if (decision != OpeningDecision::apply(candidate, opportunity.action, opportunity.cycle)) {
        return;
    }
    // The proposal carries the current generation and expires at the opportunity's deadline.
    publish(OpeningObservationProposal{candidate, frame, opportunity.cycle, opportunity.action,
                                       facts_().generation, opportunity.deadline});
}

void OpeningObservationCoordinator::publish(OpeningObservationProposal proposal) {
    // A new proposal replaces any earlier one and starts unclaimed.
    proposal_ = proposal;
    claimed_ = false;
    if (onCandidate) {
        // A copy: the handler may replace itself.
        CandidateHandler handler = onCandidate;
        handler(proposal);
    }
}

// ---- Proposals ----

bool OpeningObservationCoordinator::accepts(const OpeningObservationProposal& proposal) const {
    if (!running_) {
        return false;
    }
    // A proposal stays acceptable only while its process is in front under the same generation and
    // rule action, operation is allowed, and its expiry has not come.
    const OpeningObservationFacts facts = facts_();
    return facts.operationAllowed && facts.frontmost == proposal.candidateID.process &&
           facts.generation == proposal.generation &&
           ruleIn(facts, proposal.candidateID.process) == proposal.action &&
           clock_.now() < proposal.expiresAt;
}

bool OpeningObservationCoordinator::claim(const OpeningObservationProposal& proposal) {
    // A proposal is claimed only once, and only the one currently published.
    if (claimed_ || !proposal_ || !(*proposal_ == proposal) || !accepts(proposal)) {
        return false;
    }
    claimed_ = true;
    return true;
}

bool OpeningObservationCoordinator::completionHolds(const OpeningObservationProposal& proposal,
                                                    std::uint64_t serial,
                                                    ContinuousInstant readDeadline) const {
    // All of accepts' checks, plus the claim, the same serial and the read deadline.
    return !platform::isCancelled() && serial_ == serial && running_ && claimed_ && proposal_ &&
           *proposal_ == proposal && accepts(proposal) && clock_.now() < readDeadline;
}

platform::Async<bool> OpeningObservationCoordinator::complete(OpeningObservationProposal proposal,
                                                              ContinuousInstant deadline,
                                                              DesktopFrame observed) {
    // Reads must end by the earlier of the proposal's expiry and the caller's deadline.
    const ContinuousInstant readDeadline = std::min(proposal.expiresAt, deadline);
    if (!completionHolds(proposal, serial_, readDeadline)) {
        co_return false;
    }
    const std::weak_ptr<OpeningObservationCoordinator> weak = weak_from_this();
    // Captured so that, after each await, a reset, stop or replaced state fails the completion,
    // while a late inventory can still be remembered.
    const std::uint64_t serial = serial_;
    const Token owner = owner_;
    const ProcessID process = proposal.candidateID.process;
    std::optional<Token> identity;
    if (const ProcessState* current = state(process)) {
        identity = current->identity;
    }

    auto presenceReader = presence_;
    const OpeningWindowPresence presence = co_await presenceReader->windowPresence(process, readDeadline);
    if (weak.expired() || !completionHolds(proposal, serial, readDeadline)) {
        co_return false;
    }
    // A presence other than one spoils the baseline and withdraws the proposal.
    if (presence != OpeningWindowPresence::one) {
        if (ProcessState* current = stateOf(process)) {
            current->ledger.invalidateBaseline();
        }
        proposal_.reset();
        co_return false;
    }

    auto inventoryReader = inventory_;
    const OpeningInventoryResult inventory = co_await inventoryReader->inventory(pidsOf(process));
    if (weak.expired()) {
        co_return false;
    }
    // A late inventory is remembered, so its windows will not count as new.
    if (!completionHolds(proposal, serial, readDeadline)) {
        rememberWindows(inventory, process, owner, identity);
        co_return false;
    }
    ProcessState* current = stateOf(process);
    const std::optional<OpeningInventoryDelta> delta =
        current ? current->ledger.observe(inventory.observedWindows(process), OpeningWindowPresence::one)
                : std::nullopt;
    // Without a state or a delta, the proposal is withdrawn.
    if (!delta) {
        proposal_.reset();
        co_return false;
    }
    // The new version voids any outstanding baseline lease for this process.
    current->version = mint();
    // Succeeds only if the candidate matches the frame the execution owner reported. On success
    // the proposal stays published and claimed; otherwise it is withdrawn.
    if (OpeningCorrelation::confirm(proposal.candidateID, delta->windows, OpeningWindowPresence::one,
                                    observed) == OpeningCorrelationResult::matched) {
        co_return true;
    }
    proposal_.reset();
    co_return false;
}

} // namespace tidewright
