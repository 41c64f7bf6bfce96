// The tray's label, panel host and status item over the app model's fakes: what the label shows
// for each decision, the panel host's hooks (dismiss first, then only while running; the switch
// always reaches the repository), its props following the model, the icon's colours, where the panel
// goes, and the popup's ways of closing.

#include <QApplication>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AppHarness.hpp"
#include "FakeDesktop.hpp"
#include "corbel/ui/CorbelBrand.hpp"
#include "corbel/ui/KitButton.hpp"
#include "corbel/ui/KitColors.hpp"
#include "corbel/ui/KitSwitch.hpp"
#include "corbel/ui/NoticeCard.hpp"
#include "corbel/ui/QtWorkarounds.hpp"
#include "corbel/ui/testing/Descendants.hpp"
#include "corbel/ui/testing/GoldenImages.hpp"
#include "tidewright/app/TidewrightPanelHost.hpp"
#include "tidewright/app/TidewrightStatusItem.hpp"
#include "tidewright/app/TidewrightStatusLabel.hpp"
#include "tidewright/presentation/TidewrightCopy.hpp"

// Stands in for Qt's window of an icon that an XEmbed tray embeds, which the status item knows by
// its class; the offscreen platform has no tray to make one.
class QSystemTrayIconSys final : public QWidget {
    Q_OBJECT

public:
    QSystemTrayIconSys() = default;
};

namespace tidewright {
namespace {

using namespace fakes;
using Log = std::vector<std::string>;

// Every shortcut in allFixedShortcuts, copied into a set; the cases below take shortcuts away from
// it with without().
const ShortcutSet allSix(allFixedShortcuts.begin(), allFixedShortcuts.end());

// Works on a copy of allSix, so each call starts from the full set and leaves allSix itself
// unchanged for the next table row.
ShortcutSet without(FixedShortcut shortcut) {
    ShortcutSet set = allSix;
    set.erase(shortcut);
    return set;
}

// A harness whose model is already running: the preference switch is on and permissions are
// granted at start. Its log is then emptied, so each test sees only the calls its own steps make.
struct RunningHarness : Harness {
    RunningHarness() : Harness(switchSummary(true)) {
        startWith(PermissionState::granted);
        log.clear();
    }
};

// The props are a pure function of a decision and a locale, so each row builds an AppDecision by
// hand. The third set marks which shortcut is taken: with d only left out of the second set the
// word is registering, and with d also named in the third set it is attention.
TEST(TidewrightStatusLabel, ShowsTheIndicatorsSymbolAndTheStatusWord) {
    const struct {
        const char* name;
        AppDecision decision;
        const char* symbol;
        TidewrightCopy status;
    } cases[] = {
        {"running, all registered", {FunctioningState::running(), allSix, allSix, {}, true},
         "rectangle.split.2x1.fill", TidewrightCopy::ready},
        {"running, one pending", {FunctioningState::running(), allSix, without(FixedShortcut::d), {}, true},
         "exclamationmark.triangle.fill", TidewrightCopy::registering},
        {"running, one taken",
         {FunctioningState::running(), allSix, without(FixedShortcut::d), {FixedShortcut::d}, true},
         "exclamationmark.triangle.fill", TidewrightCopy::attention},
        {"off", {FunctioningState::off(), {}, {}, {}, false}, "rectangle.split.2x1", TidewrightCopy::off},
        {"needs permissions",
         {FunctioningState::needsPermissions({PermissionState::denied}), {}, {}, {}, false},
         "exclamationmark.triangle.fill", TidewrightCopy::attention},
        {"needs preferences", {FunctioningState::needsPreferences(), {}, {}, {}, false},
         "exclamationmark.triangle.fill", TidewrightCopy::attention},
    };
    // A fixed English locale, so the expected statusText comes from the same localizedCopy lookup
    // whatever locale the machine running the tests uses.
    const QLocale english(QLocale::English);
    for (const auto& c : cases) {
        const TidewrightStatusLabelProps props = TidewrightStatusLabel::props(c.decision, english);
        EXPECT_EQ(props.symbol, QString::fromLatin1(c.symbol)) << c.name;
        EXPECT_EQ(props.status, c.status) << c.name;
        EXPECT_EQ(props.statusText, localizedCopy(c.status, english)) << c.name;
        EXPECT_EQ(props.title, QStringLiteral("Tidewright")) << c.name;
    }
}

// The label reports through onChange only when its props differ from the last ones it reported; a
// reconcile that reaches the same decision stays silent.
TEST(TidewrightStatusLabel, FollowsTheModelsDecisionAndReportsOnlyChanges) {
    RunningHarness h;
    TidewrightStatusLabel label(h.model);
    std::vector<TidewrightStatusLabelProps> reported;
    label.onChange = [&](const TidewrightStatusLabelProps& props) { reported.push_back(props); };
    // Read straight from the model at construction, before any change is observed.
    EXPECT_EQ(label.props().status, TidewrightCopy::ready);

    h.preferences->change(switchSummary(true)); // a reconcile that decides the same
    EXPECT_TRUE(reported.empty());

    h.preferences->change(switchSummary(false));
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0].status, TidewrightCopy::off);
    EXPECT_EQ(label.props().symbol, QStringLiteral("rectangle.split.2x1"));

