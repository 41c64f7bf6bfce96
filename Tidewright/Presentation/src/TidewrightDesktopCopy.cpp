/*
 * Holds the desktop texts' raw names and keys, and picks which text a welcome line or a
 * key-bindings line shows. Keys are built with the same "tidewright." prefix and read from the
 * same presentation table as TidewrightCopy's, through its key-and-table localizedCopy; the two
 * choosers mix cases of both enums.
 */
#include "tidewright/presentation/TidewrightDesktopCopy.hpp"

#include "tidewright/presentation/TidewrightCopy.hpp"

#include <cstddef>

namespace tidewright {

std::string_view rawValue(TidewrightDesktopCopy copy) noexcept {
    // In the enum's order, as the enum is declared without explicit values; the case's value
    // indexes this array.
    constexpr std::array<std::string_view, allTidewrightDesktopCopies.size()> names{
        "controlKeyCap",
        "altKeyCap",
        "tryRight",
        "tryUp",
        "tryD",
        "tryDown",
        "tryC",
        "tryNone",
        "panelWithoutTray",
        "tryOff",
        "keysUnderShortcuts",
        "keysUnderWindowManagerKeyboard",
        "keysUnderShortcutKeys",
        "keysUnderKeyboardShortcuts",
        "keysOfWindowManager",
        "keysOfDesktop",
        "chooserTitle",
    };
    return names[static_cast<std::size_t>(copy)];
}

// A name equal to one of TidewrightCopy's would yield the same key and so the same text.
QString copyKey(TidewrightDesktopCopy copy) {
    const std::string_view raw = rawValue(copy);
    return QStringLiteral("tidewright.") + QString::fromUtf8(raw.data(), static_cast<qsizetype>(raw.size()));
}

QString localizedCopy(TidewrightDesktopCopy copy, const QLocale& locale, const corbel::StringBundle& bundle) {
    return localizedCopy(copyKey(copy), QString::fromUtf8(presentationTable.data(), presentationTable.size()),
                         locale, bundle);
}

// The state is checked before the shortcut, off first: with state off and shortcut up the line is
// tryOff, not tryUp.
QString tryShortcutLine(std::optional<FixedShortcut> shortcut, FunctioningState::Case state, const QLocale& locale,
                        const corbel::StringBundle& bundle) {
    if (state == FunctioningState::Case::off) {
        return localizedCopy(TidewrightDesktopCopy::tryOff, locale, bundle);
    }
    if (state == FunctioningState::Case::needsPreferences) {
        return localizedCopy(TidewrightCopy::preferencesUnavailableNote, locale, bundle);
    }
    if (!shortcut) {
        return localizedCopy(TidewrightDesktopCopy::tryNone, locale, bundle);
    }
    switch (*shortcut) {
    case FixedShortcut::left:
        // The left arrow's invitation is the general interface text; the other shortcuts have
        // their own desktop texts.
        return localizedCopy(TidewrightCopy::tryShortcuts, locale, bundle);
    case FixedShortcut::right:
        return localizedCopy(TidewrightDesktopCopy::tryRight, locale, bundle);
    case FixedShortcut::up:
        return localizedCopy(TidewrightDesktopCopy::tryUp, locale, bundle);
    case FixedShortcut::d:
        return localizedCopy(TidewrightDesktopCopy::tryD, locale, bundle);
    case FixedShortcut::down:
        return localizedCopy(TidewrightDesktopCopy::tryDown, locale, bundle);
    // c leaves the switch so a return follows every path; a value outside the cases also ends at
    // tryC.
    case FixedShortcut::c:
        break;
    }
    return localizedCopy(TidewrightDesktopCopy::tryC, locale, bundle);
}

// A known settings page wins over the window manager's name; a page value outside the listed cases
// falls through to the next check.
QString keyBindingsLine(const KeyBindingsPlace& place, const QLocale& locale, const corbel::StringBundle& bundle) {
    if (place.settingsPage) {
        switch (*place.settingsPage) {
        case KeyBindingsPage::keyboardThenShortcuts:
            return localizedCopy(TidewrightCopy::shortcutSettingsPath, locale, bundle);
        case KeyBindingsPage::shortcuts:
            return localizedCopy(TidewrightDesktopCopy::keysUnderShortcuts, locale, bundle);
        case KeyBindingsPage::windowManagerThenKeyboard:
            return localizedCopy(TidewrightDesktopCopy::keysUnderWindowManagerKeyboard, locale, bundle);
        case KeyBindingsPage::shortcutKeys:
            return localizedCopy(TidewrightDesktopCopy::keysUnderShortcutKeys, locale, bundle);
        case KeyBindingsPage::keyboardShortcuts:
            return localizedCopy(TidewrightDesktopCopy::keysUnderKeyboardShortcuts, locale, bundle);
        }
    }
    // With no page, a window manager named "wm" gives keysOfWindowManager with its %1 replaced by
    // "wm"; an empty name goes to the desktop's generic text.
    if (!place.windowManager.empty()) {
        // The name as the window manager gives it, never read as a placeholder itself.
        return localizedCopy(TidewrightDesktopCopy::keysOfWindowManager, locale, bundle)
            .arg(QString::fromStdString(place.windowManager));
    }
    return localizedCopy(TidewrightDesktopCopy::keysOfDesktop, locale, bundle);
}

} // namespace tidewright
