// Feeds arbitrary bytes to the desktop entry reader, as a file that a package installed, and
// checks what must hold whatever the file holds: nothing crashes or reads past the bytes, and when
// the file is made of plain, well-formed lines, what the reader takes of it (every key's value, and
// of an application entry its name, icon, Exec, the flags and OnlyShowIn/NotShowIn, for three
// locales) is what a plain reading of the lines below says. The Exec line is split as a launch
// would split it.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/xdg/DesktopEntry.hpp"
#include "platform/xdg/DesktopEntryFile.hpp"
#include "platform/xdg/ExecLine.hpp"

namespace {

using namespace platform::xdg;

void require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "violated: %s\n", what);
        std::abort();
    }
}

// Well-formed UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
bool wellFormedUtf8(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        std::size_t length = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (b < 0x80) {
            ++i;
            continue;
        } else if (b >= 0xC2 && b <= 0xDF) {
            length = 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            length = 3;
            low = b == 0xE0 ? 0xA0 : 0x80;
            high = b == 0xED ? 0x9F : 0xBF;
        } else if (b >= 0xF0 && b <= 0xF4) {
            length = 4;
            low = b == 0xF0 ? 0x90 : 0x80;
            high = b == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        if (i + length > bytes.size()) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            const auto c = static_cast<unsigned char>(bytes[i + k]);
            if (c < (k == 1 ? low : 0x80) || c > (k == 1 ? high : 0xBF)) {
                return false;
            }
        }
        i += length;
    }
    return true;
}

bool keyCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
}

bool localeCharacter(char c) {
    return keyCharacter(c) || c == '_' || c == '@' || c == '.';
}

// Key, optionally followed by a bracketed locale of the usual characters.
bool plainKey(std::string_view key) {
    std::size_t i = 0;
    while (i < key.size() && keyCharacter(key[i])) {
        ++i;
    }
    if (i == 0) {
        return false;
    }
    if (i == key.size()) {
        return true;
    }
    if (key[i] != '[' || key.back() != ']' || key.size() < i + 3) {
        return false;
    }
    for (std::size_t k = i + 1; k + 1 < key.size(); ++k) {
        if (!localeCharacter(key[k])) {
            return false;
        }
    }
    return true;
}

bool plainGroupName(std::string_view name) {
    for (const char c : name) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F || c == '[' || c == ']') {
            return false;
        }
    }
    return !name.empty();
}

// What an escape of any value stands for: \s \n \t \r \\.
std::optional<char> escaped(char c) {
    switch (c) {
    case 's':
        return ' ';
    case 'n':
        return '\n';
    case 't':
        return '\t';
    case 'r':
        return '\r';
    case '\\':
        return '\\';
    default:
        return std::nullopt;
    }
}

// A string value with its escapes resolved; an unknown one stays as written.
std::string unescaped(std::string_view raw) {
    std::string out;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '\\' || i + 1 == raw.size()) {
            out += raw[i];
        } else if (const auto c = escaped(raw[++i])) {
            out += *c;
        } else {
            out += '\\';
            out += raw[i];
        }
    }
    return out;
}

// A list value: items end at ";", "\;" is a literal one, the last item needs no ";".
std::vector<std::string> listed(std::string_view raw) {
    std::vector<std::string> items;
    std::string item;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == ';') {
            items.push_back(item);
            item.clear();
        } else if (raw[i] != '\\' || i + 1 == raw.size()) {
            item += raw[i];
        } else if (const char next = raw[++i]; next == ';') {
            item += ';';
        } else if (const auto c = escaped(next)) {
            item += *c;
        } else {
            item += '\\';
            item += next;
        }
    }
    if (!item.empty()) {
        items.push_back(item);
    }
    return items;
}

QString text(const std::string& utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

QStringList texts(const std::vector<std::string>& items) {
    QStringList list;
    for (const std::string& item : items) {
        list.append(text(item));
    }
    return list;
}

// A plain reading of the lines: blank, "#" comments, "[group]" headers and "Key=value" lines
// with nothing odd about them. Any other line leaves the file unjudged.
struct Reading {
    enum class Verdict { unjudged, notAnEntry, entry };
    Verdict verdict = Verdict::unjudged;
    // The groups in order, each with its keys' raw values; a repeated group or key counts once.
    std::vector<std::pair<std::string, std::map<std::string, std::string>>> groups;
};

Reading read(std::string_view bytes) {
    Reading reading;
    if (!wellFormedUtf8(bytes)) {
        return reading;
    }
    std::set<std::string> seen;
    std::map<std::string, std::string>* current = nullptr;
    bool skipping = false;
    bool refused = false;
    std::size_t start = 0;
    while (start <= bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string_view::npos) {
            end = bytes.size();
        }
        std::string_view line = bytes.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (line.find_first_not_of(" \t") == std::string_view::npos || line.front() == '#') {
            continue;
        }
        if (line.front() == '[') {
            if (line.back() != ']' || !plainGroupName(line.substr(1, line.size() - 2))) {
                return reading;
            }
            const std::string name(line.substr(1, line.size() - 2));
            if (reading.groups.empty() && name != "Desktop Entry") {
                refused = true;
            }
            skipping = !seen.insert(name).second;
            if (!skipping) {
                reading.groups.emplace_back(name, std::map<std::string, std::string>{});
                current = &reading.groups.back().second;
            }
            continue;
        }
        if (!keyCharacter(line.front())) {
            return reading;
        }
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            refused = true; // a line that is no key, the reader's to refuse whatever follows
            continue;
        }
        std::string_view key = line.substr(0, equals);
        while (!key.empty() && (key.back() == ' ' || key.back() == '\t')) {
            key.remove_suffix(1);
        }
        if (!plainKey(key)) {
            return reading;
        }
        if (current == nullptr) {
            refused = true;
            continue;
        }
        std::string_view value = line.substr(equals + 1);
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) {
            value.remove_prefix(1);
        }
        if (!skipping) {
            current->emplace(std::string(key), std::string(value)); // a repeat keeps the first
        }
    }
    reading.verdict =
        refused || reading.groups.empty() ? Reading::Verdict::notAnEntry : Reading::Verdict::entry;
    return reading;
}

