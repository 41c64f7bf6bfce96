#pragma once
// The composition root: what the program consists of. From the environment, read once, it builds
// the standard defaults, the update checker, the delegate with the app model over every live
// service, the status item, the desktop's looks that it and the windows follow, the warning about
// shortcuts that do nothing and the settings command, and turns the desktop's moments into the
// delegate's calls.
// main() keeps only what must come before Qt and the event loop.
//
// Main thread only, destruction too.

#include <QObject>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "corbel/ui/ColorScheme.hpp"
#include "platform/application/TerminationRequests.hpp"
#include "platform/concurrency/Executor.hpp"
#include "platform/concurrency/LiveClock.hpp"
#include "platform/concurrency/MainExecutor.hpp"
#include "platform/concurrency/ThreadPool.hpp"
#include "platform/defaults/UserDefaults.hpp"
#include "platform/observation/Subscription.hpp"
#include "tidewright/app/TidewrightAppModel.hpp"
#include "tidewright/app/TidewrightWindowPresenting.hpp"
#include "tidewright/core/AppPolicy.hpp"
#include "tidewright/program/FirstWindowWatch.hpp"
#include "tidewright/program/LooksWait.hpp"
#include "tidewright/program/ProgramEnvironment.hpp"
#include "tidewright/program/TidewrightDelegate.hpp"

namespace corbel {
class DefaultsUpdateRecordStore;
class UpdateChecker;
class UpdateNotifier;
} // namespace corbel

namespace platform {
class DesktopAppearanceSource;
class InstalledApplicationLookup;
} // namespace platform

namespace tidewright {

class TidewrightStatusItem;

class CompositionRoot {
public:
    // Builds the program; the delegate's launch comes on the loop's first turn.
    // REQUIRES: a QApplication exists; main is the main executor and outlives the root.
    CompositionRoot(platform::MainExecutor& main, ProgramEnvironment environment);
    ~CompositionRoot();
    CompositionRoot(const CompositionRoot&) = delete;
    CompositionRoot& operator=(const CompositionRoot&) = delete;

    // The tray panel, beside the tray icon or else at the pointer; nothing without a model.
    void showPanel();
    // Lets the work that the model's stop() cancelled unwind before the root goes (at most 3 s).
    void drain();

    // The app model over every live service, and the kit's windows installed. presenter shows the
    // welcome and preferences windows; none: the native windows. standardDefaults: the process's
    // one object over the standard suite when others share it (two objects over one file would
    // drop each other's keys); none builds one. desktopAppearance: the desktop's looks, which the
    // kit's windows follow, when others follow them too; none opens them.
    // THROWS std::runtime_error when the display cannot be reached.
    // REQUIRES: a QApplication exists; main is the main executor and outlives the model.
    static std::shared_ptr<TidewrightAppModel>
    liveModel(const ProgramEnvironment& environment, platform::Executor& main,
              std::shared_ptr<TidewrightWindowPresenting> presenter,
              std::shared_ptr<platform::UserDefaults> standardDefaults = nullptr,
              std::shared_ptr<platform::DesktopAppearanceSource> desktopAppearance = nullptr);
    // The installed applications in the environment's XDG data folders, read once and needing no
    // display: what snapshot mode resolves its fixture applications through. REQUIRES: main thread.
    static std::unique_ptr<platform::InstalledApplicationLookup>
    liveInstalledApplications(const ProgramEnvironment& environment);
    // Whether the X display the environment names can be opened now. Needs no QApplication.
    static bool displayReachable(const ProgramEnvironment& environment);

private:
    // Control+comma pressed in any window of the application.
    class SettingsCommandFilter final : public QObject {
    public:
        std::function<void()> onCommand;

    protected:
        bool eventFilter(QObject* watched, QEvent* event) override;
    };

    static TidewrightAppModel::Services
    liveServices(const ProgramEnvironment& environment, platform::Executor& main,
                 std::shared_ptr<TidewrightWindowPresenting> presenter,
                 std::shared_ptr<platform::UserDefaults> standardDefaults,
                 std::shared_ptr<platform::DesktopAppearanceSource> desktopAppearance);
    static std::shared_ptr<platform::UserDefaults> standardDefaults(const ProgramEnvironment& environment,
                                                                    platform::Executor& main);
    static void showFailureAlert();

    TidewrightDelegate::Environment delegateEnvironment();
    corbel::UpdateNotifier* updateChecker();
    void showStatusItem();
    void waitForKeysBeforeLooks();
    // What the desktop states. REQUIRES: the desktop's looks (not in snapshot mode).
    std::optional<corbel::ColorScheme> desktopScheme() const;
    void desktopLooksChanged();
    void warnOfConflicts();

    platform::MainExecutor& main_;
    const ProgramEnvironment environment_;
    platform::LiveClock clock_;
    bool snapshot_;
    // The standard defaults: one object per process, shared by the model and the update checker,
    // since two writers of one file would drop each other's keys.
    std::shared_ptr<platform::UserDefaults> defaults_;
    // The desktop's looks, which the kit's windows follow (the tray icon does not: a panel is dark
    // or light whatever they say). None in snapshot mode. Made before the model, which shares it.
    std::shared_ptr<platform::DesktopAppearanceSource> desktopAppearance_;
    QObject anchor_;
    SettingsCommandFilter settingsCommand_;
    platform::application::TerminationRequests termination_;
    std::once_flag checkerOnce_;
    std::unique_ptr<corbel::DefaultsUpdateRecordStore> store_;
    std::shared_ptr<corbel::UpdateChecker> checker_;
    // Last: the model goes before the checker, the executor and the clock it uses.
    TidewrightDelegate delegate_;
    std::pair<ShortcutSet, bool> warnedConflicts_;
    platform::Subscription conflicts_;
    // Holds the desktop's looks and the tray icon back until the hot keys settle; ended by a quit.
    std::optional<LooksWait> looksWait_;
    // Sets the looks up early for a window that shows while they are held back; ends with the wait.
    std::optional<FirstWindowWatch> firstWindow_;
    // After the delegate: the tray goes first.
    std::unique_ptr<TidewrightStatusItem> statusItem_;
    // The tray's colours, read off the main thread; joined first, its answers posted to main_.
    platform::ThreadPool trayReads_{1, "tidewright-tray"};
};

} // namespace tidewright
