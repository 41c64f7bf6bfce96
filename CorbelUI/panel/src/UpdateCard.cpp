/*
 * A card that announces an available update, with a title naming the version, instructions, and
 * Download and Not now buttons. Download passes the update's address to openUrl_, which defaults
 * to QDesktopServices. If that returns false, the card shows a note and the address in a
 * selectable AddressText that takes focus with everything selected. Not now calls the set-aside
 * callback. refresh() rebuilds the localized texts and colours and runs on props, palette,
 * environment and locale changes; propsChanged hides the note when the address changes.
 */
#include "corbel/ui/UpdateCard.hpp"

#include "corbel/ui/BrandEquality.hpp"
#include "corbel/ui/BrandPalette.hpp"
#include "corbel/ui/CorbelMetrics.hpp"
#include "corbel/ui/FirstBaseline.hpp"
#include "corbel/ui/KitButton.hpp"
#include "corbel/ui/KitEnvironment.hpp"
#include "corbel/ui/KitLabels.hpp"
#include "corbel/ui/QtWorkarounds.hpp"
#include "corbel/ui/SymbolView.hpp"
#include "corbel/ui/TextLabel.hpp"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QFontMetricsF>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextLayout>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>

namespace corbel {
namespace {

// The gap between a label's icon and its title.
constexpr qreal labelIconGap = 6;

// The download address as text to select and copy: read-only, wrapped anywhere (an address has no
// spaces to wrap at), as tall as its lines, on the card's own background.
class AddressText final : public QPlainTextEdit {
public:
    explicit AddressText(QWidget* parent) : QPlainTextEdit(parent) {
        setReadOnly(true);
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setLineWrapMode(QPlainTextEdit::WidgetWidth);
        setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        setTabChangesFocus(true);
        document()->setDocumentMargin(0);
        viewport()->setAutoFillBackground(false);
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Minimum);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    bool hasHeightForWidth() const override { return true; }
    // The text is laid out the way the editor wraps it, and the line heights are added up, so the
    // box is exactly as tall as its text.
    int heightForWidth(int width) const override {
        QTextLayout layout(toPlainText(), font());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        // The edit leaves a little of its width to its cursor.
        const qreal available = std::max(1, width - 2);
        qreal height = 0;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(available);
            height += line.height();
        }
        layout.endLayout();
        // For example, width 200 leaves 198 for the text; two 16-pixel lines give 32, plus 2, so
        // 34.
        return static_cast<int>(std::ceil(height)) + 2;
    }
    QSize sizeHint() const override {
        const int width = QPlainTextEdit::sizeHint().width();
        // The base class's preferred width is kept, and the height is derived from it.
        return {width, heightForWidth(width)};
    }
    // One line: the layout asks heightForWidth for the rest once it knows the width.
    QSize minimumSizeHint() const override {
        // The minimum is one line plus the same 2 pixels used in heightForWidth.
        return {0, static_cast<int>(std::ceil(QFontMetricsF(font()).height())) + 2};
    }

protected:
    // Everything shows at once: the wheel has nothing to scroll.
    void wheelEvent(QWheelEvent* event) override { event->ignore(); }
    void resizeEvent(QResizeEvent* event) override {
        QPlainTextEdit::resizeEvent(event);
        // With no scroll bar, a reflow after a resize could leave the first line scrolled out of
        // view, so the view returns to the top.
        verticalScrollBar()->setValue(0);
    }
};

} // namespace

bool UpdateCardProps::operator==(const UpdateCardProps& other) const {
    return sameBrand(brand, other.brand) && update == other.update;
}

UpdateCard::UpdateCard(Props props, QWidget* parent)
    : KitView(std::move(props), parent), openUrl_([](const QUrl& url) { return QDesktopServices::openUrl(url); }) {
    const int padding = static_cast<int>(CorbelMetrics::cardPadding);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(static_cast<int>(CorbelMetrics::row));

    auto* label = new BaselineRow(labelIconGap);
    symbol_ = new SymbolView(
        {.name = QStringLiteral("arrow.down.circle"), .role = CorbelFont::detailSemibold}, this);
    title_ = new TextLabel({.role = CorbelFont::detailSemibold}, this);
    label->addWidget(symbol_);
    label->addWidget(title_);
    label->addStretch();
    column->addLayout(label);

    // Wraps onto as many lines as it needs: never cut short.
    instructions_ = new TextLabel({.role = CorbelFont::detail}, this);
    column->addWidget(instructions_);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(static_cast<int>(CorbelMetrics::row));
    download_ = new KitButton({.style = ButtonStyle::bordered, .size = ControlSize::small}, this);
    notNow_ = new KitButton({.style = ButtonStyle::bordered, .size = ControlSize::small}, this);
    // "Download" leaves the offer in place: only the notifier removes the card.
    download_->setAction([this] { download(); });
    // Not now does nothing until a set-aside callback is given.
    notNow_->setAction([this] {
        if (setAside_) {
            setAside_();
        }
    });
    buttons->addWidget(download_, 0, Qt::AlignVCenter);
    buttons->addWidget(notNow_, 0, Qt::AlignVCenter);
    // Each button's focus ring uses that button's own shape.
    attachFocusRing(*download_, download_->ringShape());
    attachFocusRing(*notNow_, notNow_->ringShape());
    buttons->addStretch();
    column->addLayout(buttons);

    // Shown only once no browser took the address.
    unopenedNote_ = new TextLabel({.role = CorbelFont::detail}, this);
    address_ = new AddressText(this);
    column->addWidget(unopenedNote_);
    column->addWidget(address_);
    unopenedNote_->hide();
    // The note and the address stay hidden until an open attempt fails.
    address_->hide();

    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    refresh();
}

