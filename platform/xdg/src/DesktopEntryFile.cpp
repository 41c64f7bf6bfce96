/*
 * Parses desktop entry text into named groups of raw key/value strings and serves them back typed.
 * parse checks UTF-8 and the line structure, keeps the first of any repeated group or key, and
 * strips only the blanks after "="; read adds a 1 MiB cap. Every getter goes through rawValue.
 * string resolves escapes, list resolves them but keeps the escaped ";" and "\" for splitting,
 * boolean accepts only two words, and localeString tries the suffixes from localeSuffixes before
 * the plain key.
 */
#include "platform/xdg/DesktopEntryFile.hpp"

#include <QFile>
#include <QStringConverter>
#include <QStringDecoder>

#include <algorithm>

namespace platform::xdg {

namespace {

// Only ASCII letters, digits and '-' may appear, so a key with a space such as "Na me" is refused.
bool isKeyCharacter(QChar c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'-';
}

// A key name, optionally followed by a bracketed locale.
bool isKey(const QString& key) {
    qsizetype open = key.indexOf(u'[');
    const QString name = open < 0 ? key : key.left(open);
    if (name.isEmpty() || !std::all_of(name.begin(), name.end(), isKeyCharacter)) {
        return false;
    }
    // A locale part needs a closing "]" and at least one character inside it. "Name[de]" has open
    // 4 and size 8 > 6, so it passes; "Name[]" has size 6, which is not > 6, so it fails.
    return open < 0 || (key.endsWith(u']') && key.size() > open + 2);
}

// Resolves the escapes of a string value; a list separator escape is kept for list splitting.
QString unescape(const QString& raw, bool keepSeparator) {
    QString result;
    result.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw[i];
        // A lone backslash at the very end is kept as written.
        if (c != u'\\' || i + 1 == raw.size()) {
            result.append(c);
            continue;
        }
        const QChar next = raw[++i];
        switch (next.unicode()) {
        case u's':
            result.append(u' ');
            break;
        case u'n':
            result.append(u'\n');
            break;
        case u't':
            result.append(u'\t');
            break;
        case u'r':
            result.append(u'\r');
            break;
        case u'\\':
            // In list mode an escaped backslash stays doubled. list() can then tell it apart from
            // a backslash that escapes ';'.
            result.append(keepSeparator ? QStringLiteral("\\\\") : QStringLiteral("\\"));
            break;
        default:
            // An unknown escape, or "\;" in a list, stays as written.
            result.append(c);
            result.append(next);
        }
    }
    return result;
}

} // namespace

QStringList localeSuffixes(const QString& messageLocale) {
    QString locale = messageLocale;
    QString modifier;
    // For "sr_YU.UTF-8@Latn" the modifier "@Latn" is cut off first, then ".UTF-8" is dropped,
    // leaving "sr_YU".
    if (qsizetype at = locale.indexOf(u'@'); at >= 0) {
        modifier = locale.mid(at);
        locale.truncate(at);
    }
    if (qsizetype dot = locale.indexOf(u'.'); dot >= 0) {
        locale.truncate(dot);
    }
    if (locale.isEmpty() || locale == u"C" || locale == u"POSIX") {
        return {};
    }
    const qsizetype underscore = locale.indexOf(u'_');
    const QString language = underscore < 0 ? locale : locale.left(underscore);
    QStringList suffixes;
    auto add = [&](const QString& suffix) {
        if (!suffixes.contains(suffix)) {
            suffixes.append(suffix);
        }
    };
    // Suffixes run from most to least specific: lang_COUNTRY@MOD, lang_COUNTRY, lang@MOD, lang.
    // For example "sr_YU@Latn" gives four suffixes, and "fr" gives only "fr". The add helper drops
    // duplicates.
    if (underscore >= 0) {
        if (!modifier.isEmpty()) {
            add(locale + modifier);
        }
        add(locale);
    }
    if (!modifier.isEmpty()) {
        add(language + modifier);
    }
    add(language);
    return suffixes;
}

