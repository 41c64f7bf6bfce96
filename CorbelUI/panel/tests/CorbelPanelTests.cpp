// The tray panel's chrome: header, status dot, switch, footer and its shortcuts, what it does each
// time it appears, the update card it shows, and how it looks.

#include "corbel/ui/CorbelPanel.hpp"

#include "KitViewTesting.hpp"
#include "corbel/ui/BrandBackground.hpp"
#include "corbel/ui/BrandFocus.hpp"
#include "corbel/ui/BrandPalette.hpp"
#include "corbel/ui/Cards.hpp"
#include "corbel/ui/KitButton.hpp"
#include "corbel/ui/KitEnvironment.hpp"
#include "corbel/ui/KitSwitch.hpp"
#include "corbel/ui/LoginItem.hpp"
#include "corbel/ui/PanelActionRow.hpp"
#include "corbel/ui/PanelFooterButton.hpp"
#include "corbel/ui/PanelShortcutKeys.hpp"
#include "corbel/ui/TextLabel.hpp"
#include "corbel/ui/UpdateCard.hpp"
#include "corbel/updates/UpdateNotifier.hpp"
#include "platform/concurrency/ManualExecutor.hpp"
#include "platform/concurrency/ManualSerialQueue.hpp"
#include "platform/observation/Observable.hpp"

#include <QApplication>
#include <QShortcut>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace corbel {
namespace {

using namespace Qt::Literals::StringLiterals;

// Builds CorbelPanel instances from one offline brand and default props, then checks the status
// dot colours, branding, header layout, switch, footer buttons and their shortcuts, version
// caption, what each appearance does, the update card, keyboard focus order and golden images.
// Several tests install a TemporaryLoginItem, which backs the shared LoginItem with an autostart
// entry in a temporary folder. Those tests pair it with a RecordingNotifier that writes into the
// same log vector as a login-item subscriber, so one vector shows the order of checks, set-asides
// and login reports. Panels are mostly rendered offscreen at width 368, with heightForWidth(368)
// giving the height, before any geometry is checked.
const CorbelBrand brand(u"Tidewright"_s, QColor(36, 92, 242), CorbelBrand::Connection::offline,
                        QColor(107, 152, 255), std::nullopt);
// Holds only a program name and no flags, so the panel runs without the --snapshot-update
// behaviour tested further down.
const QStringList noArguments{u"tidewright"_s};

// Every test starts from these props: switch on and enabled, login item re-read on appear, and a
// status dot. Passing a QColor instead of a PanelStatus gives a plain-coloured, unbranded panel,
// as the branding test shows.
CorbelPanel::Props panelProps(std::variant<PanelStatus, QColor> dot = PanelStatus::working) {
    return {.brand = brand,
            .status = u"Ready"_s,
            .dot = dot,
            .isOn = true,
            .privacy = u"Stays on this computer"_s,
            .privacySymbol = u"hand.raised"_s,
            .refreshLoginItemOnAppear = true,
            .isSwitchEnabled = true};
}

// Records the calls a panel makes, in one log shared with the login entry's observer.
class RecordingNotifier final : public UpdateNotifier {
public:
    // Keeps a reference to the caller's log, so that vector must outlive the notifier.
    explicit RecordingNotifier(std::vector<std::string>& log) : log_(log) {}

