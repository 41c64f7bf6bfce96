// The colours a real XEmbed tray (trayer) on a private display states: none until its manager
// window carries _NET_SYSTEM_TRAY_COLORS, then the four colours; none without a tray.

#include "platform/testing/ChildProcess.hpp"
#include "platform/testing/X11TestWorld.hpp"
#include "platform/tray/SystemTrayColors.hpp"
#include "platform/x11/XcbConnection.hpp"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <memory>
#include <string>

namespace platform {
namespace {

class SystemTrayColorsTest : public ::testing::Test {
protected:
    xcb_atom_t atom(const std::string& name) { return world.connection().atom(name, world.soon()); }

    void setColors(xcb_window_t window, const std::array<std::uint32_t, 12>& values, std::uint8_t format = 32) {
        x11::XcbConnection& c = world.connection();
        c.check(xcb_change_property_checked(c.raw(), XCB_PROP_MODE_REPLACE, window, atom("_NET_SYSTEM_TRAY_COLORS"),
                                            XCB_ATOM_CARDINAL, format,
                                            format == 32 ? 12 : 8, values.data()),
                world.soon());
    }

    testing::X11TestWorld world;
};

TEST_F(SystemTrayColorsTest, ATrayStatesItsColoursOnItsManagerWindow) {
    EXPECT_EQ(systemTrayColors(world.display()), std::nullopt) << "no tray";

    const std::filesystem::path home = std::filesystem::temp_directory_path() / "tray-colours-home";
    testing::ChildProcess::Options options;
    options.environment = {{"DISPLAY", world.display()}, {"HOME", home.string()}};
    options.quiet = true;
    testing::ChildProcess trayer({"trayer", "--edge", "bottom", "--height", "24"}, options);
    ASSERT_TRUE(world.waitUntil([&] { return world.selectionOwned("_NET_SYSTEM_TRAY_S0"); }));
    const xcb_window_t manager = *world.selectionOwner("_NET_SYSTEM_TRAY_S0");
    EXPECT_EQ(systemTrayColors(world.display()), std::nullopt) << "trayer states none of its own";

    // What a tray with a dark panel states: light icons, red, orange and green for the rest.
    setColors(manager, {0xeeee, 0xeeee, 0xecec, 0xffff, 0x5555, 0x5555, 0xffff, 0xaaaa, 0, 0x5555, 0xdddd, 0x5555});
    EXPECT_EQ(systemTrayColors(world.display()),
              (SystemTrayColors{{0xeeee, 0xeeee, 0xecec}, {0xffff, 0x5555, 0x5555}, {0xffff, 0xaaaa, 0},
                                {0x5555, 0xdddd, 0x5555}}));

    // A property of another shape says nothing.
    setColors(manager, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 8);
    EXPECT_EQ(systemTrayColors(world.display()), std::nullopt);
}

TEST(SystemTrayColors, NoDisplayGivesNone) {
    EXPECT_EQ(systemTrayColors(":987654"), std::nullopt);
}

} // namespace
} // namespace platform
