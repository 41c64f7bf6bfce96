/*
 * Renders a widget offscreen at a given size and pixel ratio, and can cut the result to a rounded
 * rectangle. renderWidget() resizes the widget and activates its layout so children are placed
 * without an event loop, then renders it with its children into a transparent premultiplied image.
 * renderRoundedWidget() repaints that image as the brush of an antialiased rounded path in device
 * pixels, then restores the pixel ratio.
 */
#include "corbel/ui/WidgetRendering.hpp"

#include <QLayout>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

namespace corbel {

QImage renderWidget(QWidget& widget, QSize size, qreal devicePixelRatio) {
    widget.ensurePolished();
    // The resize comes before activate() so the layout places children in the final geometry.
    widget.resize(size);
    if (QLayout* layout = widget.layout()) {
        layout->activate();
    }
    // Each side is multiplied and rounded: 201×100 at 1.5 gives a 302×150 image.
    QImage image(size * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    // Only DrawChildren is passed, without DrawWindowBackground, so the widget's own window
    // background is not filled and stays transparent.
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

QImage renderRoundedWidget(QWidget& widget, QSize size, qreal cornerRadius, qreal devicePixelRatio) {
    QImage content = renderWidget(widget, size, devicePixelRatio);
    // Painted in device pixels, the content as the brush of the rounded shape: a clip would leave
    // the corners jagged, a filled path is antialiased.
    content.setDevicePixelRatio(1);
    QImage clipped(content.size(), QImage::Format_ARGB32_Premultiplied);
    clipped.fill(Qt::transparent);
    {
        QPainter painter(&clipped);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QBrush(content));
        // The radius is scaled into device pixels: 26 points at ratio 2 is 52 pixels.
        const qreal radius = cornerRadius * devicePixelRatio;
        QPainterPath shape;
        // The path starts at the image's origin, so the brush texture lines up with the content
        // pixel for pixel.
        shape.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(content.size())), radius, radius);
        painter.drawPath(shape);
    }
    // The ratio is set back so callers see the same logical size as renderWidget's result.
    clipped.setDevicePixelRatio(devicePixelRatio);
    return clipped;
}

} // namespace corbel
