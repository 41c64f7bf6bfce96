// The preference text-field styles in a real window under the offscreen platform (focus needs an
// active window), and the destructive label's colour.

#include "corbel/ui/PreferencesFields.hpp"

#include "KitViewTesting.hpp"
#include "corbel/ui/BrandFocus.hpp"
#include "corbel/ui/CorbelFont.hpp"
#include "corbel/ui/KitButton.hpp"
#include "corbel/ui/KitColors.hpp"
#include "corbel/ui/KitEnvironment.hpp"
#include "corbel/ui/TextLabel.hpp"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace corbel {
namespace {

using namespace Qt::Literals::StringLiterals;

// Each case pairs a field style with the font role the styled field should get, so one test body
// can check both styles in a loop.
struct StyleCase {
    const char* name;
    // Takes the bare line edit and returns the capsule that holds it. open() then gives that
    // capsule to the window as its parent.
    std::function<QWidget*(QLineEdit*)> style;
    CorbelFont role;
};

const std::vector<StyleCase> styleCases{
    {"preferences", preferencesFieldStyle, CorbelFont::support},
    {"panel", panelFieldStyle, CorbelFont::detail},
};

class FieldWindow : public ::testing::Test {
protected:
    // A shown, active window holding one styled field and a plain one to move focus to.
    void open(const StyleCase& style) {
        // Assigning a new window destroys the previous one and its child widgets. Calling open()
        // once per loop pass therefore starts each case from a fresh window, and the old field,
        // capsule and other pointers must not be used afterwards.
        window = std::make_unique<QWidget>();
        window->resize(320, 100);
        paintAsWindow(*window, ColorScheme::light);
        field = new QLineEdit;
        // The style makes the field a child of the capsule, which the first test checks through
        // parentWidget().
        capsule = style.style(field);
        capsule->setParent(window.get());
        // The height comes from the capsule's own size hint, so its fixed 28 is kept. The 200
        // width is what gives the field its expected 200 - 24 = 176 after 12 of padding on each
        // side.
        capsule->setGeometry(20, 20, 200, capsule->sizeHint().height());
        other = new QLineEdit(window.get());
        other->setGeometry(20, 60, 100, 24);
        window->show();
        window->activateWindow();
        // Focus is only granted inside an active window, so every focus check below depends on
        // this wait succeeding.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        // Focus starts on the plain field. Any focus the styled field has later can only come from
        // the click or setFocus under test.
        other->setFocus();
        ASSERT_TRUE(other->hasFocus());
    }

    // The rings beside the capsule that are drawn.
    int ringsShown() const {
        int shown = 0;
        // Rings are searched in the whole window. A ring counts only when its props say it is on
        // and the widget is also visible, so a ring that is on but hidden counts as zero.
        for (BrandFocusRing* ring : descendantsOf<BrandFocusRing>(*window)) {
            shown += ring->props().isOn && ring->isVisible() ? 1 : 0;
        }
        return shown;
    }

