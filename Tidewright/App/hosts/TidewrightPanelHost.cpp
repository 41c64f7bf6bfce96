/*
 * Hosts the tray panel view: it builds the view's props from the app model and turns the view's
 * actions into model calls. The constructor builds the view once from a fresh props snapshot. It
 * then subscribes to preference, decision and issue changes, and each change rebuilds the whole
 * snapshot and hands it to the view. Actions hold the model only weakly, so they do nothing once
 * it is gone. Actions that leave the panel call dismiss first.
 */
#include "tidewright/app/TidewrightPanelHost.hpp"

#include <QVBoxLayout>

#include <utility>

namespace tidewright {

TidewrightPanelHost::TidewrightPanelHost(const std::shared_ptr<TidewrightAppModel>& model,
                                         std::function<void()> dismiss, corbel::UpdateNotifier* updateNotifier,
                                         QWidget* parent)
    : QWidget(parent), model_(model),
      view_(new TidewrightPanel(props(*model), actions(model, std::move(dismiss)), updateNotifier, this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    // Fixed width with height-for-width lets a scrolling container ask heightForWidth for the
    // content's height at its own width.
    QSizePolicy policy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    // Each observer ignores the value it gets and rereads everything through props; the lambdas
    // capture this, so they must not outlive subscriptions_.
    subscriptions_.push_back(model->observePreferences([this](const auto&) { update(); }));
    subscriptions_.push_back(model->observeDecision([this](const auto&) { update(); }));
    subscriptions_.push_back(model->observeIssues([this](const auto&) { update(); }));
}

TidewrightPanelHost::~TidewrightPanelHost() = default;

TidewrightPanelProps TidewrightPanelHost::props(TidewrightAppModel& model) {
    std::optional<TidewrightSetAside> setAside;
    // Only a set-aside file produces a notice; its copy path splits into name and folder, so a
    // copy at /a/b/p.json gives fileName p.json and folder /a/b.
    if (const std::optional<platform::SetAsideFile>& file = model.setAsidePreferences()) {
        setAside = TidewrightSetAside{
            .fileName = QString::fromStdString(file->copy.filename().string()),
            .folder = QString::fromStdString(file->copy.parent_path().string()),
            .newerVersion = file->reason == platform::SetAsideFile::Reason::newerVersion,
        };
    }
    return TidewrightPanelProps{
        .isEnabled = model.preferences().operationEnabled(),
        .decision = model.decision(),
        .issues = model.issues(),
        .shortcutsLeftToScreenReader = model.shortcutsLeftToScreenReader(),
        .setAside = std::move(setAside),
    };
}

TidewrightPanelActions TidewrightPanelHost::actions(std::weak_ptr<TidewrightAppModel> model,
                                                    std::function<void()> dismiss) {
    // Each hook that leaves the panel closes it before anything else happens.
    const auto leaving = [model, dismiss = std::move(dismiss)](std::function<void(TidewrightAppModel&)> then) {
        // Each wrapper holds its own copy of dismiss and the model, so every leaving hook closes
        // the same panel.
        return [model, dismiss, then = std::move(then)] {
            if (dismiss) {
                dismiss();
            }
            // Locked after dismissing, so the panel still closes when the model is already gone.
            if (const auto m = model.lock()) {
                then(*m);
            }
        };
    };
    const auto preferences = [](TidewrightAppModel& m) {
        // While the model is not running the panel closes and nothing opens.
        if (m.running()) {
            m.showPreferences();
        }
    };
    TidewrightPanelActions a;
    // Not wrapped in leaving: toggling keeps the panel open, and the new state comes back through
    // the preferences observer.
    a.setEnabled = [model](bool enabled) {
        if (const auto m = model.lock()) {
            m->preferenceStore().apply(PreferenceEdit::enabled(enabled));
        }
    };
    a.showPreferences = leaving(preferences);
    // perform() acts only while the model runs.
    a.showShortcutHelp =
        leaving([](TidewrightAppModel& m) { m.perform(TidewrightPresentationAction::shortcutHelp); });
    a.showWelcome = leaving([](TidewrightAppModel& m) { m.showWelcome(); });
    // perform() acts only while the model runs.
    a.openSystemSettings = leaving([](TidewrightAppModel& m) { m.perform(TidewrightPresentationAction::systemSettings); });
    // The panel stays open: the notice goes from under the pointer, and nothing else opens.
    a.dismissSetAside = [model] {
        if (const auto m = model.lock()) {
            m->perform(TidewrightPresentationAction::dismissSetAside);
        }
    };
    return a;
}

// A no-op once the model is gone; otherwise a full props rebuild.
void TidewrightPanelHost::update() {
    if (const auto model = model_.lock()) {
        view_->setProps(props(*model));
    }
}

} // namespace tidewright