    // Two changes, two reports: switching back on reports ready at index 1, then the denial
    // reports attention at index 2, which is why the count jumps from 1 to 3.
    h.preferences->change(switchSummary(true));
    h.permissions->complete(PermissionState::denied);
    ASSERT_EQ(reported.size(), 3u);
    EXPECT_EQ(reported[2].status, TidewrightCopy::attention);
    EXPECT_EQ(reported[2].symbol, QStringLiteral("exclamationmark.triangle.fill"));
}

// Each hook is pressed twice, on a running and on a stopped model. A stopped model records only
// the dismiss. The last part builds the hooks over a weak_ptr, drops the model, and checks that
// pressing still dismisses.
TEST(TidewrightPanelHost, EachHookDismissesFirstThenActsOnlyWhileRunning) {
    const struct {
        const char* name;
        std::function<void(const TidewrightPanelActions&)> press;
        Log running;
        std::size_t preferencesShown; // while running
        std::size_t welcomesShown;    // while running
        // Compared against model->shortcutHelpRequests(), so it has the same signed type as that
        // count.
        std::int64_t shortcutHelp;    // while running: the shortcuts group brought into view
    } cases[] = {
        {"preferences", [](const auto& a) { a.showPreferences(); }, {"dismiss"}, 1, 0, 0},
        {"shortcut help", [](const auto& a) { a.showShortcutHelp(); }, {"dismiss"}, 1, 0, 1},
        {"getting started", [](const auto& a) { a.showWelcome(); }, {"dismiss"}, 0, 1, 0},
        {"System Settings", [](const auto& a) { a.openSystemSettings(); }, {"dismiss", "settings.open"}, 0, 0, 0},
    };
    for (const auto& c : cases) {
        for (const bool running : {true, false}) {
            // A fresh harness for every pass, so counts from the running pass cannot leak into the
            // stopped one.
            RunningHarness h;
            if (!running) {
                h.model->stop();
                // Clears the entries logged by stop(), leaving only what the hook itself does.
                h.log.clear();
            }
            // The first start presented the welcome already.
            const std::size_t welcomes = h.presenter->presentedFor.size();
            // The dismiss closure writes into the same log as the fakes, so the order "dismiss"
            // then "settings.open" is checked, not just that both happened.
            c.press(TidewrightPanelHost::actions(h.model, [&] { h.log.push_back("dismiss"); }));
            EXPECT_EQ(h.log, running ? c.running : Log{"dismiss"}) << c.name << (running ? " running" : " stopped");
            EXPECT_EQ(h.presenter->preferencesFor.size(), running ? c.preferencesShown : 0u) << c.name;
            EXPECT_EQ(h.presenter->presentedFor.size() - welcomes, running ? c.welcomesShown : 0u) << c.name;
            EXPECT_EQ(h.model->shortcutHelpRequests(), running ? c.shortcutHelp : 0) << c.name;
        }
        // Once the model is gone the hook still closes the panel, and does nothing else.
        std::weak_ptr<TidewrightAppModel> gone;
        Log dismissed;
        {
            RunningHarness h;
            gone = h.model;
            const TidewrightPanelActions actions =
                TidewrightPanelHost::actions(gone, [&] { dismissed.push_back("dismiss"); });
            // Drops the only strong owner while actions still holds its weak_ptr; the hook must
            // then find the model gone.
            h.model.reset();
            h.log.clear();
            c.press(actions);
            // The harness log stays empty, so nothing reached the fakes; the dismiss lands in the
            // separate list checked after the block.
            EXPECT_EQ(h.log, Log{}) << c.name << " after the model";
        }
        EXPECT_EQ(dismissed, Log{"dismiss"}) << c.name;
    }
}

// The hooks are built with an empty dismiss function, so only the model's reaction is checked: a
// failed open raises the settings issue, and the next successful open clears it.
TEST(TidewrightPanelHost, SystemSettingsRaisesItsIssueOnFailureAndResolvesItOnSuccess) {
    RunningHarness h;
    const TidewrightPanelActions actions = TidewrightPanelHost::actions(h.model, {});
    // opens steers the fake settings opener; false makes the open fail.
    h.settings->opens = false;
    actions.openSystemSettings();
    EXPECT_EQ(h.model->issues(), std::vector<TidewrightIssue>{TidewrightIssue::settings});
    h.settings->opens = true;
    actions.openSystemSettings();
    EXPECT_TRUE(h.model->issues().empty());
}

// Unlike the other hooks, setEnabled logs no "dismiss" and reaches the preferences repository even
// when the model is stopped: both applies appear in order, in both passes.
TEST(TidewrightPanelHost, TheSwitchReachesTheRepositoryWithoutClosingThePanelEvenWhenStopped) {
    for (const bool running : {true, false}) {
        RunningHarness h;
        if (!running) {
            h.model->stop();
            h.log.clear();
        }
        const TidewrightPanelActions actions = TidewrightPanelHost::actions(h.model, [&] { h.log.push_back("dismiss"); });
        actions.setEnabled(false);
        actions.setEnabled(true);
        EXPECT_EQ(h.log, (Log{"preferences.apply(enabled false)", "preferences.apply(enabled true)"}))
            << (running ? "running" : "stopped");
    }
}

