#include "FixedWindowContent.hpp"

#include "corbel/ui/KitAccessibility.hpp"
#include "corbel/ui/KitColors.hpp"
#include "corbel/ui/KitEnvironment.hpp"
#include "corbel/ui/QtWorkarounds.hpp"

#include <QCoreApplication>
#include <QEasingCurve>
#include <QEvent>
#include <QFocusEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QWindow>

#include <cmath>

namespace corbel {

// The line above the scroll area: the content's own top row while nothing is scrolled under it, so
// that it is not seen, and the separator over that as the content scrolls. It takes no mouse input
// and tools never see it: it is decoration.
class FixedWindowContent::Edge final : public QWidget, public KitAccessibleView {
public:
    Edge(FixedWindowContent& owner, QWidget& content) : QWidget(&owner), owner_(owner), content_(content) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFixedHeight(edgeHeight);
    }

    bool accessibleHidden() const override { return true; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        content_.render(&painter, QPoint(), QRegion(0, 0, width(), height()));
        if (owner_.edgeOpacity() > 0) {
            const ColorScheme scheme = schemeOf(palette());
            painter.setOpacity(owner_.edgeOpacity());
            painter.fillRect(rect(), systemColor(SystemColor::separator, scheme,
                                                 KitEnvironment::values(content_).increasedContrast));
        }
    }

private:
    FixedWindowContent& owner_;
    QWidget& content_;
};

// Watches the whole application while a part is revealed: the reveal ends at the user's first action
// in this window, and the window's exposure (its mapping) starts the settling again. Input reaches
// the widget under the mouse or with the focus, not this root, hence an application filter.
class FixedWindowContent::UserWatch final : public QObject {
public:
    explicit UserWatch(FixedWindowContent& owner) : QObject(&owner), owner_(owner) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && watched == owner_.window()->windowHandle()) {
            owner_.restartSettling();
        } else if (isUserAction(*event) && watched->isWidgetType() &&
                   static_cast<QWidget*>(watched)->window() == owner_.window()) {
            owner_.stopRevealing();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static bool isUserAction(const QEvent& event) {
        switch (event.type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::ShortcutOverride:
        case QEvent::KeyPress:
        case QEvent::Wheel:
            return true;
        case QEvent::FocusIn: {
            // Not the focus the window's own activation gives.
            const Qt::FocusReason reason = static_cast<const QFocusEvent&>(event).reason();
            return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                   reason == Qt::MouseFocusReason || reason == Qt::ShortcutFocusReason;
        }
        default:
            return false;
        }
    }

    FixedWindowContent& owner_;
};

FixedWindowContent::FixedWindowContent(std::unique_ptr<QWidget> content, double initialWidth, bool scrolls,
                                       Resize resize, std::function<bool()> reduceMotion)
    : content_(content ? content.release() : new QWidget), initialWidth_(initialWidth), scrolls_(scrolls),
      resize_(std::move(resize)), reduceMotion_(std::move(reduceMotion)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (!scrolls_) {
        // Self-sizing content reports its size through the environment; other content keeps the
        // window's first height.
        KitEnvironment::of(*this).setFixedWindowSize(FixedWindowSizeReport{resize_});
        content_->setParent(this);
        content_->setFixedWidth(qRound(initialWidth_));
        layout->addWidget(content_, 0, Qt::AlignTop | Qt::AlignHCenter);
        return;
    }
    scrollArea_ = new QScrollArea(this);
    scrollArea_->setFrameShape(QFrame::NoFrame);
    scrollArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scrollArea_->setWidgetResizable(false);
    // No Tab stop of its own: it has no name to read, and it follows the focus inside it.
    scrollArea_->setFocusPolicy(Qt::NoFocus);
    scrollArea_->setWidget(content_);
    edge_ = new Edge(*this, *content_);
    layout->addWidget(edge_);
    layout->addWidget(scrollArea_);
    // The content's own layout asks itself for a new layout; a content without one asks its parent,
    // the viewport.
    content_->installEventFilter(this);
    scrollArea_->viewport()->installEventFilter(this);
    QScrollBar* bar = scrollArea_->verticalScrollBar();
    QObject::connect(bar, &QScrollBar::valueChanged, this, [this] { updateScrolled(); });
    // A scroll bar takes its width from the viewport: the window widens by it while it shows, so
    // the content keeps its margins.
    QObject::connect(bar, &QScrollBar::rangeChanged, this, [this](int, int maximum) {
        if ((maximum > 0) != barShown_) {
            barShown_ = maximum > 0;
            measure();
        }
    });
    // The range follows the content and the viewport, so a part being revealed is placed again
    // with the sizes that hold now, and the window has not settled yet; the user's own scrolling
    // ends the reveal.
    QObject::connect(bar, &QScrollBar::rangeChanged, this, [this] {
        showRevealed();
        restartSettling();
    });
    QObject::connect(bar, &QScrollBar::actionTriggered, this, [this] { stopRevealing(); });
    settle_ = new QTimer(this);
    settle_->setSingleShot(true);
    settle_->setInterval(settleMilliseconds);
    QObject::connect(settle_, &QTimer::timeout, this, [this] { settled(); });
    userWatch_ = new UserWatch(*this);
    fade_ = new QVariantAnimation(this);
    fade_->setDuration(edgeFadeMilliseconds);
    fade_->setEasingCurve(QEasingCurve::OutCubic);
    QObject::connect(fade_, &QVariantAnimation::valueChanged, this,
                     [this](const QVariant& value) { setEdgeOpacity(value.toDouble()); });
}

