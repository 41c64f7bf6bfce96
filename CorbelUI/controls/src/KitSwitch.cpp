/*
 * Draws an on/off switch as a rounded track with a white knob at its left or right end. The switch
 * never flips its own state. A left click released inside it, or Space, passes the opposite of
 * props().isOn to the toggle handler, and the knob moves only when the props change.
 */
#include "corbel/ui/KitSwitch.hpp"

#include "corbel/ui/KitColors.hpp"
#include "corbel/ui/KitEnvironment.hpp"
#include "corbel/ui/QtWorkarounds.hpp"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace corbel {

KitSwitch::KitSwitch(Props props, QWidget* parent) : KitView(std::move(props), parent) {
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void KitSwitch::setOnToggle(std::function<void(bool)> onToggle) {
    onToggle_ = std::move(onToggle);
}

QSize KitSwitch::sizeHint() const {
    const QSize track = controlMetrics(props().size).switchTrack;
    if (!props().followsTextSize) {
        return track;
    }
    const double factor = KitEnvironment::values(*this).textSizeFactor;
    // With followsTextSize the track scales by the text size factor and is rounded: a 40 by 24
    // track at factor 1.25 becomes 50 by 30.
    return {static_cast<int>(std::lround(track.width() * factor)), static_cast<int>(std::lround(track.height() * factor))};
}

void KitSwitch::toggle() {
    if (onToggle_) {
        onToggle_(!props().isOn);
    }
}

QRectF KitSwitch::trackRect() const {
    const QSizeF track = sizeHint();
    // The track keeps its hint size and is centred, so a widget stretched larger still shows a
    // switch of the same size.
    return {QPointF((width() - track.width()) / 2, (height() - track.height()) / 2), track};
}

void KitSwitch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) {
        painter.setOpacity(0.4);
    }
    const ColorScheme scheme = schemeOf(palette());
    const QRectF trackRect = this->trackRect();
    const qreal radius = trackRect.height() / 2;
    QColor off = systemColor(SystemColor::label, scheme);
    // The off track is the label colour made translucent, more opaque on dark schemes (0.2) than
    // on light ones (0.12).
    off.setAlphaF(scheme == ColorScheme::dark ? 0.2F : 0.12F);
    painter.setPen(Qt::NoPen);
    painter.setBrush(props().isOn ? props().tint.value_or(tintOf(palette())) : off);
    painter.drawRoundedRect(trackRect, radius, radius);

    const qreal inset = 2;
    // The knob is a circle inset 2 pixels from the track: a 26-high track gives a 22-pixel knob,
    // at the right end when on and the left when off.
    const qreal knob = trackRect.height() - 2 * inset;
    const qreal x = props().isOn ? trackRect.right() - inset - knob : trackRect.left() + inset;
    const QRectF knobRect(x, trackRect.top() + inset, knob, knob);
    QColor edge = Qt::black;
    edge.setAlphaF(0.12F);
    painter.setBrush(Qt::white);
    painter.setPen(QPen(edge, 0.5));
    painter.drawEllipse(knobRect);
}

void KitSwitch::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        toggle();
    }
}

void KitSwitch::keyPressEvent(QKeyEvent* event) {
    // Only Space toggles; repeats are ignored, so a held key toggles once.
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
        toggle();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace corbel
