// The panel, the preferences and the welcome in windows that take the application palette, as the
// program's windows do: when the desktop's scheme changes under them, each draws as the same view
// built in the new scheme, its background gradient included.

#include "ViewsTesting.hpp"
#include "corbel/ui/BrandBackground.hpp"
#include "corbel/ui/QtWorkarounds.hpp"
#include "corbel/ui/testing/GoldenImages.hpp"
#include "corbel/ui/testing/KitTestApplication.hpp"
#include "tidewright/presentation/TidewrightBrand.hpp"
#include "tidewright/views/TidewrightPanel.hpp"
#include "tidewright/views/TidewrightPreferences.hpp"
#include "tidewright/views/TidewrightSnapshot.hpp"
#include "tidewright/views/TidewrightWelcome.hpp"

#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace tidewright {
namespace {

using corbel::ColorScheme;

// One of the three, over the fixture with notices and warnings.
struct Screen {
    // Names the screen in the trace of a failing check.
    const char* name;
    // Width in pixels at which the screen is rendered; the height follows from it.
    int width;
    // Builds the view as a child of the given host. It runs once per window, so each window holds
    // a view of its own.
    std::function<QWidget*(QWidget& host)> make;
};

// The panel and the preferences use the conflicts fixture. The welcome is built with permission
// granted and not asked, so its shortcut list is shown.
const Screen screens[] = {
    {"panel", 368,
     [](QWidget& host) -> QWidget* {
         const SnapshotFixture fixture = snapshotFixture(SnapshotState::conflicts);
         return new TidewrightPanel({fixture.isEnabled, fixture.decision, fixture.issues}, {}, nullptr,
                                    &host);
     }},
    {"preferences", 560,
     [](QWidget& host) -> QWidget* {
         const SnapshotFixture fixture = snapshotFixture(SnapshotState::conflicts);
         TidewrightPreferencesProps props;
         props.rules = {testing::rule("org.example.Editor", QStringLiteral("Editor"), OpeningAction::maximize,
                                      testing::letterIcon(QColor(200, 80, 40), QLatin1Char('E')))};
         props.permissions = WindowPermissions{fixture.permission};
         props.decision = fixture.decision;
         props.issues = fixture.issues;
         return new TidewrightPreferences(std::move(props), {}, &host);
     }},
    {"welcome", 560,
     [](QWidget& host) -> QWidget* {
         return new TidewrightWelcome({.permissions = WindowPermissions{PermissionState::granted}}, {}, false,
                                      &host);
     }},
};

// A window with no palette of its own, as the program shows the view.
std::unique_ptr<QWidget> windowWith(const Screen& screen) {
    // Auto-fill makes the window paint its palette's background, so the render includes it. The
    // English locale keeps the texts the same for every window.
    auto window = std::make_unique<QWidget>();
    window->setAutoFillBackground(true);
    window->setLocale(testing::english);
    auto* column = new QVBoxLayout(window.get());
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(screen.make(*window));
    return window;
}

QImage render(QWidget& window, int width) {
    // The height is asked for this width when the window supports it, so wrapping text is shown in
    // full.
    const int height = window.hasHeightForWidth() ? window.heightForWidth(width) : window.sizeHint().height();
    return corbel::testing::renderOffscreen(window, QSize(width, height));
}

void desktopStates(std::optional<ColorScheme> scheme) {
    // The scheme goes to corbel::followDesktopScheme along with the brand; TearDown passes
    // nullopt.
    corbel::followDesktopScheme(scheme, tidewrightBrand());
}

class LiveSchemeTest : public ::testing::Test {
protected:
    // Resets the desktop scheme and the kit appearance to light, so later tests start from the
    // same state.
    void TearDown() override {
        desktopStates(std::nullopt);
        corbel::testing::applyKitAppearance(ColorScheme::light);
    }
};

// For each screen and each direction: build in the old scheme, switch, render the same window
// again, and compare it with a window built anew in the new scheme.
TEST_F(LiveSchemeTest, AViewSwitchedByTheDesktopDrawsAsOneBuiltInTheNewScheme) {
    for (const Screen& screen : screens) {
        for (const ColorScheme from : {ColorScheme::light, ColorScheme::dark}) {
            const ColorScheme to = from == ColorScheme::light ? ColorScheme::dark : ColorScheme::light;
            SCOPED_TRACE(std::string(screen.name) + " to " + testing::schemeName(to));
            desktopStates(from);
            const std::unique_ptr<QWidget> live = windowWith(screen);
            const QImage before = render(*live, screen.width);

            desktopStates(to);
            const QImage switched = render(*live, screen.width);
            // Built after the switch, so it is in the new scheme from the start.
            const QImage built = render(*windowWith(screen), screen.width);
            EXPECT_NE(switched, before) << "the switch shows";
            // Compares the two images for exact equality, not within a tolerance.
            EXPECT_TRUE(switched == built) << "draws as the view built in the new scheme";
            // The background's first stop, in its top-left corner.
            const QColor brand = tidewrightBrand().color();
            // The expected corner colour is the background recipe's first stop for the brand
            // colour in the new scheme. The 0.01 tolerance covers rounding to 8-bit channels.
            const corbel::ColorTriple corner = corbel::BrandBackgroundRecipe::stops(
                {brand.redF(), brand.greenF(), brand.blueF()}, to == ColorScheme::dark)[0];
            const QColor drawn = switched.pixelColor(0, 0);
            EXPECT_NEAR(drawn.redF(), corner.red, 0.01);
            EXPECT_NEAR(drawn.greenF(), corner.green, 0.01);
            EXPECT_NEAR(drawn.blueF(), corner.blue, 0.01);
        }
    }
}

} // namespace
} // namespace tidewright
