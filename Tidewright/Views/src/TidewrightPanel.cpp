/*
 * Builds the tray panel's content: a CorbelPanel chrome that holds a column of notice cards above
 * a card with one shortcut row per entry of allFixedShortcuts. The constructor builds the widgets
 * and wires the chrome's hooks through setActions, and each new props value runs refresh. refresh
 * pushes the status word, status dot, switch state and privacy text into the chrome, rebuilds the
 * notice cards by key, and gives every row its title, key caps and conflict mark in the widget's
 * locale. Buttons on cards and chrome hooks both end in the panel's current
 * TidewrightPanelActions, and perform routes presentation actions to them.
 */
#include "tidewright/views/TidewrightPanel.hpp"

#include "corbel/ui/Cards.hpp"
#include "corbel/ui/CorbelMetrics.hpp"
#include "corbel/ui/KitAccessibility.hpp"
#include "corbel/ui/KitButton.hpp"
#include "corbel/ui/KitEnvironment.hpp"
#include "corbel/ui/NoticeCard.hpp"
#include "corbel/ui/PanelActionRow.hpp"
#include "corbel/ui/PanelShortcutKeys.hpp"
#include "corbel/ui/ReadingOrder.hpp"
#include "tidewright/presentation/TidewrightBrand.hpp"
#include "tidewright/presentation/TidewrightShortcutPresentation.hpp"

#include <QEvent>
#include <QMetaObject>
#include <QThread>
#include <QVBoxLayout>

#include <set>

