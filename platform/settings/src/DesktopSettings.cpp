/*
 * Picks and starts the desktop's settings application from its desktop entries. The constructor
 * turns XDG_CURRENT_DESKTOP into an ordered list of candidate ids once. Each query then takes a
 * fresh snapshot from the entries callback, so nothing read earlier is kept. chosenId keeps the
 * first candidate that is shown in this desktop, has its TryExec and has an Exec program on the
 * search path; identifier and keyBindingsPage both build on it. resolve and launch read the entry
 * file from disk again instead of trusting the snapshot.
 */
#include "platform/settings/DesktopSettings.hpp"

#include <QProcess>

#include "platform/workspace/BundleIdentifier.hpp"
#include "platform/xdg/DesktopEntry.hpp"
#include "platform/xdg/DesktopEntryFile.hpp"
#include "platform/xdg/ExecLine.hpp"

namespace platform {

namespace {

// The desktop id of an entry file, from its path under the nearest applications/ folder.
std::optional<QString> desktopIdOfPath(const QString& path) {
    // lastIndexOf takes the nearest applications/ folder:
    // "/usr/share/applications/kde/foo.desktop" hands "kde/foo.desktop" to desktopIdFor.
    const QString marker = QStringLiteral("/applications/");
    const qsizetype at = path.lastIndexOf(marker);
    if (at < 0) {
        return std::nullopt;
    }
    return xdg::desktopIdFor(path.mid(at + marker.size()));
}

// None when the path lies outside any applications/ folder, the file cannot be read, or
// applicationEntry does not accept it.
std::optional<xdg::DesktopEntry> readEntry(const QString& path, const QStringList& searchPath) {
    const std::optional<QString> id = desktopIdOfPath(path);
    if (!id) {
        return std::nullopt;
    }
    const std::optional<xdg::DesktopEntryFile> file = xdg::DesktopEntryFile::read(path);
    if (!file) {
        return std::nullopt;
    }
    return xdg::applicationEntry(*file, *id, path, {}, searchPath);
}

} // namespace

const std::vector<SettingsApplicationRow>& settingsApplicationTable() {
    // Checked against the files of the Debian 12 packages gnome-control-center, systemsettings,
    // xfwm4, xfce4-settings, lxqt-config, lxqt-globalkeys, mate-control-center and cinnamon.
    using tidewright::KeyBindingsPage;
    // A function-local static, so the table is built once, on the first call.
    static const std::vector<SettingsApplicationRow> table{
        // Settings, whose Keyboard panel lists the window manager's shortcuts.
        {{QStringLiteral("GNOME"), QStringLiteral("Unity")},
         {QStringLiteral("org.gnome.Settings")},
         KeyBindingsPage::keyboardThenShortcuts},
        // System Settings' Shortcuts section holds KWin's; the second entry is for use outside Plasma.
        {{QStringLiteral("KDE")},
         {QStringLiteral("systemsettings"), QStringLiteral("kdesystemsettings")},
         KeyBindingsPage::shortcuts},
        // xfwm4's own settings (Keyboard tab): the settings manager's Keyboard lists applications only.
        {{QStringLiteral("XFCE")},
         {QStringLiteral("xfce-wm-settings")},
         KeyBindingsPage::windowManagerThenKeyboard},
        // The configuration center's Shortcut Keys (lxqt-globalkeys) item.
        {{QStringLiteral("LXQt")}, {QStringLiteral("lxqt-config")}, KeyBindingsPage::shortcutKeys},
        // The control center's Keyboard Shortcuts item (mate-keybinding); its Keyboard item has none.
        {{QStringLiteral("MATE")}, {QStringLiteral("matecc")}, KeyBindingsPage::keyboardShortcuts},
        // System Settings, Keyboard module, Shortcuts tab.
        {{QStringLiteral("X-Cinnamon"), QStringLiteral("Cinnamon")},
         {QStringLiteral("cinnamon-settings")},
         KeyBindingsPage::keyboardThenShortcuts},
    };
    return table;
}

QStringList settingsDesktopIds(const QString& currentDesktop) {
    QStringList ids;
    // SkipEmptyParts drops the empty names of "" or "a::b". A desktop named twice, or ids shared
    // by two names, are added only once.
    for (const QString& desktop : currentDesktop.split(u':', Qt::SkipEmptyParts)) {
        for (const SettingsApplicationRow& row : settingsApplicationTable()) {
            if (row.desktops.contains(desktop, Qt::CaseInsensitive)) {
                for (const QString& id : row.desktopIds) {
                    if (!ids.contains(id)) {
                        ids << id;
                    }
                }
            }
        }
    }
    // A desktop outside the table, or none at all, falls back to every row's ids in table order: 7
    // ids in all. So candidates_ is never empty, and identifier's first() relies on that.
    if (ids.isEmpty()) {
        for (const SettingsApplicationRow& row : settingsApplicationTable()) {
            ids << row.desktopIds;
        }
    }
    return ids;
}

// candidates_ is built from currentDesktop_ after the move. This works because currentDesktop_ is
// declared first and so is initialized first.
DesktopSettings::DesktopSettings(QString currentDesktop, Entries entries, QStringList searchPath)
    : currentDesktop_(std::move(currentDesktop)), candidates_(settingsDesktopIds(currentDesktop_)),
      entries_(std::move(entries)), searchPath_(std::move(searchPath)) {}

std::optional<QString> DesktopSettings::chosenId(const xdg::DesktopEntrySnapshot& snapshot) const {
    for (const QString& id : candidates_) {
        const xdg::DesktopEntry* entry = snapshot.find(id);
        if (entry == nullptr || entry->tryExecMissing || !xdg::shownInDesktop(*entry, currentDesktop_)) {
            continue;
        }
        // An entry whose program is not there can only fail to start.
        const std::optional<QStringList> command = xdg::splitExec(entry->exec);
        if (command && xdg::findProgram(command->first(), searchPath_)) {
            return id;
        }
    }
    return std::nullopt;
}

tidewright::BundleID DesktopSettings::identifier() const {
    const auto snapshot = entries_();
    // A missing snapshot, or no candidate that can start, gives the first candidate. For example,
    // "ubuntu:GNOME" with nothing installed still gives org.gnome.Settings.
    const QString id = snapshot ? chosenId(*snapshot).value_or(candidates_.first()) : candidates_.first();
    // Every id of the table gives a valid identifier.
    return *bundleIdentifierForDesktopId(id.toStdString());
}

std::optional<tidewright::KeyBindingsPage> DesktopSettings::keyBindingsPage() const {
    const auto snapshot = entries_();
    const std::optional<QString> id = snapshot ? chosenId(*snapshot) : std::nullopt;
    if (!id) {
        return std::nullopt;
    }
    // The chosen id maps back to its row. Both KDE ids lead to the same shortcuts page.
    for (const SettingsApplicationRow& row : settingsApplicationTable()) {
        if (row.desktopIds.contains(*id)) {
            return row.keyBindings;
        }
    }
    return std::nullopt;
}

std::optional<SettingsApplicationFile>
DesktopSettings::resolve(const tidewright::BundleID& identifier) const {
    const auto snapshot = entries_();
    if (!snapshot) {
        return std::nullopt;
    }
    // Scans every entry in snapshot order, not only the candidates; the first entry that is shown
    // here and maps to the identifier wins.
    for (const xdg::DesktopEntry& entry : snapshot->entries()) {
        if (entry.tryExecMissing || !xdg::shownInDesktop(entry, currentDesktop_) ||
            bundleIdentifierForDesktopId(entry.id.toStdString()) != identifier) {
            continue;
        }
        // The path is returned even when the file has vanished or changed since the snapshot was
        // taken; then bundleID stays none.
        SettingsApplicationFile found{entry.path, std::nullopt};
        if (readEntry(entry.path, searchPath_)) {
            // readEntry succeeded only if desktopIdOfPath found an id, so the dereference holds.
            found.bundleID = bundleIdentifierForDesktopId(desktopIdOfPath(entry.path)->toStdString());
        }
        return found;
    }
    return std::nullopt;
}

bool DesktopSettings::launch(const QString& path) const {
    const std::optional<xdg::DesktopEntry> entry = readEntry(path, searchPath_);
    if (!entry) {
        return false;
    }
    const std::optional<QStringList> split = xdg::splitExec(entry->exec);
    if (!split) {
        return false;
    }
    // Field codes are filled from the entry's icon, its name and this path. If nothing is left,
    // there is no program to run.
    QStringList arguments = xdg::expandFieldCodes(*split, {entry->icon, entry->name, path});
    if (arguments.isEmpty()) {
        return false;
    }
    // The program is looked up on searchPath_, not on this process's own PATH; startDetached gives
    // false when the start fails.
    const std::optional<QString> program = xdg::findProgram(arguments.takeFirst(), searchPath_);
    if (!program) {
        return false;
    }
    return QProcess::startDetached(*program, arguments);
}

} // namespace platform
