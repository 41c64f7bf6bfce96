#pragma once
// A window's record of keyboard use, kept by the widget that frames the window's content (the
// preferences chrome, the panel chrome): while that window is shown and active a key-down monitor
// marks the record at every key press, and the record starts over each time the window becomes
// active anew. The flag goes into the frame's kit environment, where focus rings read it. The frame
// may sit anywhere in its window: activation is followed as it reaches the frame. Main thread only.

#include "corbel/ui/BrandFocus.hpp"
#include "corbel/ui/KeyboardUseMonitor.hpp"

#include <QObject>

#include <optional>

class QWidget;

namespace corbel {

class WindowKeyboardUse final : public QObject {
public:
    // Owned by `frame`. `keys` are the key-down monitors to watch; null: the application's own.
    WindowKeyboardUse(QWidget& frame, LocalKeyDownMonitoring* keys);
    ~WindowKeyboardUse() override;

    const BrandFocusSession& session() const noexcept { return session_; }
    bool isMonitoring() const noexcept { return monitor_.isMonitoring(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void activeChanged(bool active);
    void setKeyboardUsed(bool used);

    QWidget& frame_;
    BrandFocusSession session_;
    KeyboardUseMonitor monitor_;
    std::optional<bool> appearsActive_; // the last value seen while shown
};

} // namespace corbel
