#pragma once
// The arithmetic of fixed-size windows: how the screens meet Qt's units, how a content size becomes
// a window frame on a screen, and which screen a point or a window belongs to. Apart from the
// mapping, everything is in the kit's coordinates (Qt's global coordinates less the desktop origin,
// y growing downward), so "keeping the top edge" keeps minY.

#include "corbel/ui/DesktopPointer.hpp"
#include "tidewright/core/Geometry.hpp"

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>
#include <vector>

namespace corbel {

// Room left below a window's content so that it never fills its screen from top to bottom.
inline constexpr double fixedWindowScreenMargin = 64;

QRectF rectOf(const tidewright::DesktopFrame& frame);

// The screens, read in the desktop's device pixels, in the kit's coordinates, where a content size
// and a window position mean what Qt takes them for. Qt keeps each screen's top-left corner where
// the device pixels have it and divides the screen's extent by its ratio, so a point p of a screen
// whose corner is c lands on c + (p - c) / ratio. A screen is Qt's when their corners meet (less
// the desktop origin) and Qt's size times the ratio is its size, to Qt's rounding; a screen that
// Qt does not know (yet) keeps its device pixels. A usable area is rounded inward to whole units,
// so that a window placed inside it stays inside it in device pixels too.
std::vector<tidewright::ScreenGeometry>
screensInQtUnits(const std::vector<tidewright::ScreenGeometry>& screens,
                 const std::vector<QtScreenScale>& qtScreens, QPoint desktopOrigin);

// The ratio of the Qt screen that is the screen with this frame in the desktop's device pixels: its
// corner on the frame's (less the desktop origin), its size the frame's to Qt's rounding of the
// extent (under one unit); the closest when several are, none when none is.
std::optional<double> ratioOf(const QRectF& frame, const std::vector<QtScreenScale>& qtScreens,
                              QPoint desktopOrigin);

// The content height a window adopts for a reported height: rounded up to a multiple of 4, at most
// the visible height less the margin, and never under 1.
double fixedContentHeight(double reportedHeight, double visibleHeight);

// The frame a window takes when its outer size becomes `frameForContent`: no larger than `visible`,
// the horizontal centre of `current` kept, its top edge kept when `anchorsTop` (else its vertical
// centre), then moved inside `visible`.
QRectF fittedFrame(const QRectF& current, const QSizeF& frameForContent, const QRectF& visible,
                   bool anchorsTop);

// The origin that centres a frame of this size on `visible`, each coordinate rounded to a whole
// point (halves away from zero). Not clamped: a frame larger than the screen overhangs both sides.
QPointF centredOrigin(const QSizeF& frame, const QRectF& visible);

// The first screen whose frame holds the point (left and top edges inside, right and bottom edges
// outside, so a point on a shared edge belongs to one screen only).
std::optional<std::size_t> screenContaining(const std::vector<tidewright::ScreenGeometry>& screens,
                                            const QPointF& point);

// The screen that holds the largest part of the frame; none when the frame lies on no screen. Ties go
// to the earlier screen.
std::optional<std::size_t> screenOfFrame(const std::vector<tidewright::ScreenGeometry>& screens,
                                         const QRectF& frame);

// Whether Qt worked a top-level window's frame out from device pixels through the screen the window
// is on. Qt turns device pixels into its units through the screen it last gave the window (`through`,
// an index into qtScreens), from that screen's corner, which it keeps at its device pixels. The
// window is on the screen that holds its centre; with its centre on none (past an edge, beside a
// smaller screen), on the screen it overlaps most, as a re-fit takes it; with no part on any, on
// the one Qt gave it.
bool workedOutThroughItsScreen(const QRectF& frame, std::size_t through,
                               const std::vector<QtScreenScale>& qtScreens);

} // namespace corbel
