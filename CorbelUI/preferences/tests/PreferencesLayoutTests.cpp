// The preferences window's chrome and its one- and two-column layouts: their geometry, their tint,
// the pane list, and when focus rings may show.

#include "corbel/ui/PreferencesLayout.hpp"

#include "KitViewTesting.hpp"
#include "PreferencesTesting.hpp"
#include "corbel/ui/AppIcon.hpp"
#include "corbel/ui/KitButton.hpp"
#include "corbel/ui/KitEnvironment.hpp"
#include "corbel/ui/KitSwitch.hpp"
#include "corbel/ui/PreferencesChoiceMenu.hpp"
#include "corbel/ui/PreferencesPaneLayout.hpp"
#include "corbel/ui/PreferencesRows.hpp"
#include "corbel/ui/SymbolView.hpp"
#include "corbel/ui/TextLabel.hpp"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace corbel {
namespace {

using namespace Qt::Literals::StringLiterals;

// A fixed brand with a light colour and a separate dark accent; the tests compare tints against
// brand().color() and brand().darkAccent().
CorbelBrand brand() {
    return CorbelBrand(u"Tidewright"_s, QColor::fromRgbF(36 / 255.0F, 92 / 255.0F, 242 / 255.0F),
                       CorbelBrand::Connection::offline, QColor::fromRgbF(107 / 255.0F, 152 / 255.0F, 1),
                       std::nullopt);
}

// A platform that records the monitors asked of it.
class RecordingMonitors : public LocalKeyDownMonitoring {
public:
    // Each monitor added is counted, and its handler is kept so that press can call it. The
    // returned token just holds the count.
    std::shared_ptr<void> addLocalMonitor(KeyDownHandler handler) override {
        ++added;
        handler_ = std::move(handler);
        return std::make_shared<int>(added);
    }
    // Clearing the handler makes installed() report false until the next monitor is added.
    void removeMonitor(const std::shared_ptr<void>&) override {
        ++removed;
        handler_ = nullptr;
    }
    bool installed() const { return static_cast<bool>(handler_); }
    // This sends one Tab press through the recorded handler. Call it only while installed(),
    // because calling an empty std::function throws.
    KeyDelivery press() {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        return handler_(key);
    }

    int added = 0;
    int removed = 0;

private:
    KeyDownHandler handler_;
};

// This runs once for each scheme, since the chrome's tint depends on the scheme.
TEST(PreferencesChromeTest, PadsTheContentAndTintsWithTheAccentOfTheScheme) {
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        QWidget window;
        paintAsWindow(window, scheme);
        auto* content = new Block({100, 70});
        auto* chrome = new PreferencesChrome(brand(), 560, content, &window);
        chrome->resize(chrome->sizeHint());
        layOutAll(*chrome);
        // The height is 48 above, the content's 70, and 32 below, so 150; the width stays at the
        // 560 given.
        EXPECT_EQ(chrome->size(), QSize(560, 48 + 70 + 32));
        // The content starts at x = 32, and 560 - 64 = 496 wide.
        EXPECT_EQ(content->geometry(), QRect(32, 48, 560 - 64, 70)) << "the content takes the width less 64";
        // Light has no accent of its own, so the brand colour; dark its own accent.
        EXPECT_EQ(tintOf(chrome->palette()), brand().accent(scheme));
        EXPECT_EQ(tintOf(content->palette()),
                  scheme == ColorScheme::dark ? *brand().darkAccent() : brand().color());
        EXPECT_EQ(content->palette().color(QPalette::Window), window.palette().color(QPalette::Window))
            << "only the tint is the chrome's own";
        EXPECT_EQ(QAccessible::queryAccessibleInterface(chrome)->childCount(), 1)
            << "the background is not read";
    }
    // The tint follows a change of scheme.
    QWidget window;
    // The scheme is painted before the chrome exists, then changed after, to check that the chrome
    // follows a later change.
    paintAsWindow(window, ColorScheme::light);
    auto* chrome = new PreferencesChrome(brand(), 560, new Block({10, 10}), &window);
    paintAsWindow(window, ColorScheme::dark);
    EXPECT_EQ(tintOf(chrome->content().palette()), *brand().darkAccent());
    EXPECT_EQ(schemeOf(chrome->content().palette()), ColorScheme::dark);
    // A chrome that is the window itself keeps the scheme set on it.
    PreferencesChrome own(brand(), 560, new Block({10, 10}));
    // Here the chrome has no parent, so the scheme is painted on the chrome itself.
    paintAsWindow(own, ColorScheme::dark);
    EXPECT_EQ(schemeOf(own.palette()), ColorScheme::dark);
    EXPECT_EQ(tintOf(own.palette()), *brand().darkAccent());
}

