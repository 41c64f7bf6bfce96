// Preferences rows, the choice menu and the preferences control styles: their measures, how they
// arrange at the accessibility text sizes, how they read to accessibility tools, and their colours.

#include "corbel/ui/PreferencesRows.hpp"

#include "KitViewTesting.hpp"
#include "LoginItemTesting.hpp"
#include "PreferencesTesting.hpp"
#include "corbel/ui/BrandPalette.hpp"
#include "corbel/ui/KitButton.hpp"
#include "corbel/ui/KitEnvironment.hpp"
#include "corbel/ui/KitSwitch.hpp"
#include "corbel/ui/PreferencesChoiceMenu.hpp"
#include "corbel/ui/PreferencesLoginRow.hpp"
#include "corbel/ui/PreferencesStyles.hpp"
#include "corbel/ui/SymbolView.hpp"
#include "corbel/ui/TextLabel.hpp"

#include <QAccessible>
#include <QMenu>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace corbel {
namespace {

using namespace Qt::Literals::StringLiterals;

// Lays `view` out at `width` in a host as a window would and returns the host.
std::unique_ptr<QWidget> hosted(QWidget* view, int width, ColorScheme scheme = ColorScheme::light) {
    // Zero margins and a stretch under the view give the view the host's full width at x 0. The
    // view keeps its own height instead of filling the 600.
    auto host = std::make_unique<QWidget>();
    // The scheme is painted onto the host before the view is added, so colour checks in the tests
    // read that scheme's palette.
    paintAsWindow(*host, scheme);
    auto* layout = new QVBoxLayout(host.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    layout->addStretch();
    host->resize(width, 600);
    // Geometry is only final after this pass; the tests read positions straight after `hosted`
    // returns.
    layOutAll(*host);
    return host;
}

// Every element a tool can reach under `widget`, depth first, by name.
void collectReadable(QAccessibleInterface* accessible, QStringList& names) {
    // Recurses into every child, including ones with empty names, so a named element under an
    // unnamed container is still collected.
    for (int i = 0; i < accessible->childCount(); ++i) {
        QAccessibleInterface* child = accessible->child(i);
        // Unnamed elements are left out of the list. A test expecting a given list therefore also
        // proves that nothing else under the widget carries a name.
        if (const QString name = child->text(QAccessible::Name); !name.isEmpty()) {
            names.append(name);
        }
        collectReadable(child, names);
    }
}

QStringList readable(QWidget& widget) {
    QStringList names;
    // Starts from the widget's own interface but only collects its descendants, so the widget's
    // own name never appears in the result.
    collectReadable(QAccessible::queryAccessibleInterface(&widget), names);
    return names;
}

// Each case hosts a row 496 wide and checks three things: its height for that width, the height it
// is actually given, and where its control sits. The control always ends flush at the trailing
// edge, at x 496 minus the control's width. Traces: a 50-tall control with no note gives 4 + 50 +
// 4 = 58 with its top at 4. A 60-tall control with a note gives 8 + 60 + 8 = 76. A 20-tall control
// is raised to the 44 minimum and centred at (44 - 20) / 2 = 12.
TEST(PreferencesRowTest, PaddingByNoteAndAMinimumHeight) {
    struct Case {
        const char* name;
        QString title;
        std::optional<QString> note;
        QSize control;
        int height;
        int controlTop;
    };
    // The support font's line spacing, rounded up to whole pixels. Only the last case uses it,
    // where the labels rather than the control set the row's height.
    const int line = static_cast<int>(std::ceil(QFontMetricsF(roleFont(CorbelFont::support)).lineSpacing()));
    const Case cases[] = {
        {"tall control, no note: 4 above and below", u"Enabled"_s, std::nullopt, {40, 50}, 58, 4},
        {"tall control with a note: 8", u"Enabled"_s, u"Moves windows"_s, {40, 60}, 76, 8},
        {"small control: at least 44, centred", u"Enabled"_s, std::nullopt, {40, 20}, 44, 12},
        {"empty title: still 44", QString(), std::nullopt, {10, 10}, 44, 17},
        {"a note taller than the control decides",
         u"Enabled"_s,
         u"Moves windows"_s,
         {40, 10},
         8 + 2 * line + 4 + 8,
         (8 + 2 * line + 4 + 8 - 10) / 2},
    };
    for (const Case& c : cases) {
        // The Block is handed to the row and the row to the host's layout, so each iteration's
        // widgets go away with `host` at the end of the loop body.
        auto* row = new PreferencesRow({.title = c.title, .note = c.note}, new Block(c.control));
        auto host = hosted(row, 496);
        EXPECT_EQ(row->heightForWidth(496), c.height) << c.name;
        EXPECT_EQ(row->height(), c.height) << c.name;
        EXPECT_EQ(row->control().geometry(), QRect(QPoint(496 - c.control.width(), c.controlTop), c.control))
            << c.name;
    }
}

TEST(PreferencesRowTest, StacksTheControlUnderItsLabelsAtAccessibilitySizes) {
    struct Case {
        double factor;
        bool stacked;
    };
    // The factors scale text size. At 23/17 the row still keeps the control beside its labels;
    // from 28/17 up it stacks the control below them.
    for (const Case c :
         {Case{1, false}, Case{23.0 / 17, false}, Case{28.0 / 17, true}, Case{53.0 / 17, true}}) {
        auto* row = new PreferencesRow({.title = u"Opening rules"_s, .note = u"Maximize or centre"_s},
                                       new Block({60, 30}));
        auto host = hosted(row, 496);
        // The factor is changed after `hosted` has already laid out at 1. The extra layOutAll is
        // needed for the new size to reach the geometry.
        KitEnvironment::of(*host).setTextSizeFactor(c.factor);
        layOutAll(*host);
        EXPECT_EQ(row->isStacked(), c.stacked) << c.factor;
        const auto labels = descendantsOf<TextLabel>(*row);
        // Label geometry is relative to the labels' parent, so it is shifted by that parent's
        // position to compare with the control's geometry in row coordinates.
        const QRect title = labels.front()->geometry().translated(labels.front()->parentWidget()->pos());
        const QRect note = labels.back()->geometry().translated(labels.back()->parentWidget()->pos());
        const QRect control = row->control().geometry();
        EXPECT_EQ(control.right(), 495) << "at the trailing edge";
        if (c.stacked) {
            // Stacked: the control starts 8 below the note's last pixel. Beside: the labels keep
            // an 8 top inset and the control starts 12 past the note's right edge.
            EXPECT_EQ(control.top(), note.bottom() + 1 + 8) << c.factor;
            EXPECT_EQ(title.left(), 0);
            EXPECT_EQ(title.width(), 496) << "the labels take the whole width";
        } else {
            EXPECT_EQ(control.left(), note.right() + 1 + 12) << c.factor;
            EXPECT_EQ(title.top(), 8);
        }
    }
}

TEST(PreferencesRowTest, AWordThatWouldNotFitBesideTheControlPutsTheControlUnderIt) {
    const QFont font = roleFont(CorbelFont::support);
    // Width of the longest word in the title, rounded up. A control leaving exactly 496 - 12 -
    // word pixels lets that word fit beside it with the 12 gap.
    const int word = static_cast<int>(std::ceil(QFontMetricsF(font).horizontalAdvance(u"verschieben"_s)));
    struct Case {
        const char* name;
        int controlWidth;
        bool stacked;
    };
    // "Fenster verschieben" beside controls of these widths in a row of 496.
    const Case cases[] = {
        {"room for the word", 496 - 12 - word, false},
        {"a pixel short of it", 496 - 12 - word + 1, true},
        {"two buttons side by side", 420, true},
    };
    // The first two cases differ by one pixel of control width, pinning the point where the row
    // stops wrapping the title beside the control and stacks instead.
    for (const Case& c : cases) {
        auto* row = new PreferencesRow({.title = u"Fenster verschieben"_s}, new Block({c.controlWidth, 30}));
        auto host = hosted(row, 496);
        layOutAll(*host);
        EXPECT_EQ(row->isStacked(), c.stacked) << c.name;
        TextLabel& title = *descendantsOf<TextLabel>(*row).front();
        // The title keeps the support font's pixel size in every case: the row reaches for
        // stacking rather than a smaller font.
        EXPECT_EQ(title.linesAt(title.width()).font.pixelSize(), font.pixelSize()) << c.name << ": never shrunk";
        EXPECT_EQ(row->control().geometry().right(), 495) << c.name;
        if (c.stacked) {
            EXPECT_EQ(title.width(), 496) << c.name;
            // In a stack the control's top is 8 below the title's bottom edge, mapped into row
            // coordinates.
            EXPECT_EQ(row->control().geometry().top(), title.mapTo(row, QPoint(0, title.height())).y() + 8) << c.name;
        }
    }
}

TEST(PreferencesRowTest, ANamedControlIsReadWithTheNoteAsItsHintAndTheTextsOnce) {
    // With `controlIsNamed` the row's own title and note are hidden from tools. Only the switch's
    // name is read, and the note moves into the switch's description. Without it the row's title,
    // its note and the switch's own title are all read, and the switch has no description.
    for (const bool named : {true, false}) {
        auto* control = new KitSwitch({.title = u"Launch at start"_s});
        PreferencesRow row(
            {.title = u"Launch at start"_s, .note = u"Starts with the desktop"_s, .controlIsNamed = named},
            control);
        QAccessibleInterface* toggle = QAccessible::queryAccessibleInterface(control);
        if (named) {
            EXPECT_EQ(readable(row), (QStringList{u"Launch at start"_s}));
            EXPECT_EQ(toggle->text(QAccessible::Description), u"Starts with the desktop"_s);
        } else {
            EXPECT_EQ(readable(row), (QStringList{u"Launch at start"_s, u"Starts with the desktop"_s,
                                                  u"Launch at start"_s}));
            EXPECT_EQ(toggle->text(QAccessible::Description), QString());
        }
    }
    // A named control without a note has no hint, and a note taken away takes the hint with it.
    auto* control = new KitSwitch({.title = u"Sync"_s});
    PreferencesRow row({.title = u"Sync"_s, .note = u"Across machines"_s, .controlIsNamed = true}, control);
    // Dropping the note through setProps must also clear the description the row put on the
    // switch.
    row.setProps({.title = u"Sync"_s, .controlIsNamed = true});
    EXPECT_EQ(QAccessible::queryAccessibleInterface(control)->text(QAccessible::Description), QString());
    // The switch was built without a size; the row sets it to large.
    EXPECT_EQ(control->props().size, ControlSize::large);
}

TEST(PreferencesToggleRowTest, TheSwitchIsNamedByTheTitleAndAsksTheOwner) {
    PreferencesToggleRow row({.title = u"Enabled"_s, .note = u"Shortcuts and rules work"_s, .isOn = false});
    KitSwitch& toggle = row.toggle();
    EXPECT_EQ(toggle.props().title, u"Enabled"_s);
    EXPECT_EQ(toggle.props().size, ControlSize::large);
    EXPECT_EQ(readable(row), (QStringList{u"Enabled"_s}));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&toggle)->text(QAccessible::Description),
              u"Shortcuts and rules work"_s);

