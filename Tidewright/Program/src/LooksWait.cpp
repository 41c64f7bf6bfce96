/*
 * Holds a ready callback until either the model's decision shows its shortcuts settled or a
 * fallback timer fires, then calls it with the cause. The constructor starts the timer, and
 * follow() checks the current decision and subscribes to later ones. A settled decision only posts
 * runReady() to the main executor. runReady() and end() share ready_, fallback_ and settled_, and
 * end() clears all three.
 */
#include "tidewright/program/LooksWait.hpp"

#include <algorithm>
#include <utility>

namespace tidewright {

// Running settles when each desired shortcut is usable or conflicting: with desired {A, B}, usable
// {A} and conflicting {}, it stays false until B lands in either set. Missing permissions settle
// only once they are refused. Off and needing preferences settle at once.
bool LooksWait::keysSettled(const AppDecision& decision) {
    switch (decision.state.kind()) {
    case FunctioningState::Case::running:
        return std::all_of(decision.desiredShortcuts.begin(), decision.desiredShortcuts.end(),
                           [&](FixedShortcut shortcut) {
                               return decision.usableShortcuts.contains(shortcut) ||
                                      decision.conflictingShortcuts.contains(shortcut);
                           });
    case FunctioningState::Case::needsPermissions:
        return decision.state.permissions()->refused();
    case FunctioningState::Case::off:
    case FunctioningState::Case::needsPreferences:
        break;
    }
    return true;
}

LooksWait::LooksWait(platform::Clock& clock, platform::Executor& main, platform::ContinuousDuration fallback,
                     std::function<void(Cause)> ready)
    : clock_(clock), main_(main), ready_(std::move(ready)) {
    // The callback clears fallback_ before runReady() so that end() does not cancel a timer that
    // has already fired.
    fallback_ = clock_.startTimer(clock_.now() + fallback, [this] {
        fallback_.reset();
        runReady(Cause::fallback);
    });
}

LooksWait::~LooksWait() {
    end();
}

void LooksWait::follow(const std::shared_ptr<TidewrightAppModel>& model) {
    if (!waiting()) {
        return;
    }
    if (keysSettled(model->decision())) {
        askForReady();
    }
    settled_ = model->observeDecision([this](const AppDecision& decision) {
        if (keysSettled(decision)) {
            askForReady();
        }
    });
}

void LooksWait::end() {
    ready_ = nullptr;
    if (fallback_) {
        clock_.cancelTimer(*std::exchange(fallback_, std::nullopt));
    }
    settled_.reset();
}

// Not inside the model's notification, whose subscription runReady() ends.
void LooksWait::askForReady() {
    // The task runs only while self_ still lives, so a task posted before destruction does nothing
    // afterwards.
    main_.post([self = std::weak_ptr<LooksWait*>(self_)] {
        if (const std::shared_ptr<LooksWait*> wait = self.lock()) {
            (*wait)->runReady(Cause::keysSettled);
        }
    });
}

void LooksWait::runReady(Cause cause) {
    if (!waiting()) {
        return;
    }
    // end() sets ready_ to null, so the callback is taken out first; the check above makes any
    // later cause a no-op.
    const std::function<void(Cause)> ready = std::exchange(ready_, nullptr);
    end();
    ready(cause);
}

} // namespace tidewright