    const std::optional<AvailableUpdate>& available() const override { return available_.value(); }
    platform::Subscription observeAvailable(AvailableSubscriber subscriber) override {
        return available_.subscribe(std::move(subscriber));
    }
    // Only logs, so a test can count how many times the panel asked for a check and see where each
    // request falls relative to login reports.
    void checkIfDue() override { log_.push_back("check"); }
    // Logs first and then clears the offer. Clearing it notifies subscribers, and that is what
    // removes the update card in the offer test.
    void setAside() override {
        log_.push_back("set aside");
        available_.set(std::nullopt);
    }
    // Publishes an offer to the observable's subscribers, as if a check had found one. An empty
    // optional withdraws it.
    void offer(std::optional<AvailableUpdate> update) { available_.set(std::move(update)); }

private:
    std::vector<std::string>& log_;
    platform::Observable<std::optional<AvailableUpdate>> available_;
};

// The shared login item over an autostart entry in a temporary folder, so that a test can change
// the entry behind the item's back and see whether the panel read it again.
class TemporaryLoginItem {
public:
    TemporaryLoginItem() {
        // Points configHome at the temporary folder, so the entry file is written there and is
        // removed along with the folder.
        entry_ = std::make_shared<platform::AutostartLoginItem>(platform::AutostartLoginItem::Settings{
            .configHome = folder_.path(),
            .configDirs = {},
            .executable = QCoreApplication::applicationFilePath(),
            .fileName = u"app.corbelthane.tidewright.desktop"_s,
            .name = u"Tidewright"_s,
            .searchPath = {},
        });
        // Makes this entry, executor and queue the process-wide LoginItem that LoginItem::shared
        // returns. The destructor resets it, so one test's item is not seen by the next.
        LoginItem::install({entry_, &executor_, &queue_});
    }
    ~TemporaryLoginItem() { LoginItem::reset(); }

    // Changes the entry on disk without telling the item.
    void registerBehindItsBack() const { entry_->registerItem(); }

private:
    // Declared before entry_, so the folder exists when the constructor reads its path. Members
    // are destroyed in reverse order, so the folder also outlives entry_.
    QTemporaryDir folder_;
    platform::ManualExecutor executor_;
    platform::ManualSerialQueue queue_;
    std::shared_ptr<platform::AutostartLoginItem> entry_;
};

// Each status has one colour per scheme. The test checks it through panelStatusColor and through a
// live panel's dotColor, so the two must agree.
TEST(PanelStatusTest, ColoursPerScheme) {
    const QColor systemOrange = systemColor(SystemColor::orange, ColorScheme::dark);
    struct Case {
        PanelStatus status;
        QColor light;
        QColor dark;
    };
    for (const Case& c : {
             Case{PanelStatus::working, QColor::fromRgbF(0.09F, 0.44F, 0.18F),
                  QColor::fromRgbF(0.19F, 0.82F, 0.35F)},
             Case{PanelStatus::off, BrandPalette::support(ColorScheme::light),
                  BrandPalette::support(ColorScheme::dark)},
             Case{PanelStatus::attention, QColor(184, 80, 0), systemOrange},
             Case{PanelStatus::recording, systemColor(SystemColor::red, ColorScheme::light),
                  systemColor(SystemColor::red, ColorScheme::dark)},
         }) {
        for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
            QColor expected = scheme == ColorScheme::dark ? c.dark : c.light;
            // panelStatusColor must return an opaque colour, so any alpha in the table value is
            // forced to 1 before comparing.
            expected.setAlphaF(1);
            EXPECT_EQ(panelStatusColor(c.status, scheme), expected) << static_cast<int>(c.status);

            QWidget host;
            paintAsWindow(host, scheme);
            // The panel is parented to host and is destroyed with it at the end of each iteration.
            auto* panel = new CorbelPanel(panelProps(c.status), {}, {}, &host, noArguments);
            EXPECT_EQ(panel->dotColor(), expected);
        }
    }
    // Fails if a fifth PanelStatus is added, until the table above gets a case for it.
    EXPECT_EQ(allPanelStatuses.size(), 4u);
}

