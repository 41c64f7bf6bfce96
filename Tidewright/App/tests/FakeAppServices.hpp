/*
 * Test doubles for the app's service interfaces. Each fake records every call as a string in a
 * CallLog that all of them share by reference, and exposes public fields that a test sets to
 * control what the model reads back. A test builds the fakes over one log and hands them to the
 * model. It then pushes changes through helpers such as change, complete, answer and rebuild,
 * which replace the held value and then notify the model. FakePermissions is the only one that
 * spawns tasks on an executor; it tags each read with an epoch so that stop() turns reads still
 * waiting into no-ops. The log is borrowed, so it must outlive every fake.
 */
#pragma once
// Fakes of every service the app model drives. Each writes what it is asked into one shared log,
// so that a test can check the order of calls across services.

#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/concurrency/Continuation.hpp"
#include "platform/concurrency/Executor.hpp"
#include "platform/observation/Observable.hpp"
#include "tidewright/app/AppServices.hpp"
#include "tidewright/app/TidewrightAppModel.hpp"
#include "tidewright/app/TidewrightWindowPresenting.hpp"
#include "tidewright/app/WelcomeHistoryStoring.hpp"
#include "tidewright/applications/ApplicationCatalogReading.hpp"

namespace tidewright::fakes {

using CallLog = std::vector<std::string>;

// summary() hands back the public `current`, and localChangesUnsaved() hands back `unsaved`, so a
// test steers both by plain assignment without notifying anyone.
class FakePreferences final : public PreferenceRepositoryDriving {
public:
    FakePreferences(CallLog& log, PreferenceSummary summary) : current(std::move(summary)), log_(log) {}
    PreferenceSummary summary() const override { return current; }
    void start() override { log_.push_back("preferences.start"); }
    void refresh() override { log_.push_back("preferences.refresh"); }
    void stop() override { log_.push_back("preferences.stop"); }
    bool localChangesUnsaved() const override { return unsaved; }
    // Only records the edit, as its kind plus the boolean or the app's raw id; the summary is left
    // alone, so a test that wants the edit to show must follow it with change().
    void apply(const PreferenceEdit& edit) override {
        switch (edit.kind()) {
        case PreferenceEdit::Kind::enabled:
            log_.push_back(std::string("preferences.apply(enabled ") + (edit.value() ? "true" : "false") + ")");
            break;
        case PreferenceEdit::Kind::rule:
            log_.push_back("preferences.apply(rule " + edit.app()->rawValue() + ")");
            break;
        case PreferenceEdit::Kind::removeRule:
            log_.push_back("preferences.apply(removeRule " + edit.app()->rawValue() + ")");
            break;
        }
    }
    // A new summary, reported as the repository reports one.
    void change(PreferenceSummary summary) {
        current = std::move(summary);
        // The hook runs only after `current` is replaced, so an observer that calls summary()
        // already sees the new value.
        if (onChange) {
            onChange();
        }
    }

    PreferenceSummary current;
    bool unsaved = false;

private:
    // A reference into the test's log, which must outlive this fake.
    CallLog& log_;
};

// Reads as the real service does: one read task at a time, a refresh during a read asks for one
// more after it, every completed read reports. Without an executor refresh() only logs, and a test
// completes reads with complete(). With one, each read waits until the test answers it.
class FakePermissions final : public PermissionServiceDriving {
public:
    // With no executor the fake stays in manual mode: refresh() only counts and logs, and reads
    // arrive through complete().
    explicit FakePermissions(CallLog& log, platform::Executor* executor = nullptr)
        : log_(log), executor_(executor) {}

