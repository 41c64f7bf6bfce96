#pragma once
// What an XEmbed system tray says of the colours its icons should take: the tray manager's
// _NET_SYSTEM_TRAY_COLORS, four colours for normal, error, warning and success icons. Trays that
// draw a background of their own (Xfce's, GNOME's) state it so that icons show on it; most others
// state nothing.

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

struct TrayColor {
    std::uint16_t red = 0; // each 0 to 65535
    std::uint16_t green = 0;
    std::uint16_t blue = 0;

    bool operator==(const TrayColor&) const = default;
};

struct SystemTrayColors {
    TrayColor normal;
    TrayColor error;
    TrayColor warning;
    TrayColor success;

    bool operator==(const SystemTrayColors&) const = default;
};

// The colours that the tray manager of the display's default screen states (the owner of
// _NET_SYSTEM_TRAY_S<screen>); none when no tray runs, it states none, or the display does not
// answer within a second. Opens a connection of its own for the read. Any thread.
std::optional<SystemTrayColors> systemTrayColors(const std::string& display);

} // namespace platform
