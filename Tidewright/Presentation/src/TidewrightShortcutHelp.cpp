/*
 * Orders a set of shortcuts by the fixed list allFixedShortcuts, and builds the log's English
 * warning that names the withheld ones in that order, each as its key combination.
 */
#include "tidewright/presentation/TidewrightShortcutHelp.hpp"

#include <QStringList>

namespace tidewright {

// Walks allFixedShortcuts and keeps those the set contains, so an empty set gives an empty list.
std::vector<FixedShortcut> shortcutHelp(const ShortcutSet& shortcuts) {
    std::vector<FixedShortcut> ordered;
    for (FixedShortcut shortcut : allFixedShortcuts) {
        if (shortcuts.contains(shortcut)) {
            ordered.push_back(shortcut);
        }
    }
    return ordered;
}

namespace {

// As the user reads the key combination, whatever the window manager's names for the keys.
QString shortcutName(FixedShortcut shortcut) {
    // c leaves the switch so every path returns; a value outside the cases also reads as C.
    switch (shortcut) {
    case FixedShortcut::left:
        return QStringLiteral("Control+Alt+Left");
    case FixedShortcut::right:
        return QStringLiteral("Control+Alt+Right");
    case FixedShortcut::up:
        return QStringLiteral("Control+Alt+Up");
    case FixedShortcut::d:
        return QStringLiteral("Control+Alt+D");
    case FixedShortcut::down:
        return QStringLiteral("Control+Alt+Down");
    case FixedShortcut::c:
        break;
    }
    return QStringLiteral("Control+Alt+C");
}

} // namespace

// For {d, left}, not left to the screen reader: "another program holds Control+Alt+Left,
// Control+Alt+D: these shortcuts do nothing until it lets them go".
QString withheldShortcutsWarning(const ShortcutSet& withheld, bool leftToScreenReader) {
    QStringList names;
    for (FixedShortcut shortcut : shortcutHelp(withheld)) {
        names.append(shortcutName(shortcut));
    }
    if (names.isEmpty()) {
        return {};
    }
    const QString keys = names.join(QStringLiteral(", "));
    return leftToScreenReader
               ? QStringLiteral("the screen reader that runs takes Control+Alt for itself: %1 are left to it "
                                "until it stops")
                     .arg(keys)
               : QStringLiteral("another program holds %1: these shortcuts do nothing until it lets them go").arg(keys);
}

} // namespace tidewright