TEST(PreferencesChromeTest, MonitorsKeysOnlyWhileShownAndActiveAndStartsOverOnReturn) {
    RecordingMonitors keys;
    QWidget other;
    other.resize(100, 100);
    // A null parent makes the chrome a top-level window, and &keys replaces the platform's key
    // monitoring.
    auto window = std::make_unique<PreferencesChrome>(brand(), 560, new Block({10, 10}), nullptr, &keys);
    EXPECT_FALSE(KitEnvironment::values(window->content()).keyboardUsed);

    other.show();
    // Activating another window first means showing the chrome does not make it active.
    QApplication::setActiveWindow(&other);
    window->show();
    EXPECT_EQ(keys.added, 0) << "shown but not active: no monitor";

    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(keys.installed());
    EXPECT_FALSE(window->session().keyboardUsed);
    EXPECT_EQ(keys.press(), KeyDelivery::deliver) << "the press goes on as it came";
    EXPECT_TRUE(window->session().keyboardUsed);
    EXPECT_TRUE(KitEnvironment::values(window->content()).keyboardUsed);
    keys.press();
    // A second press while still active adds no second monitor.
    EXPECT_EQ(keys.added, 1);

    QApplication::setActiveWindow(&other);
    EXPECT_FALSE(keys.installed()) << "left: no monitor";
    // Leaving the window removes the monitor but keeps the flag; only coming back resets it.
    EXPECT_TRUE(window->session().keyboardUsed) << "kept until the window is active again";
    QApplication::setActiveWindow(window.get());
    EXPECT_FALSE(window->session().keyboardUsed) << "back: rings wait for the next key press";
    EXPECT_FALSE(KitEnvironment::values(window->content()).keyboardUsed);
    EXPECT_EQ(keys.added, 2);

    window->hide();
    EXPECT_FALSE(keys.installed());
    // Destroying the window must remove every monitor it added, so the two counts meet.
    window.reset();
    EXPECT_EQ(keys.added, keys.removed) << "nothing left installed";
}

// As in a fixed window: the chrome sits in a scroll area of another window, which is the one that
// becomes active; Qt tells the widgets inside of that, not of an activation change.
TEST(PreferencesChromeTest, FollowsTheActivationOfTheWindowItSitsIn) {
    RecordingMonitors keys;
    QWidget other;
    other.resize(100, 100);
    QWidget window;
    auto* scroller = new QScrollArea(&window);
    // The chrome is created without a parent and then handed to the scroll area, so the window it
    // sits in is the one that becomes active.
    auto* chrome = new PreferencesChrome(brand(), 560, new Block({10, 10}), nullptr, &keys);
    scroller->setWidget(chrome);
    (new QVBoxLayout(&window))->addWidget(scroller);

    other.show();
    QApplication::setActiveWindow(&other);
    window.show();
    EXPECT_EQ(keys.added, 0);
    // Only activating the outer window installs the monitor, through its activation and not the
    // chrome's own.
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(keys.installed()) << "the window it sits in is active";
    keys.press();
    EXPECT_TRUE(chrome->session().keyboardUsed);
    EXPECT_TRUE(KitEnvironment::values(chrome->content()).keyboardUsed);

    QApplication::setActiveWindow(&other);
    EXPECT_FALSE(keys.installed());
    QApplication::setActiveWindow(&window);
    EXPECT_TRUE(keys.installed());
    EXPECT_FALSE(chrome->session().keyboardUsed) << "back: rings wait for the next key press";
    window.hide();
    EXPECT_FALSE(keys.installed());
}

