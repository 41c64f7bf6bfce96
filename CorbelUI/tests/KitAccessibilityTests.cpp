// What tools can do with the kit's controls and what they hear when one changes: the actions each
// offers and performs, the events a change sends (and an unchanged setting does not), plain
// containers without their decoration, windows read as windows, children in reading order.

#include "KitViewTesting.hpp"
#include "corbel/ui/AppIcon.hpp"
#include "corbel/ui/KitButton.hpp"
#include "corbel/ui/KitMenuButton.hpp"
#include "corbel/ui/KitSwitch.hpp"
#include "corbel/ui/PanelActionRow.hpp"
#include "corbel/ui/PanelShortcutKeys.hpp"
#include "corbel/ui/PreferencesChoiceMenu.hpp"
#include "corbel/ui/ReadingOrder.hpp"
#include "corbel/ui/SymbolView.hpp"
#include "corbel/ui/TextLabel.hpp"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QMenu>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace corbel {
namespace {

using namespace Qt::Literals::StringLiterals;

// Qt's standard action names, compared with what each control offers.
const QString press = QAccessibleActionInterface::pressAction();
const QString toggle = QAccessibleActionInterface::toggleAction();
const QString showMenu = QAccessibleActionInterface::showMenuAction();
const QString setFocus = QAccessibleActionInterface::setFocusAction();

CorbelBrand brand() {
    return CorbelBrand(u"Tidewright"_s, QColor(36, 92, 242), CorbelBrand::Connection::offline, std::nullopt,
                       std::nullopt);
}

// One event as a tool hears it: what happened and to which object.
struct Heard {
    QAccessible::Event type;
    QObject* object;
    // Compared only for StateChanged, and only in the checked, selected and expanded bits, which
    // mark what changed rather than the new value.
    QAccessible::State changed; // for state changes

    bool operator==(const Heard& other) const {
        // Other event types ignore changed, so expected events can pass {}.
        return type == other.type && object == other.object &&
               (type != QAccessible::StateChanged ||
                (changed.checked == other.changed.checked && changed.selected == other.changed.selected &&
                 changed.expanded == other.changed.expanded));
    }
};

// A global because record is a plain function handed to the kit; while it is null, events are
// dropped.
std::vector<Heard>* heard = nullptr;

void record(QAccessibleEvent* event) {
    if (heard == nullptr) {
        return;
    }
    QAccessible::State changed;
    if (event->type() == QAccessible::StateChanged) {
        // The cast is made only for StateChanged, the only type whose event carries changed
        // states.
        changed = static_cast<QAccessibleStateChangeEvent*>(event)->changedStates();
    }
    heard->push_back({event->type(), event->object(), changed});
}

// Tools listening, as on a desktop with a screen reader: every event the kit announces is kept.
class Listening : public ::testing::Test {
protected:
    Listening() {
        heard = &events;
        listenToKitAnnouncementsForTesting(record);
    }
    ~Listening() override {
        // The hook is removed before the pointer is cleared, so no event is written into a
        // destroyed vector.
        listenToKitAnnouncementsForTesting(nullptr);
        heard = nullptr;
    }

    // Returns the events heard so far and empties the list, so each check sees only what came
    // after the previous take().
    std::vector<Heard> take() { return std::exchange(events, {}); }

