/*
 * Reads, writes and removes the application's autostart entry in the user's configuration folder.
 * status picks the effective file: the user's file if it exists, else the first system folder that
 * has one. It runs that file through the xdg reader, Exec splitting, field-code expansion and
 * program lookup, and answers enabled only when the program has the same canonical path as the
 * executable. registerItem and unregisterItem build their text with entryText and hand it to
 * write, which makes the folder and saves atomically. execArgumentValue and escapeString shape
 * values so that the same reader gives them back unchanged, and nothing but the settings is kept
 * between calls.
 */
#include "platform/login/AutostartLoginItem.hpp"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/files/AtomicFile.hpp"
#include "platform/xdg/DesktopEntry.hpp"
#include "platform/xdg/DesktopEntryFile.hpp"
#include "platform/xdg/ExecLine.hpp"

namespace platform {

namespace {

// The entry lives in this subfolder of whichever configuration folder is searched, user's or
// system-wide.
const QString autostartFolder = QStringLiteral("autostart");

// The characters that make an Exec argument need quotes.
bool needsQuotes(const QString& argument) {
    // An empty argument is quoted so that it stays an argument: "" on the Exec line rather than
    // nothing at all.
    if (argument.isEmpty()) {
        return true;
    }
    // % is not in this set: it is doubled rather than quoted, so "/50%" stays unquoted.
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    for (QChar c : argument) {
        if (reserved.contains(c)) {
            return true;
        }
    }
    return false;
}

// A desktop-entry string value: backslash and the control characters the reader unescapes.
QString escapeString(const QString& text) {
    // Only these four characters are escaped; every other character, quotes included, is copied as
    // it is.
    QString escaped;
    for (QChar c : text) {
        switch (c.unicode()) {
        case u'\\':
            escaped += QStringLiteral("\\\\");
            break;
        case u'\n':
            escaped += QStringLiteral("\\n");
            break;
        case u'\t':
            escaped += QStringLiteral("\\t");
            break;
        case u'\r':
            escaped += QStringLiteral("\\r");
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

QString canonical(const QString& path) {
    const QString resolved = QFileInfo(path).canonicalFilePath();
    // canonicalFilePath is empty for a path that does not exist, so a missing file still compares
    // by its cleaned absolute path.
    return resolved.isEmpty() ? QDir::cleanPath(QFileInfo(path).absoluteFilePath()) : resolved;
}

} // namespace

QString execArgumentValue(const QString& argument) {
    QString field = argument;
    // Doubling % comes first, so that field-code expansion hands a lone % back.
    field.replace(u'%', QStringLiteral("%%"));
    if (needsQuotes(argument)) {
        QString quoted = QStringLiteral("\"");
        for (QChar c : field) {
            // Inside double quotes only these four need a backslash; the other reserved characters
            // are covered by the quotes alone.
            if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') {
                quoted += u'\\';
            }
            quoted += c;
        }
        field = quoted + u'"';
    }
    // Worked example: /a\b is quoted to "/a\\b", and string escaping then doubles both
    // backslashes, giving "/a\\\\b" with four in the file.
    return escapeString(field);
}

QString AutostartLoginItem::entryIn(const QString& configFolder) const {
    return QDir(configFolder).filePath(autostartFolder + u'/' + settings_.fileName);
}

QByteArray AutostartLoginItem::entryText(const QString& lastLine) const {
    return (QStringLiteral("[Desktop Entry]\nType=Application\nName=") + escapeString(settings_.name) +
            u'\n' + lastLine + u'\n')
        .toUtf8();
}

std::optional<QString> AutostartLoginItem::userEntryPath() const {
    if (!settings_.configHome) {
        return std::nullopt;
    }
    return entryIn(*settings_.configHome);
}

int AutostartLoginItem::status() const {
    const std::optional<QString> user = userEntryPath();
    if (!user) {
        return loginItemStatus::notFound;
    }
    // The first folder that has the file decides, whatever the file says.
    QString effective = *user;
    if (!QFileInfo::exists(effective)) {
        effective.clear();
        for (const QString& folder : settings_.configDirs) {
            const QString candidate = entryIn(folder);
            if (QFileInfo::exists(candidate)) {
                effective = candidate;
                break;
            }
        }
    }
    if (effective.isEmpty()) {
        return loginItemStatus::notRegistered;
    }
    const std::optional<xdg::DesktopEntryFile> file = xdg::DesktopEntryFile::read(effective);
    if (!file) {
        return loginItemStatus::notRegistered;
    }
    // A hidden entry, or one that is no application, is no entry at all.
    const std::optional<xdg::DesktopEntry> entry =
        xdg::applicationEntry(*file, settings_.fileName, effective, {}, settings_.searchPath);
    if (!entry) {
        return loginItemStatus::notRegistered;
    }
    const std::optional<QStringList> arguments = xdg::splitExec(entry->exec);
    if (!arguments) {
        return loginItemStatus::notRegistered;
    }
    // An Exec of only %U comes out of this step empty and counts as no entry.
    const QStringList expanded = xdg::expandFieldCodes(*arguments, {});
    if (expanded.isEmpty()) {
        return loginItemStatus::notRegistered;
    }
    const std::optional<QString> program = xdg::findProgram(expanded.first(), settings_.searchPath);
    // Both sides are canonicalised, so a symbolic link or an unnormalised path to the same file
    // still counts as this executable.
    if (!program || canonical(*program) != canonical(settings_.executable)) {
        return loginItemStatus::notRegistered;
    }
    return loginItemStatus::enabled;
}

void AutostartLoginItem::registerItem() const {
    // TryExec gets string escaping only, with no quotes, because it holds one path and is not
    // split like a command line.
    QString lines = QStringLiteral("Exec=") + execArgumentValue(settings_.executable) +
                    QStringLiteral("\nTryExec=") + escapeString(settings_.executable);
    if (!settings_.icon.isEmpty()) {
        lines += QStringLiteral("\nIcon=") + escapeString(settings_.icon);
    }
    // Overwrites whatever user entry is there, a hidden one included, which is how registering
    // brings a system-wide entry back into effect.
    write(entryText(lines));
}

void AutostartLoginItem::unregisterItem() const {
    const std::optional<QString> user = userEntryPath();
    if (!user) {
        throw LoginItemError("no configuration folder for the autostart entry");
    }
    // Only existence is checked: a system entry in any listed folder, whatever it starts, turns
    // the user's file into a hidden one.
    for (const QString& folder : settings_.configDirs) {
        if (QFileInfo::exists(entryIn(folder))) {
            // Removing ours would bring the system-wide one back: hide it instead.
            write(entryText(QStringLiteral("Hidden=true")));
            return;
        }
    }
    QFile file(*user);
    // A file that is already gone is no failure, so unregistering twice succeeds.
    if (file.exists() && !file.remove()) {
        throw LoginItemError("cannot remove " + user->toStdString() + ": " +
                             file.errorString().toStdString());
    }
}

void AutostartLoginItem::write(const QByteArray& contents) const {
    const std::optional<QString> user = userEntryPath();
    if (!user) {
        throw LoginItemError("no configuration folder for the autostart entry");
    }
    const QString folder = QFileInfo(*user).absolutePath();
    // mkpath succeeds when the folder already exists, and fails when a plain file already has its
    // name.
    if (!QDir().mkpath(folder)) {
        throw LoginItemError("cannot make the folder " + folder.toStdString());
    }
    // A returned message means the save failed; it becomes the error text and carries the system's
    // reason, such as a full disk.
    if (const auto failure = saveFileAtomically(user->toStdString(),
                                                std::string_view(contents.constData(), contents.size()))) {
        throw LoginItemError(*failure);
    }
}

} // namespace platform
