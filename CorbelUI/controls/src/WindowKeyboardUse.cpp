#include "corbel/ui/WindowKeyboardUse.hpp"

#include "corbel/ui/KitEnvironment.hpp"

#include <QEvent>
#include <QWidget>

namespace corbel {
namespace {

KeyboardUseMonitor monitorOver(LocalKeyDownMonitoring* keys) {
    return keys != nullptr ? KeyboardUseMonitor(*keys) : KeyboardUseMonitor();
}

} // namespace

WindowKeyboardUse::WindowKeyboardUse(QWidget& frame, LocalKeyDownMonitoring* keys)
    : QObject(&frame), frame_(frame), monitor_(monitorOver(keys)) {
    frame_.installEventFilter(this);
    setKeyboardUsed(false);
}

WindowKeyboardUse::~WindowKeyboardUse() {
    monitor_.stop(); // the handler refers to this record
}

bool WindowKeyboardUse::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &frame_) {
        return false;
    }
    switch (event->type()) {
    case QEvent::Show:
        // A window shown as the active one (a popup panel) comes back as if activated.
        appearsActive_ = false;
        activeChanged(frame_.isActiveWindow());
        break;
    case QEvent::Hide:
        monitor_.stop();
        appearsActive_.reset();
        break;
    // Qt tells only a window itself of ActivationChange; the widgets inside hear WindowActivate
    // and WindowDeactivate.
    case QEvent::ActivationChange:
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
        if (appearsActive_) {
            activeChanged(frame_.isActiveWindow());
        }
        break;
    default:
        break;
    }
    return false;
}

void WindowKeyboardUse::activeChanged(bool active) {
    if (active == *appearsActive_) {
        return;
    }
    appearsActive_ = active;
    if (!active) {
        monitor_.stop();
        return;
    }
    // Coming back to the window starts over: rings wait for the next key press.
    setKeyboardUsed(false);
    monitor_.start([this](QEvent&) {
        // Every time, also when already set, and the press goes on as it came.
        setKeyboardUsed(true);
        return KeyDelivery::deliver;
    });
}

void WindowKeyboardUse::setKeyboardUsed(bool used) {
    session_.keyboardUsed = used;
    KitEnvironment::of(frame_).setKeyboardUsed(used);
}

} // namespace corbel
