/*
 * Turns the measured heights of the step part and the footer into the fixed window size.
 * measured() reports only when their sum changes, and appeared() reports the stored heights on
 * demand.
 */
#include "corbel/ui/WelcomeStepsSizing.hpp"

namespace corbel {

std::optional<QSizeF> WelcomeStepsSizing::windowSize(double stepHeight, double footerHeight) {
    if (!(stepHeight > 0) || !(footerHeight > 0)) {
        return std::nullopt;
    }
    return QSizeF(width, stepHeight + chromeMargins + partGap + footerHeight);
}

std::optional<QSizeF> WelcomeStepsSizing::measured(double stepHeight, double footerHeight) {
    const double before = stepHeight_ + footerHeight_;
    stepHeight_ = stepHeight;
    footerHeight_ = footerHeight;
    // Sums are compared, not parts: 300+120 followed by 320+100 both total 420, so nothing is
    // reported, though both new heights are stored.
    if (stepHeight + footerHeight == before) {
        return std::nullopt;
    }
    return windowSize(stepHeight, footerHeight);
}

std::optional<QSizeF> WelcomeStepsSizing::appeared() const {
    return windowSize(stepHeight_, footerHeight_);
}

} // namespace corbel