    std::vector<bool> asked;
    // The switch does not flip itself: a click only reports the wanted state, here true, and
    // `isOn` stays false until the owner sends new props.
    row.setOnToggle([&](bool on) { asked.push_back(on); });
    toggle.resize(toggle.sizeHint());
    QTest::mouseClick(&toggle, Qt::LeftButton);
    EXPECT_EQ(asked, std::vector<bool>{true});
    EXPECT_FALSE(toggle.props().isOn) << "the owner decides";
    // The owner's props are the only way the switch turns on; the note is carried through
    // unchanged.
    row.setProps({.title = u"Enabled"_s, .note = u"Shortcuts and rules work"_s, .isOn = true});
    EXPECT_TRUE(toggle.props().isOn);
    EXPECT_EQ(row.row().props().note, u"Shortcuts and rules work"_s);
    // Exactly one focus ring exists under the whole toggle row.
    EXPECT_EQ(descendantsOf<BrandFocusRing>(row).size(), 1u) << "one ring, in the switch's row";
}

TEST(PreferencesStatusRowTest, SymbolAndColourByStatusInBothSchemes) {
    struct Case {
        PreferencesStatus status;
        QString symbol;
    };
    // Each status has its own symbol name; each case is checked in both schemes against the same
    // row.
    for (const Case& c : {Case{PreferencesStatus::good, u"checkmark.circle"_s},
                          Case{PreferencesStatus::info, u"info.circle"_s},
                          Case{PreferencesStatus::warning, u"exclamationmark.triangle"_s},
                          Case{PreferencesStatus::waiting, u"clock"_s}}) {
        QWidget host;
        paintAsWindow(host, ColorScheme::light);
        auto* row =
            new PreferencesStatusRow({.status = c.status, .title = u"Accessibility"_s}, nullptr, &host);
        for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
            // The scheme switches under the row, as when the desktop's appearance changes.
            paintAsWindow(host, scheme);
            // Good follows the host palette's tint, warning the brand warning colour, and info and
            // waiting share the support colour.
            const QColor expected = c.status == PreferencesStatus::good      ? tintOf(host.palette())
                                    : c.status == PreferencesStatus::warning ? BrandPalette::warning(scheme)
                                                                             : BrandPalette::support(scheme);
            EXPECT_EQ(row->symbol().props().name, c.symbol);
            EXPECT_EQ(row->symbol().props().color, expected) << c.symbol.toStdString();
            // The symbol column is 20 wide in every status and scheme; the text offset in the next
            // test depends on it.
            EXPECT_EQ(row->symbol().sizeHint().width(), 20);
        }
    }
    QWidget host;
    paintAsWindow(host, ColorScheme::dark);
    auto* warning =
        new PreferencesStatusRow({.status = PreferencesStatus::warning, .title = u"x"_s}, nullptr, &host);
    // The warning colour is checked against fixed values as well as through BrandPalette: the
    // system orange in dark, and a literal colour in light.
    EXPECT_EQ(warning->symbol().props().color, systemColor(SystemColor::orange, ColorScheme::dark));
    paintAsWindow(host, ColorScheme::light);
    EXPECT_EQ(warning->symbol().props().color, QColor::fromRgbF(184 / 255.0F, 80 / 255.0F, 0));
}