// Builds a real panel host with no dismiss callback and no parent. It checks that the view's props
// match the static props() computed from the model, and that they follow preference and issue
// changes.
TEST(TidewrightPanelHost, ThePropsFollowTheObservedValuesAndTheSwitchIsThePanels) {
    RunningHarness h;
    TidewrightPanelHost host(h.model, {}, nullptr);
    // Re-read on each call, so every check sees the view's props at that moment rather than a copy
    // taken at start.
    const auto shown = [&] { return host.view().props(); };
    EXPECT_EQ(shown(), TidewrightPanelHost::props(*h.model));
    EXPECT_TRUE(shown().isEnabled);
    EXPECT_EQ(shown().decision.state, FunctioningState::running());

    h.preferences->change(switchSummary(false));
    EXPECT_FALSE(shown().isEnabled);
    EXPECT_EQ(shown().decision.state, FunctioningState::off());

    h.model->raiseIssue(TidewrightIssue::login);
    EXPECT_EQ(shown().issues, std::vector<TidewrightIssue>{TidewrightIssue::login});

    // Cleared so the click's apply is the only entry left.
    h.log.clear();
    const std::vector<corbel::KitSwitch*> switches = corbel::testing::descendantsOf<corbel::KitSwitch>(host);
    ASSERT_EQ(switches.size(), 1u);
    // The host gets a real size and is drawn once before the click. Without it the switch may have
    // no geometry, and mouseClick, which aims at the widget's centre, would miss it.
    host.resize(368, host.heightForWidth(368));
    corbel::testing::renderOffscreen(host, host.size());
    QTest::mouseClick(switches[0], Qt::LeftButton);
    // The switch was turned off above, so the click asks for enabled true.
    EXPECT_EQ(h.log, Log{"preferences.apply(enabled true)"});
}

// A preferences file moved aside at the start: the icon calls for attention and the panel names the
// copy until the user dismisses its notice, which leaves the panel open.
TEST(TidewrightPanelHost, TheFileMovedAsideCallsForAttentionUntilItsNoticeIsDismissed) {
    // The directory part contains '&', '<' and '>', so the later contains() check shows the notice
    // quotes the folder exactly as written.
    const platform::SetAsideFile file{
        .copy = "/home/Q&A <x>/.config/tidewright/standard.json.damaged-20261213T101010Z",
        .reason = platform::SetAsideFile::Reason::notTheFormat};
    // The last argument hands the harness the moved-aside file that the model reports at start.
    Harness h(switchSummary(true), false, nullptr, nullptr, file);
    h.startWith(PermissionState::granted);
    TidewrightStatusLabel label(h.model, QLocale(QLocale::English));
    std::vector<TidewrightStatusLabelProps> reported;
    label.onChange = [&](const TidewrightStatusLabelProps& props) { reported.push_back(props); };
    // The shortcuts work, yet the label below shows the warning symbol: the moved-aside file alone
    // calls for attention.
    EXPECT_EQ(h.model->decision().operatingIndicator(), OperatingIndicator::working) << "the keys work";
    EXPECT_EQ(label.props().symbol, QStringLiteral("exclamationmark.triangle.fill"));
    EXPECT_EQ(label.props().status, TidewrightCopy::attention);

    Log closed;
    TidewrightPanelHost host(h.model, [&] { closed.push_back("dismiss"); }, nullptr);
    // The props split the copy's path into its file name and its folder.
    EXPECT_EQ(host.view().props().setAside,
              (TidewrightSetAside{QStringLiteral("standard.json.damaged-20261213T101010Z"),
                                  QStringLiteral("/home/Q&A <x>/.config/tidewright"), false}));
    // Laid out and drawn first, so the notice card and its button exist as children and the button
    // has a size to click.
    host.resize(368, host.heightForWidth(368));
    corbel::testing::renderOffscreen(host, host.size());
    const std::vector<corbel::NoticeCard*> cards = corbel::testing::descendantsOf<corbel::NoticeCard>(host);
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_TRUE(cards[0]->props().message.contains(QStringLiteral("/home/Q&A <x>/.config/tidewright")))
        << cards[0]->props().message.toStdString();
    const std::vector<corbel::KitButton*> buttons =
        corbel::testing::descendantsOf<corbel::KitButton>(*cards[0]);
    ASSERT_EQ(buttons.size(), 1u);
    QTest::mouseClick(buttons[0], Qt::LeftButton);
    // Runs posted events before checking; the card's removal may only take effect once they are
    // handled.
    QCoreApplication::processEvents();

    EXPECT_TRUE(h.model->issues().empty());
    EXPECT_TRUE(corbel::testing::descendantsOf<corbel::NoticeCard>(host).empty()) << "the card goes";
    EXPECT_TRUE(closed.empty()) << "the panel stays open";
    // The only report is the return to ready once the notice is gone, so the dismissal produced
    // exactly one change.
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0].symbol, QStringLiteral("rectangle.split.2x1.fill"));
    EXPECT_EQ(reported[0].status, TidewrightCopy::ready);
}

// The colour of the most opaque pixel: the symbol's own.
QColor strokeColor(const QImage& image) {
    // Starts fully transparent and replaces it only on strictly greater alpha. On ties the first
    // pixel in row order wins, and an icon with no opaque pixel returns transparent.
    QColor best(Qt::transparent);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() > best.alpha()) {
                best = pixel;
            }
        }
    }
    return best;
}

