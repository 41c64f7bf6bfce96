/*
 * Turns the functioning state, the conflicting shortcuts and the model's issues into notice cards,
 * and fills a message's %1 to %9 placeholders. makeNotices asks stateNotice for the optional first
 * card, then issueNotice once per issue in order, dropping any that give nullopt. Cards carry text
 * cases rather than localized strings. Issue cards take the issue's raw name as id; state cards
 * use "permissions", "preferences" or "conflicts".
 */
#include "tidewright/presentation/TidewrightNotice.hpp"

namespace tidewright {
namespace {

// Off gives no card, as does running with no conflicting shortcut; each other state gives one card
// with a button.
std::optional<TidewrightNotice> stateNotice(const FunctioningState& state, const ShortcutSet& conflicting,
                                            bool leftToScreenReader) {
    using Case = FunctioningState::Case;
    using Action = TidewrightPresentationAction;
    switch (state.kind()) {
    case Case::needsPermissions:
        // Whatever the permission's value, unknown included: the welcome is where it gets asked.
        return TidewrightNotice{QStringLiteral("permissions"), TidewrightCopy::permissionsTitle,
                                TidewrightCopy::permissionsNote, TidewrightCopy::configurePermissions,
                                Action::permissions};
    case Case::needsPreferences:
        return TidewrightNotice{QStringLiteral("preferences"), TidewrightCopy::preferencesUnavailable,
                                TidewrightCopy::preferencesUnavailableNote, TidewrightCopy::preferences,
                                Action::preferences};
    case Case::running:
        if (!conflicting.empty()) {
            // Whatever withholds them is named: another program, or the screen reader.
            return TidewrightNotice{QStringLiteral("conflicts"),
                                    leftToScreenReader ? TidewrightCopy::screenReaderTitle
                                                       : TidewrightCopy::conflictsTitle,
                                    leftToScreenReader ? TidewrightCopy::screenReaderNote
                                                       : TidewrightCopy::conflictsNote,
                                    TidewrightCopy::checkShortcuts, Action::shortcutHelp};
        }
        return std::nullopt;
    case Case::off:
        break;
    }
    // Reached for off and for any value outside the cases.
    return std::nullopt;
}

// The id is the issue's raw name. Only the file set aside gets a button; every other issue card
// has neither button nor action.
std::optional<TidewrightNotice> issueNotice(TidewrightIssue issue,
                                            const std::optional<TidewrightSetAside>& setAside) {
    const std::string_view raw = rawValue(issue);
    const QString id = QString::fromUtf8(raw.data(), static_cast<qsizetype>(raw.size()));
    switch (issue) {
    case TidewrightIssue::operation:
        return TidewrightNotice{id, TidewrightCopy::operationFailed, TidewrightCopy::operationFailedNote,
                                std::nullopt, std::nullopt};
    case TidewrightIssue::preferences:
        return TidewrightNotice{id, TidewrightCopy::syncIssue, TidewrightCopy::syncIssueNote, std::nullopt,
                                std::nullopt};
    case TidewrightIssue::login:
        return TidewrightNotice{id, TidewrightCopy::loginIssue, TidewrightCopy::loginIssueNote, std::nullopt,
                                std::nullopt};
    case TidewrightIssue::unsaved:
        return TidewrightNotice{id, TidewrightCopy::unsavedIssue, TidewrightCopy::unsavedIssueNote,
                                std::nullopt, std::nullopt};
    case TidewrightIssue::setAside:
        // Without the file's details this issue yields no card, even when the issue is listed.
        if (!setAside) {
            return std::nullopt;
        }
        // The file name fills the message's %1 and the folder its %2; newerVersion only picks
        // which message.
        return TidewrightNotice{id,
                                TidewrightCopy::setAsideIssue,
                                setAside->newerVersion ? TidewrightCopy::setAsideNewerIssueNote
                                                       : TidewrightCopy::setAsideIssueNote,
                                TidewrightCopy::dismiss,
                                TidewrightPresentationAction::dismissSetAside,
                                {setAside->fileName, setAside->folder}};
    case TidewrightIssue::settings:
        break;
    }
    // settings, and any value outside the cases, end here.
    return TidewrightNotice{id, TidewrightCopy::settingsIssue, TidewrightCopy::settingsIssueNote,
                            std::nullopt, std::nullopt};
}

} // namespace

// No deduplication: an issue listed twice gives two cards. reserve covers the state card plus one
// per issue.
std::vector<TidewrightNotice> makeNotices(const FunctioningState& state, const ShortcutSet& conflicting,
                                          const std::vector<TidewrightIssue>& issues,
                                          bool shortcutsLeftToScreenReader,
                                          const std::optional<TidewrightSetAside>& setAside) {
    std::vector<TidewrightNotice> notices;
    notices.reserve(issues.size() + 1);
    if (std::optional<TidewrightNotice> notice = stateNotice(state, conflicting, shortcutsLeftToScreenReader)) {
        notices.push_back(std::move(*notice));
    }
    for (TidewrightIssue issue : issues) {
        if (std::optional<TidewrightNotice> notice = issueNotice(issue, setAside)) {
            notices.push_back(std::move(*notice));
        }
    }
    return notices;
}

// One left-to-right scan: a % followed by a digit 1 to 9 within the argument count is replaced and
// both characters consumed; anything else is copied. For "%1 in %2" with ["a.txt", "/x"] the
// result is "a.txt in /x"; "%3", "%0" and a trailing % stay as written, and "%10" becomes
// "a.txt0". Inserted text is never rescanned.
QString withArguments(const QString& text, const QStringList& arguments) {
    QString filled;
    filled.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('%') && i + 1 < text.size()) {
            const int number = text[i + 1].digitValue();
            if (number >= 1 && number <= 9 && number <= arguments.size()) {
                filled += arguments[number - 1];
                ++i;
                continue;
            }
        }
        filled += text[i];
    }
    return filled;
}

} // namespace tidewright
