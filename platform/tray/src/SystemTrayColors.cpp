#include "platform/tray/SystemTrayColors.hpp"

#include "platform/x11/Properties.hpp"
#include "platform/x11/XcbConnection.hpp"

#include <array>
#include <chrono>
#include <memory>
#include <vector>

namespace platform {

namespace {

using x11::XcbConnection;
using x11::XcbFailure;

TrayColor colorAt(const std::vector<std::uint32_t>& values, std::size_t index) {
    // The property holds 16-bit components in 32-bit cardinals.
    const auto component = [&](std::size_t at) { return static_cast<std::uint16_t>(values[at] & 0xffff); };
    return {component(3 * index), component(3 * index + 1), component(3 * index + 2)};
}

} // namespace

std::optional<SystemTrayColors> systemTrayColors(const std::string& display) {
    const x11::Deadline deadline = x11::Clock::now() + std::chrono::seconds(1);
    try {
        const std::unique_ptr<XcbConnection> connection = XcbConnection::open(display, deadline);
        const xcb_atom_t selection =
            connection->atom("_NET_SYSTEM_TRAY_S" + std::to_string(connection->screenNumber()), deadline);
        // A property no client has named cannot be set on any window.
        const xcb_atom_t colors = connection->atom("_NET_SYSTEM_TRAY_COLORS", deadline, /*onlyIfExists=*/true);
        if (colors == XCB_NONE) {
            return std::nullopt;
        }
        const xcb_window_t manager =
            connection
                ->pending<xcb_get_selection_owner_reply_t>(
                    xcb_get_selection_owner(connection->raw(), selection).sequence)
                .get(deadline)
                ->owner;
        if (manager == XCB_NONE) {
            return std::nullopt;
        }
        const std::vector<std::uint32_t> values =
            x11::valuesOf(x11::requestProperty(*connection, manager, colors, XCB_ATOM_CARDINAL, 12).get(deadline),
                          XCB_ATOM_CARDINAL);
        if (values.size() != 12) {
            return std::nullopt;
        }
        return SystemTrayColors{colorAt(values, 0), colorAt(values, 1), colorAt(values, 2), colorAt(values, 3)};
    } catch (const XcbFailure&) {
        // The manager left between the two reads, or the display went away: the tray says nothing.
        return std::nullopt;
    }
}

} // namespace platform
