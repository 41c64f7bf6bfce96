/*
 * Builds the views of a preferences screen: a group with a heading over a card, a row with labels
 * and a trailing control, a toggle row, a value row, a status row with a symbol and an optional
 * action, a note, and a fixed gap. Each view builds its children once and then fills them in a
 * refresh step. The constructor calls refresh, and so do changes to props, palette and some
 * environment keys, so texts, colours and accessibility reading follow the current state. A plain
 * row gives its labels and control to RowArrangement, which places the control beside or under the
 * labels. Rows report height for width, so wrapped text makes them taller.
 */
#include "corbel/ui/PreferencesRows.hpp"
#include "BareLayout.hpp"

#include "PreferencesParts.hpp"
#include "corbel/ui/AccessibilityTextSize.hpp"
#include "corbel/ui/BrandPalette.hpp"
#include "corbel/ui/Cards.hpp"
#include "corbel/ui/CorbelMetrics.hpp"
#include "corbel/ui/FirstBaseline.hpp"
#include "corbel/ui/KitButton.hpp"
#include "corbel/ui/KitEnvironment.hpp"
#include "corbel/ui/KitMenuButton.hpp"
#include "corbel/ui/KitSwitch.hpp"
#include "corbel/ui/PreferencesStyles.hpp"
#include "corbel/ui/QtWorkarounds.hpp"
#include "corbel/ui/SymbolView.hpp"
#include "corbel/ui/TextLabel.hpp"

#include <QBoxLayout>
#include <QFontMetricsF>
#include <QMenu>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace corbel {

// Only non-empty texts are kept, so a missing part leaves no stray comma. For example, {"Version",
// "1.2.10"} gives "Version, 1.2.10", {"Title", ""} gives "Title", and all-empty input gives an
// empty string.
QString preferences::joinedForReading(std::initializer_list<QString> texts) {
    QStringList present;
    for (const QString& text : texts) {
        if (!text.isEmpty()) {
            present.append(text);
        }
    }
    return present.join(QStringLiteral(", "));
}

namespace {

using preferences::Stack;

// The metrics are cast to int once because widget heights are whole pixels; any fraction is
// dropped, not rounded.
constexpr int rowMinimumHeight = static_cast<int>(CorbelMetrics::preferencesRow);
constexpr int valueRowMinimumHeight = static_cast<int>(CorbelMetrics::preferencesValueRow);

// The result depends on both the palette's scheme and the increased-contrast flag, so any view
// using it must refresh on palette and contrast changes.
QColor supportColor(const QWidget& widget) {
    return BrandPalette::support(schemeOf(widget.palette()),
                                 KitEnvironment::values(widget).increasedContrast);
}

// Height-for-width makes the enclosing layout ask for this view's height at the width it gives.
// Wrapped text then makes the view taller instead of being cut off.
QSizePolicy wideWrapping() {
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    return policy;
}

// A control in a row: the large size, the support role, and no more room than it asks for.
void makeRowControl(QWidget& control) {
    // Each known control type gets a copy of its props, which is changed to the large size and set
    // back; a widget of any other type keeps its props.
    if (auto* toggle = dynamic_cast<KitSwitch*>(&control)) {
        KitSwitch::Props props = toggle->props();
        props.size = ControlSize::large;
        // In the support role like every row control: it grows with the row's text.
        props.followsTextSize = true;
        toggle->setProps(props);
    } else if (auto* button = dynamic_cast<KitButton*>(&control)) {
        KitButton::Props props = button->props();
        props.size = ControlSize::large;
        props.role = CorbelFont::support;
        button->setProps(props);
    } else if (auto* menu = dynamic_cast<KitMenuButton*>(&control)) {
        KitMenuButton::Props props = menu->props();
        props.size = ControlSize::large;
        menu->setProps(props);
    }
    // The support font is set for every control, known type or not.
    setCorbelFont(control, CorbelFont::support);
    // A control whose height depends on its width (one that wraps) takes the wrapping policy so
    // the arrangement can narrow it. Any other control is fixed at its hint.
    control.setSizePolicy(control.hasHeightForWidth() ? wrappingControlPolicy()
                                                      : QSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed));
}

