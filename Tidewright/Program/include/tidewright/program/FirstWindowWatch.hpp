#pragma once
// Runs a hook once, as the first of the application's windows shows: within its show, before the
// window system maps it, so that what the hook sets up (the desktop's looks) is already in that
// window's first drawing. Main thread only, destruction too.

#include <QObject>

#include <functional>

class QEvent;

namespace tidewright {

class FirstWindowWatch final : public QObject {
public:
    // REQUIRES: a QApplication; hook is set. Destroying the watch first drops the hook.
    explicit FirstWindowWatch(std::function<void()> hook);
    ~FirstWindowWatch() override;
    FirstWindowWatch(const FirstWindowWatch&) = delete;
    FirstWindowWatch& operator=(const FirstWindowWatch&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> hook_;
};

} // namespace tidewright
