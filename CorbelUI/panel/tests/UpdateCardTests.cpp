// The update offer: the sample notifier's contract and the card that shows an offer.

#include "corbel/ui/UpdateCard.hpp"

#include "KitViewTesting.hpp"
#include "corbel/ui/BrandPalette.hpp"
#include "corbel/ui/KitButton.hpp"
#include "corbel/ui/KitLabels.hpp"
#include "corbel/ui/SampleUpdateNotifier.hpp"
#include "corbel/ui/SymbolView.hpp"
#include "corbel/ui/TextLabel.hpp"

#include <QAccessible>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <vector>

namespace corbel {
namespace {

using namespace Qt::Literals::StringLiterals;

// The brand most tests share; TheSymbolTakesTheSchemesAccent shows its symbol takes the last
// colour given here in the dark scheme and the first one in the light scheme.
const CorbelBrand brand(u"Tidewright"_s, QColor(36, 92, 242), CorbelBrand::Connection::offline,
                        QColor(107, 152, 255), std::nullopt);

// Collects every offer an observer hears, in order, so a test can count notifications and see a
// nullopt where the offer was withdrawn.
struct Heard {
    std::vector<std::optional<AvailableUpdate>> offers;
};

// The sample notifier starts with an offer of 1.1 whose download page is an https address ending
// in /downloads/. checkIfDue never notifies, and setAside withdraws the offer with a single
// nullopt notification.
TEST(SampleUpdateNotifierTest, OffersOneOneOnTheDownloadPageUntilSetAside) {
    SampleUpdateNotifier sample;
    ASSERT_TRUE(sample.available().has_value());
    EXPECT_EQ(sample.available()->version, "1.1");
    const QUrl page = sample.available()->download;
    EXPECT_TRUE(page.isValid());
    EXPECT_EQ(page.scheme(), u"https"_s);
    EXPECT_TRUE(page.path().endsWith(u"/downloads/"_s)) << page.toString().toStdString();

    Heard heard;
    // The subscription is held in a local for the rest of the test, and its observer pushes each
    // offer it hears into heard.
    platform::Subscription token = sample.observeAvailable(
        [&](const std::optional<AvailableUpdate>& offer) { heard.offers.push_back(offer); });
    sample.checkIfDue();
    EXPECT_TRUE(heard.offers.empty()) << "a check does nothing";
    EXPECT_TRUE(sample.available().has_value());

    sample.setAside();
    sample.setAside();
    sample.checkIfDue();
    // Two set-asides and a check give exactly one notification, the first set-aside's nullopt; the
    // repeat and the check add nothing because the offer is already gone.
    ASSERT_EQ(heard.offers.size(), 1u) << "the second set-aside changes nothing";
    EXPECT_FALSE(heard.offers[0].has_value());
    EXPECT_FALSE(sample.available().has_value());
}

// setAvailable compares the whole AvailableUpdate against the stored one and notifies only on a
// difference, so a new address alone counts.
TEST(SampleUpdateNotifierTest, NotifiesOnlyWhenTheOfferDiffers) {
    SampleUpdateNotifier sample;
    const AvailableUpdate current = *sample.available();
    Heard heard;
    platform::Subscription token = sample.observeAvailable(
        [&](const std::optional<AvailableUpdate>& offer) { heard.offers.push_back(offer); });

    sample.setAvailable(current);
    EXPECT_TRUE(heard.offers.empty()) << "an equal offer is stored silently";
    const AvailableUpdate elsewhere{"1.1", QUrl(u"https://example.org/other/"_s)};
    sample.setAvailable(elsewhere);
    sample.setAvailable(AvailableUpdate{"1.2", elsewhere.download});
    sample.setAvailable(std::nullopt);
    sample.setAvailable(std::nullopt);
    // Five calls give three notifications: the equal offer is silent, elsewhere, 1.2 and the first
    // nullopt each differ, and the second nullopt equals the stored one.
    ASSERT_EQ(heard.offers.size(), 3u);
    EXPECT_EQ(heard.offers[0], elsewhere) << "same version, another address";
    EXPECT_EQ(heard.offers[1]->version, "1.2");
    EXPECT_FALSE(heard.offers[2].has_value());
}

TEST(UpdateCardTest, ShowsTheVersionVerbatimAndTheInstructionsInFull) {
    // The version carries markup characters, and the title must contain them unchanged, not
    // interpreted.
    const AvailableUpdate update{"1.1 <b>&</b>", QUrl(u"https://example.org/downloads/"_s)};
    UpdateCard card({brand, update});
    const std::vector<TextLabel*> texts = descendantsOf<TextLabel>(card);
    // The labels in order are the title, the instructions, and the note about a browser, which
    // stays hidden until a Download fails.
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_TRUE(texts[2]->isHidden()) << "no word of a browser before a Download";
    EXPECT_EQ(texts[0]->props().text, u"Version 1.1 <b>&</b> is here"_s);
    EXPECT_EQ(texts[0]->props().role, CorbelFont::detailSemibold);
    EXPECT_EQ(texts[1]->props().text, kitLabel(KitLabel::updateInstructions, QLocale::c()));
    EXPECT_EQ(texts[1]->props().lineLimit, 0) << "never cut short";

    // The instructions wrap: a narrow card is taller by whole lines, and every word stays.
    const int wide = card.heightForWidth(600);
    const int narrow = card.heightForWidth(200);
    // Going from 600 to 200 wide must add at least one line of the detail font, so the
    // instructions wrap rather than being elided.
    EXPECT_GE(narrow - wide, static_cast<int>(QFontMetricsF(roleFont(CorbelFont::detail)).lineSpacing()));
    testing::renderOffscreen(card, QSize(200, narrow));
    QString shown;
    // Joins the lines the label lays out at its real width with single spaces; equality with the
    // full text shows the wrap dropped no word.
    for (const QString& line : texts[1]->linesAt(texts[1]->width()).texts) {
        shown += (shown.isEmpty() ? QString() : u" "_s) + line;
    }
    EXPECT_EQ(shown, texts[1]->props().text);

    const std::vector<KitButton*> buttons = descendantsOf<KitButton>(card);
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(buttons[0]->props().title, u"Download"_s);
    EXPECT_EQ(buttons[1]->props().title, u"Not now"_s);
    for (KitButton* button : buttons) {
        EXPECT_EQ(button->props().style, ButtonStyle::bordered);
        EXPECT_EQ(button->props().size, ControlSize::small);
    }
}

// The arrow symbol takes the brand's accent for the scheme, and the instructions take the
// palette's support colour for that scheme.
TEST(UpdateCardTest, TheSymbolTakesTheSchemesAccent) {
    const CorbelBrand noAccents(u"Plain"_s, QColor(200, 30, 30), CorbelBrand::Connection::online,
                                std::nullopt, std::nullopt);
    struct Case {
        const CorbelBrand* brand;
        ColorScheme scheme;
        QColor expected;
    };
    // Dark uses the brand's dark accent, light uses its first colour, and a brand with no accents
    // falls back to its first colour even in dark.
    for (const Case& c : {Case{&brand, ColorScheme::dark, QColor(107, 152, 255)},
                          Case{&brand, ColorScheme::light, QColor(36, 92, 242)},
                          Case{&noAccents, ColorScheme::dark, QColor(200, 30, 30)}}) {
        // A fresh host per case, painted in the scheme before the card is made under it; the host
        // owns the card and deletes it at the end of each pass.
        QWidget host;
        paintAsWindow(host, c.scheme);
        auto* card = new UpdateCard({*c.brand, {"1.1", QUrl(u"https://example.org/"_s)}}, &host);
        const SymbolView* symbol = descendantsOf<SymbolView>(*card).front();
        EXPECT_EQ(symbol->props().name, u"arrow.down.circle"_s);
        EXPECT_EQ(symbol->props().color, c.expected);
        EXPECT_EQ(descendantsOf<TextLabel>(*card)[1]->props().color, BrandPalette::support(c.scheme));
    }
}

TEST(UpdateCardTest, DownloadOpensTheAddressAndNotNowSetsAside) {
    const QUrl address(u"https://example.org/downloads/tidewright-latest.tar.gz"_s);
    UpdateCard card({brand, {"1.1", address}});
    std::vector<QUrl> opened;
    int setAside = 0;
    // The stub returns true, as when a browser takes the address.
    card.setOpenUrl([&](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    card.setSetAside([&] { ++setAside; });
    // Rendering at the card's own height for 336 lays out the buttons so the clicks below land on
    // them.
    const int height = card.heightForWidth(336);
    testing::renderOffscreen(card, QSize(336, height));
    const std::vector<KitButton*> buttons = descendantsOf<KitButton>(card);

    QTest::mouseClick(buttons[0], Qt::LeftButton);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], address);
    EXPECT_EQ(setAside, 0) << "downloading leaves the offer in place";
    // A browser took the address, so no unopened address is shown and the height stays what it
    // was.
    EXPECT_FALSE(card.showsUnopenedAddress());
    EXPECT_EQ(card.heightForWidth(336), height) << "a browser took it: nothing more to say";

    // Not now calls only the set-aside callback; opened stays at one.
    QTest::mouseClick(buttons[1], Qt::LeftButton);
    EXPECT_EQ(setAside, 1);
    EXPECT_EQ(opened.size(), 1u);
}

// The lines the address is drawn in now, and how tall they are.
qreal addressTextHeight(const QPlainTextEdit& address) {
    const QTextLayout* layout = address.document()->firstBlock().layout();
    qreal height = 0;
    for (int i = 0; i < layout->lineCount(); ++i) {
        height += layout->lineAt(i).height();
    }
    return height;
}

// No browser launcher (no xdg-open) or one that fails: the user is told, and the address shows in
// full where it can be selected and copied, ready to copy; a later Download that a browser takes,
// or another offer, takes it away again.
TEST(UpdateCardTest, WhenNoBrowserTakesTheAddressTheCardShowsItToSelectAndCopy) {
    const QUrl address(u"https://example.org/downloads/tidewright-latest.tar.gz"_s);
    QWidget window;
    auto* card = new UpdateCard({brand, {"1.1", address}}, &window);
    // browser is the stub's answer and is flipped later; tries counts every open attempt.
    bool browser = false;
    int tries = 0;
    card->setOpenUrl([&](const QUrl&) {
        ++tries;
        return browser;
    });
    constexpr int width = 336;
    // Measured while the note and the field are still hidden, as the baseline the failed Download
    // must grow past.
    const int before = card->heightForWidth(width);
    testing::renderOffscreen(*card, QSize(width, before));
    const std::vector<TextLabel*> texts = descendantsOf<TextLabel>(*card);
    const std::vector<QPlainTextEdit*> fields = descendantsOf<QPlainTextEdit>(*card);
    ASSERT_EQ(texts.size(), 3u);
    ASSERT_EQ(fields.size(), 1u);
    TextLabel* note = texts[2];
    QPlainTextEdit* field = fields[0];
    EXPECT_TRUE(field->isHidden());

    // With the stub answering false, the card shows the note and the read-only field with the
    // whole address selected and focused, ready to copy.
    QTest::mouseClick(descendantsOf<KitButton>(*card)[0], Qt::LeftButton);
    ASSERT_EQ(tries, 1);
    EXPECT_TRUE(card->showsUnopenedAddress());
    EXPECT_FALSE(note->isHidden());
    EXPECT_FALSE(field->isHidden());
    EXPECT_EQ(note->props().text, u"Couldn’t open a web browser. Copy this address into your browser:"_s);
    EXPECT_EQ(field->toPlainText(), address.toString());
    EXPECT_TRUE(field->isReadOnly());
    EXPECT_TRUE(field->textInteractionFlags().testFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard));
    EXPECT_EQ(field->textCursor().selectedText(), address.toString()) << "all of it selected, to copy";
    EXPECT_EQ(window.focusWidget(), field);

