#pragma once
// Whether a screen reader runs that takes Control+Alt for itself, as the other platform's reader
// takes Control with Option: the desktop's ScreenReaderEnabled (org.a11y.Status on the session bus,
// read asynchronously, never starting the service, followed through its change signal and the
// coming and going of its bus name) together with the readers registered as listeners with the
// registry of the accessibility bus, told apart by the names of their processes. A reader that
// uses other keys (Orca: Insert or Caps Lock) leaves Control+Alt alone, and counts as none here.

#include <QDBusConnection>

#include <memory>
#include <set>
#include <string>

#include "platform/screenreader/ScreenReaderStatus.hpp"

namespace platform {

// Switch control has no counterpart on this desktop and reads false.
// REQUIRES: a QCoreApplication exists; constructed, used and destroyed on its thread. Observers
// are called on that thread, on a later turn than any call into this object.
class AtspiScreenReaderStatus final : public ScreenReaderStatus {
public:
    // Readers by the name the kernel gives their process (/proc/PID/comm, at most 15 bytes).
    using ReaderNames = std::set<std::string>;

    // The readers known to take Control+Alt as their own modifier: none of those that run on this
    // desktop today (Orca takes Insert or Caps Lock, Odilia Caps Lock), so the hot keys stay.
    static const ReaderNames& readersUsingControlAlt();

    // Starts following the state at once. A disconnected connection (no session bus) reads false
    // for good; with no reader names the accessibility bus is never read.
    explicit AtspiScreenReaderStatus(QDBusConnection connection,
                                     ReaderNames readers = readersUsingControlAlt());
    ~AtspiScreenReaderStatus() override;
    AtspiScreenReaderStatus(const AtspiScreenReaderStatus&) = delete;
    AtspiScreenReaderStatus& operator=(const AtspiScreenReaderStatus&) = delete;

    // True while the desktop says a screen reader runs and one of the named readers is registered
    // on the accessibility bus. False until both are known, and while the service is absent.
    bool isVoiceOverEnabled() const override;
    bool isSwitchControlEnabled() const override { return false; }
    std::unique_ptr<ScreenReaderObservation> observeVoiceOverEnabled(std::function<void()> handler) override;

    class Follower;

private:
    std::shared_ptr<Follower> follower_;
};

} // namespace platform
