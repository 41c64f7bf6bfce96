/*
 * Sizes, lays out and paints a row of key caps. capRects is the single source of geometry: each
 * cap is a square with the cap font's rounded-up line height as its side, at least minimumSide,
 * widened for a key text of more than one character, with spacing between caps. sizeHint,
 * firstBaseline and paintEvent all derive from it, and the cap font follows the environment's text
 * size factor.
 */
#include "corbel/ui/KeyCaps.hpp"

#include "corbel/ui/CorbelFont.hpp"
#include "corbel/ui/KitColors.hpp"
#include "corbel/ui/KitEnvironment.hpp"
#include "corbel/ui/QtWorkarounds.hpp"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace corbel {

KeyCaps::KeyCaps(Props props, QWidget* parent) : KitView(std::move(props), parent) {
    // Fixed in both directions: the hint computed from capRects is the only size the caps take.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QFont KeyCaps::capFont() const {
    return roleFont(CorbelFont::keyCap, KitEnvironment::values(*this).textSizeFactor);
}

std::vector<QRectF> KeyCaps::capRects() const {
    const QFontMetricsF metrics(capFont());
    // A line height of 15.2 rounds up to 16, which is below 20, so the side is 20.
    const qreal side = std::max(minimumSide, std::ceil(metrics.height()));
    std::vector<QRectF> rects;
    qreal x = 0;
    for (const QString& key : props().keys) {
        // Characters, not UTF-16 units: a key beyond the basic plane is still one character.
        const bool wide = key.toUcs4().size() > 1;
        const qreal width =
            std::max(side, std::ceil(metrics.horizontalAdvance(key)) + (wide ? 2 * widePadding : 0));
        rects.emplace_back(x, 0, width, side);
        x += width + spacing;
    }
    return rects;
}

QSize KeyCaps::sizeHint() const {
    const std::vector<QRectF> rects = capRects();
    if (rects.empty()) {
        // With no keys the view takes no space.
        return {0, 0};
    }
    // The width is the last cap's right edge, because spacing falls only between caps.
    return {static_cast<int>(std::ceil(rects.back().right())),
            static_cast<int>(std::ceil(rects.back().height()))};
}

qreal KeyCaps::firstBaseline(int) const {
    const QFontMetricsF metrics(capFont());
    const std::vector<QRectF> rects = capRects();
    const qreal side = rects.empty() ? minimumSide : rects.front().height();
    // Centers the font's line box in a cap: with side 20, height 16 and ascent 12, the baseline is
    // 2 + 12 = 14. The width does not matter.
    return (side - metrics.height()) / 2 + metrics.ascent();
}

void KeyCaps::paintEvent(QPaintEvent*) {
    const ColorScheme scheme = schemeOf(palette());
    const bool contrast = KitEnvironment::values(*this).increasedContrast;
    const QFont font = capFont();
    const QFontMetricsF metrics(font);
    const qreal baseline = firstBaseline(width());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(font);
    const std::vector<QRectF> rects = capRects();
    for (std::size_t i = 0; i < rects.size(); ++i) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(systemColor(SystemColor::quaternaryFill, scheme, contrast));
        painter.drawRoundedRect(rects[i], cornerRadius, cornerRadius);
        const QString& key = props().keys[static_cast<qsizetype>(i)];
        painter.setPen(palette().color(QPalette::Active, QPalette::WindowText));
        // Each key text is centered horizontally in its cap, on the shared baseline.
        painter.drawText(QPointF(rects[i].center().x() - metrics.horizontalAdvance(key) / 2, baseline), key);
    }
}

} // namespace corbel
