/*
 * Shows one permission as a row: a status symbol, then a column with the title, an optional tag, a
 * message and an action button. Every widget is filled by refresh, which runs at construction and
 * on each props or palette change. The button calls whatever function setPerform stored last. Once
 * the permission is granted, the symbol becomes a green check and the button's box hides.
 */
#include "corbel/ui/PermissionRow.hpp"

#include "LayoutSettling.hpp"

#include "corbel/ui/CorbelMetrics.hpp"
#include "corbel/ui/FirstBaseline.hpp"
#include "corbel/ui/KitButton.hpp"
#include "corbel/ui/KitColors.hpp"
#include "corbel/ui/KitLabels.hpp"
#include "corbel/ui/QtWorkarounds.hpp"
#include "corbel/ui/SymbolView.hpp"
#include "corbel/ui/TextLabel.hpp"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace corbel {
namespace {

// Space above the button, set as the top margin of its row so it stands apart from the message.
constexpr int buttonInset = 4;

} // namespace

PermissionRow::PermissionRow(Props props, QWidget* parent) : KitView(std::move(props), parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(static_cast<int>(CorbelMetrics::group));

    // Not hidden from accessibility, so the symbol is read out with its allowed or not-allowed-yet
    // label.
    status_ = new SymbolView({.role = CorbelFont::text, .accessibilityHidden = false}, this);
    row->addWidget(status_, 0, Qt::AlignTop);

    auto* texts = new QWidget(this);
    auto* column = new QVBoxLayout(texts);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(static_cast<int>(CorbelMetrics::tight));
    // Title and tag share one row; the stretch after them keeps both at the leading edge.
    auto* heading = new BaselineRow(CorbelMetrics::row);
    title_ = new TextLabel({.role = CorbelFont::heading}, texts);
    tag_ = new TextLabel({.role = CorbelFont::detail, .lineLimit = 1}, texts);
    heading->addWidget(title_);
    heading->addWidget(tag_);
    heading->addStretch();
    column->addLayout(heading);
    message_ = new TextLabel({.role = CorbelFont::detail}, texts);
    column->addWidget(message_);
    buttonBox_ = new QWidget(texts);
    auto* buttonRow = new QHBoxLayout(buttonBox_);
    buttonRow->setContentsMargins(0, buttonInset, 0, 0);
    button_ = new KitButton({.style = ButtonStyle::glass, .size = ControlSize::small}, buttonBox_);
    // perform_ is read at press time, so setPerform may come after construction; with none set a
    // press does nothing.
    button_->setAction([this] {
        if (perform_) {
            perform_();
        }
    });
    buttonRow->addWidget(button_);
    attachFocusRing(*button_, button_->ringShape());
    buttonRow->addStretch();
    column->addWidget(buttonBox_);
    row->addWidget(texts, 1);

    // Height for width lets a wrapped message make the row taller as its width narrows.
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    refresh();
}

PermissionRow::~PermissionRow() = default;

void PermissionRow::setPerform(std::function<void()> perform) {
    perform_ = std::move(perform);
}

void PermissionRow::refresh() {
    const ColorScheme scheme = schemeOf(palette());
    const QColor secondary = systemColor(SystemColor::secondaryLabel, scheme);
    const QLocale shown = locale();

    SymbolView::Props status = status_->props();
    // Before the permission is granted, the symbol is the row's number in a circle, e.g. number 2
    // gives "2.circle", tinted with the props colour.
    status.name = props().isGranted ? QStringLiteral("checkmark.circle.fill")
                                    : QString::number(props().number) + QStringLiteral(".circle");
    status.color = props().isGranted ? systemColor(SystemColor::green, scheme) : props().color;
    status.accessibilityLabel =
        kitLabel(props().isGranted ? KitLabel::allowed : KitLabel::notAllowedYet, shown);
    status_->setProps(status);

    TextLabel::Props title = title_->props();
    title.text = props().title;
    title_->setProps(title);

    TextLabel::Props tag = tag_->props();
    tag.text = kitLabel(KitLabel::optional, shown);
    tag.color = secondary;
    tag_->setProps(tag);
    // The tag's text is always set but shown only for an optional permission.
    tag_->setVisible(props().isOptional);

    TextLabel::Props message = message_->props();
    message.text = props().message;
    message.color = secondary;
    message_->setProps(message);

    KitButton::Props button = button_->props();
    button.title = props().action;
    button_->setProps(button);
    // Hiding the whole box, not just the button, also drops its top inset from the row's height.
    buttonBox_->setVisible(!props().isGranted);
    // The layouts are settled first so that updateGeometry makes the parent ask again with the
    // visibility just changed.
    settleLayouts(*this);
    updateGeometry();
    update();
}

void PermissionRow::propsChanged() {
    refresh();
}

void PermissionRow::paletteChanged() {
    refresh();
}

} // namespace corbel
