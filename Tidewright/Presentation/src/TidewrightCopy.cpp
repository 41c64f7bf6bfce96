/*
 * Gives each interface-text case its raw name, turns a name back into its case, and builds from
 * the name the lookup key "tidewright.<name>". localizedCopy then fetches that key's text from the
 * presentation table in a given locale through corbel::localizedString, with the application's
 * main bundle unless the caller passes another. The key-and-table overload is shared with the
 * desktop texts, so both enums read one table the same way.
 */
#include "tidewright/presentation/TidewrightCopy.hpp"

namespace tidewright {

std::string_view rawValue(TidewrightCopy copy) noexcept {
    // Names in the enum's order: the case's value indexes the array, so a new case needs its name
    // at the same position. An extra name fails to compile; a missing one leaves the trailing
    // entries as empty views.
    constexpr std::array<std::string_view, allTidewrightCopies.size()> names{
        "ready",
        "off",
        "attention",
        "registering",
        "leftHalf",
        "rightHalf",
        "maximize",
        "nearlyMaximize",
        "maximumHeight",
        "center",
        "shortcutUnavailable",
        "leftKey",
        "rightKey",
        "upKey",
        "downKey",
        "dKey",
        "cKey",
        "preferences",
        "preferencesTitle",
        "privacy",
        "openAtLogin",
        "openingGroup",
        "openingNote",
        "noRules",
        "noRulesNote",
        "addOpenApp",
        "chooseApplications",
        "noOpenApps",
        "remove",
        "removeRule",
        "ruleAction",
        "permissionsGroup",
        "moveWindows",
        "permissionGranted",
        "permissionMissing",
        "permissionChecking",
        "allow",
        "systemSettings",
        "welcomeTitle",
        "welcomeLead",
        "getStarted",
        "skipSetup",
        "moveDescription",
        "moveCelebration",
        "welcomeNote",
        "moveStepTitle",
        "moveRecovery",
        "generalGroup",
        "shortcutsGroup",
        "movePrivacy",
        "moveRemaining",
        "tryShortcuts",
        "allShortcutsInPanel",
        "permissionsTitle",
        "permissionsNote",
        "configurePermissions",
        "conflictsTitle",
        "conflictsNote",
        "checkShortcuts",
        "operationFailed",
        "operationFailedNote",
        "syncIssue",
        "syncIssueNote",
        "loginIssue",
        "loginIssueNote",
        "preferencesUnavailable",
        "preferencesUnavailableNote",
        "shortcutSettingsPath",
        "voiceOverReservation",
        "screenReaderTitle",
        "screenReaderNote",
        "shortcutLeftToScreenReader",
        "settingsIssue",
        "settingsIssueNote",
        "unsavedIssue",
        "unsavedIssueNote",
        "setAsideIssue",
        "setAsideIssueNote",
        "setAsideNewerIssueNote",
        "dismiss",
    };
    return names[static_cast<std::size_t>(copy)];
}

// Linear scan over all cases with an exact, case-sensitive match; any text that is no case's name
// gives nullopt.
std::optional<TidewrightCopy> tidewrightCopyFromRawValue(std::string_view text) noexcept {
    for (TidewrightCopy copy : allTidewrightCopies) {
        if (rawValue(copy) == text) {
            return copy;
        }
    }
    return std::nullopt;
}

// For example the case center gives the key "tidewright.center".
QString copyKey(TidewrightCopy copy) {
    const std::string_view raw = rawValue(copy);
    return QStringLiteral("tidewright.") + QString::fromUtf8(raw.data(), static_cast<qsizetype>(raw.size()));
}

// The interface-text and the desktop-text overloads both end here, so the two enums look up keys
// the same way.
QString localizedCopy(const QString& key, const QString& table, const QLocale& locale,
                      const corbel::StringBundle& bundle) {
    return corbel::localizedString(key, table, locale, bundle);
}

// Same as the three-argument form with the application's main bundle.
QString localizedCopy(TidewrightCopy copy, const QLocale& locale) {
    return localizedCopy(copy, locale, corbel::StringBundle::main());
}

QString localizedCopy(TidewrightCopy copy, const QLocale& locale, const corbel::StringBundle& bundle) {
    return localizedCopy(copyKey(copy), QString::fromUtf8(presentationTable.data(), presentationTable.size()),
                         locale, bundle);
}

} // namespace tidewright