    WindowPermissions permissions() const override { return current; }
    void refresh() override {
        log_.push_back("permissions.refresh");
        // Counts every call, including those folded into a read already running. For example, two
        // refreshes during one read leave refreshes at 2 but only one continuation in reads_.
        ++refreshes;
        if (!executor_) {
            return;
        }
        // However many refreshes arrive during a read, they set the one flag, so at most one
        // follow-up read is started after it.
        if (task_) {
            again_ = true;
            return;
        }
        startRead();
    }
    const std::optional<platform::Task<>>& task() const override { return task_; }
    void request(RequestOwner owner) override {
        log_.push_back(owner == RequestOwner::welcome ? "permissions.request(welcome)"
                                                      : "permissions.request(preferences)");
    }
    void cancelRequest(RequestOwner owner) override {
        log_.push_back(owner == RequestOwner::welcome ? "permissions.cancelRequest(welcome)"
                                                      : "permissions.cancelRequest(preferences)");
    }
    // Bumping the epoch makes any read still waiting in reads_ finish without touching `current`
    // or calling onChange when answer() later resumes it; the continuation stays queued so it can
    // still be resumed.
    void stop() override {
        log_.push_back("permissions.stop");
        ++epoch_;
        task_.reset();
        again_ = false;
    }

    // A completed read without a task, as reported to the model.
    void complete(PermissionState state) {
        current = WindowPermissions{state};
        if (onChange) {
            onChange();
        }
    }
    // Answers the oldest read that waits. REQUIRES: one waits.
    void answer(bool trusted) {
        // The front continuation is copied and popped before resuming, because resuming can start
        // a follow-up read that pushes its own continuation onto reads_.
        const platform::Continuation<bool> read = reads_.front();
        reads_.pop_front();
        read.resume(trusted);
    }
    std::size_t waitingReads() const { return reads_.size(); }

    WindowPermissions current{PermissionState::unknown};
    int refreshes = 0;

private:
    void startRead() {
        again_ = false;
        // The epoch is captured by value at spawn time, so after the await it can be compared with
        // the current epoch to tell whether stop() ran in between.
        task_ = platform::spawn(*executor_, [this, epoch = epoch_]() -> platform::Async<> {
            const bool trusted = co_await platform::withContinuation<bool>(
                "fake permission read",
                [this](platform::Continuation<bool> read) { reads_.push_back(read); });
            if (epoch != epoch_) {
                co_return;
            }
            // The answer is mapped to granted when true and to denied when false; unknown is only
            // the initial value.
            current = WindowPermissions{trusted ? PermissionState::granted : PermissionState::denied};
            // task_ is cleared before the follow-up read starts so startRead can store the new
            // task, and that follow-up starts before onChange. The model is therefore told of this
            // result while task() already shows the next read in flight.
            task_.reset();
            if (again_) {
                startRead();
            }
            if (onChange) {
                onChange();
            }
        });
    }

    CallLog& log_;
    platform::Executor* executor_;
    std::optional<platform::Task<>> task_;
    // Continuations of reads waiting for answer(), oldest first.
    std::deque<platform::Continuation<bool>> reads_;
    std::uint64_t epoch_ = 0;
    // Set by refresh() during a read, and cleared when a read starts or on stop().
    bool again_ = false;
};

// apply() replaces the whole registration map. Refusal is read only at apply time, so changing
// `refused` has no effect until the model applies again.
class FakeHotkeys final : public HotkeyServiceDriving {
public:
    explicit FakeHotkeys(CallLog& log) : log_(log) {}
    const Registrations& registrations() const override { return current; }
    bool leavesShortcutsToScreenReader() const override { return screenReader; }
    void apply(const std::unordered_set<FixedShortcut>& desired) override {
        log_.push_back("hotkeys.apply(" + std::to_string(desired.size()) + ")");
        // Every applied set is kept in call order, so a test can check what the model asked for
        // each time.
        applied.push_back(desired);
        current.clear();
        // A shortcut comes out unavailable when it is refused or when a screen reader holds the
        // keys, and registered otherwise. Example: desired {left, right} with refused {left} gives
        // left unavailable and right registered.
        for (const FixedShortcut shortcut : desired) {
            current[shortcut] = refused.contains(shortcut) || screenReader ? ShortcutRegistration::unavailable
                                                                           : ShortcutRegistration::registered;
        }
    }
    void stop() override {
        log_.push_back("hotkeys.stop");
        current.clear();
    }
    Registrations current;
    std::unordered_set<FixedShortcut> refused;
    bool screenReader = false; // a reader that takes the keys runs: every one is withheld
    std::vector<std::unordered_set<FixedShortcut>> applied;

private:
    CallLog& log_;
};

// applications_ is never filled here, so applications() is always empty. focusGeneration() stays
// 0, installedApplication() finds nothing, and chooseApplications() completes at once with no
// applications.
class FakeCatalog final : public ApplicationCatalogReading {
public:
    explicit FakeCatalog(CallLog& log) : log_(log) {}
    const std::vector<LocalApplication>& applications() const override { return applications_; }
    std::vector<ProcessID> runningProcesses() const override { return processes; }
    std::optional<ProcessID> frontmostProcess() override { return frontmost; }
    std::uint64_t focusGeneration() const override { return 0; }
    std::optional<LocalApplication> installedApplication(const BundleID&) const override {
        return std::nullopt;
    }
    void start() override { log_.push_back("catalog.start"); }
    void stop() override { log_.push_back("catalog.stop"); }
    void cancelSelection() override { log_.push_back("catalog.cancelSelection"); }
    platform::Async<std::vector<LocalApplication>> chooseApplications() override { co_return {}; }

