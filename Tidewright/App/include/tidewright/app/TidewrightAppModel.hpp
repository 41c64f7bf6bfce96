#pragma once
// The application's hub: owns every service for the process's lifetime, starts and stops them,
// reconciles the preferences, the permission and the hot keys into the app policy's decision, and
// publishes that state, the issues and the welcome openings to the views.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/concurrency/Clock.hpp"
#include "platform/concurrency/ContinuousClock.hpp"
#include "platform/concurrency/Executor.hpp"
#include "platform/concurrency/Task.hpp"
#include "platform/defaults/UserDefaults.hpp"
#include "platform/observation/Observable.hpp"
#include "tidewright/app/AppServices.hpp"
#include "tidewright/app/TidewrightWindowPresenting.hpp"
#include "tidewright/app/WelcomeHistoryStoring.hpp"
#include "tidewright/app/WindowPresentationOwner.hpp"
#include "tidewright/applications/ApplicationCatalogReading.hpp"
#include "tidewright/presentation/TidewrightIssue.hpp"
#include "tidewright/presentation/TidewrightNotice.hpp"

namespace tidewright {

// Main thread only, destruction too. Always owned by a shared_ptr: every hook holds it weakly.
class TidewrightAppModel final : public std::enable_shared_from_this<TidewrightAppModel> {
public:
    // Everything the model drives. REQUIRES: every member is set.
    struct Services {
        // Platform objects the live services refer to; first, so that they are released last.
        std::vector<std::shared_ptr<void>> resources;
        std::shared_ptr<PreferenceRepositoryDriving> preferences;
        std::shared_ptr<PermissionServiceDriving> permissions;
        std::shared_ptr<HotkeyServiceDriving> hotkeys;
        std::shared_ptr<ApplicationCatalogReading> catalog;
        std::shared_ptr<OpeningRulesDriving> openingRules;
        std::shared_ptr<OpenAtLoginDriving> openAtLogin;
        std::shared_ptr<WelcomeHistoryStoring> welcomeHistory;
        std::shared_ptr<TrustNoticesDriving> trustNotices;
        std::shared_ptr<SystemSettingsOpening> settings;
        std::shared_ptr<TidewrightWindowPresenting> windowPresenter;
        // Builds the execution owner over the hooks the model hands it, once, during make().
        WindowExecutionFactory execution;
        // The continuous clock, whose current instant is stamped on lifecycle events. Not owned;
        // outlives the model.
        platform::Clock* clock = nullptr;
        // The preferences file that did not read at this start and was moved aside; none when it
        // read (or there was none). Optional.
        std::optional<platform::SetAsideFile> setAsidePreferences{};
    };

    // Builds the model and wires every service's hook to it. Throws std::invalid_argument when a
    // service is missing.
    static std::shared_ptr<TidewrightAppModel> make(Services services);
    // Stops every service.
    ~TidewrightAppModel();
    TidewrightAppModel(const TidewrightAppModel&) = delete;
    TidewrightAppModel& operator=(const TidewrightAppModel&) = delete;

    // Starts every service and reconciles; nothing while running.
    void start();
    // Stops every service; safe to repeat.
    void stop();

    // Turns the preferences, the permission and the hot-key registrations into the decision, the
    // registered hot keys, the issues and the opening rules. Only while running.
    void reconcile();
    // The facts window control acts on, read afresh.
    OpeningObservationFacts openingFacts();
    // Before each window action: refreshes the permission, waits for the read and answers true only
    // if nothing that authorises the action changed meanwhile. REQUIRES: awaited in a task.
    platform::Async<bool> authorizeExecution();

    // Counts and presents the welcome; only while running.
    void showWelcome();
    // The welcome window closed, or the user finished it: the welcome stays closed for this running
    // period and a welcome-owned permission request is abandoned.
    void welcomeClosed();
    // Opens the preferences window, or brings it to the front; no check of running (callers check).
    void showPreferences();
    // The preferences window closed: drops the work it started.
    void cancelPreferencesRequests();

    void permissionsChanged();
    void frontmostChanged();
    void receive(const ApplicationLifecycle& event);
    void performShortcut(FixedShortcut shortcut);
    void operationCompleted(const WindowOperationOutcome& outcome);
    void loginResult(bool succeeded);
    // Appends the issue unless present; notifies only when it was appended.
    void raiseIssue(TidewrightIssue issue);
    // Removes the issue; notifies the issues' observers on every call, also when it was absent.
    void resolveIssue(TidewrightIssue issue);
    void perform(TidewrightPresentationAction action);
    // The status item says whether a tray shows its icon; the welcome names the way to the panel.
    void trayChanged(bool shown);

