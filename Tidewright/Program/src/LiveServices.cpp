// The composition root's live services: each built over the environment's folders and display, and
// implementing the narrow interface through which the app model drives it.

#include "tidewright/program/CompositionRoot.hpp"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QLocale>
#include <QLoggingCategory>
#include <QString>
#include <QStringList>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "corbel/ui/DesktopPointer.hpp"
#include "corbel/ui/LoginItem.hpp"
#include "corbel/ui/WindowKinds.hpp"
#include "platform/appearance/DesktopAppearance.hpp"
#include "platform/accessibility/x11/X11AccessibilityBackend.hpp"
#include "platform/accessibility/x11/X11AccessibilityObservers.hpp"
#include "platform/accessibility/x11/X11TrustNoticeCenter.hpp"
#include "platform/cloud/CloudFolder.hpp"
#include "platform/cloud/CloudFolderLocation.hpp"
#include "platform/concurrency/Continuation.hpp"
#include "platform/concurrency/LiveClock.hpp"
#include "platform/concurrency/ThreadPool.hpp"
#include "platform/concurrency/WeakCall.hpp"
#include "platform/defaults/UserDefaults.hpp"
#include "platform/observation/Subscription.hpp"
#include "platform/hotkeys/X11HotkeyBackend.hpp"
#include "platform/login/AutostartLoginItem.hpp"
#include "platform/screenreader/AtspiScreenReaderStatus.hpp"
#include "platform/screens/ScreenService.hpp"
#include "platform/screens/X11ScreenSource.hpp"
#include "platform/settings/DesktopSettings.hpp"
#include "platform/windowserver/X11WindowServer.hpp"
#include "platform/workspace/ApplicationIcon.hpp"
#include "platform/workspace/InstalledApplicationLookup.hpp"
#include "platform/workspace/LiveWorkspace.hpp"
#include "platform/x11/XcbConnection.hpp"
#include "platform/xdg/BaseDirectories.hpp"
#include "platform/xdg/DesktopEntryIndex.hpp"
#include "tidewright/app/LocalWelcomeHistory.hpp"
#include "tidewright/app/NativeTidewrightPresenter.hpp"
#include "tidewright/applications/ApplicationCatalog.hpp"
#include "tidewright/applications/OpeningAdapters.hpp"
#include "tidewright/applications/OpeningMetadataReader.hpp"
#include "tidewright/applications/OpeningObservationCoordinator.hpp"
#include "tidewright/applications/OpeningRules.hpp"
#include "tidewright/preferences/PreferenceRepository.hpp"
#include "tidewright/presentation/TidewrightDesktopCopy.hpp"
#include "tidewright/shell/AccessibilityTrustNotices.hpp"
#include "tidewright/shell/LoginService.hpp"
#include "tidewright/shell/OpenAtLogin.hpp"
#include "tidewright/shell/PermissionService.hpp"
#include "tidewright/shell/SystemPermissionBackend.hpp"
#include "tidewright/shell/SystemSettingsOpening.hpp"
#include "tidewright/windowcontrol/AccessibilityMainWindowTransport.hpp"
#include "tidewright/windowcontrol/AccessibilityWindowSignal.hpp"
#include "tidewright/windowcontrol/CarbonHotkeyRegistrar.hpp"
#include "tidewright/windowcontrol/HotkeyService.hpp"
#include "tidewright/windowcontrol/LiveAccessibilityCalls.hpp"
#include "tidewright/windowcontrol/MainWindowService.hpp"
#include "tidewright/windowcontrol/WindowExecutionOwner.hpp"
#include "tidewright/windowcontrol/WindowOperationPerforming.hpp"
#include "tidewright/windowcontrol/WorkspaceVoiceOverSource.hpp"