    // Deliberately unsorted where a test wants to see the model sort them.
    std::vector<ProcessID> processes;
    // What frontmostProcess() returns; empty means no frontmost process.
    std::optional<ProcessID> frontmost;

private:
    CallLog& log_;
    std::vector<LocalApplication> applications_;
};

// apply() keeps only the latest rule map. The rule and open-app lists change only through
// rebuild(), never through addRule, setAction or removeRule, which just log.
class FakeOpeningRules final : public OpeningRulesDriving {
public:
    explicit FakeOpeningRules(CallLog& log) : log_(log) {}
    void start() override { log_.push_back("openingRules.start"); }
    void stop() override { log_.push_back("openingRules.stop"); }
    void apply(std::map<BundleID, OpeningAction> rules) override {
        log_.push_back("openingRules.apply");
        applied = rules;
    }
    void refresh() override { log_.push_back("openingRules.refresh"); }
    void cancelChooser() override { log_.push_back("openingRules.cancelChooser"); }
    const std::vector<TidewrightRulePresentation>& rules() const override { return ruleList; }
    const std::vector<TidewrightOpenAppPresentation>& openApps() const override { return openAppList; }
    // Adapts the observable's int notification to the model's argument-free observer; the returned
    // subscription governs how long the observer stays attached.
    platform::Subscription observeLists(std::function<void()> observer) override {
        return rebuilds_.subscribe([observer = std::move(observer)](const int&) { observer(); });
    }
    void addRule(const BundleID& app) override {
        log_.push_back("openingRules.addRule(" + app.rawValue() + ")");
    }
    void setAction(const BundleID& app, OpeningAction action) override {
        log_.push_back("openingRules.setAction(" + app.rawValue() + ", " +
                       (action == OpeningAction::center ? "center" : "maximize") + ")");
    }
    void removeRule(const BundleID& app) override {
        log_.push_back("openingRules.removeRule(" + app.rawValue() + ")");
    }
    void presentChooser() override { log_.push_back("openingRules.presentChooser"); }

    // New lists, reported as the model reports a rebuild.
    void rebuild(std::vector<TidewrightRulePresentation> rules,
                 std::vector<TidewrightOpenAppPresentation> apps) {
        ruleList = std::move(rules);
        openAppList = std::move(apps);
        // Observers are notified only after both lists are replaced, so a read of rules() and
        // openApps() inside the observer sees them together.
        rebuilds_.notify();
    }

    std::optional<std::map<BundleID, OpeningAction>> applied;
    std::vector<TidewrightRulePresentation> ruleList;
    std::vector<TidewrightOpenAppPresentation> openAppList;

private:
    CallLog& log_;
    // Its int value carries nothing; only the notification from rebuild() matters.
    platform::Observable<int> rebuilds_{0};
};

class FakeOpenAtLogin final : public OpenAtLoginDriving {
public:
    explicit FakeOpenAtLogin(CallLog& log) : log_(log) {}
    void start() override { log_.push_back("openAtLogin.start"); }
    void stop() override { log_.push_back("openAtLogin.stop"); }
    void refresh() override { log_.push_back("openAtLogin.refresh"); }
    // Reads the observable's current value, so a test's state.set both changes this answer and
    // goes to observeState subscribers.
    LoginState loginState() const override { return state.value(); }
    platform::Subscription observeState(std::function<void(const LoginState&)> observer) override {
        return state.subscribe(std::move(observer));
    }
    // Only logs; `state` stays as the test set it.
    void requestChange(bool enabled) override {
        log_.push_back(enabled ? "openAtLogin.requestChange(true)" : "openAtLogin.requestChange(false)");
    }

