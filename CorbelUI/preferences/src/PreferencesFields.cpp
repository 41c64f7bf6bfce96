/*
 * Turns a QLineEdit into a preferences field. It is reparented into a capsule widget that paints
 * the fill, pads the field, focuses it when the capsule is clicked and shows a focus ring while
 * the field has focus and the keyboard has been used; the two public styles differ only in font
 * role. It also keeps a label's text on the destructive colour of its scheme, through one filter
 * object parented to the label that reacts to its palette changes.
 */
#include "corbel/ui/PreferencesFields.hpp"

#include "corbel/ui/BrandFocus.hpp"
#include "corbel/ui/BrandPalette.hpp"
#include "corbel/ui/CorbelFont.hpp"
#include "corbel/ui/CorbelMetrics.hpp"
#include "corbel/ui/KitView.hpp"
#include "corbel/ui/QtWorkarounds.hpp"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <stdexcept>

namespace corbel {
namespace {

struct PreferencesFieldProps {
    CorbelFont role = CorbelFont::support;

    bool operator==(const PreferencesFieldProps&) const = default;
};

// The capsule around a styled field: its fill, its padding, the click that focuses the field and
// the ring that follows the field's focus.
class PreferencesField final : public KitView<PreferencesFieldProps> {
public:
    // Starts without a parent: the caller places the returned capsule, and addWidget below makes
    // the field the capsule's child.
    PreferencesField(Props props, QLineEdit& field) : KitView(std::move(props), nullptr), field_(&field) {
        const int padding = static_cast<int>(CorbelMetrics::group);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(padding, 0, padding, 0);
        row->setSpacing(0);
        // Without its frame and with a transparent base, the field shows only the capsule behind
        // it.
        field.setFrame(false);
        // The capsule is the field's background; the style's own panel would cover it.
        QPalette palette = field.palette();
        palette.setColor(QPalette::Base, Qt::transparent);
        field.setPalette(palette);
        row->addWidget(&field, 0, Qt::AlignVCenter);
        // The height is pinned to the control height and the horizontal policy is copied from the
        // field, so the capsule stretches the way the field would have.
        setFixedHeight(controlHeight());
        setSizePolicy(field.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
        // The filter watches the field's focus changes so the ring can follow them.
        field.installEventFilter(this);
        applyFont();
    }

    ~PreferencesField() override { delete ring_.data(); } // it lives in the parent, not here

    // Both hints keep the layout's width but force the fixed control height.
    QSize sizeHint() const override { return {KitView::sizeHint().width(), controlHeight()}; }
    QSize minimumSizeHint() const override { return {KitView::minimumSizeHint().width(), controlHeight()}; }

    QPainterPath capsule() const { return RingShape::capsule().path(QRectF(rect())); }

protected:
    void propsChanged() override {
        applyFont();
        KitView::propsChanged();
    }

    // The ring is refreshed on any key because keyboard use is an environment value too; only a
    // text-size change needs the font re-applied.
    void environmentChanged(KitEnvironmentKey key) override {
        if (key == KitEnvironmentKey::textSizeFactor) {
            applyFont();
        }
        refreshRing();
        KitView::environmentChanged(key);
    }

    bool event(QEvent* event) override {
        if (event->type() == QEvent::ParentChange) {
            // The ring lives beside the capsule, so it is made (again) in the new parent.
            delete ring_.data();
            refreshRing();
        }
        return KitView::event(event);
    }

    // Returns false so the field still handles its own focus events.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == field_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
            refreshRing();
        }
        return false;
    }

    void mousePressEvent(QMouseEvent* event) override {
        // Only the capsule takes the click, and a disabled field takes none (Qt delivers none).
        if (event->button() == Qt::LeftButton && isEnabled() && field_ != nullptr &&
            capsule().contains(event->position())) {
            field_->setFocus(Qt::MouseFocusReason);
            event->accept();
            return;
        }
        // Ignored clicks, including those in the cut corners, pass on to the parent.
        event->ignore();
    }

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The fill follows both the scheme and the increased-contrast setting.
        painter.fillPath(capsule(), BrandPalette::emphasis(schemeOf(palette()),
                                                           KitEnvironment::values(*this).increasedContrast));
    }

private:
    static int controlHeight() { return static_cast<int>(CorbelMetrics::preferencesControlHeight); }

    void applyFont() {
        if (field_ != nullptr) {
            setCorbelFont(*field_, props().role, KitEnvironment::values(*this).textSizeFactor);
        }
    }

    // The ring is made lazily, only once the capsule has a parent and the ring must show; after
    // that it is kept and just switched off. For example, focus gained by mouse before any key
    // press leaves `on` false and creates no ring.
    void refreshRing() {
        const bool on = field_ != nullptr && field_->hasFocus() && KitEnvironment::values(*this).keyboardUsed;
        if (ring_ == nullptr) {
            if (parentWidget() == nullptr || !on) {
                return;
            }
            ring_ = new BrandFocusRing(*this, {.isOn = false, .shape = RingShape::capsule()});
        }
        ring_->setProps({.isOn = on, .shape = RingShape::capsule()});
    }

    QPointer<QLineEdit> field_;
    QPointer<BrandFocusRing> ring_;
};

// A null field throws std::invalid_argument; otherwise the returned capsule owns the field.
QWidget* styledField(QLineEdit* field, CorbelFont role) {
    if (field == nullptr) {
        throw std::invalid_argument("a field style needs a field");
    }
    return new PreferencesField({.role = role}, *field);
}

// Keeps a label's text colour on the destructive colour of its current scheme.
class DestructiveLabel final : public QObject {
public:
    // Parented to the label, so it is destroyed with it.
    explicit DestructiveLabel(QWidget& label) : QObject(&label), label_(label) {
        label.installEventFilter(this);
        apply();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &label_ && event->type() == QEvent::PaletteChange) {
            apply();
        }
        return false;
    }

private:
    void apply() {
        // The scheme is read from the inherited window colour, which this never sets; setting only
        // what differs ends the palette change this causes.
        const QColor color = destructiveLabelColor(schemeOf(label_.palette()));
        QPalette palette = label_.palette();
        bool changed = false;
        // Three roles in three groups: all nine entries are checked, and setPalette runs only if
        // one of them differed.
        for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text}) {
            for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
                if (palette.color(group, role) != color) {
                    palette.setColor(group, role, color);
                    changed = true;
                }
            }
        }
        if (changed) {
            label_.setPalette(palette);
        }
    }

    QWidget& label_;
};

} // namespace

QWidget* preferencesFieldStyle(QLineEdit* field) {
    return styledField(field, CorbelFont::support);
}

QWidget* panelFieldStyle(QLineEdit* field) {
    return styledField(field, CorbelFont::detail);
}

// An existing DestructiveLabel child makes repeated calls do nothing, so a label gets one filter
// at most.
void preferencesDestructiveLabel(QWidget& label) {
    for (QObject* child : label.children()) {
        if (dynamic_cast<DestructiveLabel*>(child) != nullptr) {
            return;
        }
    }
    new DestructiveLabel(label);
}

QColor destructiveLabelColor(ColorScheme scheme) {
    // One fixed colour for the dark scheme, another for any other scheme.
    return scheme == ColorScheme::dark ? QColor(255, 170, 160) : QColor(152, 34, 27);
}

} // namespace corbel
