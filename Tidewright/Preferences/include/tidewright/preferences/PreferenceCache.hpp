#pragma once
// The local copy of the synced preferences: a key-to-bytes store that can also list its keys by
// prefix, and the live one over the user defaults.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "corbel/preferences/DefaultsPreferenceStorage.hpp"
#include "corbel/preferences/PreferenceStorage.hpp"
#include "platform/defaults/UserDefaults.hpp"

namespace tidewright {

// Main thread only.
class PreferenceCache : public corbel::PreferenceStorage {
public:
    // Every key of the store that begins with prefix, in the store's own order; values are not read.
    virtual std::vector<std::string> entries(std::string_view prefix) = 0;
    // True while what was stored is held in memory only, the store's file refusing the save.
    virtual bool unsaved() const = 0;
    // Saves what is held now; its outcome reaches onUnsavedChange.
    virtual void retrySave() = 0;

    // Called on the main thread whenever unsaved() changes.
    std::function<void()> onUnsavedChange;
};

class DefaultsPreferenceCache final : public PreferenceCache {
public:
    explicit DefaultsPreferenceCache(std::shared_ptr<platform::UserDefaults> defaults);
    // Its subscription to the defaults refers to this very object.
    DefaultsPreferenceCache(const DefaultsPreferenceCache&) = delete;
    DefaultsPreferenceCache& operator=(const DefaultsPreferenceCache&) = delete;

    std::optional<std::string> data(std::string_view key) override { return storage_.data(key); }
    void set(std::string_view key, std::string bytes) override { storage_.set(key, std::move(bytes)); }
    void removeObject(std::string_view key) override { storage_.removeObject(key); }
    // In the byte order of the keys.
    std::vector<std::string> entries(std::string_view prefix) override;
    // The whole defaults file's state: a change of another key that could not be saved counts too.
    bool unsaved() const override { return defaults_->saveFailing(); }
    void retrySave() override { defaults_->synchronize(); }

private:
    std::shared_ptr<platform::UserDefaults> defaults_;
    corbel::DefaultsPreferenceStorage storage_;
    platform::Subscription saves_;
};

} // namespace tidewright
