// Feeds arbitrary bytes to user defaults as its file (standard.json), sets one key, saves, and
// opens the saved file again, checking what must hold whatever a hand edit or another program
// left there: nothing crashes; a file that is not the format is moved aside unchanged and the
// defaults begin empty; otherwise every value reads as its typed JSON decodes, the one warning
// names the values not read, and each of those keeps its text; what is saved is the format, and
// every value read before the save reads the same after it.
//
// The reference reading is the JSON library's own parse of the whole file (which does not recurse),
// so the file's own reading, value by value from the text, is checked against another reader.

#include <QMessageLogContext>
#include <QString>
#include <QtGlobal>

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "FuzzCheck.hpp"
#include "platform/concurrency/ManualExecutor.hpp"
#include "platform/defaults/PropertyValueJson.hpp"
#include "platform/defaults/UserDefaults.hpp"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using platform::PropertyValue;

// A folder of its own for the whole run, on a memory file system where there is one: every save
// flushes the file and the folder.
class Folder {
public:
    Folder() {
        const fs::path base = fs::is_directory("/dev/shm") && access("/dev/shm", W_OK) == 0
                                  ? fs::path("/dev/shm")
                                  : fs::temp_directory_path();
        std::string pattern = (base / "defaults-file-fuzzer-XXXXXX").string();
        require(mkdtemp(pattern.data()) != nullptr, "a folder for the file can be made");
        path_ = pattern;
    }
    ~Folder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    const fs::path& path() const { return path_; }
    void empty() const {
        for (const auto& entry : fs::directory_iterator(path_)) {
            fs::remove_all(entry.path());
        }
    }
    std::vector<std::string> names() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(path_)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    fs::path path_;
};

std::vector<std::string>& warnings() {
    static std::vector<std::string> lines;
    return lines;
}

void collectWarning(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtWarningMsg || type == QtCriticalMsg) {
        warnings().push_back(message.toStdString());
    }
}

// The warnings that begin with text; a key may hold any text, the warnings' own words too.
std::vector<std::string> warningsBeginning(const std::string& text) {
    std::vector<std::string> found;
    for (const auto& line : warnings()) {
        if (line.starts_with(text)) {
            found.push_back(line);
        }
    }
    return found;
}

std::string readFile(const fs::path& path) {
    std::ifstream input(path, std::ios::binary);
    std::stringstream text;
    text << input.rdbuf();
    return text.str();
}

// Equality of two parsed values without recursion: they may nest deeper than the stack.
bool sameJson(const Json& a, const Json& b) {
    std::vector<std::pair<const Json*, const Json*>> pending{{&a, &b}};
    while (!pending.empty()) {
        const auto [left, right] = pending.back();
        pending.pop_back();
        if (left->type() != right->type() || left->size() != right->size()) {
            return false;
        }
        if (left->is_object()) {
            for (auto l = left->begin(), r = right->begin(); l != left->end(); ++l, ++r) {
                if (l.key() != r.key()) {
                    return false;
                }
                pending.emplace_back(&*l, &*r);
            }
        } else if (left->is_array()) {
            for (std::size_t i = 0; i < left->size(); ++i) {
                pending.emplace_back(&(*left)[i], &(*right)[i]);
            }
        } else if (*left != *right) {
            return false;
        }
    }
    return true;
}

// The members of the saved file's values, each with its text, in the file's order. The saved file
// is compact and its own: {"values":{"key":value,...},"version":1}. None when it is not that.
std::optional<std::vector<std::pair<std::string, std::string_view>>> savedMembers(std::string_view text) {
    constexpr std::string_view opening = R"({"values":{)";
    constexpr std::string_view closing = R"(},"version":1})";
    if (!text.starts_with(opening) || !text.ends_with(closing)) {
        return std::nullopt;
    }
    std::vector<std::pair<std::string, std::string_view>> members;
    std::size_t at = opening.size();
    const std::size_t end = text.size() - closing.size();
    // Past one JSON value (or key) that begins at at; brackets inside strings do not count.
    const auto skipValue = [&](std::size_t from) {
        std::size_t depth = 0;
        bool inString = false;
        for (std::size_t i = from; i < end; ++i) {
            const char c = text[i];
            if (inString) {
                if (c == '\\') {
                    ++i;
                } else if (c == '"') {
                    inString = false;
                    if (depth == 0) {
                        return i + 1;
                    }
                }
            } else if (c == '"') {
                inString = true;
            } else if (c == '{' || c == '[') {
                ++depth;
            } else if (c == '}' || c == ']') {
                if (--depth == 0) {
                    return i + 1;
                }
            } else if (depth == 0 && c == ',') {
                return i;
            }
        }
        return end;
    };
    while (at < end) {
        const std::size_t keyEnd = skipValue(at);
        const Json key = Json::parse(text.substr(at, keyEnd - at), nullptr, false);
        if (!key.is_string() || keyEnd >= end || text[keyEnd] != ':') {
            return std::nullopt;
        }
        const std::size_t valueEnd = skipValue(keyEnd + 1);
        members.emplace_back(key.get<std::string>(), text.substr(keyEnd + 1, valueEnd - keyEnd - 1));
        at = valueEnd;
        if (at < end) {
            if (text[at] != ',') {
                return std::nullopt;
            }
            ++at;
        }
    }
    return members;
}

std::string quoted(const std::string& key) {
    return Json(key).dump();
}

std::string notReadWarning(const fs::path& file) {
    return "defaults file " + file.string() + ": values not read";
}

std::string damagedWarning(const fs::path& file, bool newer) {
    return "defaults file " + file.string() + (newer ? " was written by a newer version" : " does not parse");
}