// A value drawn with equal-width digits at the trailing edge, so that values line up and a
// changing number does not shift. Its width includes the least room kept before it.
class ValueText : public QWidget, public FirstBaselineView {
public:
    // This room is counted in the width the hint asks for but nothing is drawn there, so a long
    // title always stays at least 8 pixels clear of the digits.
    static constexpr int leadingRoom = 8;

    explicit ValueText(QWidget* parent) : QWidget(parent) {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    // Equal text is skipped so that repeated refreshes cause no relayout or repaint.
    void setText(const QString& text) {
        if (text != text_) {
            text_ = text;
            updateGeometry();
            update();
        }
    }

    // Width is the leading room plus the equal-width text width, rounded up; height is one line of
    // the value font. For example, a text width of 40.3 gives 8 + 41 = 49.
    QSize sizeHint() const override {
        const QFont font = valueFont();
        return {leadingRoom + static_cast<int>(std::ceil(equalWidthTextWidth(font, text_))),
                static_cast<int>(std::ceil(QFontMetricsF(font).height()))};
    }
    // The ascent is the baseline's distance from the top; the baseline row uses it to line the
    // value up with the title.
    qreal firstBaseline(int) const override { return QFontMetricsF(valueFont()).ascent(); }

protected:
    void paintEvent(QPaintEvent*) override {
        const QFont font = valueFont();
        QPainter painter(this);
        painter.setFont(font);
        painter.setPen(palette().color(QPalette::WindowText));
        // The text is drawn from x = width less text width, so the digits end at the trailing edge
        // at any given width and the spare room stays on the left.
        const qreal x = width() - equalWidthTextWidth(font, text_);
        drawEqualWidthText(painter, QPointF(x, QFontMetricsF(font).ascent()), text_);
    }
    // An environment change can change the text size factor and so the value font. The size hint
    // is recomputed, and the event still goes on to QWidget.
    bool event(QEvent* event) override {
        if (event->type() == KitEnvironmentChangeEvent::eventType()) {
            updateGeometry();
            update();
        }
        return QWidget::event(event);
    }

private:
    // The font is rebuilt on every call from the current text size factor, so no stored font can
    // fall out of date.
    QFont valueFont() const {
        return roleFont(CorbelFont::support, KitEnvironment::values(*this).textSizeFactor);
    }

    QString text_;
};

} // namespace

// Labels and a control side by side, or the control under the labels at the trailing edge: under
// them at the accessibility text sizes, and wherever a word of the labels would not fit beside the
// control (a word is better given room than shrunk).
class RowArrangement final : public QLayout {
public:
    static constexpr int besideSpacing = 12;
    static constexpr int underSpacing = 8;

    // The layout creates the two items and owns them, deleting them in its destructor.
    // addChildWidget puts both widgets under the owner. widestWord is called at every stacking
    // decision, so it must stay valid as long as the layout exists.
    RowArrangement(QWidget* owner, QWidget* labels, QWidget* control, std::function<int()> widestWord)
        : QLayout(owner), widestWord_(std::move(widestWord)) {
        labels_ = new QWidgetItem(labels);
        control_ = new QWidgetItem(control);
        addChildWidget(labels);
        addChildWidget(control);
    }
    ~RowArrangement() override {
        delete labels_;
        delete control_;
    }

    // invalidate makes the owner recompute sizes, so the new choice takes effect at the next
    // layout pass.
    void setAlwaysStacked(bool stacked) {
        alwaysStacked_ = stacked;
        invalidate();
    }
    // The layout stacks when forced to, or when the widest word is wider than the room left beside
    // the control. For width 400 and a control 60 wide, the room is 400 - 60 - 12 = 328: a word
    // 340 wide stacks, and one 300 wide stays beside.
    bool stacksAt(int width) const {
        return alwaysStacked_ || widestWord_() > width - control_->sizeHint().width() - besideSpacing;
    }
    bool stacked() const noexcept { return stacked_; }