TEST(PreferencesStatusRowTest, ActionOnlyWhenAskedAndTitleWeightByDetail) {
    struct Case {
        std::optional<QString> detail;
        bool hasAction;
        CorbelFont titleRole;
    };
    // A detail makes the title semibold whether or not there is an action. The action button is
    // shown only when `hasAction` is set, even though a button is always passed in.
    for (const Case& c : {Case{std::nullopt, false, CorbelFont::support},
                          Case{u"Needed to move windows"_s, true, CorbelFont::supportSemibold},
                          Case{u"Needed to move windows"_s, false, CorbelFont::supportSemibold}}) {
        auto* button = new KitButton({.title = u"Open Settings"_s});
        auto* row = new PreferencesStatusRow({.status = PreferencesStatus::warning,
                                              .title = u"Not allowed yet"_s,
                                              .detail = c.detail,
                                              .hasAction = c.hasAction},
                                             button);
        auto host = hosted(row, 496);
        // `isVisible` is only true once every ancestor is shown, so the host must be shown for the
        // button check to mean anything.
        host->show();
        EXPECT_EQ(button->isVisible(), c.hasAction);
        EXPECT_EQ(descendantsOf<TextLabel>(*row).front()->props().role, c.titleRole);
        EXPECT_EQ(button->props().style, ButtonStyle::bordered);
        EXPECT_EQ(button->props().size, ControlSize::large);
        const auto texts = descendantsOf<TextLabel>(*row);
        const QPoint textsTop = texts.front()->mapTo(row, QPoint());
        // The first text starts 12 from the top and at x 32: the 20-wide symbol column plus a 12
        // gap.
        EXPECT_EQ(textsTop, QPoint(20 + 12, 12)) << "after the symbol column, padded 12";
        if (c.hasAction) {
            // The button follows whichever text is lowest: the detail when there is one, otherwise
            // the title.
            const QWidget* lastText = c.detail ? texts.back() : texts.front();
            const int textsBottom = lastText->mapTo(row, QPoint(0, lastText->height())).y();
            // The button sits 4 + 8 = 12 below the texts, and the row ends 12 below the button.
            EXPECT_EQ(button->mapTo(row, QPoint()).y(), textsBottom + 4 + 8);
            EXPECT_EQ(row->height(), button->mapTo(row, QPoint(0, button->height())).y() + 12);
        }
        // The texts read as one element; the button on its own; the symbol not at all.
        QStringList expected{c.detail ? u"Not allowed yet, Needed to move windows"_s : u"Not allowed yet"_s};
        if (c.hasAction) {
            expected.append(u"Open Settings"_s);
        }
        // Title and detail are joined with ", " into one name. The symbol adds nothing, and a
        // hidden button is not read.
        EXPECT_EQ(readable(*row), expected);
    }
}