    // The card grows to hold both, and at a width narrower than the address it wraps the address
    // onto lines that all show.
    const int after = card->heightForWidth(width);
    EXPECT_GT(after, before);
    // Checked at 336 and at 160, narrower than the address: the wrapped text fits the viewport and
    // the scroll bar has nothing to scroll.
    for (const int at : {width, 160}) {
        testing::renderOffscreen(*card, QSize(at, card->heightForWidth(at)));
        EXPECT_LE(addressTextHeight(*field), field->viewport()->height()) << "at " << at;
        EXPECT_EQ(field->verticalScrollBar()->maximum(), 0) << "at " << at;
    }
    EXPECT_GT(field->document()->firstBlock().layout()->lineCount(), 1) << "wrapped at 160";

    // Tools read the address and its name; it is text, not an edit a user could change.
    QAccessibleInterface* read = QAccessible::queryAccessibleInterface(field);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->text(QAccessible::Name), u"Download address"_s);
    ASSERT_NE(read->textInterface(), nullptr);
    EXPECT_EQ(read->textInterface()->text(0, read->textInterface()->characterCount()), address.toString());
    EXPECT_TRUE(read->state().readOnly);

    // Another offer: its address has not been tried.
    card->setProps({brand, {"1.2", QUrl(u"https://example.org/downloads/other.tar.gz"_s)}});
    EXPECT_FALSE(card->showsUnopenedAddress());
    EXPECT_TRUE(field->isHidden());
    QTest::mouseClick(descendantsOf<KitButton>(*card)[0], Qt::LeftButton);
    EXPECT_EQ(field->toPlainText(), u"https://example.org/downloads/other.tar.gz"_s);
    EXPECT_TRUE(card->showsUnopenedAddress());

    // A browser came meanwhile: the address went to it.
    browser = true;
    QTest::mouseClick(descendantsOf<KitButton>(*card)[0], Qt::LeftButton);
    EXPECT_FALSE(card->showsUnopenedAddress());
    EXPECT_TRUE(field->isHidden());
    EXPECT_TRUE(note->isHidden());
}

} // namespace
} // namespace corbel
