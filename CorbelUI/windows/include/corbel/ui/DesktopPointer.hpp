#pragma once
// Where the mouse is, where the desktop's origin sits among Qt's global coordinates, and how Qt
// scales each screen, so that screens read in the desktop's device pixels and Qt's window positions
// meet in one convention.

#include <QPoint>
#include <QPointF>
#include <QRect>

class QWidget;

#include <memory>
#include <vector>

namespace corbel {

// One of Qt's screens as Qt reports it: its geometry in Qt's global (device-independent)
// coordinates and how many device pixels one of them takes.
struct QtScreenScale {
    QRect geometry;
    double ratio = 1;
    friend bool operator==(const QtScreenScale&, const QtScreenScale&) = default;
};

class DesktopPointer {
public:
    virtual ~DesktopPointer() = default;

    // REQUIRES: the main thread. The mouse location in Qt's global coordinates less the desktop
    // origin: the unit the kit's windows are placed in (screensInQtUnits maps the screens to it).
    virtual QPointF location() const = 0;
    // REQUIRES: the main thread. The Qt global position of the desktop origin (the primary screen's
    // top-left corner, which Qt keeps at its device pixels); kit = global - origin.
    virtual QPoint desktopOrigin() const = 0;
    // REQUIRES: the main thread. Qt's screens; empty where Qt places windows in device pixels.
    virtual std::vector<QtScreenScale> screenScales() const = 0;
    // REQUIRES: the main thread. Has Qt take a top-level window's next position and size through
    // its screen at a point of the kit: Qt turns them into device pixels through the screen it
    // last associated the window with, which lags a move to a monitor whose corner lies elsewhere.
    virtual void keepOnScreenAt(QWidget& /*window*/, QPointF /*point*/) const {}
    // REQUIRES: the main thread. Whether Qt worked the position of a top-level window out through
    // the screen the window is on (workedOutThroughItsScreen). Qt turns device pixels into its units
    // through the screen it last gave the window, which lags a move onto another screen.
    virtual bool positionHolds(const QWidget& /*window*/) const { return true; }
};

// Qt's cursor and screens. REQUIRES a QGuiApplication.
std::shared_ptr<DesktopPointer> makeQtDesktopPointer();

} // namespace corbel