    std::vector<Heard> events;
};

using KitActionsTest = Listening;

TEST_F(KitActionsTest, EveryControlOffersWhatItsRoleDoesAndDoesItUnlessDisabled) {
    struct Case {
        const char* what;
        std::function<QWidget*(int& runs)> make;
        QAccessible::Role role;
        QStringList actions;
    };
    const std::vector<Case> cases{
        {"button",
         [](int& runs) {
             auto* button = new KitButton({.title = u"Download"_s});
             button->setAction([&runs] { ++runs; });
             return button;
         },
         QAccessible::Button,
         {press, setFocus}},
        {"switch",
         [](int& runs) {
             auto* control = new KitSwitch({.title = u"Open at login"_s});
             control->setOnToggle([&runs](bool) { ++runs; });
             return control;
         },
         QAccessible::CheckBox,
         {toggle, setFocus}},
        {"menu button",
         [](int& runs) {
             auto* menu = new KitMenuButton({.title = u"Add a running application"_s,
                                             .entries = {{.id = u"a"_s, .text = u"XTerm"_s}}});
             menu->setOnEntry([&runs](const QString&) { ++runs; });
             return menu;
         },
         QAccessible::ButtonMenu,
         {press, showMenu, setFocus}},
        {"action row",
         [](int& runs) {
             auto* row = new PanelActionRow(
                 {.title = u"Check for updates"_s, .symbol = u"arrow.down"_s, .brand = brand()}, nullptr);
             row->setPerform([&runs] { ++runs; });
             return row;
         },
         QAccessible::Button,
         {press, setFocus}},
        {"editable keys",
         [](int& runs) {
             auto* keys = new PanelShortcutKeys(
                 {.keys = {u"⌃"_s, u"C"_s},
                  .brand = brand(),
                  .editor = PanelShortcutKeysProps::Editor{u"Shortcut"_s, u"Records a shortcut"_s, u"Change"_s}});
             keys->setOnEdit([&runs] { ++runs; });
             return keys;
         },
         QAccessible::Button,
         {press, setFocus}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int runs = 0;
        // Each widget is made without a parent, so it is a top-level widget owned by this pointer.
        std::unique_ptr<QWidget> widget(c.make(runs));
        widget->resize(widget->sizeHint());
        widget->show();
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget.get());
        // A row's button is the part that acts.
        if (auto* row = dynamic_cast<PanelActionRow*>(widget.get())) {
            accessible = QAccessible::queryAccessibleInterface(&row->actionWidget());
        }
        ASSERT_NE(accessible, nullptr);
        EXPECT_EQ(accessible->role(), c.role);
        QAccessibleActionInterface* actions = accessible->actionInterface();
        ASSERT_NE(actions, nullptr);
        EXPECT_EQ(actions->actionNames(), c.actions);

        if (c.role == QAccessible::ButtonMenu) {
            EXPECT_TRUE(accessible->state().hasPopup) << "says it opens a menu before it is pressed";
            EXPECT_TRUE(accessible->state().collapsed);
        }
        // Events from showing and querying are dropped before the action is performed.
        take();
        actions->doAction(c.actions.front());
        // The first action runs the callback once, except on the menu button, whose first action
        // opens the menu instead.
        EXPECT_EQ(runs, c.role == QAccessible::ButtonMenu ? 0 : 1) << "a menu button opens its menu";
        if (auto* menu = dynamic_cast<KitMenuButton*>(widget.get())) {
            ASSERT_NE(menu->menu(), nullptr);
            EXPECT_TRUE(menu->menu()->isVisible());
            EXPECT_EQ(menu->menu()->activeAction(), menu->menu()->actions().front())
                << "opened by a tool, the first entry is the active one";
            EXPECT_TRUE(accessible->state().expanded);
            QAccessible::State expanded;
            expanded.expanded = true;
            // Opening is heard as exactly one state change, in the expanded bit.
            EXPECT_EQ(take(), (std::vector<Heard>{{QAccessible::StateChanged, menu, expanded}}));
            // Triggering the active entry runs the entry callback once.
            menu->menu()->activeAction()->trigger();
            EXPECT_EQ(runs, 1);
            menu->menu()->close();
            EXPECT_TRUE(accessible->state().collapsed) << "closed again";
        }

        runs = 0;
        widget->setEnabled(false);
        // Disabled, the first action runs nothing.
        actions->doAction(c.actions.front());
        EXPECT_EQ(runs, 0) << "disabled: nothing, as a click";
    }
    // Display-only views offer nothing to press.
    PanelActionRow row({.title = u"Left half"_s, .symbol = u"rectangle"_s, .brand = brand()}, nullptr);
    // A row without setPerform offers no press.
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(&row.actionWidget())->actionInterface()->actionNames().contains(press));
    PanelShortcutKeys keys({.keys = {u"⌃"_s}, .brand = brand()});
    // Keys without an editor offer no actions at all.
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(&keys)->actionInterface()->actionNames().isEmpty());
}

using KitChangeEventsTest = Listening;

TEST_F(KitChangeEventsTest, AChangeOfNameValueOrStateIsAnnouncedOnceAndAnUnchangedSettingNever) {
    KitSwitch control({.isOn = false, .title = u"Open at login"_s});
    TextLabel status({.text = u"Needs attention"_s});
    PreferencesChoiceMenu<int> choice(u"When it opens XTerm"_s, 0, {0, 1},
                                      [](int value) { return value == 0 ? u"Maximize"_s : u"Center"_s; });
    // What tools have read.
    for (QWidget* widget : std::initializer_list<QWidget*>{&control, &status, &choice}) {
        widget->show();
        // Querying the interfaces makes the current values the ones tools have read.
        QAccessible::queryAccessibleInterface(widget);
    }
    take();

    control.setProps({.isOn = true, .title = u"Open at login"_s});
    status.setProps({.text = u"Off"_s});
    choice.setSelection(1);
    QAccessible::State checked;
    checked.checked = true;
    // The switch, label and menu are heard in the order they were changed.
    EXPECT_EQ(take(), (std::vector<Heard>{{QAccessible::StateChanged, &control, checked},
                                          {QAccessible::NameChanged, &status, {}},
                                          {QAccessible::DescriptionChanged, &choice, {}}}))
        << "the menu's choice is its value, which stands as its description";

    // The same again, and a change tools do not read (the switch's size): nothing.
    control.setProps({.isOn = true, .size = ControlSize::small, .title = u"Open at login"_s});
    status.setProps({.text = u"Off"_s});
    choice.setSelection(1);
    EXPECT_TRUE(take().empty());

    control.setProps({.isOn = true, .size = ControlSize::small, .title = u"Start at login"_s});
    // A new title alone gives only NameChanged.
    EXPECT_EQ(take(), (std::vector<Heard>{{QAccessible::NameChanged, &control, {}}}));

    // A view with a description of its own: a change of its value is told as a value.
    PanelActionRow row({.title = u"Updates"_s, .brand = brand(), .value = u"On"_s, .hint = u"Checks daily"_s},
                       nullptr);
    row.setPerform([] {});
    row.show();
    QAccessible::queryAccessibleInterface(&row.actionWidget());
    take();
    row.setProps({.title = u"Updates"_s, .brand = brand(), .value = u"Off"_s, .hint = u"Checks daily"_s});
    // The row has a hint as its description, so a change of its value is heard as ValueChanged on
    // its action widget, unlike the choice menu.
    EXPECT_EQ(take(), (std::vector<Heard>{{QAccessible::ValueChanged, &row.actionWidget(), {}}}));
}

