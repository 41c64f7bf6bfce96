// The hot-key service with the screen-reader source over the real assistive-technology launcher
// and stand-in readers on its accessibility bus: a reader that takes Control+Alt withdraws every hot
// key while it runs and the desktop says so, and its going binds them again; Orca, which takes
// Insert or Caps Lock, leaves them bound.

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/concurrency/MainExecutor.hpp"
#include "platform/hotkeys/FakeHotkeyBackend.hpp"
#include "platform/screenreader/AtspiLauncher.hpp"
#include "platform/screenreader/AtspiScreenReaderStatus.hpp"
#include "platform/testing/ChildProcess.hpp"
#include "tidewright/windowcontrol/CarbonHotkeyRegistrar.hpp"
#include "tidewright/windowcontrol/HotkeyService.hpp"
#include "tidewright/windowcontrol/WorkspaceVoiceOverSource.hpp"

namespace tidewright {
namespace {

TEST(HotkeyScreenReaderTest, TheScreenReaderWithdrawsAndReturnsEveryHotKey) {
    int argc = 1;
    char name[] = "HotkeyScreenReaderTests";
    char* argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);
    platform::MainExecutor executor;
    platform::testing::PrivateSessionBus bus;
    platform::testing::AtspiLauncher launcher(bus);
    launcher.start();

    // A stand-in reader of this process name, listening on the accessibility bus.
    const auto startReader = [&](const std::string& readerName) {
        platform::testing::ChildProcess::Options options;
        options.environment = bus.environment();
        options.pipeStdout = true;
        auto reader = std::make_unique<platform::testing::ChildProcess>(
            std::vector<std::string>{TIDEWRIGHT_TEST_SCREEN_READER, readerName}, options);
        EXPECT_EQ(reader->readLine(std::chrono::seconds(10)), "listening");
        return reader;
    };
    auto orca = startReader("orca");
    auto reader = startReader("ctrlaltreader");

    platform::AtspiScreenReaderStatus status(launcher.connect(), {"ctrlaltreader"});
    platform::FakeHotkeyBackend backend;
    auto source = WorkspaceVoiceOverSource::make(status, executor);
    auto service = HotkeyService::make(std::make_shared<CarbonHotkeyRegistrar>(backend), source);
    service->apply(std::unordered_set<FixedShortcut>(allFixedShortcuts.begin(), allFixedShortcuts.end()));
    ASSERT_EQ(backend.hotKeys().size(), 6u);

    // Runs the loop until the service reports a change, and answers how its registrations stand.
    auto afterChange = [&] {
        QEventLoop loop;
        service->onChange = [&] {
            loop.quit();
        };
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        loop.exec();
        service->onChange = nullptr;
        HotkeyService::Registrations registrations = service->registrations();
        return registrations;
    };
    HotkeyService::Registrations unavailable, registered;
    for (FixedShortcut shortcut : allFixedShortcuts) {
        unavailable[shortcut] = ShortcutRegistration::unavailable;
        registered[shortcut] = ShortcutRegistration::registered;
    }

    ASSERT_TRUE(launcher.setScreenReader(true));
    EXPECT_EQ(afterChange(), unavailable);
    EXPECT_TRUE(backend.hotKeys().empty());

    ASSERT_TRUE(launcher.setScreenReader(false));
    EXPECT_EQ(afterChange(), registered);
    EXPECT_EQ(backend.hotKeys().size(), 6u);

    // The reader that takes Control+Alt ends; Orca still runs and leaves the keys to us.
    ASSERT_TRUE(launcher.setScreenReader(true));
    EXPECT_EQ(afterChange(), unavailable);
    reader.reset();
    EXPECT_EQ(afterChange(), registered);
    reader = startReader("ctrlaltreader");
    EXPECT_EQ(afterChange(), unavailable);

    // The service going away counts as the reader going away.
    launcher.stop();
    EXPECT_EQ(afterChange(), registered);
}

} // namespace
} // namespace tidewright
