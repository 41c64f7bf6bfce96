/*
 * Reads the desktop's dark-style and motion settings through GSettings and tells the owner's
 * onChange when they change. deferred() builds the object and its State without touching
 * GSettings; connect() looks up the schema, makes a settings object over the default or a key-file
 * backend, hooks the "changed" signal to State::changed, and reads both keys once. open() is
 * deferred() followed by connect(). current() reads the keys afresh each call and gives the
 * defaults while no settings object exists. State owns the schema, settings and handler and
 * releases them when the source is destroyed.
 */
#include "platform/appearance/DesktopAppearance.hpp"

#define G_SETTINGS_ENABLE_BACKEND
#include <gio/gio.h>
#include <gio/gsettingsbackend.h>

#include <cstring>
#include <string>

namespace platform {

namespace {

constexpr const char* interfaceSchema = "org.gnome.desktop.interface";
constexpr const char* colorSchemeKey = "color-scheme";
constexpr const char* animationsKey = "enable-animations";

} // namespace

struct DesktopAppearanceSource::State {
    GSettingsSchema* schema = nullptr; // none: the desktop keeps no interface settings
    GSettings* settings = nullptr;
    gulong handler = 0;
    // Set by deferred() once the source exists; the signal callback reaches onChange through it.
    DesktopAppearanceSource* owner = nullptr;
    std::optional<std::filesystem::path> keyfile;
    bool connected = false;

    ~State() {
        if (settings != nullptr) {
            // The handler is disconnected before the reference is dropped, so changed() cannot run
            // with this State after it is gone.
            g_signal_handler_disconnect(settings, handler);
            g_object_unref(settings);
        }
        if (schema != nullptr) {
            g_settings_schema_unref(schema);
        }
    }

    static void changed(GSettings*, const char* key, gpointer data) {
        auto* state = static_cast<State*>(data);
        // The signal fires for any key of the schema; only the two keys that current() reads reach
        // onChange, and only when it is set.
        if ((std::strcmp(key, colorSchemeKey) == 0 || std::strcmp(key, animationsKey) == 0) && state->owner->onChange) {
            state->owner->onChange();
        }
    }
};

std::unique_ptr<DesktopAppearanceSource> DesktopAppearanceSource::open(std::optional<std::filesystem::path> keyfile) {
    std::unique_ptr<DesktopAppearanceSource> source = deferred(std::move(keyfile));
    source->connect();
    return source;
}

std::unique_ptr<DesktopAppearanceSource>
DesktopAppearanceSource::deferred(std::optional<std::filesystem::path> keyfile) {
    auto state = std::make_unique<State>();
    state->keyfile = std::move(keyfile);
    std::unique_ptr<DesktopAppearanceSource> source(new DesktopAppearanceSource(std::move(state)));
    source->state_->owner = source.get();
    return source;
}

void DesktopAppearanceSource::connect() {
    State& state = *state_;
    if (state.connected) {
        return;
    }
    // Set before the lookup, so a missing schema also makes later calls return at once, and
    // current() keeps giving the defaults.
    state.connected = true;
    // Asking GSettings for a schema that is not installed would end the process: look first.
    if (GSettingsSchemaSource* schemas = g_settings_schema_source_get_default()) {
        state.schema = g_settings_schema_source_lookup(schemas, interfaceSchema, TRUE);
    }
    if (state.schema == nullptr) {
        return;
    }
    GSettingsBackend* backend = nullptr;
    if (state.keyfile) {
        // A key file backend with its keys under "/" and no root group; without a key file the
        // backend stays null and GSettings uses its default one.
        backend = g_keyfile_settings_backend_new(state.keyfile->c_str(), "/", nullptr);
    }
    state.settings = g_settings_new_full(state.schema, backend, nullptr);
    if (backend != nullptr) {
        // The settings object keeps the backend it was given, so this reference is no longer
        // needed.
        g_object_unref(backend);
    }
    // The State's address stays fixed for the source's life, because the unique_ptr owns it.
    state.handler = g_signal_connect(state.settings, "changed", G_CALLBACK(&State::changed), &state);
    // GSettings tells of changes only to keys read since: read both once. Whoever drew with the
    // defaults so far hears of anything else.
    if (current() != DesktopAppearance{} && onChange) {
        onChange();
    }
}

DesktopAppearanceSource::DesktopAppearanceSource(std::unique_ptr<State> state) : state_(std::move(state)) {}

DesktopAppearanceSource::~DesktopAppearanceSource() = default;

DesktopAppearance DesktopAppearanceSource::current() const {
    DesktopAppearance appearance;
    if (state_->settings == nullptr) {
        return appearance;
    }
    // Older schemas have no color-scheme key; the desktop states no preference then.
    if (g_settings_schema_has_key(state_->schema, colorSchemeKey)) {
        gchar* scheme = g_settings_get_string(state_->settings, colorSchemeKey);
        // A null string counts as empty, and so does any other value such as "default":
        // prefersDark stays unset.
        const std::string value = scheme != nullptr ? scheme : "";
        g_free(scheme);
        if (value == "prefer-dark") {
            appearance.prefersDark = true;
        } else if (value == "prefer-light") {
            appearance.prefersDark = false;
        }
    }
    if (g_settings_schema_has_key(state_->schema, animationsKey)) {
        // The setting is inverted: enable-animations false gives reduceMotion true.
        appearance.reduceMotion = g_settings_get_boolean(state_->settings, animationsKey) == FALSE;
    }
    return appearance;
}

} // namespace platform