    // The layout holds exactly two items. addItem drops whatever it is given and takeAt gives
    // nothing back, so the labels and control stay in it for its whole life.
    void addItem(QLayoutItem*) override {}
    int count() const override { return 2; }
    QLayoutItem* itemAt(int index) const override {
        return index == 0 ? labels_ : index == 1 ? control_ : nullptr;
    }
    QLayoutItem* takeAt(int) override { return nullptr; }
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    // The hint is the side-by-side size: both widths plus spacing and margins, and the taller of
    // the two heights.
    QSize sizeHint() const override {
        const QSize labels = labels_->sizeHint();
        const QSize control = control_->sizeHint();
        const QMargins m = contentsMargins();
        return {labels.width() + besideSpacing + control.width() + m.left() + m.right(),
                std::max(labels.height(), control.height()) + m.top() + m.bottom()};
    }
    // The minimum is only the control's width plus margins, with no height. The row can narrow
    // until the labels move under the control, and heightForWidth supplies the height.
    QSize minimumSize() const override {
        const QMargins m = contentsMargins();
        return {control_->minimumSize().width() + m.left() + m.right(), m.top() + m.bottom()};
    }
    bool hasHeightForWidth() const override { return true; }
    // This makes the same stacking choice as setGeometry at the same inner width, so the height
    // asked for matches the placement. For width 400, no margins, a 60x30 control and labels 20
    // high at 328, it sits beside and the height is max(20, 30) = 30.
    int heightForWidth(int width) const override {
        const QMargins m = contentsMargins();
        const int inner = width - m.left() - m.right();
        int height = 0;
        if (stacksAt(inner)) {
            height = labelHeight(inner) + underSpacing + controlSize(inner).height();
        } else {
            const QSize control = control_->sizeHint();
            height = std::max(labelHeight(inner - control.width() - besideSpacing), control.height());
        }
        return height + m.top() + m.bottom();
    }
    void setGeometry(const QRect& rect) override {
        QLayout::setGeometry(rect);
        const QRect area = rect.marginsRemoved(contentsMargins());
        // Kept so that isStacked can report the placement of the last pass.
        stacked_ = stacksAt(area.width());
        if (stacked_) {
            const int labels = labelHeight(area.width());
            labels_->setGeometry(QRect(area.topLeft(), QSize(area.width(), labels)));
            const QSize control = controlSize(area.width());
            // Straight to the widget: its item would hold a fixed-size control to its one-line size.
            control_->widget()->setGeometry(QRect(QPoint(area.right() + 1 - control.width(), area.y() + labels + underSpacing),
                                                  control));
            return;
        }
        // Beside each other, the labels get the width the control and spacing leave. Both are
        // centred vertically; an odd leftover puts the extra pixel below.
        const QSize control = control_->sizeHint();
        const int labelWidth = area.width() - control.width() - besideSpacing;
        const int labels = labelHeight(labelWidth);
        labels_->setGeometry(QRect(QPoint(area.x(), area.y() + (area.height() - labels) / 2), QSize(labelWidth, labels)));
        // area.right() + 1 is the exclusive right edge, so the control ends flush with the
        // trailing edge.
        control_->setGeometry(QRect(QPoint(area.right() + 1 - control.width(), area.y() + (area.height() - control.height()) / 2),
                                    control));
    }

private:
    // Labels without height-for-width keep their hint height at any width.
    int labelHeight(int width) const {
        return labels_->hasHeightForWidth() ? labels_->heightForWidth(width) : labels_->sizeHint().height();
    }
    // A control under the labels takes its size, or the row's width when it is narrower (a button
    // that wraps its title then grows taller).
    QSize controlSize(int width) const {
        // For example, a hint 200 wide in a row 150 wide gives a width of 150. The height then
        // comes from heightForWidth(150) if the control wraps, or stays the hint's height if it
        // doesn't.
        const QSize hint = control_->sizeHint();
        const int shown = std::min(hint.width(), width);
        return {shown, control_->hasHeightForWidth() ? control_->heightForWidth(shown) : hint.height()};
    }