// Every key not read is named in the one warning of an opening, and none is named without one.
void checkWarning(const fs::path& file, const std::set<std::string>& unread) {
    const auto named = warningsBeginning(notReadWarning(file));
    if (unread.empty()) {
        require(named.empty(), "no warning of values not read when every value reads");
        return;
    }
    require(named.size() == 1, "one warning names the values not read");
    std::string list;
    for (const auto& key : unread) {
        list += (list.empty() ? "" : ", ") + quoted(key);
    }
    require(named[0].ends_with(": " + list), "the warning names exactly the values not read, in order");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qInstallMessageHandler(collectWarning);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Folder folder;
    folder.empty();
    warnings().clear();

    const std::string input(reinterpret_cast<const char*>(data), size);
    const fs::path file = folder.path() / "standard.json";
    std::ofstream(file, std::ios::binary) << input;

    // The reference reading: the whole file parsed at once.
    const Json reference = Json::parse(input, nullptr, false);
    const auto version = reference.is_object() ? reference.find("version") : reference.end();
    const auto values = reference.is_object() ? reference.find("values") : reference.end();
    const bool isFormat = reference.is_object() && version != reference.end() &&
                          version->is_number_integer() && version->get<std::int64_t>() == 1 &&
                          values != reference.end() && values->is_object();
    // A whole version above 1 is a newer version's file, whatever else it holds.
    const bool isNewer = reference.is_object() && version != reference.end() &&
                         version->is_number_integer() &&
                         (version->is_number_unsigned() ? version->get<std::uint64_t>() > 1
                                                        : version->get<std::int64_t>() > 1);
    PropertyValue::Dictionary expected;
    std::map<std::string, const Json*> unread;
    if (isFormat) {
        for (auto item = values->begin(); item != values->end(); ++item) {
            if (auto value = platform::decodePropertyValue(*item)) {
                expected.emplace(item.key(), std::move(*value));
            } else {
                unread.emplace(item.key(), &*item);
            }
        }
    }
    std::set<std::string> unreadKeys;
    for (const auto& entry : unread) {
        unreadKeys.insert(entry.first);
    }

    platform::ManualExecutor executor;
    // Half the time the key set is one not read, which the new value replaces.
    const std::string setKey = !unread.empty() && size % 2 == 1 ? unread.begin()->first : "fuzz.set";
    // A value the key does not hold already, so that the file is saved.
    const auto held = expected.find(setKey);
    const PropertyValue setValue = PropertyValue::string(
        held != expected.end() && held->second == PropertyValue::string("set") ? "reset" : "set");
    {
        platform::UserDefaults defaults(file, executor);
        if (!isFormat) {
            const auto names = folder.names();
            require(names.size() == 1 && names[0].starts_with("standard.json.damaged-"),
                    "a file that is not the format is moved aside");
            require(readFile(folder.path() / names[0]) == input, "the file moved aside is unchanged");
            require(defaults.dictionaryRepresentation().empty(), "the defaults begin empty");
            require(warningsBeginning(damagedWarning(file, isNewer)).size() == 1, "the warning says why");
            require(defaults.setAside() ==
                        platform::SetAsideFile{.copy = folder.path() / names[0],
                                               .reason = isNewer
                                                             ? platform::SetAsideFile::Reason::newerVersion
                                                             : platform::SetAsideFile::Reason::notTheFormat},
                    "the defaults say where the file went and why");
            require(warningsBeginning(notReadWarning(file)).empty(), "no values are named");
        } else {
            require(folder.names() == std::vector<std::string>{"standard.json"},
                    "the format is not moved aside");
            require(!defaults.setAside(), "nothing is said to be moved aside");
            require(defaults.dictionaryRepresentation() == expected, "every value reads as it decodes");
            checkWarning(file, unreadKeys);
        }
        require(defaults.set(setKey, setValue), "a key can be set");
        require(defaults.synchronize(), "the file is saved");
        executor.runUntilIdle();
    }
    expected.insert_or_assign(setKey, setValue);
    unread.erase(setKey);
    unreadKeys.erase(setKey);

    // What is saved: the format, every value read in its typed JSON, every value not read in its
    // text as it stood in the file.
    const std::string saved = readFile(file);
    require(Json::accept(saved), "the saved file is JSON");
    const auto members = savedMembers(saved);
    require(members.has_value(), "the saved file is the format");
    std::size_t readCount = 0;
    std::size_t unreadCount = 0;
    const std::string* previous = nullptr;
    for (const auto& [key, text] : *members) {
        require(previous == nullptr || *previous < key, "the keys are saved once each, in order");
        previous = &key;
        if (const auto found = expected.find(key); found != expected.end()) {
            require(text == platform::encodePropertyValue(found->second).dump(),
                    "a value read is saved as typed JSON");
            ++readCount;
            continue;
        }
        const auto kept = unread.find(key);
        require(kept != unread.end(), "only the values of the file and the one set are saved");
        require(input.find(text) != std::string::npos, "a value not read is saved in its own text");
        require(sameJson(Json::parse(text, nullptr, false), *kept->second), "and that text is its value");
        ++unreadCount;
    }
    require(readCount == expected.size() && unreadCount == unread.size(), "no value is lost by a save");

    // Opened again: the same values read, the same ones are not, nothing is moved aside.
    warnings().clear();
    {
        platform::UserDefaults reopened(file, executor);
        // Beside it only what the first opening moved aside.
        require(folder.names().size() == (isFormat ? 1u : 2u), "a saved file is never moved aside");
        require(reopened.dictionaryRepresentation() == expected,
                "every value read reads the same after a save");
        checkWarning(file, unreadKeys);
        require(warningsBeginning(damagedWarning(file, false)).empty(), "the saved file parses");
    }
    require(readFile(file) == saved, "opening without a change writes nothing");
    return 0;
}