    std::unique_ptr<QWidget> window;
    QLineEdit* field = nullptr;
    QWidget* capsule = nullptr;
    QLineEdit* other = nullptr;
};

TEST_F(FieldWindow, BothStylesAre28HighWith12OnEachSideAndDifferOnlyInTheFont) {
    for (const StyleCase& style : styleCases) {
        SCOPED_TRACE(style.name);
        open(style);
        EXPECT_EQ(capsule->sizeHint().height(), 28);
        EXPECT_EQ(capsule->height(), 28);
        EXPECT_EQ(capsule->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
        EXPECT_EQ(field->parentWidget(), capsule);
        EXPECT_EQ(field->x(), 12);
        EXPECT_EQ(field->width(), 200 - 24);
        // QRect::center gives an integer point. The tolerance of 1 around 13.5 accepts a centre y
        // of 13 or 14 in the 28-high capsule.
        EXPECT_NEAR(field->geometry().center().y(), 13.5, 1) << "the text centred in the capsule";
        EXPECT_FALSE(field->hasFrame());
        EXPECT_EQ(field->font().pixelSize(), roleFont(style.role).pixelSize());
        EXPECT_EQ(field->font().weight(), roleFont(style.role).weight());
    }
    // Without this check, the two font comparisons above would also pass if both styles used one
    // and the same font.
    EXPECT_NE(roleFont(CorbelFont::support).pixelSize(), roleFont(CorbelFont::detail).pixelSize());
}

TEST_F(FieldWindow, AClickAnywhereInTheCapsuleFocusesTheFieldUnlessItIsDisabled) {
    struct Click {
        QPoint at;
        bool enabled;
        bool focuses;
    };
    // With 12 of padding and a 176-wide field, the text spans x 12 to 188. Points 4 and 196
    // therefore fall in the capsule's padding, not the field. Point (1,1) is the corner cut off by
    // the rounded end of a 28-high capsule.
    for (const Click& click : {Click{{4, 14}, true, true},   // in the padding before the text
                               Click{{196, 14}, true, true}, // in the padding after it
                               Click{{1, 1}, true, false},   // outside the rounded end
                               Click{{4, 14}, false, false}}) {
        SCOPED_TRACE(::testing::Message()
                     << click.at.x() << "," << click.at.y() << " enabled " << click.enabled);
        // The window is reopened for each click, so focus always starts on the other field and an
        // earlier click cannot leave the field focused.
        open(styleCases.front());
        capsule->setEnabled(click.enabled);
        QTest::mouseClick(capsule, Qt::LeftButton, {}, click.at);
        EXPECT_EQ(field->hasFocus(), click.focuses);
    }
}

TEST_F(FieldWindow, TheRingShowsOnlyOnceTheKeyboardHasBeenUsed) {
    open(styleCases.front());
    QTest::mouseClick(capsule, Qt::LeftButton, {}, QPoint(4, 14));
    ASSERT_TRUE(field->hasFocus());
    EXPECT_EQ(ringsShown(), 0) << "a click alone draws no ring";

    // Only the keyboard-used flag changes here, not focus. The ring must appear for a field that
    // already has focus.
    KitEnvironment::of(*window).setKeyboardUsed(true);
    EXPECT_EQ(ringsShown(), 1);
    // This takes the first ring found in the window. The count above is of shown rings, not of all
    // rings.
    const BrandFocusRing* ring = descendantsOf<BrandFocusRing>(*window).front();
    EXPECT_EQ(ring->props().shape, RingShape::capsule());

    other->setFocus();
    EXPECT_EQ(ringsShown(), 0) << "the ring follows the field's focus";
    field->setFocus();
    EXPECT_EQ(ringsShown(), 1);

    // The ring goes with the capsule.
    delete capsule;
    // After the capsule is deleted, no ring of any kind is left in the window, shown or hidden.
    EXPECT_TRUE(descendantsOf<BrandFocusRing>(*window).empty());
}

TEST(DestructiveLabelTest, DarkRedInLightSalmonInDarkNeverTheSystemRed) {
    // Exact RGB values for each scheme. The loop below adds that both are fully opaque and differ
    // from the system red of the same scheme.
    EXPECT_EQ(destructiveLabelColor(ColorScheme::light), QColor(152, 34, 27));
    EXPECT_EQ(destructiveLabelColor(ColorScheme::dark), QColor(255, 170, 160));
    for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        EXPECT_NE(destructiveLabelColor(scheme), systemColor(SystemColor::red, scheme));
        EXPECT_EQ(destructiveLabelColor(scheme).alpha(), 255);
    }
}

TEST(DestructiveLabelTest, ColoursALabelAndAButtonAndFollowsTheScheme) {
    QWidget host;
    paintAsWindow(host, ColorScheme::light);
    // Both widgets are owned by the stack-allocated host and are destroyed with it.
    auto* label = new TextLabel({.text = u"Remove all rules"_s}, &host);
    auto* button = new KitButton({.title = u"Remove"_s}, &host);
    preferencesDestructiveLabel(*label);
    preferencesDestructiveLabel(*button);
    // After two calls the button still has exactly one child.
    preferencesDestructiveLabel(*button); // once is enough; twice changes nothing
    EXPECT_EQ(button->children().size(), 1u);

    // Light is repeated at the end, so the colour must also follow a switch back from dark, not
    // only the first change.
    for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark, ColorScheme::light}) {
        paintAsWindow(host, scheme);
        EXPECT_EQ(label->palette().color(QPalette::WindowText), destructiveLabelColor(scheme));
        // Blue is passed as the colour to use, yet the result must be the destructive colour. The
        // button's palette decides what comes back.
        EXPECT_EQ(buttonLabelColor(ButtonStyle::bordered, QColor(Qt::blue), button->palette()),
                  destructiveLabelColor(scheme));
        // Only the text colour is overridden. The palette still reports the scheme the host was
        // painted with.
        EXPECT_EQ(schemeOf(label->palette()), scheme) << "the scheme itself is still inherited";
    }
}

} // namespace
} // namespace corbel
