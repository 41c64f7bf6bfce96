#pragma once
// The order in which views list shortcuts, and the log's line on shortcuts that do nothing.

#include "tidewright/core/AppPolicy.hpp"
#include "tidewright/core/FixedShortcut.hpp"

#include <QString>

#include <vector>

namespace tidewright {

// The shortcuts of the set in the hot keys' own order (left, right, up, d, down, c); the set's
// iteration order plays no part. Main thread.
std::vector<FixedShortcut> shortcutHelp(const ShortcutSet& shortcuts);

// The log's warning about shortcuts that do nothing, naming what withholds them: another program
// that holds them, or the screen reader they are left to. Empty for no shortcuts.
QString withheldShortcutsWarning(const ShortcutSet& withheld, bool leftToScreenReader);

} // namespace tidewright