// A mouse-only user never sees a ring; one key press in the active window shows it around the
// focused control; leaving the window and coming back hides it until the next key press.
TEST(PreferencesChromeTest, RingsShowAfterAKeyPressInTheActiveWindowOnly) {
    // A real layout with one toggle row is used, so the ring is the one preferencesFocusRing
    // attached to the switch.
    auto* toggle = new PreferencesToggleRow({.title = u"Enabled"_s});
    auto window = std::make_unique<PreferencesLayout>(
        brand(), u"Tidewright"_s, std::vector<QWidget*>{new PreferencesGroup({u"General"_s}, {toggle})});
    paintAsWindow(*window, ColorScheme::light);
    window->resize(window->sizeHint());
    window->show();
    window->activateWindow();
    // Real activation is awaited because the ring depends on the window being active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    layOutAll(*window);
    // front() takes the first ring found under the row; preferencesFocusRing attaches at most one
    // per control.
    const BrandFocusRing* ring = descendantsOf<BrandFocusRing>(toggle->row()).front();
    KitSwitch& control = toggle->toggle();

    // A mouse click alone must never show the ring.
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, rectIn(control, *window).center());
    control.setFocus(); // offscreen clicks give no focus to a widget that asks for it by tab
    EXPECT_FALSE(ring->props().isOn) << "focus alone draws nothing";

    // Shift is pressed to check that a modifier on its own does not count as using the keyboard.
    QTest::keyClick(window->windowHandle(), Qt::Key_Shift);
    EXPECT_FALSE(ring->props().isOn) << "a modifier alone is no key press";
    QTest::keyClick(window->windowHandle(), Qt::Key_Right);
    EXPECT_TRUE(window->session().keyboardUsed);
    EXPECT_TRUE(ring->props().isOn);

    // Switching to another window and back must hide the ring even though the switch keeps focus.
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    EXPECT_TRUE(control.hasFocus());
    EXPECT_FALSE(ring->props().isOn) << "back in the window: no ring until a key is pressed";
    QTest::keyClick(window->windowHandle(), Qt::Key_Left);
    EXPECT_TRUE(ring->props().isOn);
}

// 560 is 32 + 496 + 32: a 496 column with 32-pixel side margins.
TEST(PreferencesLayoutTest, OneColumnOf496UnderTheIconAndTitleIn560) {
    auto* first = new Block({496, 120});
    auto* second = new Block({496, 80});
    QWidget window;
    paintAsWindow(window, ColorScheme::light);
    auto* layout = new PreferencesLayout(brand(), u"Tidewright"_s, {first, second}, &window);
    layout->resize(layout->sizeHint());
    layOutAll(*layout);
    EXPECT_EQ(layout->width(), 560);
    EXPECT_EQ(rectIn(layout->column(), *layout), QRect(32, 48, 496, layout->column().height()));
    const QRect header = rectIn(layout->header(), *layout);
    EXPECT_EQ(header.topLeft(), QPoint(32, 48));
    // The header is exactly the icon's 48 pixels high when the title fits on one line.
    EXPECT_EQ(header.height(), 48) << "as high as the icon";
    const AppIcon* icon = descendantsOf<AppIcon>(layout->header()).front();
    EXPECT_EQ(rectIn(*icon, *layout), QRect(32, 48, 48, 48));
    const TextLabel* title = descendantsOf<TextLabel>(layout->header()).front();
    // The title starts after the icon's 48 pixels and a 12-pixel gap.
    EXPECT_EQ(rectIn(*title, *layout).left(), 32 + 48 + 12);
    EXPECT_EQ(title->props().role, CorbelFont::title);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(const_cast<TextLabel*>(title))->role(),
              QAccessible::Heading);
    // Each block starts 32 pixels below what comes before it, and 32 more close the layout.
    EXPECT_EQ(rectIn(*first, *layout).top(), header.bottom() + 1 + 32);
    EXPECT_EQ(rectIn(*second, *layout).top(), rectIn(*first, *layout).bottom() + 1 + 32);
    EXPECT_EQ(layout->height(), rectIn(*second, *layout).bottom() + 1 + 32);
}