TEST(PreferencesValueRowTest, TitleAndValueOnOneBaselineReadAsOne) {
    auto* row = new PreferencesValueRow({.title = u"Version"_s, .value = u"1.2.10"_s});
    auto host = hosted(row, 496);
    // A title and a value give a fixed 32-tall row at width 496.
    EXPECT_EQ(row->height(), 32);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(row)->text(QAccessible::Name), u"Version, 1.2.10"_s);
    // The row reads as one element named "title, value" with no children, so neither label is
    // reachable on its own.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(row)->childCount(), 0);
    const TextLabel* title = descendantsOf<TextLabel>(*row).front();
    EXPECT_EQ(title->props().color, BrandPalette::support(ColorScheme::light));
    // Equal-width digits: "1.1.11" and "8.8.88" take the same room, at the trailing edge.
    QWidget* value = nullptr;
    // The value is the only FirstBaselineView other than the title; if several matched, the last
    // one found would be kept.
    for (QWidget* child : row->findChildren<QWidget*>()) {
        if (child != title && dynamic_cast<FirstBaselineView*>(child) != nullptr) {
            value = child;
        }
    }
    ASSERT_NE(value, nullptr);
    // The value's right edge lands on x 496, the row's trailing edge.
    EXPECT_EQ(value->mapTo(row, QPoint(value->width(), 0)).x(), 496);
    const int width = value->sizeHint().width();
    row->setProps({.title = u"Version"_s, .value = u"8.8.88"_s});
    // Swapping every digit for 8 keeps the width, so the value's digits are measured at one width
    // each.
    EXPECT_EQ(value->sizeHint().width(), width);
    // Title and value baselines map to the same y in the row. The value's baseline is asked at
    // width 0 since the value's line does not wrap.
    EXPECT_EQ(title->mapTo(row, QPoint(0, static_cast<int>(title->firstBaseline(title->width())))).y(),
              value
                  ->mapTo(row, QPoint(0, static_cast<int>(
                                             dynamic_cast<FirstBaselineView*>(value)->firstBaseline(0))))
                  .y());
}