TEST(CorbelPanelTest, AStatusStateBrandsThePanelAndAPlainColourDoesNot) {
    for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        QWidget host;
        paintAsWindow(host, scheme);
        auto* branded = new CorbelPanel(panelProps(PanelStatus::working), {}, {}, &host, noArguments);
        // Visibility of the BrandBackground is what marks branding: a PanelStatus dot shows it,
        // and a plain QColor dot hides it.
        EXPECT_FALSE(descendantsOf<BrandBackground>(*branded).front()->isHidden());
        EXPECT_EQ(branded->palette().color(QPalette::Highlight), brand.accent(scheme));
        EXPECT_EQ(descendantsOf<KitSwitch>(*branded).front()->props().tint, brand.accent(scheme));

        const QColor plainDot(10, 200, 120);
        auto* plain = new CorbelPanel(panelProps(plainDot), {}, {}, &host, noArguments);
        EXPECT_EQ(plain->dotColor(), plainDot);
        EXPECT_TRUE(descendantsOf<BrandBackground>(*plain).front()->isHidden());
        // A plain dot makes the highlight fall back to the system accent. The switch tint stays
        // the brand accent in both cases.
        EXPECT_EQ(plain->palette().color(QPalette::Highlight), systemColor(SystemColor::accent, scheme));
        EXPECT_EQ(descendantsOf<KitSwitch>(*plain).front()->props().tint, brand.accent(scheme))
            << "the switch keeps the brand accent";
    }
}

TEST(CorbelPanelTest, HeaderShowsTheNameVerbatimAndCutsTheStatusToTwoLines) {
    // The name holds an ampersand and tags, and the heading's text prop must keep them exactly as
    // given.
    const CorbelBrand odd(u"Q&A <b>x</b>"_s, QColor(36, 92, 242), CorbelBrand::Connection::offline,
                          std::nullopt, std::nullopt);
    CorbelPanel::Props props = panelProps();
    props.brand = odd;
    props.status =
        u"Another application took Control-Option-Left, Control-Option-Right and Control-Option-C; "
        u"choose which one keeps them in the preferences, or turn them off there"_s;
    auto* row = new PanelActionRow({.title = u"Centre"_s, .symbol = u"circle"_s, .brand = odd},
                                   new PanelShortcutKeys({.keys = {u"⌃"_s, u"C"_s}, .brand = odd}));
    CorbelPanel panel(props, {}, {row}, nullptr, noArguments);
    // 368 is the panel's preferred width, and heightForWidth(368) sizes the offscreen render that
    // lays out the children.
    EXPECT_EQ(panel.sizeHint().width(), 368);
    const int height = panel.heightForWidth(368);
    testing::renderOffscreen(panel, QSize(368, height));
    EXPECT_EQ(panel.width(), 368);

    const std::vector<TextLabel*> texts = descendantsOf<TextLabel>(panel);
    // texts[0] is the heading and texts[1] the status, in the order descendantsOf returns them.
    EXPECT_EQ(texts[0]->props().text, u"Q&A <b>x</b>"_s);
    EXPECT_EQ(texts[0]->props().role, CorbelFont::heading);
    const TextLabel* status = texts[1];
    EXPECT_EQ(status->props().color, BrandPalette::support(ColorScheme::light));
    // The status text is long enough to need more than two lines at this width, so the second line
    // must end in an ellipsis.
    EXPECT_EQ(status->linesAt(status->width()).texts.size(), 2u);
    EXPECT_TRUE(status->linesAt(status->width()).texts.back().endsWith(u"…"_s));
    // Padding is 16 on each side: the row starts at x 16 and spans 368 − 32 = 336.
    EXPECT_EQ(row->x(), 16);
    EXPECT_EQ(row->width(), 368 - 32) << "the content spans the padded width";
}

