/*
 * Watches key presses across the whole application through a Qt event filter and hands each one to
 * a handler, whose answer decides whether the press goes on or is dropped.
 * ApplicationKeyDownMonitors installs a KeyDownFilter on the application and returns it as an
 * opaque shared token. KeyboardUseMonitor holds at most one token: start while one is held does
 * nothing, and stop removes the filter before dropping the token.
 */
#include "corbel/ui/KeyboardUseMonitor.hpp"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QObject>

namespace corbel {
namespace {

// A press of one of these keys on its own never reaches the handler, so holding a modifier does
// not count as using the keyboard.
bool isModifierKey(int key) {
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_Mode_switch:
        return true;
    default:
        return false;
    }
}

class KeyDownFilter : public QObject {
public:
    explicit KeyDownFilter(KeyDownHandler handler) : handler_(std::move(handler)) {}

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress:
            // A press reaches its window once and is then forwarded down the widget tree (and back
            // up as parents are offered it); only the window's delivery counts.
            if (!receiver->isWindowType() || isModifierKey(static_cast<QKeyEvent*>(event)->key())) {
                return false;
            }
            return handler_(*event) == KeyDelivery::drop;
        // Shortcuts skip the window and modifier checks; a handler answer of drop returns true,
        // which stops Qt delivering the event.
        case QEvent::Shortcut:
            return handler_(*event) == KeyDelivery::drop;
        default:
            return false;
        }
    }

private:
    KeyDownHandler handler_;
};

} // namespace

std::shared_ptr<void> ApplicationKeyDownMonitors::addLocalMonitor(KeyDownHandler handler) {
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr) {
        // With no application yet the token is null, which stop and removeMonitor treat as nothing
        // to remove.
        return nullptr;
    }
    auto filter = std::make_shared<KeyDownFilter>(std::move(handler));
    application->installEventFilter(filter.get());
    return filter;
}

void ApplicationKeyDownMonitors::removeMonitor(const std::shared_ptr<void>& handle) {
    if (QCoreApplication* application = QCoreApplication::instance(); application != nullptr && handle) {
        application->removeEventFilter(static_cast<KeyDownFilter*>(handle.get()));
    }
}

KeyboardUseMonitor::KeyboardUseMonitor()
    : KeyboardUseMonitor([]() -> LocalKeyDownMonitoring& {
          // One platform monitor is shared by every default-constructed monitor and lives until
          // the process ends.
          static ApplicationKeyDownMonitors monitors;
          return monitors;
      }()) {}

KeyboardUseMonitor::KeyboardUseMonitor(LocalKeyDownMonitoring& platform) : platform_(platform) {}

void KeyboardUseMonitor::start(KeyDownHandler handler) {
    if (token_) {
        return;
    }
    token_ = platform_.addLocalMonitor(std::move(handler));
}

void KeyboardUseMonitor::stop() {
    if (token_) {
        platform_.removeMonitor(token_);
    }
    token_.reset();
}

} // namespace corbel