void UpdateCard::setSetAside(std::function<void()> setAside) {
    setAside_ = std::move(setAside);
}

void UpdateCard::setOpenUrl(std::function<bool(const QUrl&)> openUrl) {
    openUrl_ = std::move(openUrl);
}

void UpdateCard::download() {
    // Without an opener, the click changes nothing, and a note already shown stays up.
    if (!openUrl_) {
        return;
    }
    const bool opened = openUrl_(props().update.download);
    // A successful open hides a note left from an earlier failed attempt.
    showUnopened(!opened);
    if (!opened) {
        // Ready to copy at once.
        address_->setFocus(Qt::OtherFocusReason);
        address_->selectAll();
    }
}

void UpdateCard::showUnopened(bool unopened) {
    unopened_ = unopened;
    unopenedNote_->setVisible(unopened);
    address_->setVisible(unopened);
    // Showing or hiding the address changes the card's height, so its size hint is asked for
    // again.
    updateGeometry();
}

QString UpdateCard::accessibleLabel() const {
    return title_->props().text;
}

void UpdateCard::refresh() {
    const ColorScheme scheme = schemeOf(palette());
    const bool contrast = KitEnvironment::values(*this).increasedContrast;
    const QLocale here = locale();

    SymbolView::Props symbol = symbol_->props();
    symbol.color = props().brand.accent(scheme);
    symbol_->setProps(symbol);
    TextLabel::Props title = title_->props();
    // The version string from the props fills the placeholder in the localized title.
    title.text = kitLabel(KitLabel::versionIsHere, here).arg(QString::fromStdString(props().update.version));
    title_->setProps(title);
    TextLabel::Props instructions = instructions_->props();
    instructions.text = kitLabel(KitLabel::updateInstructions, here);
    instructions.color = BrandPalette::support(scheme, contrast);
    instructions_->setProps(instructions);

    KitButton::Props download = download_->props();
    download.title = kitLabel(KitLabel::download, here);
    download_->setProps(download);
    KitButton::Props notNow = notNow_->props();
    notNow.title = kitLabel(KitLabel::notNow, here);
    notNow_->setProps(notNow);

    TextLabel::Props note = unopenedNote_->props();
    note.text = kitLabel(KitLabel::browserNotOpened, here);
    unopenedNote_->setProps(note);
    const QString address = props().update.download.toString();
    // The text is replaced only when the address differs, so a refresh keeps the user's selection.
    if (address_->toPlainText() != address) {
        address_->setPlainText(address);
    }
    address_->setFont(roleFont(CorbelFont::detail, KitEnvironment::values(*this).textSizeFactor));
    QPalette onCard = address_->palette();
    // A transparent base, together with the viewport not filling its background, lets the card's
    // own fill show behind the address.
    onCard.setColor(QPalette::Base, Qt::transparent);
    address_->setPalette(onCard);
    address_->setAccessibleName(kitLabel(KitLabel::downloadAddress, here));
    address_->updateGeometry();
    update();
}

void UpdateCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(
        BrandPalette::card(schemeOf(palette()), KitEnvironment::values(*this).increasedContrast));
    painter.drawRoundedRect(rect(), CorbelMetrics::cardRadius, CorbelMetrics::cardRadius);
}

void UpdateCard::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LocaleChange) {
        // Every label is localized, so a locale change rebuilds them all.
        refresh();
    }
    KitView::changeEvent(event);
}

void UpdateCard::paletteChanged() {
    refresh();
}

void UpdateCard::propsChanged() {
    // Another offer: its address has not been tried yet.
    if (unopened_ && address_->toPlainText() != props().update.download.toString()) {
        showUnopened(false);
    }
    refresh();
}

void UpdateCard::environmentChanged(KitEnvironmentKey) {
    refresh();
}

} // namespace corbel
