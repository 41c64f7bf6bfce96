#include "platform/workspace/ApplicationChooserDialog.hpp"

#include <QDialog>
#include <QDialogButtonBox>
#include <QIcon>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace platform {

namespace {

// Rows the list shows at once: at least this many, more while the names need no scrolling.
constexpr int fewestRows = 8;
constexpr int mostRows = 12;

// At a fractional ratio (1.5) the dialog's window can come out a device pixel smaller than its
// layout asked, as Qt rounds its geometry to device pixels: a whole unit once mapped back.
constexpr int scalingSlack = 2;

// A list whose preferred size is its content's: as wide as its widest name with its icon, and as
// tall as several rows. Qt's own is a fixed 256 by 192, which scrolls sideways for longer names.
class ChooserList final : public QListWidget {
public:
    using QListWidget::QListWidget;

    QSize sizeHint() const override {
        const int rowHeight = count() > 0 ? sizeHintForRow(0) : iconSize().height();
        const int rows = std::clamp(count(), fewestRows, mostRows);
        // The vertical bar shows whenever the screen caps the dialog's height, whatever the count:
        // its width is always kept, so that it never covers the end of a name.
        const int bar = verticalScrollBar()->sizeHint().width();
        const int frame = 2 * frameWidth();
        return {std::max(sizeHintForColumn(0), 0) + 2 * spacing() + bar + frame + scalingSlack,
                rows * rowHeight + frame + scalingSlack};
    }
};

} // namespace

ApplicationChooserDialog::ApplicationChooserDialog(
    std::vector<InstalledApplication> applications,
    const std::function<QIcon(const InstalledApplication&)>& icon, const QString& title)
    : applications_(std::move(applications)), dialog_(std::make_unique<QDialog>()) {
    dialog_->setWindowTitle(title);
    auto* layout = new QVBoxLayout(dialog_.get());
    auto* list = new ChooserList(dialog_.get());
    // The list is the dialog's one choice: a screen reader reads it by the dialog's title.
    list->setAccessibleName(dialog_->windowTitle());
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setIconSize(QSize(32, 32));
    // The list is as wide as its widest name; only a name wider than the screen is cut, with an
    // ellipsis, rather than hidden behind a sideways scroll.
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (std::size_t i = 0; i < applications_.size(); ++i) {
        auto* item = new QListWidgetItem(icon(applications_[i]), applications_[i].name, list);
        item->setData(Qt::UserRole, static_cast<qulonglong>(i));
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog_.get());
    layout->addWidget(list);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog_.get(), &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog_.get(), &QDialog::reject);
    QObject::connect(list, &QListWidget::itemDoubleClicked, dialog_.get(), &QDialog::accept);
    QObject::connect(dialog_.get(), &QDialog::finished, dialog_.get(), [this, list](int result) {
        Answer reply;
        if (result == QDialog::Accepted) {
            reply.response = Response::ok;
            // In the list's order, not the order of clicking.
            for (int row = 0; row < list->count(); ++row) {
                if (list->item(row)->isSelected()) {
                    reply.chosen.push_back(applications_[list->item(row)->data(Qt::UserRole).toULongLong()]);
                }
            }
        }
        answer(std::move(reply));
    });
}

ApplicationChooserDialog::~ApplicationChooserDialog() {
    // A chooser that goes unanswered still answers, or its caller would wait for ever.
    QObject::disconnect(dialog_.get(), &QDialog::finished, nullptr, nullptr);
    answer(Answer{});
}

void ApplicationChooserDialog::begin(std::function<void(Answer)> completion) {
    completion_ = std::move(completion);
    // Shown without a size of its own, the dialog takes its layout's, which Qt keeps within two
    // thirds of the screen it opens on.
    dialog_->open();
}

void ApplicationChooserDialog::cancel() {
    if (completion_ && !answered_) {
        dialog_->reject(); // answers through finished
    }
}

void ApplicationChooserDialog::answer(Answer reply) {
    if (!completion_ || answered_) {
        return;
    }
    answered_ = true;
    dialog_->hide();
    auto completion = std::exchange(completion_, {});
    completion(std::move(reply));
}

} // namespace platform