TEST(PreferencesLayoutTest, ALongTitleWrapsAndTheHeaderGrows) {
    // This title is long enough that it cannot fit on one line beside the icon within 560.
    const QString title = u"Tidewright preferences for windows, rules, shortcuts and permissions"_s;
    QWidget window;
    auto* layout = new PreferencesLayout(brand(), title, {}, &window);
    layout->resize(layout->sizeHint());
    layOutAll(*layout);
    const TextLabel* label = descendantsOf<TextLabel>(layout->header()).front();
    EXPECT_GT(label->linesAt(label->width()).texts.size(), 1u);
    EXPECT_GT(layout->header().height(), 48);
}

// about has no entry in panes(); it is used below as a selection that names no pane.
enum class Pane { general, rules, shortcuts, about };

// The fourth field sets a section heading above the row, and the fifth a tint of the pane's own;
// the rules pane has neither.
std::vector<PreferencesPane<Pane>> panes() {
    return {
        {Pane::general, u"General"_s, u"info.circle"_s, u"Settings"_s, std::nullopt},
        {Pane::rules, u"Opening rules"_s, u"rectangle.center.inset.filled"_s, std::nullopt, std::nullopt},
        {Pane::shortcuts, u"Shortcuts"_s, u"clock"_s, u"Keys"_s, QColor(Qt::magenta)},
    };
}

// 768 is 32 + 176 + 32 + 496 + 32: the margin, pane list, gap, content and margin.
TEST(PreferencesPaneLayoutTest, ColumnsOf176And496In768WithTheChosenPane) {
    std::vector<Pane> built;
    QWidget window;
    paintAsWindow(window, ColorScheme::light);
    auto* layout = new PreferencesPaneLayout<Pane>(
        brand(), panes(), Pane::shortcuts,
        [&](const Pane& pane) {
            built.push_back(pane);
            return new Block({496, 100});
        },
        &window);
    layout->resize(layout->sizeHint());
    layOutAll(*layout);
    EXPECT_EQ(layout->width(), 768);
    const preferences::PaneList& list = layout->paneList();
    EXPECT_EQ(rectIn(list, *layout).left(), 32);
    EXPECT_EQ(list.width(), 176);
    // The list starts below the 48 top margin, the 48 icon and a 32 gap.
    EXPECT_EQ(rectIn(list, *layout).top(), 48 + 48 + 32) << "under the icon";
    ASSERT_NE(layout->paneContent(), nullptr);
    EXPECT_EQ(rectIn(*layout->paneContent(), *layout).left(), 32 + 176 + 32);
    EXPECT_EQ(layout->paneContent()->width(), 496);
    EXPECT_EQ(layout->headerTitle().props().text, u"Shortcuts"_s);
    // Only the chosen pane's content is built, not every pane's.
    EXPECT_EQ(built, std::vector<Pane>{Pane::shortcuts});

    // Rows: 40 high, headings only where a section is set, 4 apart.
    ASSERT_EQ(list.rows().size(), 3u);
    // Only the first and third panes set a section, so only their headings show.
    const std::vector<bool> sections{true, false, true};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(list.rows()[i]->height(), 40);
        EXPECT_EQ(list.sections()[i]->parentWidget()->isVisibleTo(layout), sections[i]) << i;
    }
    // A row with a heading starts 4 pixels below the heading's holder.
    EXPECT_EQ(list.rows()[2]->y(), list.sections()[2]->parentWidget()->geometry().bottom() + 1 + 4);
    EXPECT_EQ(list.rows()[1]->y(), list.rows()[0]->geometry().bottom() + 1 + 4);
    EXPECT_EQ(list.sections()[0]->props().color,
              systemColor(SystemColor::secondaryLabel, ColorScheme::light));

    // The chosen row: semibold and read as selected; a pane's own tint holds when chosen.
    const preferences::PaneRow& chosen = *list.rows()[2];
    // The shortcuts pane's own magenta tint is expected on its symbol even while chosen.
    EXPECT_TRUE(chosen.isSelected());
    EXPECT_EQ(chosen.title().props().role, CorbelFont::textSemibold);
    EXPECT_EQ(chosen.symbol().props().color, QColor(Qt::magenta));
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(list.rows()[2])->state().selected);
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(list.rows()[0])->state().selected);
    EXPECT_EQ(list.rows()[0]->title().props().role, CorbelFont::text);
    EXPECT_EQ(list.rows()[0]->symbol().props().color, tintOf(layout->palette()))
        << "the accent when not chosen";
    // A row is named by its pane title for assistive tools.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(list.rows()[0])->text(QAccessible::Name), u"General"_s);

    // A change of scheme recolours headings and symbols.
    paintAsWindow(window, ColorScheme::dark);
    // Repainting in dark must recolour headings and symbols already built.
    EXPECT_EQ(list.sections()[0]->props().color, systemColor(SystemColor::secondaryLabel, ColorScheme::dark));
    EXPECT_EQ(list.rows()[0]->symbol().props().color, *brand().darkAccent());
}

