/*
 * Derives the brand's secondary colours from the kit's system colours. Most are the system label
 * colour at a fraction of its own opacity, so they follow the scheme and increased contrast; the
 * warning and the privacy green pick per-scheme values instead.
 */
#include "corbel/ui/BrandPalette.hpp"

#include "corbel/ui/KitColors.hpp"

namespace corbel {
namespace {

// Scales the label's own alpha rather than replacing it: the light label's 0.85 times 0.7 gives
// 0.595, and with increased contrast 1 times 0.7 gives 0.7.
QColor labelAt(double opacity, ColorScheme scheme, bool increasedContrast) {
    QColor color = systemColor(SystemColor::label, scheme, increasedContrast);
    color.setAlphaF(static_cast<float>(color.alphaF() * opacity));
    return color;
}

QColor fromTriple(ColorTriple triple) {
    return QColor::fromRgbF(static_cast<float>(triple.red), static_cast<float>(triple.green),
                            static_cast<float>(triple.blue));
}

} // namespace

QColor PrivacyGreen::color(ColorScheme scheme) {
    return fromTriple(scheme == ColorScheme::dark ? dark : light);
}

QColor BrandPalette::warning(ColorScheme scheme, bool increasedContrast) {
    if (scheme == ColorScheme::dark) {
        return systemColor(SystemColor::orange, scheme, increasedContrast);
    }
    // The light scheme uses this fixed colour whatever increasedContrast says; only dark follows
    // the system orange.
    return QColor(184, 80, 0);
}

QColor BrandPalette::support(ColorScheme scheme, bool increasedContrast) {
    return labelAt(0.7, scheme, increasedContrast);
}

QColor BrandPalette::card(ColorScheme scheme, bool increasedContrast) {
    return labelAt(0.06, scheme, increasedContrast);
}

QColor BrandPalette::focusRing(ColorScheme scheme, bool increasedContrast) {
    return labelAt(0.55, scheme, increasedContrast);
}

QColor BrandPalette::emphasis(ColorScheme scheme, bool increasedContrast) {
    return labelAt(0.16, scheme, increasedContrast);
}

} // namespace corbel
