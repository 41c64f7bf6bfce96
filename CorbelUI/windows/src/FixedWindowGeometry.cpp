/*
 * Converts screens between the kit's desktop frames in device pixels and Qt's scaled units, and
 * works out where a fixed window goes. A kit screen takes a Qt screen's ratio only when their
 * corners line up and their sizes agree within one Qt unit. It then shrinks about its own corner,
 * so screens at different ratios keep their corners and gaps can open between them. The other
 * functions cap a content height, fit or centre a frame in a visible area, pick a screen for a
 * point or a frame, and check a frame worked out through one Qt screen against the screen it lands
 * on.
 */
#include "corbel/ui/FixedWindowGeometry.hpp"

#include <algorithm>
#include <cmath>

namespace corbel {

QRectF rectOf(const tidewright::DesktopFrame& frame) {
    return {frame.minX(), frame.minY(), frame.size().width().value(), frame.size().height().value()};
}

std::optional<double> ratioOf(const QRectF& frame, const std::vector<QtScreenScale>& qtScreens,
                              QPoint desktopOrigin) {
    std::optional<double> ratio;
    double closest = 0;
    for (const QtScreenScale& qt : qtScreens) {
        // The corner must match exactly once shifted by desktopOrigin. Non-finite or non-positive
        // ratios never match.
        if (!std::isfinite(qt.ratio) || qt.ratio <= 0 ||
            QPointF(qt.geometry.topLeft() - desktopOrigin) != frame.topLeft()) {
            continue;
        }
        // Matches when the larger scaled mismatch is under the ratio, that is, under one Qt unit.
        // Example: 1707 at 1.5 is 2560.5 against 2560, so apart is 0.5, which is less than 1.5. On
        // equal mismatches the first screen in the list wins.
        const double apart = std::max(std::abs(qt.geometry.width() * qt.ratio - frame.width()),
                                      std::abs(qt.geometry.height() * qt.ratio - frame.height()));
        if (apart < qt.ratio && (!ratio || apart < closest)) {
            ratio = qt.ratio;
            closest = apart;
        }
    }
    return ratio;
}

namespace {

tidewright::DesktopFrame frameOf(double left, double top, double right, double bottom) {
    using tidewright::Points;
    return {{Points(left), Points(top)}, tidewright::WindowSize(Points(right - left), Points(bottom - top))};
}

} // namespace

std::vector<tidewright::ScreenGeometry>
screensInQtUnits(const std::vector<tidewright::ScreenGeometry>& screens,
                 const std::vector<QtScreenScale>& qtScreens, QPoint desktopOrigin) {
    std::vector<tidewright::ScreenGeometry> mapped;
    mapped.reserve(screens.size());
    for (const tidewright::ScreenGeometry& screen : screens) {
        const QRectF frame = rectOf(screen.frame());
        const std::optional<double> ratio = ratioOf(frame, qtScreens, desktopOrigin);
        // A screen with no match, such as one Qt has not seen yet, keeps its device pixels.
        if (!ratio || *ratio == 1) {
            mapped.push_back(screen);
            continue;
        }
        const QPointF corner = frame.topLeft();
        // Each coordinate keeps its distance from the screen's corner, divided by the ratio.
        const auto x = [&](double device) {
            return corner.x() + (device - corner.x()) / *ratio;
        };
        const auto y = [&](double device) {
            return corner.y() + (device - corner.y()) / *ratio;
        };
        const QRectF usable = rectOf(screen.usableArea());
        double left = x(usable.left());
        double top = y(usable.top());
        double right = x(usable.right());
        double bottom = y(usable.bottom());
        // A hair's tolerance, so that an edge a division leaves a rounding error off a whole unit
        // stays on it.
        constexpr double tolerance = 1e-6;
        // Rounds inward: left and top up, right and bottom down. At ratio 2, a usable left of 25
        // becomes 12.5 and then 13, and a right of 2535 becomes 1267.5 and then 1267. If rounding
        // would leave no area, the unrounded edges stay.
        const double wholeLeft = std::ceil(left - tolerance);
        const double wholeTop = std::ceil(top - tolerance);
        const double wholeRight = std::floor(right + tolerance);
        const double wholeBottom = std::floor(bottom + tolerance);
        if (wholeRight > wholeLeft && wholeBottom > wholeTop) {
            left = wholeLeft;
            top = wholeTop;
            right = wholeRight;
            bottom = wholeBottom;
        }
        mapped.emplace_back(screen.id(), frameOf(corner.x(), corner.y(), x(frame.right()), y(frame.bottom())),
                            frameOf(left, top, right, bottom));
    }
    return mapped;
}

double fixedContentHeight(double reportedHeight, double visibleHeight) {
    // Rounds up to a multiple of 4, then caps below the visible height, never under 1. For example
    // 401 becomes 404, while 900 on a visible height of 700 becomes 636 in the tests.
    const double rounded = std::ceil(reportedHeight / 4) * 4;
    return std::min(std::max(visibleHeight - fixedWindowScreenMargin, 1.0), rounded);
}

QRectF fittedFrame(const QRectF& current, const QSizeF& frameForContent, const QRectF& visible,
                   bool anchorsTop) {
    // The size is first cut to the visible area, so the clamps below can always fit the frame
    // inside it.
    const double width = std::min(visible.width(), frameForContent.width());
    const double height = std::min(visible.height(), frameForContent.height());
    double x = current.center().x() - width / 2;
    double y = anchorsTop ? current.top() : current.center().y() - height / 2;
    // The visible left and top win over the far edges. For example, a height of 1000 anchored at
    // 100 in a visible range of 32 to 1080 moves up to y 80.
    x = std::max(visible.left(), std::min(visible.right() - width, x));
    y = std::max(visible.top(), std::min(visible.bottom() - height, y));
    return {x, y, width, height};
}

// Nothing is clamped, so a frame larger than the visible area gets an origin off its edges.
QPointF centredOrigin(const QSizeF& frame, const QRectF& visible) {
    // std::round takes halves away from zero.
    return {std::round(visible.center().x() - frame.width() / 2),
            std::round(visible.center().y() - frame.height() / 2)};
}

std::optional<std::size_t> screenContaining(const std::vector<tidewright::ScreenGeometry>& screens,
                                            const QPointF& point) {
    // Ranges are half-open, so a shared edge belongs to the screen that starts there. The first
    // match in list order wins.
    for (std::size_t index = 0; index < screens.size(); ++index) {
        const tidewright::DesktopFrame& frame = screens[index].frame();
        if (point.x() >= frame.minX() && point.x() < frame.maxX() && point.y() >= frame.minY() &&
            point.y() < frame.maxY()) {
            return index;
        }
    }
    return std::nullopt;
}

std::optional<std::size_t> screenOfFrame(const std::vector<tidewright::ScreenGeometry>& screens,
                                         const QRectF& frame) {
    std::optional<std::size_t> best;
    double bestArea = 0;
    for (std::size_t index = 0; index < screens.size(); ++index) {
        // A disjoint intersection is empty and has zero area. Only a strictly larger area replaces
        // the best, so ties go to the earlier screen and no overlap gives nullopt.
        const QRectF overlap = rectOf(screens[index].frame()).intersected(frame);
        const double area = overlap.width() * overlap.height();
        if (area > bestArea) {
            best = index;
            bestArea = area;
        }
    }
    return best;
}

namespace {

// A rectangle of Qt's units on a screen in that screen's device pixels.
QRectF devicePixelsOf(const QRectF& rect, const QtScreenScale& screen) {
    const QPointF corner = screen.geometry.topLeft();
    // Scales the distance from the screen's corner by its ratio; the corner itself stays put.
    return {corner + (rect.topLeft() - corner) * screen.ratio, rect.size() * screen.ratio};
}

bool holds(const QRectF& area, const QPointF& point) {
    return point.x() >= area.left() && point.x() < area.right() && point.y() >= area.top() &&
           point.y() < area.bottom();
}

} // namespace

bool workedOutThroughItsScreen(const QRectF& frame, std::size_t through,
                               const std::vector<QtScreenScale>& qtScreens) {
    // An index past the list counts as holding.
    if (through >= qtScreens.size()) {
        return true;
    }
    const QRectF device = devicePixelsOf(frame, qtScreens[through]);
    std::optional<std::size_t> most;
    double mostArea = 0;
    for (std::size_t index = 0; index < qtScreens.size(); ++index) {
        const QRectF screen = devicePixelsOf(QRectF(qtScreens[index].geometry), qtScreens[index]);
        // The screen holding the frame's centre in device pixels decides at once.
        if (holds(screen, device.center())) {
            return index == through;
        }
        const QRectF overlap = screen.intersected(device);
        if (overlap.width() * overlap.height() > mostArea) {
            most = index;
            mostArea = overlap.width() * overlap.height();
        }
    }
    // With the centre on no screen, the largest overlap decides; a frame on no screen at all
    // counts as holding.
    return !most || *most == through;
}

} // namespace corbel