// WCAG's contrast ratio of two opaque colours.
double contrast(const QColor& a, const QColor& b) {
    // relativeLuminance yields values from 0 to 1, so the ratio runs from 1 (equal colours) up to
    // 21: black against white gives (1 + 0.05) / (0 + 0.05) = 21.
    const double la = corbel::relativeLuminance(a);
    const double lb = corbel::relativeLuminance(b);
    // The brighter luminance always goes on top, so the order of the arguments does not matter.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The icon laid over a tray's background, as the tray shows it.
QImage onBackground(const QIcon& icon, const QColor& background) {
    // RGB32 has no alpha, so after the fill every pixel is opaque and contrast() gets the opaque
    // colours it expects.
    QImage image(22, 22, QImage::Format_RGB32);
    image.fill(background);
    QPainter painter(&image);
    painter.drawPixmap(0, 0, icon.pixmap(QSize(22, 22)));
    return image;
}

// The share of the icon's pixels that stand out from the background by at least 4.5:1.
double standingOut(const QImage& image, const QColor& background) {
    // Counts pixels of the whole 22x22 image, including plain background ones. Those match the
    // background, score a ratio of 1 and never count.
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            count += contrast(image.pixelColor(x, y), background) >= 4.5 ? 1 : 0;
        }
    }
    // With 22x22 = 484 pixels, the 0.08 threshold below needs more than about 38 pixels at 4.5:1
    // or better, and the 0.01 bound allows fewer than 5.
    return static_cast<double>(count) / (image.width() * image.height());
}

TEST(TidewrightStatusItem, TheIconShowsOnDarkAndLightTraysWhenNothingSaysWhatIsBehindIt) {
    // No colour from a tray, so statusIcon must draw its own edged icon.
    const std::optional<QColor> none;
    for (const char* symbol : {"rectangle.split.2x1.fill", "rectangle.split.2x1", "exclamationmark.triangle.fill"}) {
        const QIcon icon = TidewrightStatusItem::statusIcon(QString::fromLatin1(symbol), none);
        for (const QSize size : {QSize(16, 16), QSize(22, 22), QSize(48, 48)}) {
            // The icon must offer each common tray size rather than rely on scaling.
            EXPECT_TRUE(icon.availableSizes().contains(size)) << size.width();
        }
        // Two dark and two light backgrounds; the same icon must stand out on all four.
        for (const QColor background : {QColor(Qt::black), QColor(0x22, 0x22, 0x22), QColor(Qt::white),
                                         QColor(0xd6, 0xd6, 0xd6)}) {
            EXPECT_GT(standingOut(onBackground(icon, background), background), 0.08)
                << symbol << " on " << background.name().toStdString();
        }
    }
    // Before, the icon took the light scheme's label colour, whatever the tray: black on black.
    const QIcon black = TidewrightStatusItem::statusIcon(QStringLiteral("rectangle.split.2x1.fill"),
                                                         corbel::systemColor(corbel::SystemColor::label,
                                                                             corbel::ColorScheme::light));
    // Contrasting case: an icon drawn in the light scheme's label colour all but vanishes on
    // black, fewer than 1% of pixels at 4.5:1.
    EXPECT_LT(standingOut(onBackground(black, Qt::black), Qt::black), 0.01);
}

