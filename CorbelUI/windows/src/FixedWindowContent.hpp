#pragma once
// The root widget of a fixed-size window around its hosted content. Without scrolling the content
// sits at the window's width, aligned to the top, and reports its own size through the kit
// environment. With scrolling it sits in a vertical scroll area at its ideal size, which is measured
// and reported here, widened by the scroll bar while one shows; once the content is scrolled a
// separator edge fades in along the top. The window manager draws the title bar outside the window,
// so the edge takes a line of its own above the scroll area rather than lying over the content.
// A part of the content can be brought into view, and kept there while the window settles, until
// the user's first action in the window.

#include <QPointer>
#include <QSizeF>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QScrollArea;
class QTimer;
class QVariantAnimation;

namespace corbel {

class FixedWindowContent final : public QWidget {
public:
    using Resize = std::function<void(QSizeF)>;
    // The edge over scrolled content: one line, faded in and out over 0.15 s, ease-out.
    static constexpr int edgeHeight = 1;
    static constexpr int edgeFadeMilliseconds = 150;
    // The window has settled once its size and the scroll range have held this long while it shows:
    // long enough for a window manager busy decorating it, short beside a user's next step.
    static constexpr int settleMilliseconds = 1000;

    // reduceMotion: asked at each change whether the edge comes and goes at once; empty is never.
    FixedWindowContent(std::unique_ptr<QWidget> content, double initialWidth, bool scrolls, Resize resize,
                       std::function<bool()> reduceMotion = {});
    ~FixedWindowContent() override;

    // Takes the first measurement; called once the window holds this root.
    void start();

    // Scrolls so that all of target shows, or its top where it is taller than the visible part, and
    // keeps it so while the content and the window settle their sizes: until the window has shown
    // and settled, the user acts in it (a click, a key, a wheel, a focus moved by Tab, the mouse or a
    // shortcut, a scroll), or it hides. Does nothing without scrolling or for a widget outside the
    // content.
    void reveal(QWidget& target);
    QWidget* revealed() const noexcept { return revealed_; }

    std::optional<double> measuredWidth() const noexcept { return measuredWidth_; }
    bool isScrolled() const noexcept { return isScrolled_; }
    // How much the edge shows now, 0 to 1; the running fade, if any (tests drive it by time).
    double edgeOpacity() const noexcept { return edgeOpacity_; }
    QVariantAnimation* edgeFade() const noexcept { return fade_; }
    QScrollArea* scrollArea() const noexcept { return scrollArea_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    class Edge;
    class UserWatch;
    void measure();
    void showRevealed();
    void stopRevealing();
    void restartSettling();
    void settled();
    void updateScrolled();
    void setEdgeOpacity(double opacity);

    QWidget* content_;
    double initialWidth_;
    bool scrolls_;
    Resize resize_;
    std::function<bool()> reduceMotion_;
    QScrollArea* scrollArea_ = nullptr;
    Edge* edge_ = nullptr;
    QVariantAnimation* fade_ = nullptr;
    std::optional<double> measuredWidth_;
    bool isScrolled_ = false;
    bool barShown_ = false;
    double edgeOpacity_ = 0;
    QPointer<QWidget> revealed_;
    QTimer* settle_ = nullptr;
    UserWatch* userWatch_ = nullptr;
};

} // namespace corbel