TEST(CorbelPanelTest, TheStatusDotAndItsGapGrowWithTheText) {
    // At 53/17 ≈ 3.1176 the dot side is lround(24.94) = 25 and the gap is lround(12.47) = 12. At
    // 1.0 they are 8 and 4.
    for (const double factor : {1.0, 53.0 / 17}) {
        QWidget host;
        KitEnvironment::of(host).setTextSizeFactor(factor);
        auto* panel = new CorbelPanel(panelProps(), {}, {}, &host, noArguments);
        testing::renderOffscreen(*panel, QSize(368, panel->heightForWidth(368)));
        const QWidget& dot = panel->statusDot();
        const TextLabel* status = descendantsOf<TextLabel>(*panel)[1];
        const int side = static_cast<int>(std::lround(8 * factor));
        EXPECT_EQ(dot.sizeHint(), QSize(side, side)) << factor;
        // right() is inclusive, so the free pixels between the dot and the word are left − right −
        // 1.
        EXPECT_EQ(status->geometry().left() - dot.geometry().right() - 1, std::lround(4 * factor))
            << factor << ": the gap to the word grows too";
    }
}

TEST(CorbelPanelTest, TheSwitchAsksForTheOtherValueUnlessDisabled) {
    struct Case {
        bool isOn;
        bool enabled;
        QString tooltip;
        std::vector<bool> asked;
    };
    // Each case gives the expected tooltip wording and the values setOn should receive. An enabled
    // switch asks for the opposite of isOn, and a disabled one asks nothing.
    for (const Case& c : {Case{true, true, u"Turn off"_s, {false}}, Case{false, true, u"Turn on"_s, {true}},
                          Case{true, false, u"Turn off"_s, {}}}) {
        CorbelPanel::Props props = panelProps();
        props.isOn = c.isOn;
        props.isSwitchEnabled = c.enabled;
        std::vector<bool> asked;
        CorbelPanel panel(props,
                          {.setOn =
                               [&](bool on) {
                                   asked.push_back(on);
                               }},
                          {}, nullptr, noArguments);
        testing::renderOffscreen(panel, QSize(368, panel.heightForWidth(368)));
        KitSwitch* toggle = descendantsOf<KitSwitch>(panel).front();
        EXPECT_TRUE(toggle->toolTip().contains(c.tooltip)) << toggle->toolTip().toStdString();
        EXPECT_EQ(toggle->props().title, brand.name());
        // The switch's hit area is at least 44 × 44, and the click at (2, 2) near its corner must
        // still count.
        EXPECT_GE(toggle->width(), 44);
        EXPECT_GE(toggle->height(), 44);
        QTest::mouseClick(toggle, Qt::LeftButton, {}, QPoint(2, 2));
        EXPECT_EQ(asked, c.asked) << "a click anywhere in its rectangle";
    }
}

TEST(CorbelPanelTest, FooterButtonsAndShortcuts) {
    struct Case {
        bool preferences;
        QStringList titles;
    };
    for (const Case& c : {Case{true, {u"Preferences"_s, u"Getting Started"_s, u"Quit"_s}},
                          Case{false, {u"Getting Started"_s, u"Quit"_s}}}) {
        std::vector<std::string> ran;
        CorbelPanelActions actions{.showGuide = [&] { ran.push_back("guide"); },
                                   .quit =
                                       [&] {
                                           ran.push_back("quit");
                                       }};
        // Leaving showPreferences unset must remove both the Preferences button and its Ctrl+,
        // shortcut.
        if (c.preferences) {
            actions.showPreferences = [&] {
                ran.push_back("preferences");
            };
        }
        CorbelPanel panel(panelProps(), actions, {}, nullptr, noArguments);
        testing::renderOffscreen(panel, QSize(368, panel.heightForWidth(368)));

        std::vector<PanelFooterButton*> buttons = descendantsOf<PanelFooterButton>(panel);
        // The order of descendantsOf is not relied on. Sorting by x gives the left-to-right order
        // that the titles are compared in.
        std::sort(buttons.begin(), buttons.end(), [](auto* a, auto* b) { return a->x() < b->x(); });
        QStringList titles;
        for (PanelFooterButton* button : buttons) {
            titles.append(button->props().title);
            // Each footer button is a fixed 32 × 32 square.
            EXPECT_EQ(button->size(), QSize(32, 32));
        }
        EXPECT_EQ(titles, c.titles);
        // The last button's inclusive right edge is 368 − 16 − 1 = 351, flush with the right
        // padding.
        EXPECT_EQ(buttons.back()->geometry().right(), 368 - 16 - 1) << "at the trailing edge";

        for (PanelFooterButton* button : buttons) {
            QTest::mouseClick(button, Qt::LeftButton);
        }
        // The clicks go left to right, so the expected log mirrors the titles, with preferences
        // first when that action exists.
        std::vector<std::string> expected{"guide", "quit"};
        if (c.preferences) {
            expected.insert(expected.begin(), "preferences");
        }
        EXPECT_EQ(ran, expected);

        ran.clear();
        std::vector<QKeySequence> keys;
        for (QShortcut* shortcut : panel.findChildren<QShortcut*>()) {
            keys.push_back(shortcut->key());
            // Emitting activated directly runs each shortcut's handler without any key events. ran
            // is sorted afterwards because the order of findChildren is not relied on.
            Q_EMIT shortcut->activated();
        }
        std::sort(ran.begin(), ran.end());
        if (c.preferences) {
            // With Preferences there are two shortcuts, and between them they run preferences and
            // quit. Without Preferences only Ctrl+Q remains.
            EXPECT_EQ(keys.size(), 2u);
            EXPECT_EQ(ran, (std::vector<std::string>{"preferences", "quit"}));
        } else {
            EXPECT_EQ(keys, std::vector<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_Q)})
                << "Ctrl+, belongs to nobody without Preferences";
        }
    }
}

