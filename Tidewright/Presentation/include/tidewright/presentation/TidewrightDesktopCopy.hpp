#pragma once
// Texts that a Linux desktop needs beyond the interface-text keys: the modifier names that key caps
// show, the welcome's invitation to try each shortcut (or to see why none works), how the panel is
// reached where no tray runs, and the application chooser's title. They live in the same table as
// TidewrightCopy's texts, each under "tidewright." and its name, and are looked up the same way.

#include "corbel/ui/StringBundle.hpp"
#include "tidewright/core/AppPolicy.hpp"
#include "tidewright/core/FixedShortcut.hpp"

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
    chooserTitle,     // the application chooser's window title
};

inline constexpr std::array<TidewrightDesktopCopy, 11> allTidewrightDesktopCopies{
    TidewrightDesktopCopy::controlKeyCap, TidewrightDesktopCopy::altKeyCap, TidewrightDesktopCopy::tryRight,
    TidewrightDesktopCopy::tryUp,         TidewrightDesktopCopy::tryD,      TidewrightDesktopCopy::tryDown,
    TidewrightDesktopCopy::tryC,          TidewrightDesktopCopy::tryNone,   TidewrightDesktopCopy::panelWithoutTray,
    TidewrightDesktopCopy::tryOff,        TidewrightDesktopCopy::chooserTitle,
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

} // namespace tidewright
