/*
 * Paints the application's window icon stretched over a centred square whose side comes from the
 * props. When the application has no window icon, it paints a rounded tile in the palette's tint
 * with a white symbol in the middle instead. The size hint and the painting both clamp a negative
 * side to zero, so such an icon asks for no room and draws nothing.
 */
#include "corbel/ui/AppIcon.hpp"

#include "corbel/ui/QtWorkarounds.hpp"
#include "corbel/ui/Symbols.hpp"

#include <QGuiApplication>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace corbel {

AppIcon::AppIcon(Props props, QWidget* parent) : KitView(std::move(props), parent) {
    // Fixed in both directions, so a layout gives the icon exactly its size hint and never
    // stretches it.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize AppIcon::sizeHint() const {
    // Rounded up so a fractional side is never clipped: a side of 20.3 asks for 21 × 21.
    const int side = static_cast<int>(std::ceil(std::max<qreal>(props().size, 0)));
    return {side, side};
}

void AppIcon::paintEvent(QPaintEvent*) {
    const qreal side = std::max<qreal>(props().size, 0);
    if (side <= 0) {
        return;
    }
    // Centred in whatever rect the widget has, so a widget larger than its hint keeps the square
    // in its middle.
    const QRectF square((width() - side) / 2, (height() - side) / 2, side, side);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QIcon icon = QGuiApplication::windowIcon();
    if (!icon.isNull()) {
        // The largest image the icon has, stretched to the square.
        const QList<QSize> sizes = icon.availableSizes();
        // With no listed sizes it asks the icon for 512 × 512. Otherwise it keeps the size of
        // largest area, and on a tie the first one listed.
        QSize largest = sizes.isEmpty() ? QSize(512, 512) : sizes.front();
        for (const QSize& size : sizes) {
            if (size.width() * size.height() > largest.width() * largest.height()) {
                largest = size;
            }
        }
        const QPixmap pixmap = icon.pixmap(largest);
        // The source is the whole pixmap and the target the whole square, so the aspect ratio is
        // dropped: a 16 × 8 image fills all of 40 × 40.
        painter.drawPixmap(square, pixmap, QRectF(pixmap.rect()));
        return;
    }
    // No icon was given to the application: a tile in the tint, so the layout keeps its mark.
    const qreal radius = side * 0.225;
    QPainterPath tile;
    tile.addRoundedRect(square, radius, radius);
    painter.fillPath(tile, tintOf(palette()));
    // The symbol's box is 60% of the side and centred: at a side of 40 it is 24 wide, inset 8 from
    // each edge of the tile.
    const qreal em = side * 0.6;
    drawSymbol(painter, QRectF(square.center() - QPointF(em / 2, em / 2), QSizeF(em, em)),
               u"rectangle.split.2x1.fill", Qt::white);
}

} // namespace corbel