// Only a tray knows what lies behind the icon: without its colours the edged icon shows on dark and
// light panels alike, whatever scheme the desktop prefers for its windows.
TEST(TidewrightStatusItem, TheIconTakesTheColourTheTrayStatesElseItIsEdged) {
    // Each SystemTrayColors holds four colours with 16-bit channels. The cases expect iconColor to
    // take the first one and keep each channel's high byte: 0xeeee becomes 0xee, 0x1111 becomes
    // 0x11.
    const platform::SystemTrayColors light{{0xeeee, 0xeeee, 0xeeee}, {0xffff, 0, 0}, {0xffff, 0x8888, 0}, {0, 0xffff, 0}};
    const platform::SystemTrayColors dark{
        {0x1111, 0x2222, 0x3333}, {0xffff, 0, 0}, {0xffff, 0x8888, 0}, {0, 0xffff, 0}};
    const struct {
        const char* name;
        std::optional<platform::SystemTrayColors> tray;
        std::optional<QColor> color;
    } cases[] = {
        {"a tray's light normal colour", light, QColor(0xee, 0xee, 0xee)},
        {"a tray's dark normal colour", dark, QColor(0x11, 0x22, 0x33)},
        {"nothing said: the edged icon", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        // Returns nullopt when no tray colours are given; statusIcon then draws the edged icon, as
        // in the third row.
        const std::optional<QColor> color = TidewrightStatusItem::iconColor(c.tray);
        ASSERT_EQ(color.has_value(), c.color.has_value()) << c.name;
        if (color) {
            EXPECT_EQ(color->rgb(), c.color->rgb()) << c.name;
            // Drawn in exactly that colour.
            const QImage image = TidewrightStatusItem::statusIcon(QStringLiteral("rectangle.split.2x1.fill"), color)
                                     .pixmap(QSize(22, 22))
                                     .toImage();
            // The most opaque pixel is taken as the stroke, and its colour must match the tray's
            // colour exactly, with no tint or blend.
            EXPECT_EQ(strokeColor(image).rgb(), color->rgb()) << c.name;
        }
    }
}

// Rows for panelOrigin with a 368x500 panel. Under an icon at x 1000, width 24, the panel is
// centred on x 1012, so its left is 1012 - 184 = 828, and it starts 4 below the icon at y 28. Near
// the right edge 1908 - 184 + 368 would pass 1920, so x is held at 1920 - 368 = 1552. With no icon
// the pointer counts as one pixel: 300 + 1 + 4 = 305. Where 500 more does not fit below, the panel
// goes above: 1000 - 4 - 500 = 496.
TEST(TidewrightStatusItem, ThePanelGoesBesideTheIconOrAtThePointerAndStaysOnTheScreen) {
    const QRect screen(0, 0, 1920, 1080);
    const QSize panel(368, 500);
    const struct {
        const char* name;
        QRect icon;
        QPoint pointer;
        QRect available;
        QPoint origin;
    } cases[] = {
        {"icon in a top bar: centred below it", {1000, 0, 24, 24}, {5, 5}, screen, {1012 - 184, 24 + 4}},
        {"icon in the top-right corner: kept inside", {1896, 0, 24, 24}, {5, 5}, screen, {1920 - 368, 28}},
        {"icon in a bottom bar: above it", {500, 1056, 24, 24}, {5, 5}, screen, {512 - 184, 1056 - 4 - 500}},
        {"icon in the bottom-left corner: kept inside", {0, 1056, 24, 24}, {5, 5}, screen, {0, 552}},
        {"no icon geometry: at the pointer", {}, {700, 300}, screen, {700 - 184, 300 + 1 + 4}},
        {"no icon, pointer low on the screen: above it", {}, {700, 1000}, screen, {700 - 184, 1000 - 4 - 500}},
        {"second screen", {2500, 0, 22, 22}, {5, 5}, {1920, 0, 1600, 900}, {2511 - 184, 26}},
        {"a screen smaller than the panel: its top-left corner", {}, {100, 100}, {0, 0, 300, 400}, {0, 0}},
    };
    for (const auto& c : cases) {
        // A pure function of the icon rectangle, pointer, panel size and available area, so no
        // windows are needed.
        EXPECT_EQ(TidewrightStatusItem::panelOrigin(c.icon, c.pointer, panel, c.available), c.origin) << c.name;
    }
}

// Qt's rounding of a frame in its units to device pixels: the position from the screen's corner
// and the size, each to the nearest pixel.
QRect inDevicePixels(const QRect& frame, const PanelScreen& screen) {
    // Scaling is taken from the screen's corner, not from (0, 0), so a second screen's offset is
    // kept as it is. QPoint and QSize times a qreal each round to the nearest integer.
    const QPoint corner = screen.corner;
    return {corner + (frame.topLeft() - corner) * screen.ratio, frame.size() * screen.ratio};
}

// Rows for panelFrame with content 368 wide and a 10-unit scroll bar. Content taller than the
// usable area is capped to its height, and the bar widens the frame to 378. At 1.5 the pushed
// frame lands one unit short of Qt's rounded-up edge. At x 1339 the right edge would reach device
// pixel 2009 + 552 - 1 = 2560, one past 2559, so 1338 is expected. At y 450 the bottom would reach
// 675 + 926 - 1 = 1600, so 449. In the halves case a height of 1045 would round 1567.5 to 1568 and
// end at pixel 1599, past the last usable pixel 1598, so 1044.
TEST(TidewrightStatusItem, ThePanelLiesWhollyOnTheUsableAreaInDevicePixelsScrollingWhereTaller) {
    // 1920x1080 at 2 and at 1.25 and 2560x1600 at 1.5, each with a bar of 30 device pixels along its
    // bottom where the tray is; the scroll bar 10 units wide.
    const PanelScreen atTwo{{0, 0, 960, 525}, {0, 0, 1920, 1050}, {0, 0}, 2};
    const PanelScreen atOneAndAQuarter{{0, 0, 1536, 840}, {0, 0, 1920, 1050}, {0, 0}, 1.25};
    // As Qt rounds the whole screen (1706.67 x 1066.67 units) rather than inward.
    const PanelScreen qtsOwnAtOneAndAHalf{{0, 0, 1707, 1067}, {0, 0, 2560, 1600}, {0, 0}, 1.5};
    // 31 device pixels above and one below: the usable area's top falls on half a device pixel.
    const PanelScreen halvesAtOneAndAHalf{{0, 21, 1706, 1045}, {0, 31, 2560, 1568}, {0, 0}, 1.5};
    const struct {
        const char* name;
        QRect icon;
        QPoint pointer;
        int contentHeight;
        PanelScreen screen;
        QRect frame;
    } cases[] = {
        {"at 2, taller than the screen: capped to the usable height, the bar beside the content",
         {600, 527, 12, 12},
         {5, 5},
         617,
         atTwo,
         {606 - 189, 0, 378, 525}},
        {"at 2, shorter: above the icon at its own size",
         {600, 527, 12, 12},
         {5, 5},
         400,
         atTwo,
         {606 - 184, 527 - 4 - 400, 368, 400}},
        {"at 1.5, Qt's screen rounded up: in a unit from the right edge",
         {1690, 0, 16, 16},
         {5, 5},
         617,
         qtsOwnAtOneAndAHalf,
         {1338, 20, 368, 617}},
        {"at 1.5, at the pointer low on the screen: up a unit from the bottom edge",
         {},
         {800, 500},
         617,
         qtsOwnAtOneAndAHalf,
         {616, 449, 368, 617}},
        {"at 1.5, the whole usable height past both edges' halves: a unit shorter",
         {},
         {800, 500},
         2000,
         halvesAtOneAndAHalf,
         {611, 21, 378, 1044}},
        {"at 1.25, above the icon: its bottom edge at the icon",
         {1000, 842, 18, 18},
         {5, 5},
         740,
         atOneAndAQuarter,
         {825, 842 - 4 - 740, 368, 740}},
        {"at 1.25, shorter: its bottom edge still at the icon",
         {1000, 842, 18, 18},
         {5, 5},
         620,
         atOneAndAQuarter,
         {825, 842 - 4 - 620, 368, 620}},
    };
    for (const auto& c : cases) {
        const QRect frame =
            TidewrightStatusItem::panelFrame(c.icon, c.pointer, QSize(368, c.contentHeight), 10, c.screen);
        // Checked three ways: the exact frame, that it lies inside the usable units, and that its
        // rounded device pixels lie inside the usable pixels. The last check is the one that
        // catches half-pixel overshoot.
        EXPECT_EQ(frame, c.frame) << c.name;
        EXPECT_TRUE(c.screen.usable.contains(frame)) << c.name;
        EXPECT_TRUE(c.screen.usablePixels.contains(inDevicePixels(frame, c.screen)))
            << c.name << ": " << inDevicePixels(frame, c.screen).bottom() << " "
            << inDevicePixels(frame, c.screen).right();
    }
}

// The panel over a fake desktop: a 1920x1080 screen in device pixels with a bar of 30 along its bottom,
// opened at the pointer low on it.
struct PanelOnFakeDesktop : RunningHarness {
    // The usable area stops 30 pixels short of the bottom. At pointer y 1000 a panel opening below
    // would cross 1050, so it opens above.
    PanelOnFakeDesktop() {
        screens->list = {corbel::testing::screen(1, {0, 0, 1920, 1080}, {0, 0, 1920, 1050})};
        pointer->mouse = QPointF(700, 1000);
    }

    // The actual window geometry, so the checks cover what was really applied, not a computed
    // value.
    QRect frame() const { return item.panelWindow()->geometry(); }
    // Lets the panel's layout take a change of its content, and the panel fit it.
    static void settle() {
        // Runs posted events a fixed three rounds. A content change posts a layout request, and
        // the layout in turn can post the panel's resize, so one round may not reach the final
        // frame.
        for (int turn = 0; turn < 3; ++turn) {
            QCoreApplication::sendPostedEvents();
        }
    }

    std::shared_ptr<corbel::testing::FakeScreens> screens = std::make_shared<corbel::testing::FakeScreens>();
    std::shared_ptr<corbel::testing::FakePointer> pointer = std::make_shared<corbel::testing::FakePointer>();
    // Declared after screens and pointer, since members are built in declaration order and the
    // item takes both at construction.
    TidewrightStatusItem item{model, nullptr, {}, {screens, pointer}};
};

// The panel opened above the pointer, so its bottom edge is kept fixed as its content changes
// height, and its centre stays put.
TEST(TidewrightStatusItem, ThePanelKeepsTheEdgeFacingThePointerWhenItsContentGrowsOrShrinks) {
    PanelOnFakeDesktop p;
    p.item.showPanel();
    ASSERT_NE(p.item.panelWindow(), nullptr);
    const QRect opened = p.frame();
    // QRect::bottom() is top + height - 1, hence the + 1 to get the edge just 4 above the pointer.
    EXPECT_EQ(opened.bottom() + 1, 1000 - 4) << "above the pointer, low on the screen";
    // Left is 700 - 184 = 516, and QRect::center() gives 516 + (368 - 1) / 2 = 699, hence 700 - 1.
    EXPECT_EQ(opened.center().x(), 700 - 1);

    p.model->raiseIssue(TidewrightIssue::login);
    p.settle();
    const QRect grown = p.frame();
    EXPECT_GT(grown.height(), opened.height()) << "the notice card came";
    EXPECT_EQ(grown.bottom(), opened.bottom());
    EXPECT_EQ(grown.center().x(), opened.center().x());

    p.model->resolveIssue(TidewrightIssue::login);
    p.settle();
    // Once the issue is resolved the frame returns exactly to its first size and place.
    EXPECT_EQ(p.frame(), opened) << "the card went";
}

TEST(TidewrightStatusItem, APanelTallerThanTheUsableAreaScrollsToItsLastControl) {
    PanelOnFakeDesktop p;
    // A screen whose usable area is only 300 tall, with the pointer below that area; the panel
    // cannot fit in full above it.
    p.screens->list = {corbel::testing::screen(1, {0, 0, 1920, 330}, {0, 0, 1920, 300})};
    p.pointer->mouse = QPointF(700, 310);
    p.item.showPanel();
    p.settle();
    const QRect frame = p.frame();
    const TidewrightPanelHost& host = *p.item.panelHost();
    const int content = host.heightForWidth(368);
    ASSERT_GT(content, 300);
    EXPECT_EQ(frame.y(), 0);
    EXPECT_EQ(frame.height(), 300);
    // The host is the scroll area's widget, which sits inside the viewport, so the scroll area is
    // two parents up.
    const auto* scroller = qobject_cast<QScrollArea*>(host.parentWidget()->parentWidget());
    ASSERT_NE(scroller, nullptr);
    const QScrollBar* bar = scroller->verticalScrollBar();
    EXPECT_TRUE(bar->isVisible());
    // The scroll bar adds to the frame's width rather than taking from the content's 368.
    EXPECT_EQ(frame.width(), 368 + bar->width()) << "nothing cut sideways";
    EXPECT_EQ(host.size(), QSize(368, content));
    // The range covers the whole content height, so the bottom controls can be scrolled into view.
    EXPECT_EQ(bar->maximum(), content - scroller->viewport()->height()) << "the footer within reach";
    EXPECT_EQ(bar->value(), 0) << "opened at its top";

    // Scrolled to the end, then closed and reopened: the scroll position must go back to 0, not be
    // remembered.
    scroller->verticalScrollBar()->setValue(bar->maximum());
    p.item.closePanel();
    p.item.showPanel();
    EXPECT_EQ(bar->value(), 0) << "each opening starts at the top";
}

TEST(TidewrightStatusItem, ActivatingShowsThePanelInAPopupThatItsHooksEscapeAndTheIconClose) {
    RunningHarness h;
    // Built with the default appearance sources; the panel window is created lazily.
    TidewrightStatusItem item(h.model, nullptr);
    item.show();
    EXPECT_EQ(item.trayIcon().toolTip(), QStringLiteral("Tidewright: ") + localizedCopy(TidewrightCopy::ready, QLocale()));
    EXPECT_FALSE(item.trayIcon().icon().isNull());
    ASSERT_EQ(item.panelWindow(), nullptr) << "built on first use";

    // Emits the tray icon's own signal, as a click on a real tray would; the offscreen platform
    // has no tray to click.
    Q_EMIT item.trayIcon().activated(QSystemTrayIcon::Trigger);
    QWidget* popup = item.panelWindow();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->windowType(), Qt::Popup);
    EXPECT_TRUE(popup->windowFlags().testFlag(Qt::FramelessWindowHint));
    // The popup takes the host's size hint, so it is at its natural height here and not capped.
    EXPECT_EQ(popup->size(), item.panelHost()->sizeHint());
    EXPECT_EQ(popup->width(), 368);
    const QRect screen = popup->screen()->availableGeometry();
    EXPECT_GE(popup->x(), screen.left());
    EXPECT_GE(popup->y(), screen.top());
    EXPECT_LE(popup->geometry().right(), screen.right());

    // The panel's own hook closes it before the preferences open.
    item.panelHost()->view().perform(TidewrightPresentationAction::preferences);
    // The host's hook dismisses first, so the popup is already hidden when the preferences
    // presenter records its call.
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(h.presenter->preferencesFor.size(), 1u);

    Q_EMIT item.trayIcon().activated(QSystemTrayIcon::Trigger);
    // The same window pointer comes back: the popup is kept and only shown again, not rebuilt.
    EXPECT_EQ(item.panelWindow(), popup) << "one popup, reused";
    ASSERT_TRUE(popup->isVisible());
    // Escape is one of the popup's ways of closing; closePanel below is the item's own.
    QTest::keyClick(popup, Qt::Key_Escape);
    EXPECT_FALSE(popup->isVisible());

    item.showPanel();
    item.closePanel();
    EXPECT_FALSE(popup->isVisible());
}