std::optional<DesktopEntryFile> DesktopEntryFile::parse(const QByteArray& bytes) {
    QStringDecoder decoder(QStringConverter::Utf8);
    const QString text = decoder.decode(bytes);
    // Any invalid UTF-8 sequence refuses the whole file.
    if (decoder.hasError()) {
        return std::nullopt;
    }
    DesktopEntryFile file;
    // Valid until the next group is added; a repeated group adds none.
    Group* current = nullptr;
    bool skipping = false; // inside a repeated group
    const QStringList lines = text.split(u'\n');
    // Lines are split on '\n' only. Removing a trailing '\r' lets CRLF files parse the same way.
    for (QString line : lines) {
        if (line.endsWith(u'\r')) {
            line.chop(1);
        }
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(u'#')) {
            continue;
        }
        if (trimmed.startsWith(u'[')) {
            // "[]" is refused by the size check, and a header without its closing bracket is
            // refused too.
            if (!trimmed.endsWith(u']') || trimmed.size() < 3) {
                return std::nullopt;
            }
            const QString name = trimmed.mid(1, trimmed.size() - 2);
            // The first group must be Desktop Entry. A key line before any group fails below,
            // because current is still null.
            if (file.groups_.isEmpty() && name != QLatin1String(desktopEntryGroup)) {
                return std::nullopt;
            }
            // For a repeated group, skipping is set and current is left alone. The repeated
            // group's lines are still checked for syntax, but their values are dropped.
            skipping = file.groups_.contains(name);
            if (!skipping) {
                current = &file.groups_[name];
            }
            continue;
        }
        // The "=" is found in the untrimmed line and the key is trimmed, so "Name = Editor" gives
        // the key "Name".
        const qsizetype equals = line.indexOf(u'=');
        if (current == nullptr || equals < 0) {
            return std::nullopt;
        }
        const QString key = line.left(equals).trimmed();
        if (!isKey(key)) {
            return std::nullopt;
        }
        // The first value of a repeated key wins.
        if (skipping || current->contains(key)) {
            continue;
        }
        // Spaces after "=" are not part of the value; trailing ones are.
        QString value = line.mid(equals + 1);
        qsizetype start = 0;
        // Only spaces and tabs are stripped, and only from the start. "Exec=edit  " keeps "edit
        // ".
        while (start < value.size() && (value[start] == u' ' || value[start] == u'\t')) {
            ++start;
        }
        current->insert(key, value.mid(start));
    }
    // Text holding only blank or comment lines has no group and is refused.
    if (file.groups_.isEmpty()) {
        return std::nullopt;
    }
    return file;
}

std::optional<DesktopEntryFile> DesktopEntryFile::read(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    // No desktop entry is anywhere near this size; a larger file is not one.
    constexpr qint64 limit = 1 << 20;
    // Reading one byte past the limit tells a file of exactly 1 MiB from a larger one.
    const QByteArray bytes = file.read(limit + 1);
    if (bytes.size() > limit) {
        return std::nullopt;
    }
    return parse(bytes);
}

const DesktopEntryFile::Group* DesktopEntryFile::findGroup(const QString& name) const {
    const auto found = groups_.constFind(name);
    // The pointer points into groups_ and stays valid only while groups_ is unchanged.
    return found == groups_.constEnd() ? nullptr : &*found;
}

std::optional<QString> DesktopEntryFile::rawValue(const QString& group, const QString& key) const {
    const Group* found = findGroup(group);
    if (found == nullptr) {
        return std::nullopt;
    }
    const auto value = found->constFind(key);
    return value == found->constEnd() ? std::nullopt : std::optional<QString>(*value);
}

std::optional<QString> DesktopEntryFile::string(const QString& group, const QString& key) const {
    auto raw = rawValue(group, key);
    if (!raw) {
        return std::nullopt;
    }
    return unescape(*raw, false);
}

std::optional<QString> DesktopEntryFile::localeString(const QString& group, const QString& key,
                                                      const QStringList& suffixes) const {
    for (const QString& suffix : suffixes) {
        // The first suffix whose key is present wins, even when its value is empty.
        if (auto value = string(group, key + u'[' + suffix + u']')) {
            return value;
        }
    }
    return string(group, key);
}

std::optional<bool> DesktopEntryFile::boolean(const QString& group, const QString& key) const {
    auto raw = rawValue(group, key);
    // A missing key compares unequal to both words and gives nullopt, as "True" or "1" do.
    if (raw == u"true") {
        return true;
    }
    if (raw == u"false") {
        return false;
    }
    return std::nullopt;
}

QStringList DesktopEntryFile::list(const QString& group, const QString& key) const {
    auto raw = rawValue(group, key);
    if (!raw || raw->isEmpty()) {
        return {};
    }
    const QString value = unescape(*raw, true);
    QStringList items;
    QString item;
    for (qsizetype i = 0; i < value.size(); ++i) {
        // The pairs that unescape kept collapse here to their second character: "Two\;Half"
        // becomes "Two;Half". Any other backslash stays as it is.
        if (value[i] == u'\\' && i + 1 < value.size() && (value[i + 1] == u';' || value[i + 1] == u'\\')) {
            item.append(value[++i]);
        } else if (value[i] == u';') {
            items.append(item);
            item.clear();
        } else {
            item.append(value[i]);
        }
    }
    // The last item needs no terminator.
    if (!item.isEmpty()) {
        items.append(item);
    }
    return items;
}

} // namespace platform::xdg
