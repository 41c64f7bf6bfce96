/*
 * Gives the kit a desktop pointer read from Qt's global state: the cursor, each screen's geometry
 * and ratio, and a window's screen, shifted by the primary screen's corner into the kit's
 * coordinates. positionHolds checks a window's platform geometry against the Qt screen it is on,
 * and keepOnScreenAt hands a window to the screen under a point before it is moved there.
 */
#include "corbel/ui/DesktopPointer.hpp"

#include "corbel/ui/FixedWindowGeometry.hpp"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace corbel {

namespace {

class QtDesktopPointer final : public DesktopPointer {
public:
    // Qt maps the cursor from device pixels through the screen it is on.
    QPointF location() const override { return QPointF(QCursor::pos() - desktopOrigin()); }

    QPoint desktopOrigin() const override {
        // The screens stand-in measures from the primary monitor's corner, as Qt's primary screen is.
        const QScreen* primary = QGuiApplication::primaryScreen();
        // With no primary screen the origin is (0, 0), and kit coordinates are then Qt's global
        // ones.
        return primary != nullptr ? primary->geometry().topLeft() : QPoint();
    }

    std::vector<QtScreenScale> screenScales() const override {
        std::vector<QtScreenScale> scales;
        for (const QScreen* screen : QGuiApplication::screens()) {
            scales.push_back({screen->geometry(), screen->devicePixelRatio()});
        }
        return scales;
    }

    bool positionHolds(const QWidget& window) const override {
        const QWindow* handle = window.windowHandle();
        const QScreen* screen = handle != nullptr ? handle->screen() : nullptr;
        const QList<QScreen*> screens = QGuiApplication::screens();
        const qsizetype through = screens.indexOf(screen);
        // With no handle, or a screen missing from Qt's list, the index is -1 and the position
        // counts as holding, so the handle is only dereferenced when it is non-null.
        return through < 0 ||
               workedOutThroughItsScreen(QRectF(handle->geometry()), std::size_t(through), screenScales());
    }

    void keepOnScreenAt(QWidget& window, QPointF point) const override {
        QWindow* handle = window.windowHandle();
        // The point is in kit coordinates; adding the desktop origin turns it back into Qt's
        // global coordinates for screenAt.
        QScreen* screen = QGuiApplication::screenAt((point + QPointF(desktopOrigin())).toPoint());
        if (handle != nullptr && screen != nullptr && handle->screen() != screen) {
            handle->setScreen(screen);
        }
    }
};

} // namespace

std::shared_ptr<DesktopPointer> makeQtDesktopPointer() {
    return std::make_shared<QtDesktopPointer>();
}

} // namespace corbel
