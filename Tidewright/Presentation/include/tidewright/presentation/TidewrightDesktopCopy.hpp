#pragma once
// Texts that a Linux desktop needs beyond the interface-text keys: the modifier names that key caps
// show, the welcome's invitation to try each shortcut (or to see why none works), how the panel is
// reached where no tray runs, where the keys another program holds are freed, and the application
// chooser's title. They live in the same table as TidewrightCopy's texts, each under "tidewright."
// and its name, and are looked up the same way.

#include "corbel/ui/StringBundle.hpp"
#include "tidewright/core/AppPolicy.hpp"
#include "tidewright/core/FixedShortcut.hpp"
#include "tidewright/core/KeyBindingsPlace.hpp"

#include <QLocale>
#include <QString>

#include <array>
#include <optional>
#include <string_view>

namespace tidewright {

enum class TidewrightDesktopCopy {
    controlKeyCap,    // the Control key as its cap shows it ("Ctrl", "Strg")
    altKeyCap,        // the Alt key as its cap shows it
    tryRight,         // the welcome's invitation, one per shortcut after the left arrow's
    tryUp,
    tryD,
    tryDown,
    tryC,
    tryNone,          // no shortcut is the program's: where the preferences show why
    panelWithoutTray, // how the panel shows without a tray
    tryOff,           // the program is switched off: how to turn it on
    // Where the keys another program holds are freed, beside the settings page under Keyboard ›
    // Shortcuts (TidewrightCopy::shortcutSettingsPath):
    keysUnderShortcuts,             // the desktop's settings, under Shortcuts
    keysUnderWindowManagerKeyboard, // under Window Manager › Keyboard
    keysUnderShortcutKeys,          // under Shortcut Keys
    keysUnderKeyboardShortcuts,     // under Keyboard Shortcuts
    keysOfWindowManager,            // the key bindings of the window manager named by %1
    keysOfDesktop,                  // the desktop's key settings, where nothing more is known
    chooserTitle,                   // the application chooser's window title
};

inline constexpr std::array<TidewrightDesktopCopy, 17> allTidewrightDesktopCopies{
    TidewrightDesktopCopy::controlKeyCap,
    TidewrightDesktopCopy::altKeyCap,
    TidewrightDesktopCopy::tryRight,
    TidewrightDesktopCopy::tryUp,
    TidewrightDesktopCopy::tryD,
    TidewrightDesktopCopy::tryDown,
    TidewrightDesktopCopy::tryC,
    TidewrightDesktopCopy::tryNone,
    TidewrightDesktopCopy::panelWithoutTray,
    TidewrightDesktopCopy::tryOff,
    TidewrightDesktopCopy::keysUnderShortcuts,
    TidewrightDesktopCopy::keysUnderWindowManagerKeyboard,
    TidewrightDesktopCopy::keysUnderShortcutKeys,
    TidewrightDesktopCopy::keysUnderKeyboardShortcuts,
    TidewrightDesktopCopy::keysOfWindowManager,
    TidewrightDesktopCopy::keysOfDesktop,
    TidewrightDesktopCopy::chooserTitle,
};

std::string_view rawValue(TidewrightDesktopCopy copy) noexcept;
// "tidewright." and the case name.
QString copyKey(TidewrightDesktopCopy copy);
// The case's text in "TidewrightPresentation", from the application's tables unless another bundle
// is given.
QString localizedCopy(TidewrightDesktopCopy copy, const QLocale& locale,
                      const corbel::StringBundle& bundle = corbel::StringBundle::main());

// The welcome's line once the permission is granted. Switched off or without its preferences, the
// program holds no shortcut, and the line says which of the two; else it invites the user to try
// `shortcut`, or, with none, says that no shortcut is the program's now and where to see why.
QString tryShortcutLine(std::optional<FixedShortcut> shortcut, FunctioningState::Case state, const QLocale& locale,
                        const corbel::StringBundle& bundle = corbel::StringBundle::main());

// Where the preferences say the keys another program holds are freed: the page of the desktop's
// settings application; else the key bindings of the window manager that runs, by its own name;
// else, knowing neither, the desktop's key settings.
QString keyBindingsLine(const KeyBindingsPlace& place, const QLocale& locale,
                        const corbel::StringBundle& bundle = corbel::StringBundle::main());

} // namespace tidewright
