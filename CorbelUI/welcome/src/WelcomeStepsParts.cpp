/*
 * Draws the two decorative pieces of the step-by-step welcome and works out which counter dot is
 * lit. Each widget keeps a State value. setState ignores an equal state; otherwise it stores the
 * new one and schedules a repaint. paintEvent draws only from that stored state, and the fixed
 * size policy keeps layouts from stretching either widget.
 */
#include "WelcomeStepsParts.hpp"

#include "corbel/ui/CorbelFont.hpp"
#include "corbel/ui/CorbelMetrics.hpp"
#include "corbel/ui/Symbols.hpp"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace corbel {

// Steps count from 1, so step n lights index n − 1. A count below 1 still gives one dot, and a
// step outside 1..count lights none. Step 2 of 3 gives {false, true, false}, step 4 of 3 gives
// three unlit dots, and step 1 of 0 gives {true}.
std::vector<bool> welcomeStepDots(int step, int stepCount) {
    std::vector<bool> dots(static_cast<std::size_t>(std::max(stepCount, 1)), false);
    if (step >= 1 && static_cast<std::size_t>(step) <= dots.size()) {
        dots[static_cast<std::size_t>(step - 1)] = true;
    }
    return dots;
}

StepBadge::StepBadge(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void StepBadge::setState(State state) {
    if (state == state_) {
        return;
    }
    state_ = std::move(state);
    update();
}

std::optional<QColor> StepBadge::circleColor() const {
    // Only the not-done state has a fill: the accent at a quarter opacity. paintEvent dereferences
    // this only after the isDone branch has returned.
    if (state_.isDone) {
        return std::nullopt;
    }
    QColor fill = state_.accent;
    fill.setAlphaF(0.25F);
    return fill;
}

QSize StepBadge::sizeHint() const {
    const int side = static_cast<int>(CorbelMetrics::welcomeBadge);
    return {side, side};
}

void StepBadge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The frame stays the same at every text size, so a larger number or checkmark is drawn no
    // larger than fits in it rather than cut to a sliver.
    const qreal side = CorbelMetrics::welcomeBadge;
    const QFont role = roleFont(CorbelFont::supportSemibold, state_.textSizeFactor);
    QFont font = role;
    // With the 24-pixel badge the number is capped at 18 pixels, three quarters of the side,
    // however large the text size factor makes the role font.
    font.setPixelSize(std::min(role.pixelSize(), static_cast<int>(side * 3 / 4)));
    const QRectF frame(QPointF(0, 0), QSizeF(side, side));
    if (state_.isDone) {
        const qreal em = std::min<qreal>(role.pixelSize(), side);
        drawSymbol(painter, QRectF(frame.center() - QPointF(em / 2, em / 2), QSizeF(em, em)),
                   u"checkmark.circle.fill", state_.doneColor, symbolWeight(font));
        return;
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(*circleColor());
    painter.drawEllipse(frame);
    painter.setFont(font);
    painter.setPen(palette().color(QPalette::Active, QPalette::WindowText));
    painter.drawText(frame, Qt::AlignCenter, QString::number(state_.step));
}

StepDots::StepDots(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void StepDots::setState(State state) {
    if (state == state_) {
        return;
    }
    // The size hint depends only on the dot count, so geometry is re-requested only when the count
    // changes. A colour or lit-dot change only repaints.
    const bool resized = state.dots.size() != state_.dots.size();
    state_ = std::move(state);
    if (resized) {
        updateGeometry();
    }
    update();
}

QSize StepDots::sizeHint() const {
    const int count = static_cast<int>(state_.dots.size());
    // Three dots give 3×8 + 2×8 = 40 by 8, and zero dots give a hint of zero width.
    return {count * side + std::max(count - 1, 0) * gap, side};
}

void StepDots::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const qreal top = (height() - side) / 2.0;
    for (std::size_t index = 0; index < state_.dots.size(); ++index) {
        painter.setBrush(state_.dots[index] ? state_.current : state_.other);
        painter.drawEllipse(QRectF(static_cast<qreal>(index) * (side + gap), top, side, side));
    }
}

} // namespace corbel