    platform::Observable<LoginState> state{LoginState::disabled};

private:
    CallLog& log_;
};

class FakeTrustNotices final : public TrustNoticesDriving {
public:
    explicit FakeTrustNotices(CallLog& log) : log_(log) {}
    // The hook is kept so a test can fire it later, and stop() does not clear it.
    void start(std::function<void()> hook) override {
        log_.push_back("trustNotices.start");
        handler = std::move(hook);
    }
    void stop() override { log_.push_back("trustNotices.stop"); }

    // The handler outlives stop(), as the live notices' pending waits do.
    std::function<void()> handler;

private:
    CallLog& log_;
};

class FakeSettings final : public SystemSettingsOpening {
public:
    explicit FakeSettings(CallLog& log) : log_(log) {}
    bool open() override {
        log_.push_back("settings.open");
        // A test sets `opens` to false to make the model see a failed open.
        return opens;
    }
    std::optional<BundleID> application() const override { return identity; }
    KeyBindingsPlace keyBindingsPlace() const override { return place; }

    bool opens = true;
    std::optional<BundleID> identity = BundleID("org.example.Settings");
    KeyBindingsPlace place{KeyBindingsPage::keyboardThenShortcuts, ""};

private:
    CallLog& log_;
};

// hooks come from the model's side; factsChanged calls hooks.facts() at the moment of each call
// and keeps the result, so a test can see which facts the model exposed when it announced a
// change.
class FakeExecution final : public WindowExecutionDriving {
public:
    FakeExecution(CallLog& log, WindowExecutionHooks given) : hooks(std::move(given)), log_(log) {}
    void start(std::vector<ProcessID> processes) override {
        log_.push_back("execution.start");
        started.push_back(processes);
    }
    void stop() override { log_.push_back("execution.stop"); }
    void factsChanged(std::vector<ProcessID> processes) override {
        log_.push_back("execution.factsChanged");
        changes.push_back(processes);
        factsSeen.push_back(hooks.facts());
    }
    void perform(FixedShortcut shortcut) override {
        log_.push_back("execution.perform");
        performed.push_back(shortcut);
    }
    void receive(ApplicationLifecycle event, platform::ContinuousInstant at) override {
        log_.push_back("execution.receive");
        received.emplace_back(event, at);
    }

    WindowExecutionHooks hooks;
    std::vector<std::vector<ProcessID>> started;
    std::vector<std::vector<ProcessID>> changes;
    std::vector<OpeningObservationFacts> factsSeen;
    std::vector<FixedShortcut> performed;
    std::vector<std::pair<ApplicationLifecycle, platform::ContinuousInstant>> received;

private:
    CallLog& log_;
};

// writes counts every markPresented call, including repeats after `presented` is already true.
class MemoryWelcomeHistory final : public WelcomeHistoryStoring {
public:
    bool hasPresented() const override { return presented; }
    void markPresented() override {
        presented = true;
        ++writes;
    }

    bool presented = false;
    int writes = 0;
};

// Records each request instead of opening a window. The stored model pointers are not owned and
// are not used after recording.
class RecordingPresenter final : public TidewrightWindowPresenting {
public:
    void presentWelcome(TidewrightAppModel& model) override { presentedFor.push_back(&model); }
    void presentPreferences(TidewrightAppModel& model, const QString& title) override {
        preferencesFor.emplace_back(&model, title);
    }

    std::vector<TidewrightAppModel*> presentedFor;
    std::vector<std::pair<TidewrightAppModel*, QString>> preferencesFor;
};

} // namespace tidewright::fakes