TEST(CorbelPanelTest, TheCaptionShowsTheVersionOrAQuestionMark) {
    EXPECT_EQ(CorbelPanel::versionCaption(u"1.2"_s), u"Corbel Thane (1.2)"_s);
    // A null version gives a question mark in the parentheses rather than leaving them empty.
    EXPECT_EQ(CorbelPanel::versionCaption(QString()), u"Corbel Thane (?)"_s);
    CorbelPanel panel(panelProps(), {}, {}, nullptr, noArguments);
    // The caption is the last TextLabel in the panel, after the heading and the status.
    const TextLabel* caption = descendantsOf<TextLabel>(panel).back();
    EXPECT_EQ(caption->props().text, CorbelPanel::versionCaption(QCoreApplication::applicationVersion()));
    EXPECT_EQ(caption->props().role, CorbelFont::versionLine);
}

TEST(CorbelPanelTest, EachAppearanceRereadsTheLoginItemThenAsksForACheck) {
    // The entry changes on disk between the first and second appearance: a panel that re-reads it
    // hears of the change before it asks for the check.
    struct Case {
        bool refreshLogin;
        std::vector<std::string> expected;
    };
    // With refresh on, the first show checks. The second show reads the on-disk change and reports
    // login on before its own check. The third show finds nothing new. With refresh off the change
    // is never read, so only checks appear and isEnabled stays false.
    for (const Case& c :
         {Case{true, {"check", "login on", "check", "check"}}, Case{false, {"check", "check", "check"}}}) {
        TemporaryLoginItem login;
        std::vector<std::string> log;
        platform::Subscription token =
            LoginItem::shared().subscribe([&](bool on) { log.push_back(on ? "login on" : "login off"); });
        RecordingNotifier notifier(log);
        CorbelPanel::Props props = panelProps();
        props.refreshLoginItemOnAppear = c.refreshLogin;
        CorbelPanel panel(props, {}, {}, nullptr, noArguments);
        // The notifier is found through the panel's KitEnvironment and is set after construction.
        // Construction alone must log nothing.
        KitEnvironment::of(panel).setUpdateNotifier(&notifier);
        EXPECT_TRUE(log.empty()) << "nothing before the panel appears";

        // A show followed by a hide counts as one appearance.
        const auto appear = [&] {
            panel.show();
            panel.hide();
        };
        appear();
        login.registerBehindItsBack();
        appear();
        appear();
        EXPECT_EQ(log, c.expected) << "refresh " << c.refreshLogin;
        EXPECT_EQ(LoginItem::shared().isEnabled(), c.refreshLogin);
    }
}

