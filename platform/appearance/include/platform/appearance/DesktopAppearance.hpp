#pragma once
// What the desktop asks of every program's looks: its dark-style preference and whether to reduce
// motion. Read from the desktop's interface settings (the GSettings schema
// org.gnome.desktop.interface, keys color-scheme and enable-animations), which GNOME and the
// desktops built on its settings keep and which desktop portals pass on. Where that schema is not
// installed the desktop states neither.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

namespace platform {

struct DesktopAppearance {
    // True: prefers dark; false: prefers light; none: no preference stated.
    std::optional<bool> prefersDark;
    bool reduceMotion = false;

    bool operator==(const DesktopAppearance&) const = default;
};

// Main thread only (the thread that runs GLib's default main context, as Qt's event loop does on
// Linux); destruction too.
class DesktopAppearanceSource {
public:
    // The desktop's own settings; with `keyfile`, the settings kept in that GSettings key file
    // instead (tests).
    static std::unique_ptr<DesktopAppearanceSource> open(std::optional<std::filesystem::path> keyfile = std::nullopt);
    // The same, but nothing of GSettings is touched before connect(): setting it up (the schema
    // lookup, the backend, over dconf a session bus) takes tens of milliseconds that a start must
    // not spend before its hot keys are held. Until then the desktop states nothing.
    static std::unique_ptr<DesktopAppearanceSource> deferred(std::optional<std::filesystem::path> keyfile = std::nullopt);
    // Sets GSettings up and reads both settings once; then onChange when they differ from the
    // nothing stated so far. Nothing after the first call.
    void connect();
    ~DesktopAppearanceSource();
    DesktopAppearanceSource(const DesktopAppearanceSource&) = delete;
    DesktopAppearanceSource& operator=(const DesktopAppearanceSource&) = delete;

    // Read afresh at each call.
    DesktopAppearance current() const;

    // Called on the main thread after the desktop changed one of the two settings, or after
    // connect() found them other than the defaults.
    std::function<void()> onChange;

private:
    struct State;
    explicit DesktopAppearanceSource(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

} // namespace platform
