/*
 * Shows a prerendered image in a frameless, translucent top-level window that swallows user input,
 * and centres a window on the screen with the highest device pixel ratio. setContent() fixes the
 * window to the image's device-independent size, and paintEvent() clears the surface and draws the
 * image. Placement is split into sharpestScreenOrigin(), which works on a plain list of
 * SnapshotScreen values, and placeOnSharpestScreen(), which builds that list from the
 * application's screens and moves the window.
 */
#include "corbel/ui/SnapshotWindow.hpp"

#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

namespace corbel {

SnapshotWindow::SnapshotWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint) {
    // Translucency lets the transparent corners of a rounded image show what lies behind the
    // window.
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    // The window can take focus, so key events arrive here and are dropped in event().
    setFocusPolicy(Qt::StrongFocus);
}

void SnapshotWindow::setContent(QImage image) {
    content_ = std::move(image);
    // The size is in points, not pixels: an 800×400 image at ratio 2 gives a 400×200 window.
    setFixedSize(content_.deviceIndependentSize().toSize());
    update();
}

bool SnapshotWindow::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
        // Accepting and returning true ends dispatch, so the image looks like controls but nothing
        // reacts to clicks, keys, wheel or context menus.
        event->accept();
        return true;
    case QEvent::ShortcutOverride:
        // Claiming the override turns a would-be shortcut into a key press, which is dropped above.
        event->accept();
        return true;
    default:
        // Paint, show, move and every other event take the normal path.
        return QWidget::event(event);
    }
}

void SnapshotWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // With WA_NoSystemBackground nothing clears the backing store, so a Source fill resets it to
    // transparent before the image is blended over it.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect(), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(QPointF(0, 0), content_);
}

std::optional<QPointF> sharpestScreenOrigin(const std::vector<SnapshotScreen>& screens, QSizeF size) {
    if (screens.empty()) {
        // With no screens there is no origin, and the caller leaves the window where it is.
        return std::nullopt;
    }
    const SnapshotScreen* best = &screens.front();
    for (const SnapshotScreen& screen : screens) {
        // Strictly sharper only: a tie keeps the earlier screen.
        if (best->scale < screen.scale) {
            best = &screen;
        }
    }
    // The visible frame is the screen's available geometry. For a 0,0 1920×1080 frame and a
    // 400×200 window the centre is (960, 540) and the origin is (760, 440).
    const QPointF centre = best->visibleFrame.center();
    return QPointF(centre.x() - size.width() * 0.5, centre.y() - size.height() * 0.5);
}

void placeOnSharpestScreen(QWidget& window) {
    std::vector<SnapshotScreen> screens;
    for (const QScreen* screen : QGuiApplication::screens()) {
        screens.push_back({screen->devicePixelRatio(), QRectF(screen->availableGeometry())});
    }
    if (const auto origin = sharpestScreenOrigin(screens, QSizeF(window.frameGeometry().size()))) {
        // toPoint() rounds the fractional origin to whole pixels.
        window.move(origin->toPoint());
    }
}

} // namespace corbel