TEST(PreferencesBlocksTest, GroupNoteAndGapMeasures) {
    auto* row = new PreferencesRow({.title = u"Enabled"_s}, new Block({40, 50}));
    auto* note = new PreferencesNote({.text = u"Rules apply to the first window."_s});
    auto* gap = new PreferencesGap;
    // The gap is a block in its own right, taking the card's last 16 before its bottom padding.
    auto* group = new PreferencesGroup({.title = u"General"_s}, {row, note, gap});
    auto host = hosted(group, 496);

    const TextLabel* heading = descendantsOf<TextLabel>(*group).front();
    EXPECT_EQ(heading->props().role, CorbelFont::textSemibold);
    // The heading uses the semibold text role and is exposed to tools as a heading, not as plain
    // text.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(const_cast<TextLabel*>(heading))->role(),
              QAccessible::Heading);
    const QRect card = group->card().geometry();
    // The card starts 8 below the heading and spans the whole 496.
    EXPECT_EQ(card.top(), heading->height() + 8);
    EXPECT_EQ(card.width(), 496) << "the card takes the whole width";
    // Rows inside the card are inset 16 on each side (496 - 32 wide) and start 8 down. The row is
    // 58 tall, the same 4 + 50 + 4 as a no-note row outside a group.
    EXPECT_EQ(row->geometry(), QRect(16, 8, 496 - 32, 58));
    EXPECT_EQ(note->y(), 8 + 58);
    const TextLabel* noteText = descendantsOf<TextLabel>(*note).front();
    EXPECT_EQ(note->height(), noteText->height() + 8) << "8 below the note";
    EXPECT_EQ(noteText->props().color, BrandPalette::support(ColorScheme::light));
    EXPECT_EQ(gap->geometry(), QRect(16, note->geometry().bottom() + 1, 496 - 32, 16));
    // Card height traced: 8 top padding, 58 row, the note with its 8 below, 16 gap, 8 bottom
    // padding.
    EXPECT_EQ(card.height(), 8 + 58 + note->height() + 16 + 8);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(note)->text(QAccessible::Name),
              u"Rules apply to the first window."_s);
    // The Block control has no name, so only the heading, the row title and the note reach tools,
    // in that order.
    EXPECT_EQ(readable(*group),
              (QStringList{u"General"_s, u"Enabled"_s, u"Rules apply to the first window."_s}));
}