// A window of another application takes the focus (a browser that the update card's Download
// started): the popup closes as on a click elsewhere. Leaving an application alone does not.
TEST(TidewrightStatusItem, AnotherApplicationTakingTheFocusClosesThePanel) {
    RunningHarness h;
    TidewrightStatusItem item(h.model, nullptr);
    item.show();
    item.showPanel();
    QWidget* popup = item.panelWindow();
    ASSERT_TRUE(popup->isVisible());

    // Lifecycle events arrive through the fake catalog. Only an activation of another application
    // counts as the focus moving away.
    h.catalog->onLifecycle(ApplicationLifecycle::deactivated(process("org.example.Editor", 7)));
    EXPECT_TRUE(popup->isVisible()) << "nothing took the focus yet";
    h.catalog->onLifecycle(ApplicationLifecycle::launched(process("org.example.Browser", 8)));
    EXPECT_TRUE(popup->isVisible()) << "a launch alone takes no focus";
    h.catalog->onLifecycle(ApplicationLifecycle::activated(process("org.example.Browser", 8)));
    EXPECT_FALSE(popup->isVisible());

    // Closed, it stays closed; opened again, it opens as before.
    h.catalog->onLifecycle(ApplicationLifecycle::activated(process("org.example.Editor", 7)));
    EXPECT_FALSE(popup->isVisible());
    item.showPanel();
    EXPECT_TRUE(popup->isVisible());
}