    // The observable state. Views subscribe; only the model assigns.
    const PreferenceSummary& preferences() const { return preferences_.value(); }
    const WindowPermissions& permissions() const { return permissions_.value(); }
    const AppDecision& decision() const { return decision_.value(); }
    const std::vector<TidewrightIssue>& issues() const { return issues_.value(); }
    // The preferences file moved aside at this start, which the setAside issue names while the
    // user has not dismissed it.
    const std::optional<platform::SetAsideFile>& setAsidePreferences() const noexcept {
        return services_.setAsidePreferences;
    }
    // Whether the unavailable shortcuts are left to a screen reader that takes them, rather than
    // held by another program. Part of the decision's notice: its observers hear of a change of it.
    bool shortcutsLeftToScreenReader() const { return shortcutsLeftToScreenReader_; }
    std::int64_t welcomeOpenings() const { return welcomeOpenings_.value(); }
    // Counts the shortcut help's requests, each after the preferences window shows: the window's
    // content then brings the shortcuts group into view.
    std::int64_t shortcutHelpRequests() const { return shortcutHelpRequests_.value(); }
    // Counts the activations of applications: each time a window of an application other than the
    // frontmost one took the focus.
    std::int64_t activations() const { return activations_.value(); }
    // True until the status item says otherwise.
    bool trayShown() const { return trayShown_.value(); }
    // Where the keys another program holds are freed, as read with the last completed permission
    // read (which follows every change of the window manager); nothing known before the first.
    const KeyBindingsPlace& keyBindings() const { return keyBindings_.value(); }
    platform::Subscription observePreferences(std::function<void(const PreferenceSummary&)> observer);
    platform::Subscription observePermissions(std::function<void(const WindowPermissions&)> observer);
    platform::Subscription observeDecision(std::function<void(const AppDecision&)> observer);
    platform::Subscription observeIssues(std::function<void(const std::vector<TidewrightIssue>&)> observer);
    platform::Subscription observeWelcomeOpenings(std::function<void(const std::int64_t&)> observer);
    platform::Subscription observeShortcutHelpRequests(std::function<void(const std::int64_t&)> observer);
    platform::Subscription observeActivations(std::function<void(const std::int64_t&)> observer);
    platform::Subscription observeTrayShown(std::function<void(const bool&)> observer);
    platform::Subscription observeKeyBindings(std::function<void(const KeyBindingsPlace&)> observer);

    bool running() const noexcept { return running_; }
    bool permissionReadCompleted() const noexcept { return permissionReadCompleted_; }
    // Rises whenever the facts that authorise a window action may have changed; never falls.
    std::uint64_t generation() const noexcept { return generation_; }
    WindowPresentationOwner& presentation() { return *presentation_; }
    OpeningRulesDriving& openingRules() { return *services_.openingRules; }
    OpenAtLoginDriving& openAtLogin() { return *services_.openAtLogin; }
    PermissionServiceDriving& permissionService() { return *services_.permissions; }
    PreferenceRepositoryDriving& preferenceStore() { return *services_.preferences; }

private:
    struct Token {};

public:
    TidewrightAppModel(Token, Services services);

private:
    static platform::Async<bool> authorize(std::weak_ptr<TidewrightAppModel> weak);
    void wire();
    AppDecision decide(const PreferenceSummary& summary, const WindowPermissions& permissions) const;
    std::vector<ProcessID> sortedProcesses() const;

    Services services_;
    platform::Observable<PreferenceSummary> preferences_;
    platform::Observable<WindowPermissions> permissions_;
    platform::Observable<AppDecision> decision_;
    platform::Observable<std::vector<TidewrightIssue>> issues_;
    platform::Observable<std::int64_t> welcomeOpenings_{0};
    platform::Observable<std::int64_t> shortcutHelpRequests_{0};
    platform::Observable<std::int64_t> activations_{0};
    platform::Observable<bool> trayShown_{true};
    platform::Observable<KeyBindingsPlace> keyBindings_;
    bool shortcutsLeftToScreenReader_ = false;
    std::shared_ptr<WindowExecutionDriving> execution_;
    std::optional<WindowPresentationOwner> presentation_;
    bool permissionReadCompleted_ = false;
    bool running_ = false;
    std::uint64_t generation_ = 0;
};

} // namespace tidewright