TEST(PreferencesChoiceMenuTest, ShowsAndReadsTheSelectionEvenWhenNotAnOption) {
    enum class Action { maximize, center, leave };
    // Leave has no case of its own that returns; it breaks out and gets "Leave as is" from the
    // line after the switch.
    const auto label = [](const Action& action) {
        switch (action) {
        case Action::maximize:
            return u"Maximize"_s;
        case Action::center:
            return u"Centre"_s;
        case Action::leave:
            break;
        }
        return u"Leave as is"_s;
    };
    // The current selection, leave, is not among the two options offered.
    PreferencesChoiceMenu<Action> menu(u"First window"_s, Action::leave, {Action::maximize, Action::center},
                                       label);
    EXPECT_EQ(menu.props().title, u"Leave as is"_s);
    // The button shows the selection's label while the selected index is -1, meaning no option
    // matches.
    EXPECT_EQ(menu.props().selected, -1);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&menu);
    // Tools read the menu's title as its name and the shown label as its value, so the value is
    // right even with no matching option.
    EXPECT_EQ(accessible->text(QAccessible::Name), u"First window"_s);
    EXPECT_EQ(accessible->text(QAccessible::Value), u"Leave as is"_s);
    EXPECT_EQ(menu.props().style, ButtonStyle::bordered);
    EXPECT_EQ(menu.props().size, ControlSize::large);

    std::vector<Action> chosen;
    menu.setOnChoose([&](const Action& action) { chosen.push_back(action); });
    // The menu is built on open; before this `menu()` is not relied on here. Its entries are only
    // the options, in the given order.
    menu.openMenu();
    ASSERT_NE(menu.menu(), nullptr);
    const QList<QAction*> entries = menu.menu()->actions();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[1]->text(), u"Centre"_s);
    // Triggering an entry reports that option to the owner through onChoose.
    entries[1]->trigger();
    EXPECT_EQ(chosen, std::vector<Action>{Action::center});
    menu.setSelection(Action::center);
    // After setSelection the selected index is the option's position in the list, 1 for centre,
    // and the read value follows.
    EXPECT_EQ(menu.props().selected, 1);
    EXPECT_EQ(accessible->text(QAccessible::Value), u"Centre"_s);
    // Closes the menu opened above before the test returns.
    menu.menu()->close();
}

