/*
 * Shows a shortcut's keys as key caps, or a placeholder text instead, with a state symbol for a
 * conflict or for editing; a conflict takes precedence. When the props carry an editor, the widget
 * is a focusable button that calls onEdit on a click, Space or Enter. Without an editor it is
 * static text that fades to half opacity when disabled. refresh() applies props, palette and
 * environment. The editing and conflict states paint a tinted, outlined rounded box.
 */
#include "corbel/ui/PanelShortcutKeys.hpp"

#include "corbel/ui/BrandEquality.hpp"
#include "corbel/ui/BrandFocus.hpp"
#include "corbel/ui/BrandPalette.hpp"
#include "corbel/ui/CorbelMetrics.hpp"
#include "corbel/ui/KeyCaps.hpp"
#include "corbel/ui/KitEnvironment.hpp"
#include "corbel/ui/QtWorkarounds.hpp"
#include "corbel/ui/SymbolView.hpp"
#include "corbel/ui/TextLabel.hpp"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTextDocument>

namespace corbel {

bool PanelShortcutKeysProps::operator==(const PanelShortcutKeysProps& other) const {
    return keys == other.keys && placeholder == other.placeholder && sameBrand(brand, other.brand) &&
           isEditing == other.isEditing && hasConflict == other.hasConflict &&
           isDisabled == other.isDisabled && editor == other.editor;
}

PanelShortcutKeys::PanelShortcutKeys(Props props, QWidget* parent) : KitView(std::move(props), parent) {
    auto* row = new QHBoxLayout(this);
    // Padding is applied only on the sides; height comes from the minimum row height.
    const int padding = static_cast<int>(horizontalPadding);
    row->setContentsMargins(padding, 0, padding, 0);
    row->setSpacing(static_cast<int>(spacing));
    indicator_ = new SymbolView({.role = CorbelFont::detail,
                                 .frameWidth = CorbelMetrics::shortcutStateSymbol,
                                 .accessibilityHidden = true},
                                this);
    placeholder_ = new TextLabel({.role = CorbelFont::detail, .lineLimit = 1}, this);
    caps_ = new KeyCaps({}, this);
    row->addWidget(indicator_, 0, Qt::AlignVCenter);
    row->addWidget(placeholder_, 0, Qt::AlignVCenter);
    row->addWidget(caps_, 0, Qt::AlignVCenter);
    setMinimumHeight(static_cast<int>(CorbelMetrics::panelActionRow));
    // Never compressed: the row's title gives way first.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    attachFocusRing(*this, RingShape::roundedRectangle(cornerRadius));
    refresh();
}

void PanelShortcutKeys::setOnEdit(std::function<void()> onEdit) {
    onEdit_ = std::move(onEdit);
}

QColor PanelShortcutKeys::highlightColor() const {
    const ColorScheme scheme = schemeOf(palette());
    return props().hasConflict
               ? BrandPalette::warning(scheme, KitEnvironment::values(*this).increasedContrast)
               : props().brand.accent(scheme);
}

QString PanelShortcutKeys::keysText() const {
    // The placeholder wins when present; otherwise the keys are joined by spaces, so {"Ctrl", "K"}
    // reads "Ctrl K".
    return props().placeholder.value_or(props().keys.join(QLatin1Char(' ')));
}

QSize PanelShortcutKeys::sizeHint() const {
    // The layout's hint is raised to at least the row height, so it matches the minimum height set
    // in the constructor.
    return layout()->sizeHint().expandedTo(QSize(0, static_cast<int>(CorbelMetrics::panelActionRow)));
}

QAccessible::Role PanelShortcutKeys::accessibleRole() const {
    // With an editor, the element is a button named by the editor's label, and its value is the
    // keys.
    return props().editor ? QAccessible::Button : QAccessible::StaticText;
}

QString PanelShortcutKeys::accessibleLabel() const {
    return props().editor ? props().editor->label : keysText();
}

QString PanelShortcutKeys::accessibleValue() const {
    return props().editor ? keysText() : QString();
}

void PanelShortcutKeys::refresh() {
    const ColorScheme scheme = schemeOf(palette());
    const bool contrast = KitEnvironment::values(*this).increasedContrast;
    const Props& p = props();

    QString symbol;
    if (p.hasConflict) {
        // A conflict is checked first, so a conflicting edit shows the exclamation mark, not the
        // pencil.
        symbol = QStringLiteral("exclamationmark.circle");
    } else if (p.isEditing) {
        symbol = QStringLiteral("pencil");
    }
    SymbolView::Props indicator = indicator_->props();
    indicator.name = symbol;
    indicator.color = highlightColor();
    indicator_->setProps(indicator);
    // In the normal state there is no symbol and the indicator takes no space.
    indicator_->setVisible(!symbol.isEmpty());

    TextLabel::Props placeholder = placeholder_->props();
    placeholder.text = p.placeholder.value_or(QString());
    placeholder.color = BrandPalette::support(scheme, contrast);
    placeholder_->setProps(placeholder);
    placeholder_->setVisible(p.placeholder.has_value());
    caps_->setProps({p.keys});
    // The placeholder and the key caps are never shown together.
    caps_->setVisible(!p.placeholder.has_value());

    const bool button = p.editor.has_value();
    setFocusPolicy(button ? Qt::StrongFocus : Qt::NoFocus);
    // Rich text made from the plain text, so that "<b>" or "&" in a help text shows as written.
    setToolTip(button ? Qt::convertFromPlainText(p.editor->help, Qt::WhiteSpaceNormal) : QString());
    changeAccessibleDescription(*this, button ? p.editor->hint : QString());
    // An edit button is disabled; read-only keys only fade.
    setEnabled(!(button && p.isDisabled));
    if (!button && p.isDisabled) {
        // The fade effect is created only once and then kept while the widget stays disabled.
        if (graphicsEffect() == nullptr) {
            auto* faded = new QGraphicsOpacityEffect(this);
            faded->setOpacity(0.5);
            setGraphicsEffect(faded);
        }
    } else if (graphicsEffect() != nullptr) {
        // The fade is removed once the keys are enabled again or become a button.
        setGraphicsEffect(nullptr);
    }
    updateGeometry();
    update();
}

void PanelShortcutKeys::paintEvent(QPaintEvent*) {
    // In the normal state only the children are drawn, with no box.
    if (!props().isEditing && !props().hasConflict) {
        return;
    }
    const QColor highlight = highlightColor();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = highlight;
    // An opaque highlight gives a fill at 0.12 alpha, under a full-strength outline.
    fill.setAlphaF(fill.alphaF() * 0.12F);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    // Stroked inside the edge: a 1-pixel line centred half a pixel in.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(highlight, 1));
    // The radius shrinks by the same half pixel, so the outline's curve follows the fill's.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius - 0.5,
                            cornerRadius - 0.5);
}

void PanelShortcutKeys::edit() {
    // These checks cover an editor that was removed or disabled, and a callback that was never
    // set.
    if (props().editor && isEnabled() && onEdit_) {
        onEdit_();
    }
}

void PanelShortcutKeys::mousePressEvent(QMouseEvent* event) {
    if (props().editor && event->button() == Qt::LeftButton) {
        // The press is consumed so the parent does not react to it; the release completes the
        // action.
        pressed_ = true;
        return;
    }
    QWidget::mousePressEvent(event);
}

void PanelShortcutKeys::mouseReleaseEvent(QMouseEvent* event) {
    // A release without a matching left press goes to the base class.
    if (!pressed_ || event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    pressed_ = false;
    // Releasing outside the widget cancels the edit.
    if (rect().contains(event->position().toPoint())) {
        edit();
    }
}

void PanelShortcutKeys::keyPressEvent(QKeyEvent* event) {
    if (props().editor &&
        (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        !event->isAutoRepeat()) {
        edit();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PanelShortcutKeys::propsChanged() {
    refresh();
}

void PanelShortcutKeys::environmentChanged(KitEnvironmentKey) {
    refresh();
}

void PanelShortcutKeys::paletteChanged() {
    refresh();
}

} // namespace corbel
