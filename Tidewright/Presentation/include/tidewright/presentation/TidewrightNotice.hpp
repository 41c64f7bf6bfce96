#pragma once
// The notices the panel shows, built from the decision and the model's issues, and what a notice's
// button asks the app model to do.

#include "tidewright/core/AppPolicy.hpp"
#include "tidewright/presentation/TidewrightCopy.hpp"
#include "tidewright/presentation/TidewrightIssue.hpp"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace tidewright {

enum class TidewrightPresentationAction {
    permissions,     // show the welcome, which asks for the permission
    preferences,     // show the preferences window
    shortcutHelp,    // show the preferences window, whose shortcuts group lists the conflicts
    systemSettings,  // open the desktop's settings
    dismissSetAside, // the user has read that the preferences file was moved aside
};

// The preferences file that did not read at the start, as its notice names it: the kept copy's
// file name and its folder, as they are (shown as plain text), and whether a newer version wrote it.
struct TidewrightSetAside {
    QString fileName;
    QString folder;
    bool newerVersion = false;

    bool operator==(const TidewrightSetAside&) const = default;
};

// One notice card. It has a button exactly when it has an action. The state notice and the issue
// notice about preferences share the id "preferences"; a host that keys by id must tell them apart
// by position (the state notice always comes first).
struct TidewrightNotice {
    QString id;
    TidewrightCopy title;
    TidewrightCopy message;
    std::optional<TidewrightCopy> button;
    std::optional<TidewrightPresentationAction> action;
    // The values of the message's %1, %2, ... in order; none for most.
    QStringList arguments{};

    bool operator==(const TidewrightNotice&) const = default;
};

// At most one notice for the functioning state, then one per issue in the issues' order. The
// conflicting shortcuts' notice names the screen reader when they are left to it. The notice of
// the file moved aside names the copy setAside gives, and is left out without it. Pure.
std::vector<TidewrightNotice> makeNotices(const FunctioningState& state, const ShortcutSet& conflicting,
                                          const std::vector<TidewrightIssue>& issues,
                                          bool shortcutsLeftToScreenReader = false,
                                          const std::optional<TidewrightSetAside>& setAside = std::nullopt);

// text with each %1 to %9 that has an argument replaced by it, in one pass: an argument that
// holds "%2" is put in as it is.
QString withArguments(const QString& text, const QStringList& arguments);

} // namespace tidewright
