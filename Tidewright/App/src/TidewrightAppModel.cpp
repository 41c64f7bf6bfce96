/*
 * Ties the app's services together: it reads the preference summary and the window permissions,
 * asks AppPolicy for a decision, applies that decision's shortcuts to the hot keys, and feeds the
 * window execution with facts and an authorization coroutine. make() builds the model and then
 * wire()s every service hook to it through weak pointers. start() and stop() start and stop the
 * services, and reconcile() runs after each change. A generation counter goes up whenever the
 * facts, the decision or the frontmost application change. Authorization compares that counter
 * before and after a permission read. Observable values such as the preferences, permissions,
 * decision, issues and counters carry each change to the hosts.
 */
#include "tidewright/app/TidewrightAppModel.hpp"

#include <QLocale>
#include <QLoggingCategory>

#include <algorithm>
#include <stdexcept>
#include <tuple>
#include <utility>

#include "platform/concurrency/WeakCall.hpp"
#include "tidewright/presentation/TidewrightCopy.hpp"

namespace tidewright {

namespace {

Q_LOGGING_CATEGORY(appLog, "app.corbelthane.tidewright.app")

PreferenceSummary firstSummary(const TidewrightAppModel::Services& services) {
    if (!services.preferences) {
        throw std::invalid_argument("TidewrightAppModel needs a preference repository");
    }
    return services.preferences->summary();
}

// Like firstSummary, but for the permission service; its permissions become the first stored
// permissions.
WindowPermissions firstPermissions(const TidewrightAppModel::Services& services) {
    if (!services.permissions) {
        throw std::invalid_argument("TidewrightAppModel needs a permission service");
    }
    return services.permissions->permissions();
}

// Checked in the constructor body, after the two services above were already used; any other
// absent service makes construction throw.
void requireServices(const TidewrightAppModel::Services& services) {
    if (!services.hotkeys || !services.catalog || !services.openingRules || !services.openAtLogin ||
        !services.welcomeHistory || !services.trustNotices || !services.settings ||
        !services.windowPresenter || !services.execution || services.clock == nullptr) {
        throw std::invalid_argument("TidewrightAppModel needs every service");
    }
}

// An unavailable sync account alone is not worth a notice: the preferences still work locally.
bool worthAnIssue(const PreferenceNotice& notice) {
    return notice.issue != PreferenceSummaryIssue::preference(PreferenceIssue::accountUnavailable);
}

} // namespace

// The first decision is made with an empty registration list, because no shortcut has been applied
// to the hot keys yet; reconcile() later decides again with the real registrations.
TidewrightAppModel::TidewrightAppModel(Token, Services services)
    : services_(std::move(services)), preferences_(firstSummary(services_)),
      permissions_(firstPermissions(services_)),
      decision_(AppPolicy::decide(preferences_.value().operationEnabled(), permissions_.value(), {},
                                  preferences_.value().enabledAvailability())) {
    requireServices(services_);
    // Told once per process: the file saved since reads at the next start.
    if (services_.setAsidePreferences) {
        // The set-aside issue is the only one present from construction, and nothing but
        // dismissSetAside resolves it.
        issues_.set({TidewrightIssue::setAside});
    }
}

std::shared_ptr<TidewrightAppModel> TidewrightAppModel::make(Services services) {
    auto model = std::make_shared<TidewrightAppModel>(Token{}, std::move(services));
    // wire() runs after construction because weak_from_this() only yields a usable pointer once a
    // shared_ptr owns the model.
    model->wire();
    return model;
}

TidewrightAppModel::~TidewrightAppModel() {
    // stop() returns at once when wire() threw before the execution or presentation existed.
    stop();
}

void TidewrightAppModel::wire() {
    const std::weak_ptr<TidewrightAppModel> weak = weak_from_this();

    WindowExecutionHooks hooks;
    // Once the model is gone, the hooks answer with empty facts and an empty process list instead
    // of touching it.
    hooks.facts = [weak] {
        const auto model = weak.lock();
        return model ? model->openingFacts() : OpeningObservationFacts{};
    };
    hooks.processes = [weak] {
        const auto model = weak.lock();
        return model ? model->sortedProcesses() : std::vector<ProcessID>{};
    };
    hooks.authorize = [weak] {
        return authorize(weak);
    };
    hooks.completed = platform::weakCall(weak, &TidewrightAppModel::operationCompleted);
    // The execution is built from the hooks, so it can only reach the model weakly; an empty
    // result makes make() throw.
    execution_ = services_.execution(std::move(hooks));
    if (!execution_) {
        throw std::invalid_argument("TidewrightAppModel's execution factory built nothing");
    }

    // The presentation calls showWelcome through a weak call, so a welcome offered after the model
    // is gone does nothing.
    presentation_.emplace(services_.welcomeHistory, platform::weakCall(weak, &TidewrightAppModel::showWelcome));

    // Each hook holds the model weakly and does nothing once it is gone.
    services_.preferences->onChange = platform::weakCall(weak, &TidewrightAppModel::reconcile);
    services_.permissions->onChange = platform::weakCall(weak, &TidewrightAppModel::permissionsChanged);
    // The opening rules follow the running applications whether or not the model runs.
    services_.catalog->onChange = [weak] {
        if (const auto model = weak.lock()) {
            model->services_.openingRules->refresh();
        }
    };
    services_.openAtLogin->onResult = platform::weakCall(weak, &TidewrightAppModel::loginResult);
    services_.catalog->onFocusChange = platform::weakCall(weak, &TidewrightAppModel::frontmostChanged);
    services_.catalog->onLifecycle = platform::weakCall(weak, &TidewrightAppModel::receive);
    services_.hotkeys->onShortcut = platform::weakCall(weak, &TidewrightAppModel::performShortcut);
    services_.hotkeys->onChange = platform::weakCall(weak, &TidewrightAppModel::reconcile);
}

// A second start() does nothing. Clearing permissionReadCompleted_ keeps the welcome from being
// offered until permissionsChanged() reports a fresh read.
void TidewrightAppModel::start() {
    if (running_) {
        return;
    }
    permissionReadCompleted_ = false;
    running_ = true;
    presentation_->start();
    services_.openingRules->start();
    services_.openAtLogin->start();
    // The services start first; reconcile() then applies the shortcuts and the rules before the
    // execution starts with the sorted processes.
    services_.preferences->start();
    services_.catalog->start();
    services_.permissions->refresh();
    reconcile();
    execution_->start(sortedProcesses());
    const std::weak_ptr<TidewrightAppModel> weak = weak_from_this();
    services_.trustNotices->start([weak] {
        // Notices already on their way arrive after a stop.
        const auto model = weak.lock();
        if (model && model->running_) {
            model->services_.permissions->refresh();
        }
    });
}

// Clearing running_ first makes callbacks that arrive while the services stop return early.
// Raising the generation makes any authorization still waiting refuse.
void TidewrightAppModel::stop() {
    if (!execution_ || !presentation_) {
        return; // make() failed before anything could start
    }
    running_ = false;
    ++generation_;
    execution_->stop();
    services_.trustNotices->stop();
    presentation_->stop();
    services_.openingRules->stop();
    services_.openAtLogin->stop();
    services_.preferences->stop();
    services_.permissions->stop();
    services_.hotkeys->stop();
    services_.catalog->stop();
}

AppDecision TidewrightAppModel::decide(const PreferenceSummary& summary,
                                       const WindowPermissions& permissions) const {
    // Reads the hot keys' current registrations, so the same summary and permissions can give a
    // different decision before and after apply().
    return AppPolicy::decide(summary.operationEnabled(), permissions, services_.hotkeys->registrations(),
                             summary.enabledAvailability());
}

std::vector<ProcessID> TidewrightAppModel::sortedProcesses() const {
    std::vector<ProcessID> processes = services_.catalog->runningProcesses();
    // Processes are ordered by pid, then by incarnation; for example (5,2) sorts before (7,1), and
    // (7,1) before (7,3).
    std::sort(processes.begin(), processes.end(), [](const ProcessID& a, const ProcessID& b) {
        return std::tie(a.pid, a.incarnation) < std::tie(b.pid, b.incarnation);
    });
    return processes;
}

// Does nothing while stopped. The summary and permissions are read afresh from the services,
// stored, and compared with the previous values.
void TidewrightAppModel::reconcile() {
    if (!running_) {
        return;
    }
    const PreferenceSummary oldSummary = preferences_.value();
    const WindowPermissions oldPermissions = permissions_.value();
    preferences_.set(services_.preferences->summary());
    permissions_.set(services_.permissions->permissions());
    const PreferenceSummary summary = preferences_.value();
    const WindowPermissions permissions = permissions_.value();

    // This first decision gives the shortcuts to apply. The decision stored below is made again
    // after apply(), from the registrations that apply() left.
    const AppDecision first = decide(summary, permissions);
    if (first != decision_.value() || summary != oldSummary || permissions != oldPermissions) {
        ++generation_;
    }
    services_.hotkeys->apply(first.desiredShortcuts);
    // The reason travels with the decision: its observers read both together, and hear of a change
    // of either, so none reads a new reason beside an old decision or the other way round.
    const bool leftToScreenReader = services_.hotkeys->leavesShortcutsToScreenReader();
    const bool reasonChanged = leftToScreenReader != shortcutsLeftToScreenReader_;
    shortcutsLeftToScreenReader_ = leftToScreenReader;
    // The stored decision reflects the registrations that the desired set actually produced.
    if (!decision_.set(decide(summary, permissions)) && reasonChanged) {
        decision_.notify();
    }

    // The execution hears of the new facts only after the new decision is stored.
    execution_->factsChanged(sortedProcesses());

    if (std::any_of(summary.issues().begin(), summary.issues().end(), worthAnIssue)) {
        raiseIssue(TidewrightIssue::preferences);
    } else {
        resolveIssue(TidewrightIssue::preferences);
    }
    // Edits that cannot be saved must not look saved: shown while the local copy refuses its save.
    if (services_.preferences->localChangesUnsaved()) {
        raiseIssue(TidewrightIssue::unsaved);
    } else {
        resolveIssue(TidewrightIssue::unsaved);
    }

    services_.openingRules->apply(summary.usableRules());
    // The welcome offer uses the move-windows permission and whether a permission read has
    // completed since start().
    presentation_->offerWelcome(permissions.moveWindows, permissionReadCompleted_);
}

// Reads the repository and the permission service directly, not the stored values, so the facts
// can be newer than the last reconcile(). operationAllowed is false while stopped.
OpeningObservationFacts TidewrightAppModel::openingFacts() {
    const PreferenceSummary summary = services_.preferences->summary();
    const AppDecision decision = decide(summary, services_.permissions->permissions());
    OpeningObservationFacts facts;
    facts.operationAllowed = running_ && decision.rulesAllowed;
    facts.generation = generation_;
    facts.frontmost = services_.catalog->frontmostProcess();
    facts.rules = {summary.usableRules().begin(), summary.usableRules().end()};
    return facts;
}

platform::Async<bool> TidewrightAppModel::authorizeExecution() {
    return authorize(weak_from_this());
}

// A static coroutine that holds the model weakly, so that a model destroyed during the wait is
// never touched again.
platform::Async<bool> TidewrightAppModel::authorize(std::weak_ptr<TidewrightAppModel> weak) {
    std::uint64_t remembered = 0;
    std::optional<platform::Task<>> awaited;
    {
        const auto model = weak.lock();
        if (!model || !model->running_ || platform::isCancelled()) {
            co_return false;
        }
        remembered = model->generation_;
        model->services_.permissions->refresh();
        // Asks for a fresh read and takes the task of that read to await.
        awaited = model->services_.permissions->task();
    }
    // Wait for the read just asked for, and for any read that followed it, until the one awaited is
    // the service's last.
    while (awaited && !platform::isCancelled()) {
        try {
            co_await awaited->value();
        } catch (...) {
            // The service's tasks never fail; a failure would only end the wait.
        }
        const auto model = weak.lock();
        if (!model) {
            co_return false;
        }
        const std::optional<platform::Task<>> current = model->services_.permissions->task();
        if (!current || *current == *awaited) {
            break;
        }
        awaited = current;
    }
    const auto model = weak.lock();
    // The action is refused when the model went away, stopped or was cancelled, or when the
    // generation moved during the wait, such as when reconcile() saw the permissions change.
    const bool granted = model && model->running_ && !platform::isCancelled() && model->generation_ == remembered;
    if (!granted) {
        qCDebug(appLog, "window action refused: the permission changed or the action was cancelled");
    }
    co_return granted;
}

// The openings counter rises before the window is presented, so the welcome host can build a fresh
// view for this opening.
void TidewrightAppModel::showWelcome() {
    if (!running_) {
        return;
    }
    welcomeOpenings_.set(welcomeOpenings_.value() + 1);
    presentation_->markWelcomePresented();
    services_.windowPresenter->presentWelcome(*this);
}

// Runs whether or not the model is running: the welcome is suppressed and a request owned by the
// welcome is cancelled.
void TidewrightAppModel::welcomeClosed() {
    presentation_->suppress();
    services_.permissions->cancelRequest(PermissionServiceDriving::RequestOwner::welcome);
}

void TidewrightAppModel::showPreferences() {
    services_.windowPresenter->presentPreferences(*this,
                                                  localizedCopy(TidewrightCopy::preferencesTitle, QLocale()));
}

// Cancels the rules chooser, the catalog's selection and the permission request owned by the
// preferences, in that order.
void TidewrightAppModel::cancelPreferencesRequests() {
    services_.openingRules->cancelChooser();
    services_.catalog->cancelSelection();
    services_.permissions->cancelRequest(PermissionServiceDriving::RequestOwner::preferences);
}

void TidewrightAppModel::permissionsChanged() {
    if (!running_) {
        return;
    }
    // Marks that a read completed, which is what lets reconcile() offer the welcome.
    permissionReadCompleted_ = true;
    // Read with the permission, so that a new window manager, or a settings application installed
    // since, is what the preferences and the welcome name.
    keyBindings_.set(services_.settings->keyBindingsPlace());
    reconcile();
}

void TidewrightAppModel::frontmostChanged() {
    // Runs even while stopped. The raised generation refuses any authorization that started before
    // the focus moved.
    ++generation_;
    execution_->factsChanged(sortedProcesses());
}

void TidewrightAppModel::receive(const ApplicationLifecycle& event) {
    // The execution receives every lifecycle event with the clock's time, whatever the running
    // state. Activations are counted even while stopped.
    execution_->receive(event, services_.clock->now());
    if (event.kind == ApplicationLifecycle::Case::activated) {
        activations_.set(activations_.value() + 1);
    }
    if (event.kind != ApplicationLifecycle::Case::deactivated || !running_) {
        return;
    }
    // The user has just left the settings, where the permission or the login item may have changed.
    if (services_.settings->application() == event.process.app) {
        services_.permissions->refresh();
        services_.preferences->refresh();
        services_.openAtLogin->refresh();
    }
}

void TidewrightAppModel::performShortcut(FixedShortcut shortcut) {
    // Only shortcuts in the stored decision's usable set reach the execution, and only while
    // running.
    if (running_ && decision_.value().usableShortcuts.contains(shortcut)) {
        execution_->perform(shortcut);
    }
}

void TidewrightAppModel::operationCompleted(const WindowOperationOutcome& outcome) {
    // A key that did nothing shows why in a debug log.
    if (const std::optional<DesktopFrame> frame = outcome.frame()) {
        qCDebug(appLog, "window action observed at %g,%g %gx%g", frame->minX(), frame->minY(),
                frame->size().width().value(), frame->size().height().value());
    } else if (const std::optional<WindowOperationFailure> failure = outcome.failure()) {
        qCDebug(appLog, "window action failed: %s %d", caseName(failure->kind()), failure->code().value_or(0));
    } else {
        qCDebug(appLog, "window action %s", caseName(outcome.kind()));
    }
    // Only an observed outcome clears the operation issue. The blocked, already-pending and
    // invalidated outcomes leave the issues as they are.
    switch (outcome.kind()) {
    case WindowOperationOutcome::Case::observed:
        resolveIssue(TidewrightIssue::operation);
        return;
    case WindowOperationOutcome::Case::failed:
        // A press with no window to act on is not a problem of ours.
        if (outcome.failure()->kind() != WindowOperationFailure::Case::noUniqueEligibleWindow) {
            raiseIssue(TidewrightIssue::operation);
        }
        return;
    case WindowOperationOutcome::Case::unconfirmed:
        raiseIssue(TidewrightIssue::operation);
        return;
    case WindowOperationOutcome::Case::blocked:
    case WindowOperationOutcome::Case::alreadyPending:
    case WindowOperationOutcome::Case::invalidated:
        return;
    }
}

void TidewrightAppModel::loginResult(bool succeeded) {
    if (succeeded) {
        resolveIssue(TidewrightIssue::login);
    } else {
        raiseIssue(TidewrightIssue::login);
    }
}

// A raised issue is appended once, in raising order; raising it again changes nothing and notifies
// no one.
void TidewrightAppModel::raiseIssue(TidewrightIssue issue) {
    const std::vector<TidewrightIssue>& current = issues_.value();
    if (std::find(current.begin(), current.end(), issue) != current.end()) {
        return;
    }
    std::vector<TidewrightIssue> raised = current;
    raised.push_back(issue);
    issues_.set(std::move(raised));
}

// Observers are notified even when the issue was absent, so each resolve is heard.
void TidewrightAppModel::resolveIssue(TidewrightIssue issue) {
    std::vector<TidewrightIssue> resolved = issues_.value();
    std::erase(resolved, issue);
    if (!issues_.set(std::move(resolved))) {
        issues_.notify();
    }
}

// Every action is ignored while the model is stopped.
void TidewrightAppModel::perform(TidewrightPresentationAction action) {
    if (!running_) {
        return;
    }
    switch (action) {
    case TidewrightPresentationAction::permissions:
        showWelcome();
        return;
    case TidewrightPresentationAction::preferences:
        showPreferences();
        return;
    case TidewrightPresentationAction::shortcutHelp:
        showPreferences();
        // After the window shows: the content built for a first showing hears of it too.
        shortcutHelpRequests_.set(shortcutHelpRequests_.value() + 1);
        return;
    case TidewrightPresentationAction::systemSettings:
        // Whether the settings open decides if the settings issue is resolved or raised.
        if (services_.settings->open()) {
            resolveIssue(TidewrightIssue::settings);
        } else {
            raiseIssue(TidewrightIssue::settings);
        }
        return;
    case TidewrightPresentationAction::dismissSetAside:
        resolveIssue(TidewrightIssue::setAside);
        return;
    }
}

// Each observe call hands the observer to the matching observable value and returns the
// subscription that keeps it attached.
platform::Subscription
TidewrightAppModel::observePreferences(std::function<void(const PreferenceSummary&)> observer) {
    return preferences_.subscribe(std::move(observer));
}

platform::Subscription
TidewrightAppModel::observePermissions(std::function<void(const WindowPermissions&)> observer) {
    return permissions_.subscribe(std::move(observer));
}

platform::Subscription TidewrightAppModel::observeDecision(std::function<void(const AppDecision&)> observer) {
    return decision_.subscribe(std::move(observer));
}

platform::Subscription
TidewrightAppModel::observeIssues(std::function<void(const std::vector<TidewrightIssue>&)> observer) {
    return issues_.subscribe(std::move(observer));
}

platform::Subscription
TidewrightAppModel::observeWelcomeOpenings(std::function<void(const std::int64_t&)> observer) {
    return welcomeOpenings_.subscribe(std::move(observer));
}

// Only stores the tray state for observers; the model itself never reads it.
void TidewrightAppModel::trayChanged(bool shown) {
    trayShown_.set(shown);
}

platform::Subscription
TidewrightAppModel::observeShortcutHelpRequests(std::function<void(const std::int64_t&)> observer) {
    return shortcutHelpRequests_.subscribe(std::move(observer));
}

platform::Subscription TidewrightAppModel::observeActivations(std::function<void(const std::int64_t&)> observer) {
    return activations_.subscribe(std::move(observer));
}

platform::Subscription TidewrightAppModel::observeTrayShown(std::function<void(const bool&)> observer) {
    return trayShown_.subscribe(std::move(observer));
}

platform::Subscription
TidewrightAppModel::observeKeyBindings(std::function<void(const KeyBindingsPlace&)> observer) {
    return keyBindings_.subscribe(std::move(observer));
}

} // namespace tidewright
