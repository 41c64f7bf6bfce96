/*
 * Looks up a shortcut's title, key glyph and accessible key name in one row table indexed by the
 * shortcut's value, and maps opening actions and issues to their text cases. Key caps join two
 * localized desktop texts, for Control and Alt, to the glyph.
 */
#include "tidewright/presentation/TidewrightShortcutPresentation.hpp"

#include "tidewright/presentation/TidewrightDesktopCopy.hpp"

#include <array>
#include <cstddef>

namespace tidewright {

namespace {

// One shortcut's texts: the action's title, the single UTF-16 character on its cap and its spoken
// key name.
struct ShortcutRow {
    TidewrightCopy title;
    char16_t glyph;
    TidewrightCopy keyText;
};

// In FixedShortcut order.
constexpr std::array<ShortcutRow, allFixedShortcuts.size()> shortcutRows{{
    {TidewrightCopy::leftHalf, u'\u2190', TidewrightCopy::leftKey},
    {TidewrightCopy::rightHalf, u'\u2192', TidewrightCopy::rightKey},
    {TidewrightCopy::maximize, u'\u2191', TidewrightCopy::upKey},
    {TidewrightCopy::nearlyMaximize, u'D', TidewrightCopy::dKey},
    {TidewrightCopy::maximumHeight, u'\u2193', TidewrightCopy::downKey},
    {TidewrightCopy::center, u'C', TidewrightCopy::cKey},
}};

// Indexes by the enum's value, so the rows must stay in the order of allFixedShortcuts; their
// count is tied to its size.
const ShortcutRow& rowOf(FixedShortcut shortcut) noexcept {
    return shortcutRows[static_cast<std::size_t>(shortcut)];
}

} // namespace

TidewrightCopy shortcutTitle(FixedShortcut shortcut) noexcept { return rowOf(shortcut).title; }

QString shortcutKeyGlyph(FixedShortcut shortcut) { return QString(QChar(rowOf(shortcut).glyph)); }

TidewrightCopy shortcutKeyText(FixedShortcut shortcut) noexcept { return rowOf(shortcut).keyText; }

// For d the caps are the locale's Control text, its Alt text and "D"; only the first two are
// looked up.
QStringList shortcutKeyCaps(FixedShortcut shortcut, const QLocale& locale, const corbel::StringBundle& bundle) {
    return {localizedCopy(TidewrightDesktopCopy::controlKeyCap, locale, bundle),
            localizedCopy(TidewrightDesktopCopy::altKeyCap, locale, bundle), shortcutKeyGlyph(shortcut)};
}

// Any action other than maximize reads as center.
TidewrightCopy openingActionText(OpeningAction action) noexcept {
    return action == OpeningAction::maximize ? TidewrightCopy::maximize : TidewrightCopy::center;
}

// The return after the switch serves values outside the cases.
TidewrightCopy issueTitle(TidewrightIssue issue) noexcept {
    switch (issue) {
    case TidewrightIssue::operation: return TidewrightCopy::operationFailed;
    case TidewrightIssue::preferences: return TidewrightCopy::syncIssue;
    case TidewrightIssue::login: return TidewrightCopy::loginIssue;
    case TidewrightIssue::settings: return TidewrightCopy::settingsIssue;
    case TidewrightIssue::unsaved: return TidewrightCopy::unsavedIssue;
    case TidewrightIssue::setAside: return TidewrightCopy::setAsideIssue;
    }
    return TidewrightCopy::operationFailed;
}

// As issueTitle, with the same fallback after the switch.
TidewrightCopy issueNote(TidewrightIssue issue) noexcept {
    switch (issue) {
    case TidewrightIssue::operation: return TidewrightCopy::operationFailedNote;
    case TidewrightIssue::preferences: return TidewrightCopy::syncIssueNote;
    case TidewrightIssue::login: return TidewrightCopy::loginIssueNote;
    case TidewrightIssue::settings: return TidewrightCopy::settingsIssueNote;
    case TidewrightIssue::unsaved: return TidewrightCopy::unsavedIssueNote;
    case TidewrightIssue::setAside: return TidewrightCopy::setAsideIssueNote; // its %1 and %2 unfilled
    }
    return TidewrightCopy::operationFailedNote;
}

} // namespace tidewright