TEST(TidewrightStatusItem, TellsTheModelWhetherATrayShowsTheIcon) {
    RunningHarness h;
    // The offscreen platform reports no system tray, and with nothing embedding the icon the model
    // is told it is not shown.
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable()) << "the offscreen platform has no tray";
    TidewrightStatusItem item(h.model, nullptr);
    EXPECT_FALSE(h.model->trayShown());
}

TEST(TidewrightStatusItem, TheIconFollowsTheDecision) {
    RunningHarness h;
    TidewrightStatusItem item(h.model, nullptr);
    item.show();
    // Compared pixel for pixel against icons drawn with no tray colour, since nothing states one
    // here.
    const auto shown = [&] { return item.trayIcon().icon().pixmap(QSize(22, 22)).toImage(); };
    const auto drawn = [](const char* symbol) {
        return TidewrightStatusItem::statusIcon(QString::fromLatin1(symbol), std::nullopt)
            .pixmap(QSize(22, 22))
            .toImage();
    };
    // The tool tip carries the status word, as StatusNotifierItem hosts show and read it.
    const auto tip = [](TidewrightCopy word) {
        return QStringLiteral("Tidewright: ") + localizedCopy(word, QLocale());
    };
    EXPECT_EQ(shown(), drawn("rectangle.split.2x1.fill"));
    EXPECT_EQ(item.trayIcon().toolTip(), tip(TidewrightCopy::ready));
    // Turning the switch off changes the icon, the label's status and the tool tip together.
    h.preferences->change(switchSummary(false));
    EXPECT_EQ(shown(), drawn("rectangle.split.2x1"));
    EXPECT_EQ(item.label().props().status, TidewrightCopy::off);
    EXPECT_EQ(item.trayIcon().toolTip(), tip(TidewrightCopy::off));
    h.preferences->change(switchSummary(true));
    // Switched on again, a denied permission leaves the model needing permissions, so all three
    // show attention.
    h.permissions->complete(PermissionState::denied);
    EXPECT_EQ(shown(), drawn("exclamationmark.triangle.fill"));
    EXPECT_EQ(item.trayIcon().toolTip(), tip(TidewrightCopy::attention));
}

