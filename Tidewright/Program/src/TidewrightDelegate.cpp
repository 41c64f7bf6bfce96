/*
 * Drives the model through the application's lifecycle callbacks; every callback from the
 * environment is checked before use. The model is built up front, and a build that throws leaves
 * no model. Launch then starts the model, or shows the failure alert and terminates. Activation
 * refreshes permissions, preferences and open at login, and termination stops the model.
 */
#include "tidewright/program/TidewrightDelegate.hpp"

namespace tidewright {

TidewrightDelegate::TidewrightDelegate(Environment environment) : environment_(std::move(environment)) {
    // In snapshot mode no model is built.
    if (environment_.snapshotRequested) {
        return;
    }
    try {
        model_ = environment_.buildModel();
    } catch (...) {
        // The launch reports the failure with its alert; the error itself says nothing more useful.
        model_.reset();
    }
}

TidewrightDelegate::~TidewrightDelegate() = default;

void TidewrightDelegate::applicationDidFinishLaunching() {
    // A snapshot launch that returns false falls through. With no model, the alert and termination
    // follow.
    if (environment_.snapshotLaunch && environment_.snapshotLaunch()) {
        return;
    }
    if (model_) {
        model_->start();
        if (corbel::UpdateNotifier* checker =
                environment_.updateChecker ? environment_.updateChecker() : nullptr) {
            checker->checkIfDue();
        }
        return;
    }
    if (environment_.showFailureAlert) {
        environment_.showFailureAlert();
    }
    if (environment_.terminate) {
        environment_.terminate();
    }
}

void TidewrightDelegate::applicationDidBecomeActive() {
    // Refreshes happen only between start() and stop(), while the model reports running.
    if (!model_ || !model_->running()) {
        return;
    }
    model_->permissionService().refresh();
    model_->preferenceStore().refresh();
    model_->openAtLogin().refresh();
}

void TidewrightDelegate::applicationWillTerminate() {
    if (model_) {
        model_->stop();
    }
}

void TidewrightDelegate::showPreferencesCommand() {
    if (model_ && model_->running()) {
        model_->showPreferences();
    }
}

} // namespace tidewright
