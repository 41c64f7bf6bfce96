#pragma once
// Sends the user to the desktop's settings application: finds it by its bundle identifier, checks
// that what was found is that application, and starts it. The app model drives it through
// SystemSettingsOpening.

#include <QUrl>

#include <functional>
#include <optional>

#include "tidewright/core/Identities.hpp"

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

    // REQUIRES: identify, resolve and launch are set.
    SystemSettingsOpener(Identify identify, Resolve resolve, Launch launch);

    // The opener over the desktop's settings entries. REQUIRES: settings outlives the opener.
    static SystemSettingsOpener live(const platform::DesktopSettings& settings);

    // Identifies and resolves the settings application afresh. False when the current task is
    // cancelled, nothing is found, what is found is not a file or not the settings application, or
    // the launch is refused.
    bool open() override;

    // The identifier as the desktop has it now.
    std::optional<BundleID> application() const override { return identify_(); }

private:
    Identify identify_;
    Resolve resolve_;
    Launch launch_;
};

} // namespace tidewright
