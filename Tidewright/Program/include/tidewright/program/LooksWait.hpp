#pragma once
// Holds back what a start can do without, the desktop's looks and the tray icon drawn in them, until
// the hot keys are held: they cost tens of milliseconds that the keys should not wait for. A start
// whose keys never settle gets them after a fallback all the same; a quit ends the wait without them.
//
// Main thread only, destruction too.

#include <functional>
#include <memory>
#include <optional>

#include "platform/concurrency/Clock.hpp"
#include "platform/concurrency/Executor.hpp"
#include "platform/observation/Subscription.hpp"
#include "tidewright/app/TidewrightAppModel.hpp"
#include "tidewright/core/AppPolicy.hpp"

namespace tidewright {

class LooksWait {
public:
    // Whether a started model's decision leaves nothing to wait for: every hot key it wants is
    // grabbed or refused, or it wants none for good (off, no preferences, the permission refused).
    // A permission not read yet is still to come.
    static bool keysSettled(const AppDecision& decision);

    // What ended the wait with the looks.
    enum class Cause { keysSettled, fallback };

    // Starts the fallback: ready runs once `fallback` has passed on the clock, unless it ran earlier
    // or the wait ended. REQUIRES: clock and main outlive the wait; ready is set.
    LooksWait(platform::Clock& clock, platform::Executor& main, platform::ContinuousDuration fallback,
              std::function<void(Cause)> ready);
    ~LooksWait();
    LooksWait(const LooksWait&) = delete;
    LooksWait& operator=(const LooksWait&) = delete;

    // From now on ready also runs, on a later turn of main, once the model's decision has settled,
    // at once if it has. Called once the model started: its decision before is made without the
    // permission or the keys, and a start that decides the same again tells nobody.
    void follow(const std::shared_ptr<TidewrightAppModel>& model);

    // Ends the wait: ready does not run, not even where a settled decision already asked for it.
    // Idempotent.
    void end();

    // Until ready ran or the wait ended.
    bool waiting() const { return static_cast<bool>(ready_); }

private:
    void askForReady();
    void runReady(Cause cause);

    platform::Clock& clock_;
    platform::Executor& main_;
    std::function<void(Cause)> ready_;
    std::optional<platform::Clock::TimerID> fallback_;
    platform::Subscription settled_;
    // What a posted run of ready finds gone once the wait is.
    std::shared_ptr<LooksWait*> self_ = std::make_shared<LooksWait*>(this);
};

} // namespace tidewright
