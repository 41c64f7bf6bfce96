/*
 * Wraps a content widget in a fixed-width branded frame: a decorative background filling the whole
 * widget, side and top padding around the content, and a palette whose highlight is the brand's
 * accent for the current colour scheme. Height is whatever the frame layout needs at that fixed
 * width. Palette changes re-apply the accent, and resizes keep the background covering the widget
 * and behind the content.
 */
#include "corbel/ui/PreferencesChrome.hpp"

#include "corbel/ui/BrandBackground.hpp"
#include "corbel/ui/KitEnvironment.hpp"
#include "corbel/ui/QtWorkarounds.hpp"
#include "corbel/ui/ReadingOrder.hpp"

#include <QEvent>
#include <QVBoxLayout>

namespace corbel {
namespace {

// The background is decoration: tools never see it.
class ChromeBackground : public BrandBackground, public KitAccessibleView {
public:
    using BrandBackground::BrandBackground;

    bool accessibleHidden() const override { return true; }
};

} // namespace

// A null content is replaced by an empty QWidget, so the frame always has one widget to lay out.
PreferencesChrome::PreferencesChrome(CorbelBrand brand, int width, QWidget* content, QWidget* parent,
                                     LocalKeyDownMonitoring* keys)
    : QWidget(parent), brand_(std::move(brand)), width_(width),
      content_(content != nullptr ? content : new QWidget), keyboard_(new WindowKeyboardUse(*this, keys)) {
    // Uses the member `brand_`, not the parameter, because the parameter has already been moved
    // into it.
    background_ = new ChromeBackground({.brand = brand_.color()}, this);
    auto* frame = new QVBoxLayout(this);
    // The bottom margin reuses the side padding; only the top differs.
    frame->setContentsMargins(sidePadding, topPadding, sidePadding, sidePadding);
    frame->setSpacing(0);
    frame->addWidget(content_, 0, Qt::AlignTop);
    setFixedWidth(width_);
    // With a fixed width and height-for-width set, parent layouts ask heightForWidth for this
    // widget's height instead of using a flat hint.
    QSizePolicy policy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Tinting here means the accent is in place before the first show, not only after the first
    // palette change.
    refreshTint();
    keepTabOrderInReadingOrder(*this);
}

PreferencesChrome::~PreferencesChrome() = default;

QSize PreferencesChrome::sizeHint() const {
    return {width_, heightForWidth(width_)};
}

// The width asked for is not used: the chrome is always laid out at `width_`, so the height is
// computed for that width, or from the frame's size hint when the layout has no height-for-width.
int PreferencesChrome::heightForWidth(int) const {
    const QLayout& frame = *layout();
    return frame.hasHeightForWidth() ? frame.totalHeightForWidth(width_) : frame.totalSizeHint().height();
}

void PreferencesChrome::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange) {
        // setPalette inside refreshTint sends another PaletteChange; the early return in
        // refreshTint ends that second round.
        refreshTint();
    }
    QWidget::changeEvent(event);
}

void PreferencesChrome::resizeEvent(QResizeEvent* event) {
    // The background is not in the layout, so it is sized by hand to the whole rect and lowered
    // beneath the content each time.
    background_->setGeometry(rect());
    background_->lower();
    QWidget::resizeEvent(event);
}

void PreferencesChrome::refreshTint() {
    const QColor accent = brand_.accent(schemeOf(palette()));
    // When the highlight already equals the accent nothing is set, which keeps this from looping
    // through its own palette changes.
    if (palette().color(QPalette::Active, QPalette::Highlight) == accent) {
        return;
    }
    // Only the tint is the chrome's own: the other colours stay as set here or inherited, so they
    // still follow the window's scheme.
    QPalette tinted = palette();
    tinted.setColor(QPalette::Highlight, accent);
    setPalette(tinted);
}

} // namespace corbel
