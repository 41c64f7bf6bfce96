#include "tidewright/program/FirstWindowWatch.hpp"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

#include <utility>

namespace tidewright {

FirstWindowWatch::FirstWindowWatch(std::function<void()> hook) : hook_(std::move(hook)) {
    QCoreApplication::instance()->installEventFilter(this);
}

FirstWindowWatch::~FirstWindowWatch() {
    QCoreApplication::instance()->removeEventFilter(this);
}

bool FirstWindowWatch::eventFilter(QObject* watched, QEvent* event) {
    // Qt sends a window its show event before it asks the window system to map it.
    if (event->type() == QEvent::Show && hook_ && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->isWindow()) {
        QCoreApplication::instance()->removeEventFilter(this);
        std::exchange(hook_, nullptr)();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace tidewright