    QWidgetItem* labels_;
    QWidgetItem* control_;
    // Supplied by the owning row, which knows which texts are shown and their font.
    std::function<int()> widestWord_;
    bool alwaysStacked_ = false;
    // False until the first setGeometry; after that it holds the last pass's choice, not the
    // choice for the current width.
    bool stacked_ = false;
};

// MARK: group

PreferencesGroup::PreferencesGroup(Props props, std::vector<QWidget*> content, QWidget* parent)
    : KitView(std::move(props), parent) {
    // The spacing is the gap between the heading and the card.
    auto* column = bareLayout(QBoxLayout::TopToBottom, this, static_cast<int>(CorbelMetrics::row));
    title_ =
        new preferences::HeadingLabel({.text = this->props().title, .role = CorbelFont::textSemibold}, this);
    column->addWidget(title_);
    // The content widgets move into the card; the group only refreshes its title afterwards.
    card_ = new PanelCard({.spacing = 0}, std::move(content), this);
    // A preferences card sits its rows closer to its top and bottom than a panel's card does.
    card_->layout()->setContentsMargins(16, 8, 16, 8);
    column->addWidget(card_);
    setSizePolicy(wideWrapping());
}

// Only the heading follows props; the card's rows are fixed at construction.
void PreferencesGroup::propsChanged() {
    TextLabel::Props title = title_->props();
    title.text = props().title;
    title_->setProps(title);
}

// MARK: row

PreferencesRow::PreferencesRow(Props props, QWidget* control, QWidget* parent)
    : KitView(std::move(props), parent), control_(control != nullptr ? control : new Stack) {
    // The title and note sit in one column inside labels_, which decides how assistive tools read
    // them.
    labels_ = new Stack(this);
    auto* labels = bareLayout(QBoxLayout::TopToBottom, labels_, static_cast<int>(CorbelMetrics::tight));
    title_ = new TextLabel({.role = CorbelFont::support}, labels_);
    note_ = new TextLabel({.role = CorbelFont::support}, labels_);
    labels->addWidget(title_);
    labels->addWidget(note_);
    labels_->setSizePolicy(wideWrapping());
    // The given control may be unparented or parented elsewhere; it must belong to the row before
    // the arrangement lays it out.
    control_->setParent(this);
    makeRowControl(*control_);
    // The lambda reads title_ and note_ at layout time. A hidden note is left out, so an absent
    // note's long word cannot force stacking.
    box_ = new RowArrangement(this, labels_, control_, [this] {
        // The widest word of the texts shown, at the size they are drawn in.
        return std::max(title_->widestWord(), note_->isVisibleTo(this) ? note_->widestWord() : 0);
    });
    setSizePolicy(wideWrapping());
    setMinimumHeight(rowMinimumHeight);
    // refresh runs last because it configures box_ and the labels created above.
    refresh();
}

// This reflects the last layout pass, so it stays false until the row has been laid out once.
bool PreferencesRow::isStacked() const noexcept {
    return box_->stacked();
}

