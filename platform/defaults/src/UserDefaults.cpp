#include "platform/defaults/UserDefaults.hpp"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QLoggingCategory>
#include <QString>

#include <fcntl.h>
#include <stdio.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <system_error>
#include <variant>

#include "platform/defaults/PropertyValueJson.hpp"
#include "platform/files/AtomicFile.hpp"

namespace platform {

namespace {

Q_LOGGING_CATEGORY(defaultsLog, "app.corbelthane.tidewright.defaults")

QString qPath(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

const char* refusalText(SetAsideFile::Reason reason) {
    return reason == SetAsideFile::Reason::newerVersion ? "was written by a newer version" : "does not parse";
}

// Moves a damaged file to a free name beside it, never replacing another file; answers where it
// went.
std::optional<std::filesystem::path> moveAside(const std::filesystem::path& file,
                                               SetAsideFile::Reason reason) {
    const std::string stamp =
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")).toStdString();
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string target = file.string() + ".damaged-" + stamp;
        if (attempt > 0) {
            target += "-" + std::to_string(attempt);
        }
        if (renameat2(AT_FDCWD, file.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
            qCWarning(defaultsLog, "defaults file %s %s: moved to %s, starting empty", file.c_str(),
                      refusalText(reason), target.c_str());
            return std::filesystem::path(target);
        }
        if (errno != EEXIST) {
            break;
        }
    }
    qCWarning(defaultsLog,
              "defaults file %s %s and cannot be moved aside (%s): keeping changes in memory only",
              file.c_str(), refusalText(reason), std::strerror(errno));
    return std::nullopt;
}

// Where the JSON value that begins at begin ends. REQUIRES: text is JSON the parser accepted, so
// only strings need care; containers are walked without recursion.
std::size_t valueEnd(std::string_view text, std::size_t begin) {
    constexpr std::string_view scalarEnds = ",}] \t\r\n";
    std::size_t at = begin;
    int depth = 0;
    do {
        if (at >= text.size()) {
            return text.size();
        }
        const char c = text[at];
        if (c == '"') {
            ++at;
            while (at < text.size() && text[at] != '"') {
                at += text[at] == '\\' ? 2 : 1;
            }
            ++at;
        } else if (c == '{' || c == '[') {
            ++depth;
            ++at;
        } else if (c == '}' || c == ']') {
            --depth;
            ++at;
        } else if (depth == 0) {
            while (at < text.size() && scalarEnds.find(text[at]) == std::string_view::npos) {
                ++at;
            }
            return at;
        } else {
            ++at;
        }
    } while (depth > 0);
    return std::min(at, text.size());
}

std::size_t skipSpace(std::string_view text, std::size_t at) {
    while (at < text.size() &&
           (text[at] == ' ' || text[at] == '\t' || text[at] == '\r' || text[at] == '\n')) {
        ++at;
    }
    return at;
}

// The text of every member's value of the JSON object that begins at begin, as it stands; a key
// given twice keeps its last value, as the parser does. REQUIRES: JSON the parser accepted.
std::map<std::string, std::string_view, std::less<>> memberTexts(std::string_view text, std::size_t begin) {
    std::map<std::string, std::string_view, std::less<>> members;
    std::size_t at = skipSpace(text, begin + 1);
    while (at < text.size() && text[at] == '"') {
        const std::size_t keyEnd = valueEnd(text, at);
        const auto key = nlohmann::json::parse(text.substr(at, keyEnd - at), nullptr, false);
        if (!key.is_string()) {
            break; // not expected of parsed JSON; the caller keeps what it has
        }
        at = skipSpace(text, keyEnd);
        at = skipSpace(text, at + 1); // the colon
        const std::size_t end = valueEnd(text, at);
        members.insert_or_assign(key.get<std::string>(), text.substr(at, end - at));
        at = skipSpace(text, end);
        if (at < text.size() && text[at] == ',') {
            at = skipSpace(text, at + 1);
        }
    }
    return members;
}

struct ParsedFile {
    PropertyValue::Dictionary values;
    // Values that do not decode (a newer version's type, a hand edit), by key, in their text.
    std::map<std::string, std::string, std::less<>> unread;
};

// A refusal for what is not a defaults file at all: not JSON, not an object, no version 1, no
// values; an object whose version is a whole number above 1 is a newer version's file.
// A value that does not decode is kept aside as its text; it does not spoil the others. Each value
// is read from its own text: a value nested deeper than any stack never becomes a parsed value
// that a walk of it (dump, copy, compare) would follow level by level.
std::variant<ParsedFile, SetAsideFile::Reason> parseFile(const QByteArray& bytes) {
    using Reason = SetAsideFile::Reason;
    const std::string_view text(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    // The whole file first, building nothing, so that the walks below only meet JSON the parser
    // accepts.
    if (!nlohmann::json::accept(text)) {
        return Reason::notTheFormat;
    }
    const std::size_t begin = skipSpace(text, text.starts_with("\xEF\xBB\xBF") ? 3 : 0);
    if (text[begin] != '{') {
        return Reason::notTheFormat;
    }
    const auto top = memberTexts(text, begin);
    const auto version = top.find("version");
    if (version == top.end()) {
        return Reason::notTheFormat;
    }
    // The version is a number: an array or object there is not this format, and is not parsed.
    const bool scalar = !version->second.starts_with('[') && !version->second.starts_with('{');
    const auto versionJson =
        scalar ? nlohmann::json::parse(version->second, nullptr, false) : nlohmann::json();
    if (!versionJson.is_number_integer()) {
        return Reason::notTheFormat;
    }
    // Whatever else it holds: its layout is the newer version's to say.
    if (versionJson.is_number_unsigned() ? versionJson.get<std::uint64_t>() > 1
                                         : versionJson.get<std::int64_t>() > 1) {
        return Reason::newerVersion;
    }
    const auto values = top.find("values");
    if (versionJson.get<std::int64_t>() != 1 || values == top.end() || !values->second.starts_with('{')) {
        return Reason::notTheFormat;
    }
    ParsedFile result;
    const auto valuesBegin = static_cast<std::size_t>(values->second.data() - text.data());
    for (const auto& [key, member] : memberTexts(text, valuesBegin)) {
        if (auto value = decodePropertyValueText(member)) {
            result.values.emplace(key, std::move(*value));
        } else {
            result.unread.emplace(key, std::string(member));
        }
    }
    return result;
}

std::string quotedKeys(const std::map<std::string, std::string, std::less<>>& unread) {
    std::string names;
    for (const auto& entry : unread) {
        names += (names.empty() ? "" : ", ") + nlohmann::json(entry.first).dump();
    }
    return names;
}

} // namespace

struct UserDefaults::State {
    std::filesystem::path file;
    PropertyValue::Dictionary values;
    // Values of the file that did not decode: written back as they stood until their key is set or
    // removed, so that a newer version's value or a hand edit is never lost by a save.
    std::map<std::string, std::string, std::less<>> unread;
    // True from a save that failed until one succeeds.
    Observable<bool> saveFailing{false};
    bool dirty = false;
    bool writePosted = false;
    // False after a file that could not be read or moved aside: it must never be overwritten.
    bool writable = true;
    // The file found at construction when it was not read but moved aside.
    std::optional<SetAsideFile> setAside;

    void load() {
        QFile input(qPath(file));
        if (!input.exists()) {
            return;
        }
        if (!input.open(QIODevice::ReadOnly)) {
            qCWarning(defaultsLog, "defaults file %s cannot be read (%s): keeping changes in memory only",
                      file.c_str(), qPrintable(input.errorString()));
            writable = false;
            return;
        }
        const QByteArray bytes = input.readAll();
        input.close();
        auto parsed = parseFile(bytes);
        if (auto* read = std::get_if<ParsedFile>(&parsed)) {
            values = std::move(read->values);
            unread = std::move(read->unread);
            if (!unread.empty()) {
                qCWarning(defaultsLog,
                          "defaults file %s: values not read, kept in the file as they stand: %s",
                          file.c_str(), quotedKeys(unread).c_str());
            }
            return;
        }
        const auto reason = std::get<SetAsideFile::Reason>(parsed);
        if (auto copy = moveAside(file, reason)) {
            setAside = SetAsideFile{.copy = std::move(*copy), .reason = reason};
        } else {
            writable = false;
        }
    }

    // Answers whether the file holds every change. report: tell the observers of saveFailing.
    bool write(bool report = true) {
        if (!dirty) {
            return true;
        }
        const bool saved = writable && save();
        // The refusal was logged; so is its end, which the user may be waiting for.
        if (saved && saveFailing.value()) {
            qCInfo(defaultsLog, "defaults file %s saved at last: the changes held in memory are on disk",
                   file.c_str());
        }
        if (report) {
            saveFailing.set(!saved);
        }
        return saved;
    }

    bool save() {
        // The file's layout, {"values":{...},"version":1}, with the members in the keys' byte order
        // and an unread value's text placed as it stood.
        std::map<std::string_view, std::string> members;
        for (const auto& [key, value] : values) {
            members.emplace(key, encodePropertyValue(value).dump());
        }
        for (const auto& [key, text] : unread) {
            members.emplace(key, text);
        }
        std::string text = "{\"values\":{";
        bool first = true;
        for (const auto& [key, member] : members) {
            if (!first) {
                text += ',';
            }
            first = false;
            text += nlohmann::json(key).dump() + ':' + member;
        }
        text += "},\"version\":1}";

        std::error_code error;
        std::filesystem::create_directories(file.parent_path(), error);
        // A link the user made for the file (into a folder of dotfiles) is kept and written through.
        if (const auto failure =
                saveFileAtomically(file, text, {.links = FileLinks::follow, .permissions = 0600})) {
            qCWarning(defaultsLog, "defaults file %s kept as it was, the changes stay in memory: %s",
                      file.c_str(), failure->c_str());
            return false;
        }
        dirty = false;
        return true;
    }
};

UserDefaults::UserDefaults(std::filesystem::path file, Executor& executor)
    : state_(std::make_shared<State>()), executor_(executor) {
    state_->file = std::move(file);
    state_->load();
}

UserDefaults::~UserDefaults() {
    // Nobody is told any more: observers may be going away with us.
    state_->write(false);
}

std::optional<PropertyValue> UserDefaults::object(std::string_view key) const {
    const auto found = state_->values.find(key);
    if (found == state_->values.end()) {
        return std::nullopt;
    }
    return found->second;
}

std::optional<std::string> UserDefaults::data(std::string_view key) const {
    const auto found = state_->values.find(key);
    if (found == state_->values.end()) {
        return std::nullopt;
    }
    if (const auto* data = found->second.get<PropertyData>()) {
        return data->bytes;
    }
    return std::nullopt;
}

std::optional<std::string> UserDefaults::string(std::string_view key) const {
    const auto found = state_->values.find(key);
    if (found == state_->values.end()) {
        return std::nullopt;
    }
    if (const auto* text = found->second.get<std::string>()) {
        return *text;
    }
    return std::nullopt;
}

std::optional<PropertyDate> UserDefaults::date(std::string_view key) const {
    const auto found = state_->values.find(key);
    if (found == state_->values.end()) {
        return std::nullopt;
    }
    if (const auto* date = found->second.get<PropertyDate>()) {
        return *date;
    }
    return std::nullopt;
}

bool UserDefaults::set(std::string_view key, PropertyValue value) {
    if (!isWellFormedUtf8(key) || !value.isStorable()) {
        qCWarning(defaultsLog, "refused a value that cannot be stored");
        return false;
    }
    if (const auto unread = state_->unread.find(key); unread != state_->unread.end()) {
        state_->unread.erase(unread);
        state_->values.insert_or_assign(std::string(key), std::move(value));
        scheduleWrite();
        return true;
    }
    const auto found = state_->values.find(key);
    if (found != state_->values.end()) {
        if (found->second == value) {
            return true;
        }
        found->second = std::move(value);
    } else {
        state_->values.emplace(std::string(key), std::move(value));
    }
    scheduleWrite();
    return true;
}

void UserDefaults::remove(std::string_view key) {
    const auto unread = state_->unread.find(key);
    const bool wasUnread = unread != state_->unread.end();
    if (wasUnread) {
        state_->unread.erase(unread);
    }
    const auto found = state_->values.find(key);
    if (found == state_->values.end() && !wasUnread) {
        return;
    }
    if (found != state_->values.end()) {
        state_->values.erase(found);
    }
    scheduleWrite();
}

bool UserDefaults::removeAll() {
    state_->values.clear();
    state_->unread.clear();
    state_->dirty = true;
    return state_->write();
}

const PropertyValue::Dictionary& UserDefaults::dictionaryRepresentation() const {
    return state_->values;
}

bool UserDefaults::synchronize() {
    return state_->write();
}

const std::optional<SetAsideFile>& UserDefaults::setAside() const {
    return state_->setAside;
}

bool UserDefaults::saveFailing() const {
    return state_->saveFailing.value();
}

Subscription UserDefaults::observeSaveFailing(std::function<void(const bool&)> observer) {
    return state_->saveFailing.subscribe(std::move(observer));
}

const std::filesystem::path& UserDefaults::file() const {
    return state_->file;
}

void UserDefaults::scheduleWrite() {
    state_->dirty = true;
    if (state_->writePosted) {
        return;
    }
    state_->writePosted = true;
    // One write per turn however many changes it saw; a job that outlives us does nothing.
    executor_.post([weak = std::weak_ptr<State>(state_)] {
        if (const auto state = weak.lock()) {
            state->writePosted = false;
            state->write();
        }
    });
}

} // namespace platform