TEST(PreferencesStylesTest, OneRingPerControlEvenWhenStyledBeforeItIsPlaced) {
    auto* button = new KitButton({.title = u"Open Settings"_s, .style = ButtonStyle::glass});
    // Applied twice to a button not yet in any window: the style and role are replaced, and
    // applying twice still leaves a single ring once the button is parented.
    preferencesButtonStyle(*button);
    preferencesButtonStyle(*button);
    EXPECT_EQ(button->props().style, ButtonStyle::bordered);
    EXPECT_EQ(button->props().role, CorbelFont::support);
    QWidget window;
    paintAsWindow(window, ColorScheme::light);
    button->setParent(&window);
    EXPECT_EQ(descendantsOf<BrandFocusRing>(window).size(), 1u);
    const BrandFocusRing& ring = *descendantsOf<BrandFocusRing>(window).front();
    // The preferences ring for a button is capsule shaped.
    EXPECT_EQ(ring.props().shape, RingShape::capsule());

    // Focus alone draws nothing; with the keyboard used it does.
    window.show();
    // The window is made active so setFocus takes effect in this test.
    QApplication::setActiveWindow(&window);
    button->setFocus();
    // Focus alone leaves the ring off; the ring turns on once the environment records keyboard
    // use, without refocusing.
    EXPECT_FALSE(ring.props().isOn);
    KitEnvironment::of(window).setKeyboardUsed(true);
    EXPECT_TRUE(ring.props().isOn);
}

class PreferencesLoginRowTest : public ::testing::Test, protected TemporaryLogin {
protected:
    // Every test gets the temporary backend from TemporaryLogin, and reset afterwards keeps it out
    // of later tests.
    void SetUp() override { LoginItem::install(backend()); }
    void TearDown() override { LoginItem::reset(); }
};

TEST_F(PreferencesLoginRowTest, TheSwitchShowsTheStateReadBackNotTheOneAskedFor) {
    PreferencesLoginRow row;
    KitSwitch& toggle = row.row().toggle();
    // A bare login row has only its title set; note and state stay at their defaults.
    EXPECT_EQ(row.row().props(), (PreferencesToggleRow::Props{.title = u"Open at Login"_s}));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&toggle)->text(QAccessible::Name), u"Open at Login"_s);
    toggle.resize(toggle.sizeHint());

    QTest::mouseClick(&toggle, Qt::LeftButton);
    // The click only asks for the change. The switch moves after settle() has let the entry be
    // written and read back, and the entry file then exists.
    EXPECT_FALSE(toggle.props().isOn) << "not before the entry is written and read back";
    settle();
    EXPECT_TRUE(toggle.props().isOn);
    EXPECT_TRUE(QFileInfo::exists(entryPath()));

    // Refused: the switch stays where the entry is.
    QTest::mouseClick(&toggle, Qt::LeftButton);
    settle();
    EXPECT_FALSE(toggle.props().isOn);
    // With the autostart folder blocked, turning the row back on fails; the switch follows the
    // read-back state and stays off.
    blockAutostartFolder();
    QTest::mouseClick(&toggle, Qt::LeftButton);
    settle();
    EXPECT_FALSE(toggle.props().isOn);
}

} // namespace
} // namespace corbel