void PreferencesRow::refresh() {
    const Props& current = props();
    // At accessibility text sizes the control always goes under the labels, whatever the width.
    box_->setAlwaysStacked(isAccessibilityTextSize(KitEnvironment::values(*this).textSizeFactor));
    // A row with a note gets 8 pixels above and below; a title-only row gets 4.
    const int padding = current.note ? 8 : 4;
    box_->setContentsMargins(0, padding, 0, padding);

    TextLabel::Props title = title_->props();
    title.text = current.title;
    // A control that carries its own name makes the labels redundant to assistive tools, so they
    // are hidden there. The note is moved into the control's description below.
    title.accessibilityHidden = current.controlIsNamed;
    title_->setProps(title);
    TextLabel::Props note = note_->props();
    note.text = current.note.value_or(QString());
    note.color = supportColor(*this);
    note.accessibilityHidden = current.controlIsNamed;
    note_->setProps(note);
    note_->setVisible(current.note.has_value());
    // The cast holds because labels_ is always created as a Stack in the constructor.
    static_cast<Stack*>(labels_)->setReading(current.controlIsNamed ? Stack::Reading::hidden
                                                                    : Stack::Reading::children);
    // An empty string clears any description set by an earlier refresh.
    changeAccessibleDescription(*control_, current.controlIsNamed && current.note ? *current.note : QString());
    // Margins and forced stacking can change while no child's hint does, so the layout is
    // invalidated directly.
    box_->invalidate();
    updateGeometry();
}

// The height is taken at the hint's width, so the hint already includes any wrapping at that
// width.
QSize PreferencesRow::sizeHint() const {
    const int width = box_->sizeHint().width();
    return {width, heightForWidth(width)};
}

QSize PreferencesRow::minimumSizeHint() const {
    return {box_->minimumSize().width(), rowMinimumHeight};
}

// totalHeightForWidth adds the row's own margins; the result never drops below the minimum row
// height.
int PreferencesRow::heightForWidth(int width) const {
    return std::max(rowMinimumHeight, box_->totalHeightForWidth(width));
}

void PreferencesRow::propsChanged() {
    refresh();
}

// Only these two keys change what refresh produces; other keys are ignored.
void PreferencesRow::environmentChanged(KitEnvironmentKey key) {
    if (key == KitEnvironmentKey::textSizeFactor || key == KitEnvironmentKey::increasedContrast) {
        refresh();
    }
}

void PreferencesRow::paletteChanged() {
    refresh();
}

// MARK: toggle row

PreferencesToggleRow::PreferencesToggleRow(Props props, QWidget* parent) : KitView(std::move(props), parent) {
    const Props& current = this->props();
    // The switch carries the title so that it is named on its own, which is why the row is told
    // controlIsNamed.
    switch_ = new KitSwitch({.isOn = current.isOn, .size = ControlSize::large, .title = current.title});
    row_ = new PreferencesRow({.title = current.title, .note = current.note, .controlIsNamed = true}, switch_,
                              this);
    // The row's constructor has already reparented the switch, so the ring is attached now instead
    // of waiting for a parent.
    preferencesFocusRing(*switch_, KitSwitch::ringShape());
    bareLayout(QBoxLayout::TopToBottom, this, 0)->addWidget(row_);
    setSizePolicy(wideWrapping());
}

void PreferencesToggleRow::setOnToggle(std::function<void(bool)> onToggle) {
    switch_->setOnToggle(std::move(onToggle));
}

// The toggle row is only a wrapper, so its height is the inner row's.
int PreferencesToggleRow::heightForWidth(int width) const {
    return row_->heightForWidth(width);
}

// The switch and the inner row are both updated from the same props. The row's props are replaced
// whole, so controlIsNamed stays true.
void PreferencesToggleRow::propsChanged() {
    const Props& current = props();
    KitSwitch::Props toggle = switch_->props();
    toggle.isOn = current.isOn;
    toggle.title = current.title;
    switch_->setProps(toggle);
    row_->setProps({.title = current.title, .note = current.note, .controlIsNamed = true});
    updateGeometry();
}

// MARK: value row

PreferencesValueRow::PreferencesValueRow(Props props, QWidget* parent) : KitView(std::move(props), parent) {
    // The title and value share one baseline row so their text lines up whatever their fonts.
    auto* line = new Stack(this);
    auto* baseline = new BaselineRow(CorbelMetrics::group, line);
    title_ = new TextLabel({.role = CorbelFont::support}, line);
    value_ = new ValueText(line);
    baseline->addWidget(title_);
    // The stretch pushes the value to the trailing edge, and the title keeps its natural width.
    baseline->addStretch();
    baseline->addWidget(value_);
    // The line is centred vertically within the row's minimum height.
    bareLayout(QBoxLayout::TopToBottom, this, 0)->addWidget(line, 0, Qt::AlignVCenter);
    setSizePolicy(wideWrapping());
    setMinimumHeight(valueRowMinimumHeight);
    refresh();
}

