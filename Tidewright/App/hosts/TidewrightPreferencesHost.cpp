/*
 * Hosts the preferences view the same way: a props snapshot read from the model, its opening rules
 * and its open-at-login state, and actions that forward to those through a weak model pointer. Six
 * subscriptions rebuild the whole snapshot on any change. A seventh, to shortcut help requests,
 * rebuilds nothing and instead scrolls the shortcuts group into view.
 */
#include "tidewright/app/TidewrightPreferencesHost.hpp"

#include <QVBoxLayout>

#include "corbel/ui/FixedWindow.hpp"
#include "corbel/ui/PreferencesRows.hpp"

#include <utility>

namespace tidewright {

TidewrightPreferencesHost::TidewrightPreferencesHost(const std::shared_ptr<TidewrightAppModel>& model,
                                                     QWidget* parent)
    : QWidget(parent), model_(model), view_(new TidewrightPreferences(props(*model), actions(model), this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);

    // One callback shared by every subscription; observeLists takes it as it is, with no argument.
    const auto changed = [this] {
        update();
    };
    subscriptions_.push_back(model->observePermissions([changed](const auto&) { changed(); }));
    subscriptions_.push_back(model->observeDecision([changed](const auto&) { changed(); }));
    subscriptions_.push_back(model->observeIssues([changed](const auto&) { changed(); }));
    subscriptions_.push_back(model->observeKeyBindings([changed](const auto&) { changed(); }));
    subscriptions_.push_back(model->openingRules().observeLists(changed));
    subscriptions_.push_back(model->openAtLogin().observeState([changed](const auto&) { changed(); }));
    // The shortcut help: the whole shortcuts group in view, its last button too.
    subscriptions_.push_back(model->observeShortcutHelpRequests([this](const std::int64_t&) {
        corbel::revealInFixedWindow(view_->group(TidewrightPreferences::Group::shortcuts));
    }));
}

TidewrightPreferencesHost::~TidewrightPreferencesHost() = default;

TidewrightPreferencesProps TidewrightPreferencesHost::props(TidewrightAppModel& model) {
    return TidewrightPreferencesProps{
        .opensAtLogin = model.openAtLogin().loginState() == LoginState::enabled,
        .rules = model.openingRules().rules(),
        .openApps = model.openingRules().openApps(),
        .permissions = model.permissions(),
        .decision = model.decision(),
        .issues = model.issues(),
        .shortcutsLeftToScreenReader = model.shortcutsLeftToScreenReader(),
        .keyBindings = model.keyBindings(),
    };
}

TidewrightPreferencesActions TidewrightPreferencesHost::actions(std::weak_ptr<TidewrightAppModel> model) {
    TidewrightPreferencesActions a;
    a.setOpensAtLogin = [model](bool enabled) {
        if (const auto m = model.lock()) {
            // The shown value comes from loginState on the next rebuild, not from enabled.
            m->openAtLogin().requestChange(enabled);
        }
    };
    a.changeRule = [model](const BundleID& app, OpeningAction action) {
        if (const auto m = model.lock()) {
            m->openingRules().setAction(app, action);
        }
    };
    a.removeRule = [model](const BundleID& app) {
        if (const auto m = model.lock()) {
            m->openingRules().removeRule(app);
        }
    };
    a.addOpenApp = [model](const BundleID& app) {
        if (const auto m = model.lock()) {
            m->openingRules().addRule(app);
        }
    };
    a.chooseApplications = [model] {
        if (const auto m = model.lock()) {
            m->openingRules().presentChooser();
        }
    };
    a.requestPermission = [model] {
        // Permission requests go out only while the model runs, tagged as coming from preferences.
        if (const auto m = model.lock(); m && m->running()) {
            m->permissionService().request(PermissionServiceDriving::RequestOwner::preferences);
        }
    };
    a.action = [model](TidewrightPresentationAction action) {
        if (const auto m = model.lock()) {
            // Presentation actions pass straight to perform, which decides what each does.
            m->perform(action);
        }
    };
    return a;
}

void TidewrightPreferencesHost::update() {
    // A no-op once the model is gone.
    if (const auto model = model_.lock()) {
        view_->setProps(props(*model));
    }
}

} // namespace tidewright
