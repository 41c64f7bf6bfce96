#include "tidewright/shell/SystemPermissionBackend.hpp"

#include <optional>
#include <stdexcept>

#include "platform/concurrency/Task.hpp"

namespace tidewright {

SystemPermissionBackend::SystemPermissionBackend(
    std::shared_ptr<platform::AccessibilityBackend> accessibility, platform::WorkQueue& pool)
    : accessibility_(std::move(accessibility)), pool_(pool) {
    if (accessibility_ == nullptr) {
        throw std::invalid_argument("SystemPermissionBackend needs an Accessibility backend");
    }
}

platform::Async<bool> SystemPermissionBackend::isTrusted() {
    // Held by the frame, so the backend outlives the read even if this object goes meanwhile.
    const std::shared_ptr<platform::AccessibilityBackend> accessibility = accessibility_;
    // The job captures only a pointer: g++ 12 destroys the captures of a lambda temporary in a
    // co_await twice.
    platform::AccessibilityBackend* backend = accessibility.get();
    platform::WorkQueue* pool = &pool_;
    // A check the window system left unanswered (a window manager holding the server while it
    // starts) is asked again until it answers: read as denied, it would stay so, since the change
    // it missed is noticed no more.
    for (;;) {
        const std::optional<bool> trusted =
            co_await pool->run([backend] { return backend->checkProcessTrusted(); });
        if (trusted || platform::isCancelled()) {
            co_return trusted.value_or(false);
        }
    }
}

platform::Async<> SystemPermissionBackend::requestTrust() {
    co_return;
}

} // namespace tidewright