TEST(CorbelPanelTest, WithoutANotifierNothingIsAskedAndNoCardShown) {
    TemporaryLoginItem login;
    CorbelPanel panel(panelProps(), {}, {}, nullptr, noArguments);
    // With no notifier set in the environment, activeNotifier is null and showing the panel adds
    // no UpdateCard.
    EXPECT_EQ(panel.activeNotifier(), nullptr);
    panel.show();
    panel.hide();
    EXPECT_TRUE(descendantsOf<UpdateCard>(panel).empty());
}

TEST(CorbelPanelTest, TheNotifiersOfferComesAndGoesAsACardAboveTheFooter) {
    TemporaryLoginItem login;
    std::vector<std::string> log;
    RecordingNotifier notifier(log);
    auto* content = new PanelCard({.spacing = 8}, {});
    CorbelPanel panel(panelProps(), {}, {content}, nullptr, noArguments);
    KitEnvironment::of(panel).setUpdateNotifier(&notifier);
    EXPECT_TRUE(descendantsOf<UpdateCard>(panel).empty()) << "nothing on offer";

    const AvailableUpdate offer{"2.0", QUrl(u"https://example.org/downloads/tidewright-latest.tar.gz"_s)};
    // The card is checked right after offer, without an event loop turn, so the panel must react
    // to the observable at once.
    notifier.offer(offer);
    std::vector<UpdateCard*> cards = descendantsOf<UpdateCard>(panel);
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_EQ(cards[0]->props().update, offer);
    testing::renderOffscreen(panel, QSize(368, panel.heightForWidth(368)));
    // The card sits 16 below the content's inclusive bottom edge, hence the + 1.
    EXPECT_EQ(cards[0]->y(), content->geometry().bottom() + 1 + 16) << "right after the content";
    EXPECT_LT(cards[0]->geometry().bottom(), descendantsOf<PanelFooterButton>(panel).front()->y());

    const std::vector<KitButton*> buttons = descendantsOf<KitButton>(*cards[0]);
    // buttons[1] is the card's set-aside button. Clicking it logs set aside, and because the
    // notifier then clears its offer, the card goes away.
    QTest::mouseClick(buttons[1], Qt::LeftButton);
    EXPECT_EQ(log, (std::vector<std::string>{"set aside"}));
    EXPECT_TRUE(descendantsOf<UpdateCard>(panel).empty());

    // Removing the notifier from the environment must also stop the panel following it, so a later
    // offer shows no card.
    KitEnvironment::of(panel).setUpdateNotifier(nullptr);
    notifier.offer(offer);
    EXPECT_TRUE(descendantsOf<UpdateCard>(panel).empty()) << "a notifier no longer installed is not followed";
}

TEST(CorbelPanelTest, TheSnapshotArgumentOffersTheSampleOverTheApplicationsNotifier) {
    TemporaryLoginItem login;
    std::vector<std::string> log;
    RecordingNotifier notifier(log);
    notifier.offer(AvailableUpdate{"9.9", QUrl(u"https://example.org/"_s)});
    // The extra --snapshot-update argument makes the panel show a built-in sample offer of version
    // 1.1 instead of the notifier's 9.9.
    CorbelPanel panel(panelProps(), {}, {}, nullptr, {u"tidewright"_s, u"--snapshot-update"_s});
    KitEnvironment::of(panel).setUpdateNotifier(&notifier);
    std::vector<UpdateCard*> cards = descendantsOf<UpdateCard>(panel);
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_EQ(cards[0]->props().update.version, "1.1");

    panel.show();
    panel.hide();
    // While the sample is shown, an appearance does not call checkIfDue on the installed notifier.
    EXPECT_TRUE(log.empty()) << "the application's notifier is not asked";
    // Setting the sample aside removes its card without calling the notifier's setAside, so the
    // log stays empty.
    QTest::mouseClick(descendantsOf<KitButton>(*cards[0])[1], Qt::LeftButton);
    EXPECT_TRUE(descendantsOf<UpdateCard>(panel).empty());
    EXPECT_TRUE(log.empty()) << "the sample set its own offer aside";
}