// The application entry that the plain reading gives for a locale's suffixes.
std::optional<DesktopEntry> expectedEntry(const std::map<std::string, std::string>& keys,
                                          const std::vector<std::string>& suffixes) {
    auto raw = [&](const std::string& key) -> std::optional<std::string> {
        const auto found = keys.find(key);
        return found == keys.end() ? std::nullopt : std::optional(found->second);
    };
    auto plain = [&](const std::string& key) {
        return unescaped(raw(key).value_or(""));
    };
    auto localised = [&](const std::string& key) {
        for (const std::string& suffix : suffixes) {
            if (const auto value = raw(key + "[" + suffix + "]")) {
                return unescaped(*value);
            }
        }
        return plain(key);
    };
    if (!raw("Type") || plain("Type") != "Application" || raw("Hidden") == "true") {
        return std::nullopt;
    }
    if (localised("Name").empty()) {
        return std::nullopt;
    }
    DesktopEntry entry;
    entry.id = QStringLiteral("org.example.Fuzzed");
    entry.path = QStringLiteral("/nonexistent/applications/org.example.Fuzzed.desktop");
    entry.name = text(localised("Name"));
    entry.icon = text(localised("Icon"));
    entry.exec = text(plain("Exec"));
    entry.tryExec = text(plain("TryExec"));
    entry.startupWMClass = text(plain("StartupWMClass"));
    entry.noDisplay = raw("NoDisplay") == "true";
    if (const auto only = raw("OnlyShowIn")) {
        entry.onlyShowIn = texts(listed(*only));
    }
    entry.notShowIn = texts(listed(raw("NotShowIn").value_or("")));
    // With no search path, a TryExec without a folder is never found.
    entry.tryExecMissing = !entry.tryExec.isEmpty();
    return entry;
}

struct Locale {
    const char* messageLocale;
    std::vector<std::string> suffixes;
};

const std::vector<Locale>& locales() {
    static const std::vector<Locale> table = {
        {"C.UTF-8", {}},
        {"de_DE.UTF-8@euro", {"de_DE@euro", "de_DE", "de@euro", "de"}},
        {"sr_RS@latin", {"sr_RS@latin", "sr_RS", "sr@latin", "sr"}},
    };
    return table;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // The reader gets the fuzzer's own buffer, so a read past its end is caught.
    const QByteArray raw = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    const std::optional<DesktopEntryFile> file = DesktopEntryFile::parse(raw);
    const Reading reading = read(bytes);

    if (reading.verdict == Reading::Verdict::notAnEntry) {
        require(!file.has_value(), "a file of plain lines that is no desktop entry is refused");
    }
    if (reading.verdict == Reading::Verdict::entry) {
        require(file.has_value(), "a file of plain lines in a Desktop Entry group is read");
        for (const auto& [group, keys] : reading.groups) {
            require(file->hasGroup(text(group)), "every group is there");
            for (const auto& [key, value] : keys) {
                require(file->rawValue(text(group), text(key)) == text(value),
                        "a key's value is its first one in the group's first occurrence");
            }
        }
    }
    if (!file) {
        return 0;
    }
    require(file->hasGroup(QLatin1String(desktopEntryGroup)), "a desktop entry has its group");

    const QString id = QStringLiteral("org.example.Fuzzed");
    const QString path = QStringLiteral("/nonexistent/applications/org.example.Fuzzed.desktop");
    for (const Locale& locale : locales()) {
        const QStringList suffixes = localeSuffixes(QLatin1String(locale.messageLocale));
        const std::optional<DesktopEntry> entry = applicationEntry(*file, id, path, suffixes, {});
        if (entry) {
            require(!entry->name.isEmpty(), "an application entry has a name");
            require(entry->id == id && entry->path == path, "an entry keeps its id and file");
            if (const auto split = splitExec(entry->exec)) {
                require(!split->isEmpty(), "a split Exec line has a program");
                expandFieldCodes(*split, {entry->icon, entry->name, entry->path});
            }
            shownInDesktop(*entry, QStringLiteral("ubuntu:GNOME"));
        }
        if (reading.verdict != Reading::Verdict::entry) {
            continue;
        }
        std::optional<DesktopEntry> expected = expectedEntry(reading.groups.front().second, locale.suffixes);
        require(entry.has_value() == expected.has_value(),
                "an application entry exactly when the file says so");
        if (!entry) {
            continue;
        }
        // A TryExec with a folder is looked for on this machine: take the reader's answer.
        if (expected->tryExec.contains(u'/')) {
            expected->tryExecMissing = entry->tryExecMissing;
        }
        require(entry->name == expected->name, "the name is the file's, for the locale");
        require(entry->icon == expected->icon, "the icon is the file's, for the locale");
        require(entry->exec == expected->exec, "Exec is the file's");
        require(entry->tryExec == expected->tryExec && entry->tryExecMissing == expected->tryExecMissing,
                "TryExec is the file's");
        require(entry->startupWMClass == expected->startupWMClass, "StartupWMClass is the file's");
        require(entry->noDisplay == expected->noDisplay, "NoDisplay is the file's");
        require(entry->onlyShowIn == expected->onlyShowIn, "OnlyShowIn is the file's");
        require(entry->notShowIn == expected->notShowIn, "NotShowIn is the file's");
        require(*entry == *expected, "nothing else differs");
    }
    return 0;
}