void PreferencesValueRow::refresh() {
    TextLabel::Props title = title_->props();
    title.text = props().title;
    title.color = supportColor(*this);
    title_->setProps(title);
    // The cast holds because value_ is always created as a ValueText.
    static_cast<ValueText*>(value_)->setText(props().value);
    updateGeometry();
}

int PreferencesValueRow::heightForWidth(int width) const {
    return std::max(valueRowMinimumHeight, layout()->totalHeightForWidth(width));
}

// Title and value are read as one; for example, "Version" and "1.2.10" give "Version, 1.2.10".
QString PreferencesValueRow::accessibleLabel() const {
    return preferences::joinedForReading({props().title, props().value});
}

void PreferencesValueRow::propsChanged() {
    refresh();
}

void PreferencesValueRow::paletteChanged() {
    refresh();
}

// MARK: status row

QString PreferencesStatusRow::symbolName(PreferencesStatus status) {
    // Waiting breaks out to the clock; a value outside the listed cases also gets the clock.
    switch (status) {
    case PreferencesStatus::good:
        return QStringLiteral("checkmark.circle");
    case PreferencesStatus::info:
        return QStringLiteral("info.circle");
    case PreferencesStatus::warning:
        return QStringLiteral("exclamationmark.triangle");
    case PreferencesStatus::waiting:
        break;
    }
    return QStringLiteral("clock");
}

// action_ is kept so that refresh can find its holder and show or hide it.
PreferencesStatusRow::PreferencesStatusRow(Props props, QWidget* action, QWidget* parent)
    : KitView(std::move(props), parent), action_(action) {
    auto* row = bareLayout(QBoxLayout::LeftToRight, this, static_cast<int>(CorbelMetrics::group));
    // The status row pads 12 pixels above and below itself instead of relying on the card.
    row->setContentsMargins(0, 12, 0, 12);
    // The symbol is left out of accessibility, and its frame width is fixed so the texts of every
    // status row start at the same x.
    symbol_ = new SymbolView(
        {.role = CorbelFont::support, .frameWidth = CorbelMetrics::symbolColumn, .accessibilityHidden = true},
        this);
    row->addWidget(symbol_, 0, Qt::AlignTop);

    auto* column = new Stack(this);
    column_ = bareLayout(QBoxLayout::TopToBottom, column, 0);
    auto* texts = new Stack(column);
    // The title and detail are read as one element whose name comes from this lambda. It reads the
    // props each time, so it needs no update, only an announcement after changes.
    texts->setReading(Stack::Reading::combined);
    texts->setLabel([this] {
        return preferences::joinedForReading({this->props().title, this->props().detail.value_or(QString())});
    });
    texts_ = texts;
    auto* textColumn = bareLayout(QBoxLayout::TopToBottom, texts_, static_cast<int>(CorbelMetrics::tight));
    title_ = new TextLabel({.role = CorbelFont::support}, texts_);
    detail_ = new TextLabel({.role = CorbelFont::support}, texts_);
    textColumn->addWidget(title_);
    textColumn->addWidget(detail_);
    texts_->setSizePolicy(wideWrapping());
    column_->addWidget(texts_);
    // A holder is made only when an action is given; refresh depends on the action's parent being
    // this holder Stack.
    if (action_ != nullptr) {
        auto* holder = new Stack(column);
        auto* padded = bareLayout(QBoxLayout::TopToBottom, holder, 0);
        padded->setContentsMargins(0, 8, 0, 0);
        action_->setParent(holder);
        if (auto* button = dynamic_cast<KitButton*>(action_)) {
            preferencesButtonStyle(*button);
        }
        padded->addWidget(action_, 0, Qt::AlignLeft);
        // The tight spacing applies only when there is an action below the texts.
        column_->setSpacing(static_cast<int>(CorbelMetrics::tight));
        column_->addWidget(holder);
    }
    column->setSizePolicy(wideWrapping());
    // Stretch 1 gives the column all the width the symbol leaves.
    row->addWidget(column, 1, Qt::AlignTop);
    setSizePolicy(wideWrapping());
    refresh();
}