TEST(CorbelPanelTest, PreferencesFocusIsReportedAndLostWhenThePanelCloses) {
    TemporaryLoginItem login;
    std::vector<bool> focus;
    CorbelPanel panel(panelProps(),
                      {.showPreferences = [] {},
                       .preferencesFocusChanged =
                           [&](bool f) {
                               focus.push_back(f);
                           }},
                      {}, nullptr, noArguments);
    panel.show();
    // Qt delivers focus-in and focus-out only to widgets in the active window, so the panel is
    // made active before focus moves.
    QApplication::setActiveWindow(&panel);
    std::vector<PanelFooterButton*> buttons = descendantsOf<PanelFooterButton>(panel);
    PanelFooterButton* preferences = nullptr;
    PanelFooterButton* guide = nullptr;
    for (PanelFooterButton* button : buttons) {
        // Footer buttons are told apart by symbol: gearshape is Preferences and
        // questionmark.circle is Getting Started.
        if (button->props().symbol == u"gearshape"_s) {
            preferences = button;
        } else if (button->props().symbol == u"questionmark.circle"_s) {
            guide = button;
        }
    }
    ASSERT_NE(preferences, nullptr);
    preferences->setFocus(Qt::TabFocusReason);
    guide->setFocus(Qt::TabFocusReason);
    // Moving focus onto Preferences reports true, and moving it on to the guide button reports
    // false.
    EXPECT_EQ(focus, (std::vector<bool>{true, false}));

    focus.clear();
    panel.hide();
    // Hiding reports false again even though Preferences no longer had focus.
    EXPECT_EQ(focus, std::vector<bool>{false}) << "closing tells it even without focus";
}

// The panel is a popup of its own: its rings wait for the first key press while it is open, and Tab
// walks its controls as they stand, a button that comes later in the content included.
TEST(CorbelPanelTest, InItsPopupTheFirstTabShowsTheRingAndTabFollowsThePanelsOrder) {
    TemporaryLoginItem login;
    // The host is a top-level Qt::Popup, so key handling and focus run as they do in the popup the
    // panel lives in.
    QWidget popup(nullptr, Qt::Popup);
    auto* content = new QWidget;
    auto* contentColumn = new QVBoxLayout(content);
    auto* panel = new CorbelPanel(panelProps(), {.showPreferences = [] {}}, {content}, &popup, noArguments);
    (new QVBoxLayout(&popup))->addWidget(panel);
    // Made after the footer, placed above it: a notice's button, say.
    auto* later = new KitButton({.title = u"Show shortcuts"_s});
    // This button is added to the content after the panel built its footer, yet Tab must reach it
    // before the footer buttons.
    contentColumn->addWidget(later);
    popup.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&popup));
    // Flushes posted layout and show events before any keys are sent.
    QCoreApplication::sendPostedEvents();

    KitSwitch* toggle = descendantsOf<KitSwitch>(*panel).front();
    const std::vector<PanelFooterButton*> footer = descendantsOf<PanelFooterButton>(*panel);
    const auto named = [&](const QString& symbol) {
        return *std::find_if(footer.begin(), footer.end(),
                             [&](PanelFooterButton* button) { return button->props().symbol == symbol; });
    };
    const std::vector<QWidget*> order{toggle, later, named(u"gearshape"_s), named(u"questionmark.circle"_s),
                                      named(u"power"_s)};
    EXPECT_FALSE(panel->session().keyboardUsed);
    std::vector<QWidget*> walked;
    // One more Tab than there are controls, to check that focus wraps back to the switch.
    for (std::size_t i = 0; i < order.size() + 1; ++i) {
        QTest::keyClick(popup.windowHandle(), Qt::Key_Tab);
        walked.push_back(QApplication::focusWidget());
    }
    // keyboardUsed turns true with the first key press, and that is what lets rings show.
    EXPECT_TRUE(panel->session().keyboardUsed);
    std::vector<QWidget*> expected = order;
    expected.push_back(order.front());
    EXPECT_EQ(walked, expected) << "switch, the content, Preferences, Getting Started, Quit, and round";
    // A ring shown rises to the window, above the controls.
    const std::vector<BrandFocusRing*> rings = descendantsOf<BrandFocusRing>(popup);
    // Exactly one ring is on, and it is the one around the switch focused after the wrap.
    EXPECT_EQ(std::count_if(rings.begin(), rings.end(), [](BrandFocusRing* ring) { return ring->props().isOn; }),
              1);
    EXPECT_TRUE(std::any_of(rings.begin(), rings.end(), [&](BrandFocusRing* ring) {
        return ring->props().isOn && ring->widget() == toggle;
    })) << "the ring is around the focused switch";

    popup.hide();
    popup.show();
    // Hiding and showing again resets keyboardUsed, so no ring shows until the next key press.
    EXPECT_FALSE(panel->session().keyboardUsed) << "opened again: no ring until a key is pressed";
}

