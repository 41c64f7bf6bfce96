/*
 * Builds the brand once, on first call, from the name, two colors and the offline connection case,
 * and returns that same instance to every caller.
 */
#include "tidewright/presentation/TidewrightBrand.hpp"

namespace tidewright {

const corbel::CorbelBrand& tidewrightBrand() {
    static const corbel::CorbelBrand brand(QStringLiteral("Tidewright"), QColor(36, 92, 242),
                                           corbel::CorbelBrand::Connection::offline, QColor(107, 152, 255),
                                           std::nullopt);
    return brand;
}

} // namespace tidewright