namespace tidewright {

// While running, any conflicting shortcut gives attention before usable and desired shortcuts are
// compared. For example, desired {left, right} with usable {left} and no conflicts gives
// registering. needsPermissions, needsPreferences and any kind outside the cases fall through to
// attention.
TidewrightCopy statusWord(const AppDecision& decision) noexcept {
    switch (decision.state.kind()) {
    case FunctioningState::Case::running:
        if (!decision.conflictingShortcuts.empty()) {
            return TidewrightCopy::attention;
        }
        return decision.usableShortcuts == decision.desiredShortcuts ? TidewrightCopy::ready
                                                                     : TidewrightCopy::registering;
    case FunctioningState::Case::off:
        return TidewrightCopy::off;
    case FunctioningState::Case::needsPermissions:
    case FunctioningState::Case::needsPreferences:
        break;
    }
    return TidewrightCopy::attention;
}

// working and off map straight across. attention, and any value outside the listed cases, reaches
// the final return.
corbel::PanelStatus panelStatus(OperatingIndicator indicator) noexcept {
    switch (indicator) {
    case OperatingIndicator::working:
        return corbel::PanelStatus::working;
    case OperatingIndicator::off:
        return corbel::PanelStatus::off;
    case OperatingIndicator::attention:
        break;
    }
    return corbel::PanelStatus::attention;
}

namespace {

// The same symbol heads every notice card, whatever the notice is.
const QString noticeSymbol = QStringLiteral("exclamationmark.triangle.fill");

// The symbol of each shortcut's row, in FixedShortcut order.
QString rowSymbol(FixedShortcut shortcut) {
    switch (shortcut) {
    case FixedShortcut::left:
        return QStringLiteral("rectangle.lefthalf.inset.filled");
    case FixedShortcut::right:
        return QStringLiteral("rectangle.righthalf.inset.filled");
    case FixedShortcut::up:
        return QStringLiteral("arrow.up.left.and.arrow.down.right");
    case FixedShortcut::d:
        return QStringLiteral("rectangle.center.inset.filled");
    case FixedShortcut::down:
        return QStringLiteral("arrow.up.and.down");
    case FixedShortcut::c:
        break;
    }
    return QStringLiteral("align.horizontal.center");
}

} // namespace

// One hot key's row as tools see it: a single element named by the action and its key, whose
// value says when the key could not be had; the row's own parts stay out of sight.
class TidewrightPanel::ShortcutRow : public QWidget, public corbel::KitAccessibleView {
public:
    // keys_ is made without a parent and handed to the action row, which shows it beside the
    // title. The zero-margin layout lets the row fill this widget. The height-for-width policy
    // lets the panel's column ask for the wrapped height.
    ShortcutRow(FixedShortcut shortcut, QWidget* parent) : QWidget(parent), shortcut_(shortcut) {
        keys_ = new corbel::PanelShortcutKeys({.brand = tidewrightBrand()});
        row_ = new corbel::PanelActionRow({.symbol = rowSymbol(shortcut), .brand = tidewrightBrand()}, keys_,
                                          this);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(row_);
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    // Each piece starts from a copy of its current props, so only the title, caps and conflict
    // flag change and the symbol and brand stay. The accessible label joins the two texts: title T
    // and key text K give "T, K". The value is the unavailable text only while the key conflicts,
    // and empty otherwise.
    void setTexts(const QString& title, QStringList caps, const QString& keyText, bool hasConflict,
                  const QString& unavailable) {
        corbel::PanelActionRow::Props row = row_->props();
        row.title = title;
        row_->setProps(std::move(row));
        corbel::PanelShortcutKeys::Props keys = keys_->props();
        keys.keys = std::move(caps);
        keys.hasConflict = hasConflict;
        keys_->setProps(std::move(keys));
        label_ = title + QStringLiteral(", ") + keyText;
        value_ = hasConflict ? unavailable : QString();
        announceAccessibleChanges();
    }

    FixedShortcut shortcut() const noexcept { return shortcut_; }
    corbel::PanelActionRow& row() const noexcept { return *row_; }
    corbel::PanelShortcutKeys& keys() const noexcept { return *keys_; }

    // Combining the children lets tools read the row as one static element, with the title and
    // caps hidden inside it.
    QAccessible::Role accessibleRole() const override { return QAccessible::StaticText; }
    QString accessibleLabel() const override { return label_; }
    QString accessibleValue() const override { return value_; }
    bool accessibleCombinesChildren() const override { return true; }

private:
    FixedShortcut shortcut_;
    corbel::PanelActionRow* row_;
    corbel::PanelShortcutKeys* keys_;
    QString label_;
    QString value_;
};

// actions_ already holds the hooks from the member initializer. Passing it through setActions
// wires the chrome's hooks to it, and refresh then fills in every text.
TidewrightPanel::TidewrightPanel(Props props, TidewrightPanelActions actions,
                                 corbel::UpdateNotifier* updateNotifier, QWidget* parent,
                                 const corbel::StringBundle& bundle, const QStringList& arguments)
    : KitView(std::move(props), parent), actions_(std::move(actions)), bundle_(bundle) {
    // Set before the chrome exists, so that it finds the notifier when it is built.
    corbel::KitEnvironment::of(*this).setUpdateNotifier(updateNotifier);

    // The notices share the panel's own spacing, as if each stood in the panel's column.
    notices_ = new QWidget;
    noticeColumn_ = new QVBoxLayout(notices_);
    noticeColumn_->setContentsMargins(0, 0, 0, 0);
    // The notice column uses the kit's general spacing, not the row spacing the shortcut card
    // uses.
    noticeColumn_->setSpacing(static_cast<int>(corbel::CorbelMetrics::spacing));

    std::vector<QWidget*> rows;
    // rows_ keeps the typed rows for refresh, and rows is the plain list the card takes, both in
    // allFixedShortcuts order.
    for (FixedShortcut shortcut : allFixedShortcuts) {
        auto* row = new ShortcutRow(shortcut, nullptr);
        rows_.push_back(row);
        rows.push_back(row);
    }
    auto* card = new corbel::PanelCard({.spacing = corbel::CorbelMetrics::row}, std::move(rows));

    // The notices widget goes in before the card, so notices always stand above the shortcuts.
    chrome_ = new corbel::CorbelPanel(
        {.brand = tidewrightBrand(), .privacySymbol = QStringLiteral("rectangle")}, {}, {notices_, card}, this,
        arguments);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(chrome_);
    // The width stays fixed, and the height follows the width through heightForWidth.
    QSizePolicy policy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    setActions(std::move(actions_));
    refresh();
}

TidewrightPanel::~TidewrightPanel() = default;

// Each chrome lambda reads actions_ when it runs, not when it is made. A later setActions
// therefore takes effect without rewiring, and an empty hook is skipped. preferencesFocusChanged
// and quit get no hook.
void TidewrightPanel::setActions(TidewrightPanelActions actions) {
    actions_ = std::move(actions);
    // The chrome's hooks reach the panel's current hooks at the moment they run.
    chrome_->setActions({
        .setOn =
            [this](bool on) {
                if (actions_.setEnabled) {
                    actions_.setEnabled(on);
                }
            },
        .showGuide =
            [this] {
                if (actions_.showWelcome) {
                    actions_.showWelcome();
                }
            },
        .showPreferences =
            [this] {
                if (actions_.showPreferences) {
                    actions_.showPreferences();
                }
            },
        .preferencesFocusChanged = {},
        .quit = {},
    });
}

// permissions opens the welcome, not a separate permissions hook. An action outside the cases
// leaves hook null, and an empty hook is skipped too.
void TidewrightPanel::perform(TidewrightPresentationAction action) {
    Q_ASSERT(QThread::currentThread() == thread());
    const std::function<void()>* hook = nullptr;
    switch (action) {
    case TidewrightPresentationAction::permissions:
        hook = &actions_.showWelcome;
        break;
    case TidewrightPresentationAction::preferences:
        hook = &actions_.showPreferences;
        break;
    case TidewrightPresentationAction::shortcutHelp:
        hook = &actions_.showShortcutHelp;
        break;
    case TidewrightPresentationAction::systemSettings:
        hook = &actions_.openSystemSettings;
        break;
    case TidewrightPresentationAction::dismissSetAside:
        hook = &actions_.dismissSetAside;
        break;
    }
    if (hook != nullptr && *hook) {
        (*hook)();
    }
}

// Size questions go to the chrome, which lays out the notices and the card.
QSize TidewrightPanel::sizeHint() const {
    return chrome_->sizeHint();
}

int TidewrightPanel::heightForWidth(int width) const {
    return chrome_->heightForWidth(width);
}

void TidewrightPanel::propsChanged() {
    refresh();
}

// Copy comes from the bundle given at construction, in the locale passed by the caller.
QString TidewrightPanel::text(TidewrightCopy copy, const QLocale& locale) const {
    return localizedCopy(copy, locale, bundle_);
}

// The chrome's props start from a copy of its current ones, so fields not set here are kept.
// refreshLoginItemOnAppear and isSwitchEnabled are set to true on every refresh.
void TidewrightPanel::refresh() {
    Q_ASSERT(QThread::currentThread() == thread());
    const Props& p = props();
    const QLocale here = locale();

    corbel::CorbelPanel::Props chrome = chrome_->props();
    chrome.status = text(statusWord(p.decision), here);
    chrome.dot = panelStatus(p.decision.operatingIndicator());
    chrome.isOn = p.isEnabled;
    chrome.privacy = text(TidewrightCopy::privacy, here);
    chrome.privacySymbol = QStringLiteral("rectangle");
    chrome.refreshLoginItemOnAppear = true;
    chrome.isSwitchEnabled = true;
    chrome_->setProps(std::move(chrome));

    refreshNotices(here);

    // One unavailable text serves every conflicting row, and shortcutsLeftToScreenReader chooses
    // which one.
    const QString unavailable = text(p.shortcutsLeftToScreenReader ? TidewrightCopy::shortcutLeftToScreenReader
                                                                   : TidewrightCopy::shortcutUnavailable,
                                     here);
    // A row is marked as conflicting when its shortcut is in decision.conflictingShortcuts.
    for (ShortcutRow* row : rows_) {
        const FixedShortcut shortcut = row->shortcut();
        row->setTexts(text(shortcutTitle(shortcut), here), shortcutKeyCaps(shortcut, here, bundle_),
                      text(shortcutKeyText(shortcut), here), p.decision.conflictingShortcuts.contains(shortcut),
                      unavailable);
    }
    // Notice count and text lengths change the panel's height, so the layout is asked to measure
    // again.
    updateGeometry();
}

void TidewrightPanel::refreshNotices(const QLocale& locale) {
    const Props& p = props();
    const std::vector<TidewrightNotice> notices =
        makeNotices(p.decision.state, p.decision.conflictingShortcuts, p.issues,
                    p.shortcutsLeftToScreenReader, p.setAside);

    // Cards are kept by key so that an update leaves hover and focus where they were.
    std::set<NoticeKey> shown;
    int index = 0;
    for (const TidewrightNotice& notice : notices) {
        const bool hasButton = notice.button.has_value() && notice.action.has_value();
        // The key holds whether there is a button because a card's button exists only if it was
        // made with the card. A notice that gains or loses its button therefore gets a new card.
        const NoticeKey key{notice.id, hasButton};
        shown.insert(key);
        auto found = noticeSlots_.find(key);
        if (found == noticeSlots_.end()) {
            NoticeSlot slot;
            std::vector<QWidget*> buttons;
            if (hasButton) {
                // A button exists only when the notice has both a label and an action.
                slot.button = new corbel::KitButton({});
                buttons.push_back(slot.button);
            }
            slot.card = new corbel::NoticeCard({}, std::move(buttons), notices_);
            found = noticeSlots_.emplace(key, slot).first;
        }
        NoticeSlot& slot = found->second;
        // Reused cards get their texts again on every pass, so locale and argument changes reach
        // them.
        slot.card->setProps({noticeSymbol, text(notice.title, locale),
                             withArguments(text(notice.message, locale), notice.arguments)});
        if (slot.button != nullptr) {
            corbel::KitButton::Props button = slot.button->props();
            button.title = text(*notice.button, locale);
            slot.button->setProps(std::move(button));
            const TidewrightPresentationAction action = *notice.action;
            if (action == TidewrightPresentationAction::dismissSetAside) {
                // Its card, and the button with it, go: that happens once the press has ended.
                slot.button->setAction([this, action] {
                    QMetaObject::invokeMethod(
                        this, [this, action] { perform(action); }, Qt::QueuedConnection);
                });
            } else {
                // Other actions run at once, inside the press.
                slot.button->setAction([this, action] { perform(action); });
            }
        }
        // In list order.
        if (noticeColumn_->indexOf(slot.card) != index) {
            noticeColumn_->removeWidget(slot.card);
            noticeColumn_->insertWidget(index, slot.card);
        }
        ++index;
    }
    // erase returns the next slot, so the loop advances without invalidated iterators. It walks
    // every slot whose key did not appear this pass.
    for (auto it = noticeSlots_.begin(); it != noticeSlots_.end();) {
        if (!shown.contains(it->first)) {
            // A card that goes with the focus hands it to the control now nearest its place.
            if (QWidget* focused = window()->focusWidget();
                focused != nullptr && it->second.card->isAncestorOf(focused)) {
                it->second.card->hide();
                if (QWidget* successor = corbel::focusSuccessor(*this, *it->second.card)) {
                    successor->setFocus(Qt::OtherFocusReason);
                }
            }
            // Erasing the slot means a notice that comes back with this key builds a fresh card.
            delete it->second.card;
            it = noticeSlots_.erase(it);
        } else {
            ++it;
        }
    }
    // With no notices the column is hidden, so it takes no space above the shortcut card.
    notices_->setVisible(!notices.empty());
}

} // namespace tidewright
