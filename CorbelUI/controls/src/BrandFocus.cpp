/*
 * Draws the kit's focus ring as a QFocusFrame placed in the control's parent and sized by one
 * shared proxy style, whose margin holds the ring's outset plus half its stroke. A tracker object,
 * a child of the ring, filters the control's events and turns the ring on only while the control
 * has focus and the kit environment says the keyboard was used. attachFocusRing builds both and
 * deletes the ring when the control is destroyed, which takes the tracker with it.
 */
#include "corbel/ui/BrandFocus.hpp"

#include "corbel/ui/BrandPalette.hpp"
#include "corbel/ui/KitEnvironment.hpp"
#include "corbel/ui/QtWorkarounds.hpp"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOption>

#include <cmath>

namespace corbel {
namespace {

// The frame's margin around its control: the ring's outset plus room for half the stroke.
constexpr int frameMargin = 5;

// Qt places a focus frame by the style's margins; this style gives the ring's.
class RingStyle : public QProxyStyle {
public:
    RingStyle() : QProxyStyle(QStringLiteral("Fusion")) {}

    // The frame's geometry is the control's grown by this margin on each side.
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
        if (metric == PM_FocusFrameHMargin || metric == PM_FocusFrameVMargin) {
            return frameMargin;
        }
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override {
        // The frame stacks above its control and is given no mask.
        if (hint == SH_FocusFrame_Mask || hint == SH_FocusFrame_AboveWidget) {
            return hint == SH_FocusFrame_AboveWidget ? 1 : 0;
        }
        return QProxyStyle::styleHint(hint, option, widget, data);
    }
};

QStyle* ringStyle() {
    // One style for every ring; it lives as long as the process's rings may.
    static RingStyle* const style = new RingStyle;
    return style;
}

// Follows the control's focus and the environment's keyboard-use flag.
class RingTracker : public QObject {
public:
    // Parented to the ring so it goes with it; the first refresh sets the ring's state at once.
    RingTracker(QWidget& control, BrandFocusRing& ring) : QObject(&ring), control_(&control), ring_(ring) {
        control.installEventFilter(this);
        refresh();
    }

    void refresh() {
        // The QPointer becomes null once the control is gone, leaving the ring as it is.
        if (control_ == nullptr) {
            return;
        }
        // Keeps the ring's shape and changes only isOn; setProps ignores an unchanged value.
        BrandFocusRing::Props props = ring_.props();
        props.isOn = control_->hasFocus() && KitEnvironment::values(*control_).keyboardUsed;
        ring_.setProps(props);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == control_) {
            const QEvent::Type type = event->type();
            // Focus moves can flip hasFocus, while a reparenting or an environment change can
            // alter what KitEnvironment::values reports.
            if (type == QEvent::FocusIn || type == QEvent::FocusOut || type == QEvent::ParentChange ||
                type == KitEnvironmentChangeEvent::eventType()) {
                refresh();
            }
        }
        // Never consumes the event, so the control still receives it.
        return false;
    }

private:
    QPointer<QWidget> control_;
    BrandFocusRing& ring_;
};

} // namespace

QPainterPath RingShape::path(const QRectF& rect) const {
    // A capsule's radius is half the shorter side: 100 by 30 gives 15.
    const qreal radius = kind == Kind::capsule ? std::min(rect.width(), rect.height()) / 2 : cornerRadius;
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

BrandFocusRing::BrandFocusRing(QWidget& control, Props props)
    : QFocusFrame(control.parentWidget()), control_(&control), props_(props) {
    setStyle(ringStyle());
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    if (props_.isOn) {
        setWidget(control_);
    } else {
        hide(); // explicitly, or showing the window would show it
    }
}

void BrandFocusRing::setProps(Props props) {
    if (props == props_) {
        return;
    }
    // Only turning on or off reattaches; setWidget(nullptr) detaches the frame from the control.
    const bool turned = props.isOn != props_.isOn;
    props_ = props;
    if (turned) {
        setWidget(props_.isOn ? control_ : nullptr);
    }
    update();
}

QRectF BrandFocusRing::ringRect() const {
    // The frame stands frameMargin outside the control on every side.
    if (const auto* bounded = dynamic_cast<const FocusRingBounds*>(control_)) {
        return bounded->focusRingBounds()
            .translated(frameMargin, frameMargin)
            .adjusted(-outset, -outset, outset, outset);
    }
    // A 100 by 30 control gets a 110 by 40 frame; inset 1 gives the ring rect (1,1) to (109,39), 4
    // pixels outside the control.
    const qreal inset = frameMargin - outset;
    return QRectF(rect()).adjusted(inset, inset, -inset, -inset);
}

void BrandFocusRing::paintEvent(QPaintEvent*) {
    if (!props_.isOn) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The colour follows the palette's scheme and the environment's increased-contrast flag.
    QPen pen(BrandPalette::focusRing(schemeOf(palette()), KitEnvironment::values(*this).increasedContrast),
             1);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setMiterLimit(10);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(props_.shape.path(ringRect()));
}

BrandFocusRing& attachFocusRing(QWidget& control, RingShape shape) {
    auto* ring = new BrandFocusRing(control, {.isOn = false, .shape = shape});
    new RingTracker(control, *ring);
    // The ring is the connection's context, so if the parent deletes the ring first the connection
    // is dropped; deleting the ring also deletes its tracker.
    QObject::connect(&control, &QObject::destroyed, ring, [ring] { delete ring; });
    return *ring;
}

} // namespace corbel
