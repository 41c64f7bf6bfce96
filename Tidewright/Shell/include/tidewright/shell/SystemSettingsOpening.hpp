#pragma once
// Sends the user to the desktop's settings application: finds it by its bundle identifier, checks
// that what was found is that application, and starts it; and says where the keys another program
// holds are freed. The app model drives it through SystemSettingsOpening.

#include <QUrl>

#include <functional>
#include <optional>
#include <string>

#include "tidewright/core/Identities.hpp"
#include "tidewright/core/KeyBindingsPlace.hpp"

namespace platform {
class DesktopSettings;
}

namespace tidewright {

// Main thread only.
class SystemSettingsOpening {
public:
    virtual ~SystemSettingsOpening() = default;
    // True when the launch was started.
    virtual bool open() = 0;
    // Its identity, which the workspace reports in its lifecycle events; none when the desktop has
    // no settings application that we know.
    virtual std::optional<BundleID> application() const = 0;
    // Where the keys another program holds are freed, as things are now: the page of the settings
    // application when one is found that can start; else the window manager that runs, by name.
    virtual KeyBindingsPlace keyBindingsPlace() const = 0;
};

struct SystemSettingsApplication {
    QUrl url;
    // Read back from what is at url; nothing when that cannot be read or names none.
    std::optional<BundleID> bundleID;
};

// Main thread only.
class SystemSettingsOpener final : public SystemSettingsOpening {
public:
    // The settings application's bundle identifier now: which one the desktop has can change while
    // the program runs, as settings applications are installed and removed.
    using Identify = std::function<BundleID()>;
    // The application with that identifier, as found now.
    using Resolve = std::function<std::optional<SystemSettingsApplication>(const BundleID&)>;
    using Launch = std::function<bool(const QUrl&)>;
    // The page of the settings application that holds the window manager's key bindings, as found
    // now; none when the desktop has no settings application that can start.
    using KeyBindingsPageNow = std::function<std::optional<KeyBindingsPage>()>;
    // The name the window manager that runs gives itself; none when none runs or it gives none.
    using WindowManagerName = std::function<std::optional<std::string>()>;

    // REQUIRES: identify, resolve and launch are set. Without page, no settings application is
    // found for the keys; without windowManager, no window manager has a name.
    SystemSettingsOpener(Identify identify, Resolve resolve, Launch launch, KeyBindingsPageNow page = {},
                         WindowManagerName windowManager = {});

    // The opener over the desktop's settings entries. REQUIRES: settings outlives the opener.
    static SystemSettingsOpener live(const platform::DesktopSettings& settings,
                                     WindowManagerName windowManager);

    // Identifies and resolves the settings application afresh. False when the current task is
    // cancelled, nothing is found, what is found is not a file or not the settings application, or
    // the launch is refused.
    bool open() override;

    // The identifier as the desktop has it now.
    std::optional<BundleID> application() const override { return identify_(); }

    // The window manager is asked only when no settings application is found.
    KeyBindingsPlace keyBindingsPlace() const override;

private:
    Identify identify_;
    Resolve resolve_;
    Launch launch_;
    KeyBindingsPageNow page_;
    WindowManagerName windowManager_;
};

} // namespace tidewright
