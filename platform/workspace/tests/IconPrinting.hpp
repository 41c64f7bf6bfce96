/*
 * Formats values for gtest failure messages: rectangles as WxH+X+Y, sizes as WxH, and icon choices
 * as source name then detail.
 */
#pragma once
// How the icon tests' values read in a failure message.

#include <QRect>
#include <QSize>

#include <ostream>

#include "platform/workspace/ApplicationIcon.hpp"

inline void PrintTo(const QRect& rect, std::ostream* out) {
    *out << rect.width() << "x" << rect.height() << "+" << rect.x() << "+" << rect.y();
}
inline void PrintTo(const QSize& size, std::ostream* out) {
    *out << size.width() << "x" << size.height();
}

namespace platform {

inline void PrintTo(const IconChoice& choice, std::ostream* out) {
    // Indexed by the source's integer value, so this order must match IconChoice::Source's
    // enumerators.
    const char* sources[] = {"file", "theme", "generic"};
    *out << sources[static_cast<int>(choice.source)] << " " << choice.detail.toStdString();
}

} // namespace platform
