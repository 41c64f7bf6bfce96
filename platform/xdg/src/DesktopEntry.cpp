/*
 * Turns parsed desktop entry files into application records and decides which of them to show.
 * desktopIdFor maps a path under an applications folder to an id. applicationEntry reads the
 * Desktop Entry group through DesktopEntryFile's typed getters and calls findProgram to set
 * tryExecMissing, so that flag depends on the search path the caller passes. shownInDesktop judges
 * a finished entry against the colon-separated current desktop names.
 */
#include "platform/xdg/DesktopEntry.hpp"

#include <QFileInfo>

namespace platform::xdg {

std::optional<QString> desktopIdFor(const QString& relativePath) {
    static const QString suffix = QStringLiteral(".desktop");
    // A bare ".desktop" is refused because it would give an empty id.
    if (!relativePath.endsWith(suffix) || relativePath.size() == suffix.size()) {
        return std::nullopt;
    }
    // For example "sub/app.desktop" loses its 8-character suffix to give "sub/app", which becomes
    // the id "sub-app".
    QString id = relativePath.chopped(suffix.size());
    id.replace(u'/', u'-');
    return id;
}

bool shownInDesktop(const DesktopEntry& entry, const QString& currentDesktop) {
    // Names are tried in list order, and empty parts such as those in "::X:" are skipped. The
    // first name held by either list decides, and OnlyShowIn is checked before NotShowIn for that
    // name.
    for (const QString& desktop : currentDesktop.split(u':', Qt::SkipEmptyParts)) {
        if (entry.onlyShowIn && entry.onlyShowIn->contains(desktop, Qt::CaseSensitive)) {
            return true;
        }
        if (entry.notShowIn.contains(desktop, Qt::CaseSensitive)) {
            return false;
        }
    }
    // No name decided the matter. An entry that has an OnlyShowIn list, even an empty one, is
    // hidden; any other entry is shown.
    return !entry.onlyShowIn;
}

std::optional<QString> findProgram(const QString& program, const QStringList& searchPath) {
    auto executable = [](const QString& path) {
        QFileInfo info(path);
        return info.isFile() && info.isExecutable();
    };
    if (program.isEmpty()) {
        return std::nullopt;
    }
    // A name containing a slash is checked as a path as it stands, and the search path is not
    // used.
    if (program.contains(u'/')) {
        return executable(program) ? std::optional<QString>(program) : std::nullopt;
    }
    for (const QString& folder : searchPath) {
        // Empty search path parts are skipped rather than read as the current folder.
        if (folder.isEmpty()) {
            continue;
        }
        const QString candidate = folder + u'/' + program;
        if (executable(candidate)) {
            return candidate;
        }
    }
    return std::nullopt;
}

std::optional<DesktopEntry> applicationEntry(const DesktopEntryFile& file, const QString& id,
                                             const QString& path, const QStringList& localeSuffixes,
                                             const QStringList& searchPath) {
    const QString group = QLatin1String(desktopEntryGroup);
    // Type must be exactly "Application". A Hidden value other than "true" or "false" counts as
    // false.
    if (file.string(group, QStringLiteral("Type")) != u"Application" ||
        file.boolean(group, QStringLiteral("Hidden")).value_or(false)) {
        return std::nullopt;
    }
    auto name = file.localeString(group, QStringLiteral("Name"), localeSuffixes);
    // Name is looked up by locale suffix first; an entry with a missing or empty name is no
    // application.
    if (!name || name->isEmpty()) {
        return std::nullopt;
    }
    DesktopEntry entry;
    entry.id = id;
    entry.path = path;
    entry.name = *name;
    entry.icon = file.localeString(group, QStringLiteral("Icon"), localeSuffixes).value_or(QString());
    entry.exec = file.string(group, QStringLiteral("Exec")).value_or(QString());
    entry.tryExec = file.string(group, QStringLiteral("TryExec")).value_or(QString());
    entry.startupWMClass = file.string(group, QStringLiteral("StartupWMClass")).value_or(QString());
    entry.noDisplay = file.boolean(group, QStringLiteral("NoDisplay")).value_or(false);
    // OnlyShowIn is set only when the key exists. An empty OnlyShowIn then becomes an empty list
    // that still differs from none, and shownInDesktop hides such an entry everywhere.
    if (file.rawValue(group, QStringLiteral("OnlyShowIn"))) {
        entry.onlyShowIn = file.list(group, QStringLiteral("OnlyShowIn"));
    }
    entry.notShowIn = file.list(group, QStringLiteral("NotShowIn"));
    // The flag is set only when TryExec is given and findProgram finds no executable file for it.
    entry.tryExecMissing = !entry.tryExec.isEmpty() && !findProgram(entry.tryExec, searchPath);
    return entry;
}

} // namespace platform::xdg
