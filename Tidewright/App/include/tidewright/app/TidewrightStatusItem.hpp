#pragma once
// The status item: a tray icon that shows the status label (the operating indicator's symbol; the
// display name and the status word as its tool tip, which StatusNotifierItem hosts show and read
// out, and as the accessible name and description of an XEmbed icon's window) and, when it is
// activated, the panel host in a frameless popup beside the icon, or at the pointer when the tray
// does not say where the icon is, wholly on that screen's usable area (scrolling where taller) and
// keeping the edge that faces the tray as its content changes. The popup closes through the
// panel's own hooks, Escape, a click elsewhere, or another application's window taking the focus
// (a browser that the update card's Download opened, say). Without a tray the program says so once
// and goes on with its hot keys; the model hears whether a tray shows the icon.

#include <QIcon>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <memory>

#include "platform/observation/Observable.hpp"
#include "platform/tray/SystemTrayColors.hpp"
#include "tidewright/app/TidewrightStatusLabel.hpp"

#include <QColor>

#include <cstdint>
#include <functional>
#include <optional>

class QScrollArea;
class QSystemTrayIcon;
class QWidget;

namespace corbel {
class DesktopPointer;
class UpdateNotifier;
} // namespace corbel

namespace platform {
class ScreenReading;
} // namespace platform

namespace tidewright {

class TidewrightAppModel;
class TidewrightPanelHost;

// What the desktop says of the colours behind the icon; the answer may be none. The desktop's colour
// scheme is not asked: it speaks of windows, and panels are dark or light whatever it says.
struct TrayAppearanceSources {
    // Asks what the XEmbed tray manager states (when a tray embeds the icon). The answer comes
    // through `answer` on the main thread, never inside this call: the read may wait on the display.
    std::function<void(std::function<void(std::optional<platform::SystemTrayColors>)> answer)> trayColors;
};

// Where the panel learns the screens: the screens stand-in (usable areas less the struts of docks
// and panels on each monitor) and Qt's mouse and scales, as the kit's windows have them. Either
// missing: Qt's own screens.
struct PanelScreenSources {
    std::shared_ptr<const platform::ScreenReading> screens;
    std::shared_ptr<const corbel::DesktopPointer> pointer;
};

// The screen a panel opens on: its usable area in Qt's global units and in device pixels (Qt's
// native coordinates), its top-left corner, where both meet, and how many device pixels a unit takes.
struct PanelScreen {
    QRect usable;
    QRect usablePixels;
    QPoint corner;
    double ratio = 1;
};

// Main thread only. REQUIRES a QApplication. Holds the model weakly.
class TidewrightStatusItem final : public QObject {
public:
    // Tells the model at once whether a tray runs; the icon waits for show(). updateNotifier goes to
    // the panel's chrome; none in snapshot mode.
    // REQUIRES: model is set; the notifier outlives the item.
    TidewrightStatusItem(const std::shared_ptr<TidewrightAppModel>& model,
                         corbel::UpdateNotifier* updateNotifier, TrayAppearanceSources appearance = {},
                         PanelScreenSources screens = {}, QObject* parent = nullptr);
    ~TidewrightStatusItem() override;

    // Draws the icon and puts it in the tray; from then on it follows the status. Apart from the
    // constructor because drawing it takes milliseconds that a start spends after its hot keys.
    void show();

    // Lets assistive technology reach the panel while it is shown. Once per process, before the
    // QApplication is built (Qt keeps the application's accessible object once made).
    static void exposePanelToAssistiveTechnology();

    // Shows the panel next to the icon, or at the pointer when the icon's place is unknown, kept on
    // that screen; a panel already shown only comes to the front.
    void showPanel();
    // Closes the panel; nothing when it is not shown.
    void closePanel();

    QSystemTrayIcon& trayIcon() const noexcept { return *tray_; }
    const TidewrightStatusLabel& label() const noexcept { return label_; }
    // The popup and the host in it; none before the first showPanel().
    QWidget* panelWindow() const noexcept { return popup_; }
    TidewrightPanelHost* panelHost() const noexcept { return host_; }

    // The icon of a symbol of the kit's table in `color`; with none, light strokes with a dark
    // edge, which show on dark and light trays alike.
    static QIcon statusIcon(const QString& symbol, std::optional<QColor> color);
    // The colour to draw the icon in: the normal colour an XEmbed tray that holds the icon states,
    // else none (the edged icon).
    static std::optional<QColor> iconColor(const std::optional<platform::SystemTrayColors>& embeddingTray);
    // The tool tip: the display name and the status word ("Tidewright: Ready").
    static QString toolTip(const TidewrightStatusLabelProps& label);
    // Where a panel of this size goes, in global coordinates: centred under the icon (above it when
    // the icon sits in the lower half of the screen), or at the pointer when icon is empty; then
    // moved inside the available area.
    static QPoint panelOrigin(const QRect& icon, const QPoint& pointer, const QSize& panel, const QRect& available);
    // The panel's frame in Qt's global units for content of this size: at most the usable area's
    // height (the content then scrolls and the frame widens by barWidth for the scroll bar), placed
    // by panelOrigin, then moved or shortened by a unit where Qt's rounding to device pixels would
    // leave it a pixel past the usable area's device pixels.
    static QRect panelFrame(const QRect& icon, const QPoint& pointer, const QSize& content, int barWidth,
                            const PanelScreen& screen);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void trayEmbedded();
    void trayWithdrawn();
    void describeEmbeddedIcon(QWidget& icon) const;
    void reportTray(bool shown) const;
    PanelScreen panelScreen(const QPoint& at) const;
    void fitPanel();

    std::weak_ptr<TidewrightAppModel> model_;
    corbel::UpdateNotifier* updateNotifier_;
    TidewrightStatusLabel label_;
    TrayAppearanceSources appearance_;
    // What the tray that embeds the icon states; none while no XEmbed tray holds it.
    std::optional<platform::SystemTrayColors> embeddingTray_;
    // What the icon shows now.
    struct DrawnIcon {
        QString symbol;
        std::optional<QColor> color;
        bool operator==(const DrawnIcon&) const = default;
    };
    std::optional<DrawnIcon> drawn_;
    // Nothing is drawn before show().
    bool shown_ = false;
    // Counts embeddings and withdrawals: a colour answer for an earlier one is stale.
    std::uint64_t embedding_ = 0;
    // Held weakly by the colour answers, which may come after the item went.
    std::shared_ptr<TidewrightStatusItem*> self_;
    QSystemTrayIcon* tray_;
    PanelScreenSources screens_;
    QWidget* popup_ = nullptr;
    QScrollArea* scroller_ = nullptr;
    TidewrightPanelHost* host_ = nullptr;
    // Where the open panel was placed from, kept while it is open so that a change of its content
    // keeps the edge facing the tray.
    QRect panelIcon_;
    QPoint panelPointer_;
    PanelScreen panelScreen_;
    bool fitPending_ = false;
    platform::Subscription activations_;
};

} // namespace tidewright
