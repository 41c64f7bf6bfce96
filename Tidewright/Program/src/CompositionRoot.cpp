#include "tidewright/program/CompositionRoot.hpp"

#include "corbel/ui/CorbelSnapshot.hpp"
#include "corbel/ui/KitLabels.hpp"
#include "corbel/ui/QtWorkarounds.hpp"
#include "corbel/ui/WindowKinds.hpp"
#include "corbel/updates/DefaultsUpdateRecordStore.hpp"
#include "corbel/updates/SiteUpdateFeed.hpp"
#include "corbel/updates/UpdateChecker.hpp"
#include "platform/appearance/DesktopAppearance.hpp"
#include "platform/concurrency/Task.hpp"
#include "platform/defaults/DefaultsLocation.hpp"
#include "platform/tray/SystemTrayColors.hpp"
#include "platform/workspace/InstalledApplicationLookup.hpp"
#include "tidewright/app/TidewrightStatusItem.hpp"
#include "tidewright/presentation/TidewrightBrand.hpp"
#include "tidewright/presentation/TidewrightCopy.hpp"
#include "tidewright/presentation/TidewrightShortcutHelp.hpp"
#include "tidewright/views/TidewrightSnapshot.hpp"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLocale>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <optional>
#include <string>

namespace tidewright {

namespace {

Q_LOGGING_CATEGORY(shellLog, "app.corbelthane.tidewright.shell")

} // namespace

bool CompositionRoot::SettingsCommandFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Comma && key->modifiers() == Qt::ControlModifier && onCommand) {
            if (!key->isAutoRepeat()) {
                onCommand();
            }
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

CompositionRoot::CompositionRoot(platform::MainExecutor& main, ProgramEnvironment environment)
    : main_(main), environment_(std::move(environment)), snapshot_(corbel::CorbelSnapshot::isRequested()),
      defaults_(standardDefaults(environment_, main)),
      desktopAppearance_(snapshot_ ? nullptr : platform::DesktopAppearanceSource::deferred()),
      termination_([](int) { QCoreApplication::quit(); }), delegate_(delegateEnvironment()) {
    QObject::connect(qApp, &QGuiApplication::applicationStateChanged, &anchor_,
                     [this](Qt::ApplicationState state) {
                         if (state == Qt::ApplicationActive) {
                             delegate_.applicationDidBecomeActive();
                         }
                     });
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, &anchor_, [this] {
        // The loop runs on while the root drains: no looks or icon set up on the way out.
        if (looksWait_) {
            looksWait_->end();
        }
        firstWindow_.reset();
        delegate_.applicationWillTerminate();
        // A check waiting on a site that does not answer would hold up the exit.
        if (checker_) {
            checker_->stop();
        }
    });
    // The settings command, while one of our windows is active. A filter rather than a
    // QShortcut: Qt matches a shortcut only when a visible widget owns it, and no window of
    // ours exists for the program's whole life.
    settingsCommand_.onCommand = [this] { delegate_.showPreferencesCommand(); };
    qApp->installEventFilter(&settingsCommand_);
    // "Launching finished" is the first turn of the loop: a quit asked before the loop runs
    // would be lost.
    QTimer::singleShot(0, &anchor_, [this] {
        delegate_.applicationDidFinishLaunching();
        if (looksWait_ && delegate_.model()) {
            looksWait_->follow(delegate_.model());
        }
    });
    if (const auto& model = delegate_.model()) {
        conflicts_ = model->observeDecision([this](const AppDecision&) { warnOfConflicts(); });
    }
    if (desktopAppearance_) {
        desktopAppearance_->onChange = [this] { desktopLooksChanged(); };
    }
    showStatusItem();
    waitForKeysBeforeLooks();
}

CompositionRoot::~CompositionRoot() {
    // The model shares the source and may keep it past the root: from here the source calls nobody.
    if (desktopAppearance_) {
        desktopAppearance_->onChange = nullptr;
    }
}

void CompositionRoot::showPanel() {
    qCDebug(shellLog, "another start asked for the panel");
    if (statusItem_) {
        statusItem_->showPanel();
    }
}

// A cancelled action still waits for the window-server call it made, and its tasks wait for one
// another. Destroying the model and the executor under them would drop their resumptions (leaving
// tasks that await each other for ever) or let a late reply write into freed memory.
void CompositionRoot::drain() {
    const std::weak_ptr<TidewrightAppModel> model = delegate_.model();
    const auto settled = [&] { return model.use_count() <= 1 && platform::unfinishedTasks() == 0; };
    if (settled()) {
        return;
    }
    // A tick bounds each wait, so the deadline holds even when no event comes.
    QTimer tick;
    tick.start(10);
    QElapsedTimer waited;
    waited.start();
    while (!settled() && waited.elapsed() < 3000) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    if (!settled()) {
        qCWarning(shellLog, "%zu tasks still unfinished at exit", platform::unfinishedTasks());
    }
}