TEST(PreferencesPaneLayoutTest, PicksAreReportedAndTheOwnersSelectionIsShown) {
    std::vector<Pane> built;
    QWidget window;
    auto* layout = new PreferencesPaneLayout<Pane>(
        brand(), panes(), Pane::general,
        [&](const Pane& pane) {
            built.push_back(pane);
            return new Block({496, 100});
        },
        &window);
    layOutAll(window);
    // The owner answers a pick at once, from inside the row's press.
    layout->setOnSelect([&](const Pane& pane) { layout->setSelection(pane); });
    // The row for the second pane (rules) is clicked below.
    preferences::PaneRow* rules = layout->paneList().rows()[1];
    // The row is given its listed size so that the click points below land where expected.
    rules->resize(176, 40);
    // A click at (1, 1) falls in a cut corner and selects nothing.
    QTest::mouseClick(rules, Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_EQ(layout->selection(), Pane::general) << "a cut corner takes no click";
    QTest::mouseClick(rules, Qt::LeftButton);
    EXPECT_EQ(layout->selection(), Pane::rules);
    EXPECT_TRUE(layout->paneList().rows()[1]->isSelected());
    EXPECT_FALSE(layout->paneList().rows()[0]->isSelected());
    EXPECT_EQ(layout->headerTitle().props().text, u"Opening rules"_s);
    // Space on a row picks it, the same as a click.
    QTest::keyClick(layout->paneList().rows()[2], Qt::Key_Space);
    EXPECT_EQ(layout->selection(), Pane::shortcuts);
    // Each pick builds its pane's content once, in order.
    EXPECT_EQ(built, (std::vector<Pane>{Pane::general, Pane::rules, Pane::shortcuts}));

    // A selection that names no pane: no title, nothing chosen, and the content still built for it.
    layout->setSelection(Pane::about);
    // A selection with no pane gives an empty header title.
    EXPECT_EQ(layout->headerTitle().props().text, QString());
    EXPECT_EQ(built.back(), Pane::about);
    for (const preferences::PaneRow* row : layout->paneList().rows()) {
        EXPECT_FALSE(row->isSelected());
    }
    // Setting the same selection again keeps the content.
    QWidget* content = layout->paneContent();
    // Selecting the same value again must not rebuild the content, so the pointer stays the same.
    layout->setSelection(Pane::about);
    EXPECT_EQ(layout->paneContent(), content);
}

// Two groups as a preferences screen shows them: switches, a menu, a value, statuses and a note.
std::vector<QWidget*> twoGroups() {
    // A choice menu over 0 and 1 that names 0 "Maximize" and 1 "Centre", starting at 1.
    auto* menu = new PreferencesChoiceMenu<int>(
        u"Rule"_s, 1, {0, 1}, [](const int& value) { return value == 0 ? u"Maximize"_s : u"Centre"_s; });
    // The groups use a toggle with a note, a plain row with a menu, a value, statuses with and
    // without a detail and action, and a note.
    auto* general = new PreferencesGroup(
        {u"General"_s},
        {new PreferencesToggleRow(
             {.title = u"Enabled"_s, .note = u"Shortcuts and opening rules work"_s, .isOn = true}),
         new PreferencesRow({.title = u"Q&A Notes <b>x</b>"_s}, menu),
         new PreferencesValueRow({.title = u"Version"_s, .value = u"1.2.10"_s})});
    auto* permissions = new PreferencesGroup(
        {u"Permissions"_s},
        {new PreferencesStatusRow({.status = PreferencesStatus::good, .title = u"Accessibility allowed"_s}),
         new PreferencesStatusRow({.status = PreferencesStatus::warning,
                                   .title = u"Window control is not allowed yet"_s,
                                   .detail = u"Allow it so that the shortcuts can move windows."_s,
                                   .hasAction = true},
                                  new KitButton({.title = u"Open Settings"_s})),
         new PreferencesStatusRow(
             {.status = PreferencesStatus::waiting, .title = u"Waiting for the desktop"_s}),
         new PreferencesNote({u"Nothing leaves this machine."_s})});
    return {general, permissions};
}

// The look tests are run once per colour scheme.
class PreferencesLook : public ::testing::TestWithParam<ColorScheme> {};

TEST_P(PreferencesLook, OneColumnScaffold) {
    const ColorScheme scheme = GetParam();
    PreferencesLayout layout(brand(), u"Tidewright"_s, twoGroups());
    paintAsWindow(layout, scheme);
    const QSize size = layout.sizeHint();
    layout.resize(size);
    layOutAll(layout);
    EXPECT_EQ(size.width(), 560);
    // The rendering at the hint size is compared against the stored image named for the scheme.
    EXPECT_TRUE(kitGoldens().matches(u"prefs-scaffold-"_s + QLatin1String(schemeName(scheme)),
                                     testing::renderOffscreen(layout, size)));
}

TEST_P(PreferencesLook, PaneScaffold) {
    const ColorScheme scheme = GetParam();
    // Each build stacks both groups 32 apart, as one pane's content.
    PreferencesPaneLayout<Pane> layout(brand(), panes(), Pane::general, [](const Pane&) {
        auto* column = new QWidget;
        auto* stack = new QVBoxLayout(column);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(32);
        for (QWidget* group : twoGroups()) {
            stack->addWidget(group);
        }
        return column;
    });
    paintAsWindow(layout, scheme);
    const QSize size = layout.sizeHint();
    layout.resize(size);
    layOutAll(layout);
    EXPECT_EQ(size.width(), 768);
    EXPECT_TRUE(kitGoldens().matches(u"prefs-panes-"_s + QLatin1String(schemeName(scheme)),
                                     testing::renderOffscreen(layout, size)));
}

// Both light and dark are run, so each look has two stored images.
INSTANTIATE_TEST_SUITE_P(Schemes, PreferencesLook, ::testing::Values(ColorScheme::light, ColorScheme::dark));

} // namespace
} // namespace corbel
