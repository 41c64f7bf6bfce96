#pragma once
// Where the keys that another program holds are freed on this desktop: a page of the desktop's
// settings application, or else the key bindings of the window manager that runs.

#include <optional>
#include <string>

namespace tidewright {

// The page of a desktop's settings application that holds its window manager's key bindings, as
// the application names it.
enum class KeyBindingsPage {
    keyboardThenShortcuts,     // Keyboard › Shortcuts
    shortcuts,                 // Shortcuts
    windowManagerThenKeyboard, // Window Manager › Keyboard
    shortcutKeys,              // Shortcut Keys
    keyboardShortcuts,         // Keyboard Shortcuts
};

struct KeyBindingsPlace {
    // The page of the settings application that the desktop's settings button opens; none when
    // the running desktop has no settings application that can start.
    std::optional<KeyBindingsPage> settingsPage;
    // Without one: the window manager that runs, as it names itself (UTF-8); empty when none runs
    // or it gives no name.
    std::string windowManager;

    bool operator==(const KeyBindingsPlace&) const = default;
};

} // namespace tidewright
