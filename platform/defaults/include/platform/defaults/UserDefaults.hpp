#pragma once
// User defaults: typed values by key, kept in one JSON file per suite. Reads answer from memory;
// changes are written atomically, at most once per turn of the main loop and at destruction.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/concurrency/Executor.hpp"
#include "platform/defaults/PropertyValue.hpp"
#include "platform/observation/Observable.hpp"

namespace platform {

// The file is {"version": 1, "values": {key: typed value}} (see PropertyValueJson.hpp), mode 0600.
// A value that does not decode (a newer version's type, a hand edit) is not read: its key reads as
// empty, one warning names such keys, and every save writes its text back as it stood until the
// key is set or removed. A file that is not that at all (not JSON, no version 1, no values) is moved
// aside beside itself (its name plus ".damaged-" and a time), never overwritten, and the defaults
// begin empty; setAside() then says where it went and why. When it cannot be moved, nothing is
// written for the life of the object. A save that
// fails (a full disk, a folder without write permission) is logged and leaves the file as it was;
// the changes stay in memory and go with the next save, which a later change or the destructor
// makes. saveFailing() says meanwhile that changes are not on disk; the save that ends it is logged.
//
// Main thread only: every member must be called on the thread of the executor given to the
// constructor, which must be the main executor (or a test's manual executor).
// A defaults file that was not read but moved aside: where it is now, and why.
struct SetAsideFile {
    enum class Reason {
        notTheFormat, // cut short, empty, not JSON, or not a defaults file
        newerVersion, // a defaults file of a later version than 1
    };
    std::filesystem::path copy;
    Reason reason = Reason::notTheFormat;

    bool operator==(const SetAsideFile&) const = default;
};

class UserDefaults {
public:
    // Reads the file at once. REQUIRES: executor outlives this object.
    UserDefaults(std::filesystem::path file, Executor& executor);
    // Writes pending changes.
    ~UserDefaults();
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    // The value under key, of any type; none when nothing is stored.
    std::optional<PropertyValue> object(std::string_view key) const;
    // The value under key when it has that type; none when nothing or another type is stored.
    std::optional<std::string> data(std::string_view key) const;
    std::optional<std::string> string(std::string_view key) const;
    std::optional<PropertyDate> date(std::string_view key) const;

    // Stores value under key, replacing what was there. Answers false, changing nothing, when the
    // key is not well-formed UTF-8 or the value is not storable (PropertyValue::isStorable()).
    bool set(std::string_view key, PropertyValue value);
    bool setData(std::string_view key, std::string bytes) {
        return set(key, PropertyValue::data(std::move(bytes)));
    }
    bool setString(std::string_view key, std::string text) {
        return set(key, PropertyValue::string(std::move(text)));
    }
    // Removing a missing key is no error.
    void remove(std::string_view key);
    // Removes every key and writes the empty suite now, as a suite made afresh; answers whether the
    // file holds it.
    bool removeAll();

    // Every key with its value, ordered by the keys' bytes; the values not read are not among them.
    const PropertyValue::Dictionary& dictionaryRepresentation() const;

    // Writes pending changes now instead of on the next turn; answers whether the file holds
    // every change.
    bool synchronize();

    const std::filesystem::path& file() const;
    // The file found at construction, when it was moved aside instead of read; none otherwise
    // (no file, a file read, or one that could not be moved).
    const std::optional<SetAsideFile>& setAside() const;

    // True from a save that failed (or could not be made) until one succeeds: changes are held in
    // memory only. The observer hears every change of it, not the destructor's last save.
    bool saveFailing() const;
    Subscription observeSaveFailing(std::function<void(const bool&)> observer);

private:
    struct State;
    void scheduleWrite();

    std::shared_ptr<State> state_;
    Executor& executor_;
};

} // namespace platform