using KitQuietChangesTest = Listening;

// Changes nobody should hear: while no tool listens (a screen reader restarting), and in a window
// that is not shown (a closed window whose switch mirrors one in a shown window). Either way the
// view then reads as it is, and the first change after is told against that.
TEST_F(KitQuietChangesTest, AChangeNobodyHearsIsReadLaterAndTheNextChangeIsTold) {
    struct Case {
        const char* what;
        std::function<void(QWidget& window)> quiet;
        std::function<void(QWidget& window)> back;
    };
    const std::vector<Case> cases{
        {"a tool stops listening and starts again",
         [](QWidget&) { listenToKitAnnouncementsForTesting(nullptr); },
         [](QWidget&) { listenToKitAnnouncementsForTesting(record); }},
        {"the window is closed and shown again", [](QWidget& window) { window.hide(); },
         [](QWidget& window) { window.show(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget window;
        // The switch is a child of the window, so hiding the window hides the switch.
        auto* control = new KitSwitch({.isOn = false, .title = u"Open at login"_s}, &window);
        window.show();
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
        take();

        c.quiet(window);
        control->setProps({.isOn = true, .title = u"Open at login"_s});
        c.back(window);
        EXPECT_TRUE(take().empty()) << "nobody was there to hear it";
        // The state read afterwards is the current one, on, though no event told of it.
        EXPECT_TRUE(accessible->state().checked);

        control->setProps({.isOn = true, .title = u"Start at login"_s});
        EXPECT_EQ(take(), (std::vector<Heard>{{QAccessible::NameChanged, control, {}}}))
            << "the first change after is told";
        control->setProps({.isOn = false, .title = u"Start at login"_s});
        QAccessible::State checked;
        checked.checked = true;
        // Turning the switch off sets the checked bit in the changed states, since Heard records
        // which bits changed, not their new values.
        EXPECT_EQ(take(), (std::vector<Heard>{{QAccessible::StateChanged, control, checked}}));
    }
}

TEST(KitContainersTest, PlainContainersLeaveDecorationOutAndReadChildrenAsTheyArePlaced) {
    QWidget window;
    window.setWindowTitle(u"Tidewright Preferences"_s);
    auto* column = new QVBoxLayout(&window);
    // Made last, placed first: read first.
    auto* title = new TextLabel({.text = u"Tidewright Preferences"_s});
    auto* holder = new QWidget(&window);
    auto* row = new QVBoxLayout(holder);
    row->addWidget(new AppIcon({.size = 48}, holder));
    row->addWidget(new SymbolView({.name = u"checkmark.circle"_s, .accessibilityHidden = true}, holder));
    auto* button = new KitButton({.title = u"Get started"_s}, holder);
    row->addWidget(button);
    // Adding the title to the layout parents it to the window after holder, so the child order is
    // holder then title, the reverse of the layout order.
    column->addWidget(title);
    column->addWidget(holder);

    QAccessibleInterface* top = QAccessible::queryAccessibleInterface(&window);
    EXPECT_EQ(top->role(), QAccessible::Window) << "a window, not a filler";
    EXPECT_EQ(top->text(QAccessible::Name), u"Tidewright Preferences"_s);
    ASSERT_EQ(top->childCount(), 2);
    // Children are read in the layout's order, not in the order they became children.
    EXPECT_EQ(top->child(0)->object(), title) << "in the order the layout places them";
    EXPECT_EQ(top->child(1)->object(), holder);
    QAccessibleInterface* inner = top->child(1);
    // A plain container reads as Client.
    EXPECT_EQ(inner->role(), QAccessible::Client);
    ASSERT_EQ(inner->childCount(), 1) << "the icon and the hidden symbol are decoration";
    EXPECT_EQ(inner->child(0)->object(), button);
    // indexOfChild agrees with child() for the one remaining child.
    EXPECT_EQ(inner->indexOfChild(inner->child(0)), 0);

    // childrenInReadingOrder gives the same layout order.
    EXPECT_EQ(childrenInReadingOrder(window), (QList<QWidget*>{title, holder}));
}

} // namespace
} // namespace corbel