void PreferencesStatusRow::refresh() {
    const Props& current = props();
    const ColorScheme scheme = schemeOf(palette());
    const bool contrast = KitEnvironment::values(*this).increasedContrast;
    SymbolView::Props symbol = symbol_->props();
    symbol.name = symbolName(current.status);
    // A good status takes the palette's tint, a warning takes the warning colour, and info and
    // waiting take the muted support colour.
    switch (current.status) {
    case PreferencesStatus::good:
        symbol.color = tintOf(palette());
        break;
    case PreferencesStatus::warning:
        symbol.color = BrandPalette::warning(scheme, contrast);
        break;
    case PreferencesStatus::info:
    case PreferencesStatus::waiting:
        symbol.color = BrandPalette::support(scheme, contrast);
        break;
    }
    symbol_->setProps(symbol);

    TextLabel::Props title = title_->props();
    title.text = current.title;
    // The title is semibold only when a detail follows it, to set the two apart.
    title.role = current.detail ? CorbelFont::supportSemibold : CorbelFont::support;
    title_->setProps(title);
    TextLabel::Props detail = detail_->props();
    detail.text = current.detail.value_or(QString());
    detail.color = BrandPalette::support(scheme, contrast);
    detail_->setProps(detail);
    detail_->setVisible(current.detail.has_value());
    if (action_ != nullptr) {
        // Not shown, not read: a tool must not offer an action the row does not show.
        auto* holder = static_cast<Stack*>(action_->parentWidget());
        holder->setVisible(current.hasAction);
        holder->setReading(current.hasAction ? Stack::Reading::children : Stack::Reading::hidden);
    }
    updateGeometry();
}

// Height comes from the layout at this width, so a wrapped detail makes the row taller.
int PreferencesStatusRow::heightForWidth(int width) const {
    return layout()->totalHeightForWidth(width);
}

// The announcement comes after refresh, so the combined label it reports already holds the new
// texts.
void PreferencesStatusRow::propsChanged() {
    refresh();
    static_cast<Stack*>(texts_)->announceAccessibleChanges(); // the texts read as one element
}

// Increased contrast is the only key that triggers a refresh here.
void PreferencesStatusRow::environmentChanged(KitEnvironmentKey key) {
    if (key == KitEnvironmentKey::increasedContrast) {
        refresh();
    }
}

void PreferencesStatusRow::paletteChanged() {
    refresh();
}

// MARK: note and gap

PreferencesNote::PreferencesNote(Props props, QWidget* parent) : KitView(std::move(props), parent) {
    auto* column = bareLayout(QBoxLayout::TopToBottom, this, 0);
    // The 8-pixel bottom margin keeps the note apart from what follows.
    column->setContentsMargins(0, 0, 0, 8);
    text_ = new TextLabel({.role = CorbelFont::support}, this);
    column->addWidget(text_);
    setSizePolicy(wideWrapping());
    refresh();
}

void PreferencesNote::refresh() {
    TextLabel::Props text = text_->props();
    text.text = props().text;
    text.color = supportColor(*this);
    text_->setProps(text);
    updateGeometry();
}

int PreferencesNote::heightForWidth(int width) const {
    return layout()->totalHeightForWidth(width);
}

void PreferencesNote::propsChanged() {
    refresh();
}

void PreferencesNote::paletteChanged() {
    refresh();
}

// The gap spans any width but keeps exactly gapHeight pixels of height.
PreferencesGap::PreferencesGap(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(gapHeight);
}

} // namespace corbel