class CorbelPanelLook : public ::testing::TestWithParam<std::tuple<ColorScheme, bool>> {};

TEST_P(CorbelPanelLook, ThePanelWithAConflictRow) {
    const auto [scheme, withUpdate] = GetParam();
    TemporaryLoginItem login;
    std::vector<std::string> log;
    RecordingNotifier notifier(log);
    if (withUpdate) {
        notifier.offer(AvailableUpdate{"1.1", QUrl(u"https://example.org/downloads/"_s)});
    }
    // Builds a row with its shortcut keys. conflict sets hasConflict on the keys, which switches
    // their indicator and colour to the warning state.
    const auto row = [](QString title, QString symbol, QStringList keys, bool conflict) {
        return new PanelActionRow(
            {.title = std::move(title), .symbol = std::move(symbol), .brand = brand},
            new PanelShortcutKeys({.keys = std::move(keys), .brand = brand, .hasConflict = conflict}));
    };
    auto* rows = new PanelCard(
        {.spacing = 0},
        {row(u"Left half"_s, u"rectangle.lefthalf.inset.filled"_s, {u"⌃"_s, u"⌥"_s, u"←"_s}, false),
         row(u"Centre"_s, u"rectangle.center.inset.filled"_s, {u"⌃"_s, u"⌥"_s, u"C"_s}, true)});
    QWidget window;
    paintAsWindow(window, scheme);
    // Attention status, a conflicting row and Preferences in the footer. The golden name gains
    // -update when an offer is present.
    auto* panel = new CorbelPanel(panelProps(PanelStatus::attention),
                                  {.showPreferences =
                                       [] {
                                       }},
                                  {rows}, &window, noArguments);
    KitEnvironment::of(*panel).setUpdateNotifier(&notifier);
    const QSize size(368, panel->heightForWidth(368));
    const QString name =
        u"panel-"_s + QLatin1String(schemeName(scheme)) + (withUpdate ? u"-update"_s : QString());
    // Compares the rounded offscreen render with the stored golden image for this scheme and
    // offer.
    EXPECT_TRUE(kitGoldens().matches(name, testing::renderRoundedOffscreen(*panel, size, 16)));
}

// Light and dark, each with and without an offer: four golden images.
INSTANTIATE_TEST_SUITE_P(SchemesAndOffers, CorbelPanelLook,
                         ::testing::Combine(::testing::Values(ColorScheme::light, ColorScheme::dark),
                                            ::testing::Bool()));

} // namespace
} // namespace corbel