FixedWindowContent::~FixedWindowContent() {
    stopRevealing();
}

void FixedWindowContent::start() {
    if (scrolls_) {
        measure();
    }
}

bool FixedWindowContent::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::LayoutRequest &&
        (watched == content_ || (scrollArea_ != nullptr && watched == scrollArea_->viewport()))) {
        measure();
    }
    if (watched == revealed_ &&
        (event->type() == QEvent::Move || event->type() == QEvent::Resize || event->type() == QEvent::Show)) {
        showRevealed();
    }
    return QWidget::eventFilter(watched, event);
}

void FixedWindowContent::showEvent(QShowEvent* event) {
    restartSettling();
    QWidget::showEvent(event);
}

void FixedWindowContent::resizeEvent(QResizeEvent* event) {
    // This root fills the window: its size is the window's.
    restartSettling();
    QWidget::resizeEvent(event);
}

void FixedWindowContent::hideEvent(QHideEvent* event) {
    // A window opened again later starts where the user left it.
    stopRevealing();
    QWidget::hideEvent(event);
}

void FixedWindowContent::reveal(QWidget& target) {
    if (scrollArea_ == nullptr || !content_->isAncestorOf(&target)) {
        return;
    }
    stopRevealing();
    revealed_ = &target;
    target.installEventFilter(this);
    QCoreApplication::instance()->installEventFilter(userWatch_);
    restartSettling();
    showRevealed();
}

void FixedWindowContent::showRevealed() {
    if (revealed_ == nullptr || !revealed_->isVisibleTo(content_)) {
        return;
    }
    const QRect part(revealed_->mapTo(content_, QPoint(0, 0)), revealed_->size());
    const int shown = scrollArea_->viewport()->height();
    QScrollBar* bar = scrollArea_->verticalScrollBar();
    int value = bar->value();
    if (part.height() > shown || part.top() < value) {
        value = part.top();
    } else if (part.bottom() >= value + shown) {
        value = part.bottom() + 1 - shown;
    }
    bar->setValue(value);
}

void FixedWindowContent::stopRevealing() {
    if (revealed_ != nullptr) {
        revealed_->removeEventFilter(this);
    }
    revealed_ = nullptr;
    if (settle_ != nullptr) {
        settle_->stop();
    }
    if (userWatch_ != nullptr && QCoreApplication::instance() != nullptr) {
        QCoreApplication::instance()->removeEventFilter(userWatch_);
    }
}

void FixedWindowContent::restartSettling() {
    if (revealed_ != nullptr && isVisible()) {
        settle_->start();
    }
}

void FixedWindowContent::settled() {
    // A window shown but not yet mapped by the window manager has its settling ahead of it; its
    // exposure starts the wait again.
    const QWindow* handle = window()->windowHandle();
    if (handle != nullptr && handle->isExposed()) {
        stopRevealing();
    }
}

void FixedWindowContent::measure() {
    // The content's ideal size in both directions; a height that depends on the width is asked for
    // at the ideal width.
    QSize ideal = content_->sizeHint().expandedTo(content_->minimumSizeHint());
    if (content_->hasHeightForWidth()) {
        ideal.setHeight(content_->heightForWidth(ideal.width()));
    }
    if (ideal.width() <= 0 || ideal.height() <= 0) {
        return;
    }
    content_->resize(ideal);
    measuredWidth_ = ideal.width();
    if (resize_) {
        const int bar = barShown_ ? scrollArea_->verticalScrollBar()->sizeHint().width() : 0;
        resize_(QSizeF(ideal.width() + bar, ideal.height() + edgeHeight));
    }
}

void FixedWindowContent::updateScrolled() {
    const bool scrolled = scrollArea_->verticalScrollBar()->value() > 1;
    if (scrolled == isScrolled_) {
        return;
    }
    isScrolled_ = scrolled;
    const double target = scrolled ? 1 : 0;
    fade_->stop();
    if (reduceMotion_ && reduceMotion_()) {
        setEdgeOpacity(target);
        return;
    }
    fade_->setStartValue(edgeOpacity_);
    fade_->setEndValue(target);
    fade_->start();
}

void FixedWindowContent::setEdgeOpacity(double opacity) {
    edgeOpacity_ = opacity;
    edge_->update();
}

} // namespace corbel