// The status item exists only with a model: not in snapshot mode, not after a failed build.
void CompositionRoot::showStatusItem() {
    if (const std::shared_ptr<TidewrightAppModel>& model = delegate_.model()) {
        TrayAppearanceSources appearance;
        // The read opens a connection of its own and may wait up to a second on the display: off
        // the main thread, its answer posted back.
        appearance.trayColors = [this](std::function<void(std::optional<platform::SystemTrayColors>)> answer) {
            trayReads_.submit([display = environment_.display, &main = main_, answer = std::move(answer)]() mutable {
                main.post([answer = std::move(answer), colors = platform::systemTrayColors(display)] {
                    answer(colors);
                });
            });
        };
        // The panel opens on the screens the kit's windows open on, less every monitor's docks.
        PanelScreenSources screens;
        if (const corbel::KitWindows* kit = corbel::KitWindows::current()) {
            screens = {kit->services().screens, kit->services().pointer};
        }
        statusItem_ = std::make_unique<TidewrightStatusItem>(model, updateChecker(), std::move(appearance),
                                                             std::move(screens));
    }
}

std::optional<corbel::ColorScheme> CompositionRoot::desktopScheme() const {
    const std::optional<bool> dark = desktopAppearance_->current().prefersDark;
    if (!dark) {
        return std::nullopt;
    }
    return *dark ? corbel::ColorScheme::dark : corbel::ColorScheme::light;
}

// The windows, Qt's own among them, take the scheme the desktop states; Qt 6.4 derives none from
// it. The tray icon does not: the scheme says nothing of the panel it sits on.
void CompositionRoot::desktopLooksChanged() {
    corbel::followDesktopScheme(desktopScheme(), tidewrightBrand());
}

// Setting up the desktop's looks costs tens of milliseconds (more where GIO looks for a session
// bus), and drawing the tray icon several, so both wait until the keys are held; what follows the
// looks draws with none until then.
void CompositionRoot::waitForKeysBeforeLooks() {
    if (!desktopAppearance_) {
        return;
    }
    // A window that shows before (the welcome at a first start) is drawn in the looks from the
    // first: they are set up as it shows.
    firstWindow_.emplace([this] {
        qCDebug(shellLog, "the looks set up early: a window shows");
        desktopAppearance_->connect();
    });
    looksWait_.emplace(clock_, main_, std::chrono::seconds(2), [this](LooksWait::Cause cause) {
        if (cause == LooksWait::Cause::keysSettled) {
            qCDebug(shellLog, "the looks and the tray icon set up: the hot keys settled");
        } else {
            qCDebug(shellLog, "the looks and the tray icon set up: the hot keys did not settle in 2 s");
        }
        firstWindow_.reset();
        desktopAppearance_->connect();
        // Drawing the icon, too, takes milliseconds that wait for the keys.
        if (statusItem_) {
            statusItem_->show();
        }
    });
}

// Once each time the set of shortcuts that do nothing, or what withholds them, changes to a
// non-empty set: another program that holds them, or a screen reader they are left to.
void CompositionRoot::warnOfConflicts() {
    const auto& model = delegate_.model();
    const std::pair<ShortcutSet, bool> withheld{model->decision().conflictingShortcuts,
                                                model->shortcutsLeftToScreenReader()};
    if (withheld == warnedConflicts_) {
        return;
    }
    warnedConflicts_ = withheld;
    const QString warning = withheldShortcutsWarning(withheld.first, withheld.second);
    if (!warning.isEmpty()) {
        qCWarning(shellLog, "%s", qPrintable(warning));
    }
}

TidewrightDelegate::Environment CompositionRoot::delegateEnvironment() {
    TidewrightDelegate::Environment e;
    e.snapshotRequested = snapshot_;
    e.buildModel = [this] {
        return liveModel(environment_, main_, nullptr, defaults_, desktopAppearance_);
    };
    e.snapshotLaunch = [this] {
        if (!snapshot_) {
            return false;
        }
        return runSnapshotIfRequested(*liveInstalledApplications(environment_));
    };
    e.updateChecker = [this] {
        return updateChecker();
    };
    e.showFailureAlert = [] {
        showFailureAlert();
    };
    e.terminate = [] {
        QCoreApplication::quit();
    };
    return e;
}

// Built once, on first use; absent in snapshot mode.
corbel::UpdateNotifier* CompositionRoot::updateChecker() {
    std::call_once(checkerOnce_, [this] {
        if (snapshot_) {
            return;
        }
        store_ = std::make_unique<corbel::DefaultsUpdateRecordStore>(*defaults_);
        checker_ = corbel::UpdateChecker::make(
            "tidewright", std::string(TIDEWRIGHT_VERSION), std::make_shared<corbel::SiteUpdateFeed>(clock_),
            *store_, [] { return corbel::Date::fromSystemClock(std::chrono::system_clock::now()); }, main_);
    });
    return checker_.get();
}

std::shared_ptr<platform::UserDefaults> CompositionRoot::standardDefaults(const ProgramEnvironment& environment,
                                                                          platform::Executor& main) {
    return std::make_shared<platform::UserDefaults>(
        platform::userDefaultsFile(environment.xdgVariables.configHome, environment.xdgVariables.home, "standard"),
        main);
}

void CompositionRoot::showFailureAlert() {
    const QLocale locale;
    QMessageBox alert;
    alert.setTextFormat(Qt::PlainText);
    alert.setIcon(QMessageBox::Critical);
    alert.setText(localizedCopy(TidewrightCopy::operationFailed, locale));
    alert.setInformativeText(localizedCopy(TidewrightCopy::operationFailedNote, locale));
    QString quit = corbel::kitLabel(corbel::KitLabel::quit, locale);
    alert.addButton(quit.replace(QLatin1Char('&'), QStringLiteral("&&")), QMessageBox::AcceptRole);
    alert.exec();
}

} // namespace tidewright