namespace tidewright {

namespace {

Q_LOGGING_CATEGORY(syncLog, "app.corbelthane.tidewright.sync")

// The synced folder. A variable that names no absolute path is not used, and the log says so once.
std::filesystem::path syncFolder(const ProgramEnvironment& env) {
    std::filesystem::path root =
        platform::cloudFolderRoot(env.syncFolder, env.xdgVariables.dataHome, env.xdgVariables.home);
    // Empty, the variable counts as unset, as the XDG variables do.
    if (env.syncFolder && !env.syncFolder->empty() && !std::filesystem::path(*env.syncFolder).is_absolute()) {
        qCWarning(syncLog, "%s is not an absolute path ('%s'): the synced folder is %s instead",
                  std::string(platform::cloudFolderVariable).c_str(), env.syncFolder->c_str(), root.c_str());
    }
    return root;
}

// Without an account file nothing is synced, and the panel keeps quiet about it: the log says at
// start, and whenever the account file comes, goes or names another account, whether sync runs.
void saySyncState(const platform::CloudFolder& folder) {
    if (folder.identityToken()) {
        qCInfo(syncLog, "preferences are synced through %s from now on: it holds an account file",
               folder.root().c_str());
    } else {
        qCWarning(syncLog, "preferences are not synced until %s holds an account file",
                  folder.root().c_str());
    }
}

// The platform objects that the live services refer to; released after every service.
// The kit's shared login item writes on the pool: it goes first.
struct InstalledLoginItem {
    const corbel::LoginItem* item = nullptr;
    InstalledLoginItem() = default;
    InstalledLoginItem(const InstalledLoginItem&) = delete;
    InstalledLoginItem& operator=(const InstalledLoginItem&) = delete;
    ~InstalledLoginItem() {
        if (item != nullptr) {
            corbel::LoginItem::withdraw(*item);
        }
    }
};

struct Platform {
    platform::LiveClock clock;
    platform::ThreadPool pool{4, "tidewright-pool"};
    InstalledLoginItem loginItem;
    std::shared_ptr<platform::UserDefaults> defaults;
    std::unique_ptr<platform::xdg::DesktopEntryIndex> index;
    std::unique_ptr<platform::LiveWorkspace> workspace;
    std::unique_ptr<platform::X11HotkeyBackend> hotkeyBackend;
    std::unique_ptr<platform::AtspiScreenReaderStatus> screenReader;
    std::unique_ptr<platform::DesktopSettings> desktopSettings;
    platform::Subscription accountChanges;
};

// Icons come from the same data folders as the desktop entries. Called before any icon is looked
// up, as Qt reads its icon folders only once.
void useIconFoldersOf(const ProgramEnvironment& env) {
    platform::useIconFolders(platform::IconFolders::of(env.desktopEntries().dataFolders,
                                                       QString::fromStdString(env.xdgVariables.home)));
}

} // namespace

TidewrightAppModel::Services
CompositionRoot::liveServices(const ProgramEnvironment& env, platform::Executor& main,
                              std::shared_ptr<TidewrightWindowPresenting> presenter,
                              std::shared_ptr<platform::UserDefaults> defaults,
                              std::shared_ptr<platform::DesktopAppearanceSource> desktopAppearance) {
    auto platformObjects = std::make_shared<Platform>();
    Platform& p = *platformObjects;
    platform::Clock& clock = p.clock;

    TidewrightAppModel::Services services;
    services.resources.push_back(platformObjects);
    services.clock = &clock;
    services.windowPresenter =
        presenter ? std::move(presenter) : std::make_shared<NativeTidewrightPresenter>();

    // 1. The preference repository over the standard user defaults and the synced folder.
    p.defaults = defaults ? std::move(defaults) : standardDefaults(env, main);
    const std::shared_ptr<platform::CloudFolder> synced = platform::CloudFolder::open(syncFolder(env), main);
    saySyncState(*synced);
    p.accountChanges = synced->observeIdentityChanges([weak = std::weak_ptr<platform::CloudFolder>(synced)] {
        if (const auto folder = weak.lock()) {
            saySyncState(*folder);
        }
    });
    auto preferences = PreferenceRepository::live(p.defaults, synced, main, clock);
    services.preferences = preferences;
    // A file that did not read started everything afresh: the user is told where it was kept.
    services.setAsidePreferences = p.defaults->setAside();

    // 2. The permission service.
    auto accessibility = std::make_shared<platform::X11AccessibilityBackend>(env.display);
    services.permissions =
        PermissionService::make(std::make_shared<SystemPermissionBackend>(accessibility, p.pool), main);

    // 3. The hot keys, withdrawn while a screen reader runs.
    p.hotkeyBackend = std::make_unique<platform::X11HotkeyBackend>(env.display, main);
    p.screenReader = std::make_unique<platform::AtspiScreenReaderStatus>(QDBusConnection::sessionBus());
    services.hotkeys = HotkeyService::make(std::make_shared<CarbonHotkeyRegistrar>(*p.hotkeyBackend),
                                           WorkspaceVoiceOverSource::make(*p.screenReader, main));

    // 4. The catalog over the workspace.
    useIconFoldersOf(env);
    p.index = std::make_unique<platform::xdg::DesktopEntryIndex>(env.desktopEntries(), main, p.pool);
    p.workspace = std::make_unique<platform::LiveWorkspace>(
        platform::LiveWorkspace::Settings{env.display, static_cast<std::int32_t>(::getpid()), env.searchPath,
                                          env.currentDesktop},
        *p.index, main);
    // In the process's language, as the preferences window that opens the chooser.
    p.workspace->setChooserTitle(localizedCopy(TidewrightDesktopCopy::chooserTitle, QLocale()));
    auto catalog = ApplicationCatalog::make(*p.workspace);
    services.catalog = catalog;

    // 5. Open at login, over the autostart entry.
    platform::AutostartLoginItem::Settings login;
    login.configHome = QString::fromStdString(env.xdg.configHome.string());
    login.configDirs = env.configFolders();
    login.executable = QCoreApplication::applicationFilePath();
    login.fileName = QStringLiteral("app.corbelthane.tidewright.desktop");
    login.name = QStringLiteral("Tidewright");
    login.searchPath = env.searchPath;
    login.icon = QStringLiteral("app.corbelthane.tidewright");
    const auto autostart = std::make_shared<const platform::AutostartLoginItem>(login);
    services.openAtLogin = OpenAtLogin::make(std::make_shared<LoginService>(autostart, p.pool), main);
    // The kit's switches read and write the same entry.
    p.loginItem.item = &corbel::LoginItem::install({autostart, &main, &p.pool});

    // 6. The main-window transport; the enhanced interface is left alone while a screen reader runs.
    platform::ScreenReaderStatus* screenReader = p.screenReader.get();
    auto transport = std::make_shared<AccessibilityMainWindowTransport<LiveAccessibilityCalls>>(
        LiveAccessibilityCalls(accessibility), [screenReader] {
            return screenReader->isVoiceOverEnabled() || screenReader->isSwitchControlEnabled();
        });

    // 7. The welcome history.
    services.welcomeHistory = std::make_shared<LocalWelcomeHistory>(*p.defaults);

    // 8. The window-created signal.
    auto signal = AccessibilityWindowSignal::create(
        std::make_shared<platform::X11AccessibilityObservers>(env.display, main), main, p.pool, clock);

    // 9. The trust notices.
    services.trustNotices = std::make_shared<AccessibilityTrustNotices>(
        std::make_shared<platform::X11TrustNoticeCenter>(env.display, main), main, clock);

    // 10. The settings opener.
    platform::xdg::DesktopEntryIndex* index = p.index.get();
    p.desktopSettings = std::make_unique<platform::DesktopSettings>(
        env.currentDesktop, [index] { return index->snapshot(); }, env.searchPath);
    // Without a settings application, the window manager that runs is named where the keys are
    // freed, as the permission read found it: nothing is asked of the server on the main thread.
    services.settings = std::make_shared<SystemSettingsOpener>(SystemSettingsOpener::live(
        *p.desktopSettings, [accessibility] { return accessibility->windowManagerName(); }));

    // The opening rules over the repository and the catalog.
    services.openingRules = OpeningRules::create(preferences, catalog, main);

    // Window control and the opening machinery, over the model's hooks.
    auto screens = std::make_shared<platform::ScreenService>(std::make_shared<platform::X11ScreenSource>(env.display));
    // The kit's windows open on the same screens, at the pointer, and follow the desktop's
    // reduce-motion setting.
    const std::shared_ptr<platform::DesktopAppearanceSource> appearance =
        desktopAppearance ? std::move(desktopAppearance) : platform::DesktopAppearanceSource::open();
    services.resources.push_back(appearance);
    corbel::KitWindows::install({&main, screens, corbel::makeQtDesktopPointer(),
                                 [appearance] { return appearance->current().reduceMotion; }});
    auto inventory = std::make_shared<CGOpeningInventory>(
        std::make_shared<platform::X11WindowServer>(env.display), p.pool);
    services.execution = [&main, &clock, transport, screens, inventory, signal](WindowExecutionHooks hooks) {
        auto facts = hooks.facts;
        auto windows = MainWindowService::make(
            transport, screens,
            [facts] {
                const OpeningObservationFacts opening = facts();
                return WindowOperationFacts{opening.frontmost, opening.generation, opening.operationAllowed};
            },
            [&clock] { return clock.now(); });
        auto metadata =
            OpeningMetadataReader::create(transport, transport, hooks.facts, hooks.processes, clock);
        auto coordinator = OpeningObservationCoordinator::create(
            inventory, metadata, metadata, hooks.facts, clock, signal, main);
        std::weak_ptr<OpeningMetadataReader> weakMetadata = metadata;
        auto owner = WindowExecutionOwner::make(
            main, std::make_shared<MainWindowServicePerformer>(windows), coordinator, hooks.facts,
            hooks.authorize,
            platform::weakCall(weakMetadata, &OpeningMetadataReader::revokeAllPermits),
            hooks.completed);
        std::weak_ptr<WindowExecutionOwner> weakOwner = owner;
        coordinator->onCandidate = platform::weakCall(weakOwner, &WindowExecutionOwner::performAutomatic);
        // The owner keeps the coordinator, and the coordinator the metadata reader.
        return owner;
    };

    return services;
}

std::shared_ptr<TidewrightAppModel>
CompositionRoot::liveModel(const ProgramEnvironment& environment, platform::Executor& main,
                           std::shared_ptr<TidewrightWindowPresenting> presenter,
                           std::shared_ptr<platform::UserDefaults> standardDefaults,
                           std::shared_ptr<platform::DesktopAppearanceSource> desktopAppearance) {
    return TidewrightAppModel::make(liveServices(environment, main, std::move(presenter),
                                                 std::move(standardDefaults), std::move(desktopAppearance)));
}

bool CompositionRoot::displayReachable(const ProgramEnvironment& environment) {
    try {
        platform::x11::XcbConnection::open(environment.display,
                                           platform::x11::Clock::now() + std::chrono::seconds(5));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

std::unique_ptr<platform::InstalledApplicationLookup>
CompositionRoot::liveInstalledApplications(const ProgramEnvironment& environment) {
    useIconFoldersOf(environment);
    return std::make_unique<platform::DesktopEntryApplications>(
        std::make_shared<const platform::xdg::DesktopEntrySnapshot>(
            platform::xdg::DesktopEntrySnapshot::scan(environment.desktopEntries())));
}

} // namespace tidewright
