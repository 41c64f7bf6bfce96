/*
 * A single switch row for opening the app at login. Its title comes from the kit's label for the
 * widget's locale and its state from the login item; flipping the switch only asks the login item
 * to change, and the row shows the new state when the login item's callback runs refresh.
 */
#include "corbel/ui/PreferencesLoginRow.hpp"

#include "corbel/ui/KitLabels.hpp"
#include "corbel/ui/LoginItem.hpp"
#include "corbel/ui/PreferencesRows.hpp"

#include <QEvent>
#include <QVBoxLayout>

namespace corbel {

PreferencesLoginRow::PreferencesLoginRow(QWidget* parent) : QWidget(parent) {
    row_ = new PreferencesToggleRow({}, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(row_);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Made after `row_` because the callback calls refresh, which writes to `row_`.
    login_.emplace([this] { refresh(); });
    // The switch does not flip itself: its state changes only when refresh reads the login item
    // again.
    row_->setOnToggle([this](bool enabled) { login_->setEnabled(enabled); });
    refresh();
}

PreferencesLoginRow::~PreferencesLoginRow() = default;

int PreferencesLoginRow::heightForWidth(int width) const {
    return row_->heightForWidth(width);
}

void PreferencesLoginRow::refresh() {
    row_->setProps({.title = kitLabel(KitLabel::openAtLogin, locale()),
                    .note = std::nullopt,
                    .isOn = login_->isEnabled()});
}

void PreferencesLoginRow::changeEvent(QEvent* event) {
    // A locale change re-reads the title in the new language.
    if (event->type() == QEvent::LocaleChange) {
        refresh();
    }
    QWidget::changeEvent(event);
}

} // namespace corbel