// The colour request is made through a TrayAppearanceSources hook the test controls. Each answer
// function is stored in asked, so the test chooses when each answer arrives, or whether it arrives
// at all.
TEST(TidewrightStatusItem, AnEmbeddingTraysColoursComeLaterAndGoWithIt) {
    RunningHarness h;
    std::vector<std::function<void(std::optional<platform::SystemTrayColors>)>> asked;
    TrayAppearanceSources appearance;
    appearance.trayColors = [&](std::function<void(std::optional<platform::SystemTrayColors>)> answer) {
        asked.push_back(std::move(answer));
    };
    // The first, normal colour is a blue whose 16-bit channel 0xa0a0 keeps the high byte 0xa0,
    // matching inBlue below.
    const platform::SystemTrayColors blue{{0, 0, 0xa0a0}, {0xffff, 0, 0}, {0xffff, 0x8888, 0}, {0, 0xffff, 0}};
    // Held in a unique_ptr so it can be destroyed while an answer is still outstanding.
    auto item = std::make_unique<TidewrightStatusItem>(h.model, nullptr, appearance);
    item->show();
    const auto shown = [&] { return item->trayIcon().icon().pixmap(QSize(22, 22)).toImage(); };
    const auto drawn = [](std::optional<QColor> color) {
        return TidewrightStatusItem::statusIcon(QStringLiteral("rectangle.split.2x1.fill"), color)
            .pixmap(QSize(22, 22))
            .toImage();
    };
    const QImage edged = drawn(std::nullopt);
    const QImage inBlue = drawn(QColor(0, 0, 0xa0));

    // A widget of this class name is what the status item watches for. Showing it counts as a tray
    // embedding the icon, and each showing sends a fresh colour request.
    QSystemTrayIconSys icon;
    icon.show();
    ASSERT_EQ(asked.size(), 1u) << "an embedding asks for the tray's colours";
    EXPECT_TRUE(h.model->trayShown());
    EXPECT_EQ(shown(), edged) << "nothing known before the answer";
    asked[0](blue);
    EXPECT_EQ(shown(), inBlue);

    // Hiding the embedding drops the colours that tray gave, so the icon goes back to the edged
    // drawing.
    icon.hide();
    EXPECT_EQ(shown(), edged) << "the tray that stated blue holds the icon no longer";

    // An answer that comes after its tray withdrew the icon is stale.
    icon.show();
    ASSERT_EQ(asked.size(), 2u);
    icon.hide();
    // This answer belongs to an embedding that was already withdrawn, so it is ignored.
    asked[1](blue);
    EXPECT_EQ(shown(), edged);

    // One that comes after the item went reaches nobody.
    icon.show();
    ASSERT_EQ(asked.size(), 3u);
    // Copied out of asked, so the function outlives the item it was made for.
    const std::function<void(std::optional<platform::SystemTrayColors>)> late = asked[2];
    item.reset();
    // Called after the item is destroyed: nothing may be drawn or touched, and the test passes
    // only if this call returns cleanly.
    late(blue);
}

} // namespace
} // namespace tidewright

#include "TrayTests.moc"
