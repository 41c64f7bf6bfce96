/*
 * Implements the settings opener. The constructor refuses the functions that are called unguarded,
 * live binds every lookup to the desktop settings by reference, open resolves the application
 * afresh and launches it only after its checks pass, and keyBindingsPlace prefers the settings
 * page over the window manager's name.
 */
#include "tidewright/shell/SystemSettingsOpening.hpp"

#include <stdexcept>

#include "platform/concurrency/Task.hpp"
#include "platform/settings/DesktopSettings.hpp"

namespace tidewright {

SystemSettingsOpener::SystemSettingsOpener(Identify identify, Resolve resolve, Launch launch,
                                           KeyBindingsPageNow page, WindowManagerName windowManager)
    : identify_(std::move(identify)), resolve_(std::move(resolve)), launch_(std::move(launch)),
      page_(std::move(page)), windowManager_(std::move(windowManager)) {
    // open and application call these three without testing them; page and windowManager may stay
    // empty.
    if (!identify_ || !resolve_ || !launch_) {
        throw std::invalid_argument("SystemSettingsOpener needs an identify, a resolve and a launch function");
    }
}

SystemSettingsOpener SystemSettingsOpener::live(const platform::DesktopSettings& settings,
                                                WindowManagerName windowManager) {
    return SystemSettingsOpener(
        [&settings] { return settings.identifier(); },
        [&settings](const BundleID& identifier) -> std::optional<SystemSettingsApplication> {
            auto found = settings.resolve(identifier);
            if (!found) {
                return std::nullopt;
            }
            // The bundleID passed on is the one read from the found file, which open compares with
            // the identifier asked for.
            return SystemSettingsApplication{QUrl::fromLocalFile(found->path), found->bundleID};
        },
        [&settings](const QUrl& url) { return settings.launch(url.toLocalFile()); },
        [&settings] { return settings.keyBindingsPage(); }, std::move(windowManager));
}

KeyBindingsPlace SystemSettingsOpener::keyBindingsPlace() const {
    // A found page wins: the window manager is never called and its name stays empty.
    if (std::optional<KeyBindingsPage> page = page_ ? page_() : std::nullopt) {
        return {page, {}};
    }
    std::optional<std::string> name = windowManager_ ? windowManager_() : std::nullopt;
    return {std::nullopt, name.value_or(std::string())};
}

bool SystemSettingsOpener::open() {
    if (platform::isCancelled()) {
        return false;
    }
    const BundleID identifier = identify_();
    const std::optional<SystemSettingsApplication> application = resolve_(identifier);
    if (!application) {
        return false;
    }
    // A missing bundleID never equals identifier, so an entry that names nothing is not launched.
    // Cancellation is checked again after resolve, so a task cancelled meanwhile launches nothing.
    if (application->url.isLocalFile() && application->bundleID == identifier && !platform::isCancelled()) {
        return launch_(application->url);
    }
    return false;
}

} // namespace tidewright
