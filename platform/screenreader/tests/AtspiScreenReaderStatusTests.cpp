// The screen-reader status against the real assistive-technology launcher on a private session
// bus and stand-in readers on its accessibility bus: first answer, change signals, the service and
// the readers coming and going, only a reader that takes Control+Alt counting, and never starting
// the service.

#include <QCoreApplication>
#include <QDBusConnection>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/screenreader/AtspiLauncher.hpp"
#include "platform/screenreader/AtspiScreenReaderStatus.hpp"
#include "platform/testing/ChildProcess.hpp"

namespace platform {
namespace {

// Runs the loop until the status reads expected, re-checking on each of its change reports.
bool waitForValue(ScreenReaderStatus& status, bool expected,
                  std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    QEventLoop loop;
    auto observation = status.observeVoiceOverEnabled([&] {
        if (status.isVoiceOverEnabled() == expected) {
            loop.quit();
        }
    });
    if (status.isVoiceOverEnabled() == expected) {
        return true;
    }
    QTimer::singleShot(timeout, &loop, &QEventLoop::quit);
    loop.exec();
    return status.isVoiceOverEnabled() == expected;
}

class AtspiScreenReaderStatusTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "PlatformScreenReaderTests";
        static char* argv[] = {name, nullptr};
        application = new QCoreApplication(argc, argv);
    }
    static void TearDownTestSuite() {
        delete application;
        application = nullptr;
    }

    // A stand-in reader of this process name, listening on the accessibility bus once this returns.
    std::unique_ptr<testing::ChildProcess> startReader(const std::string& name) {
        testing::ChildProcess::Options options;
        options.environment = bus.environment();
        options.pipeStdout = true;
        auto reader = std::make_unique<testing::ChildProcess>(
            std::vector<std::string>{TIDEWRIGHT_TEST_SCREEN_READER, name}, options);
        EXPECT_EQ(reader->readLine(std::chrono::seconds(10)), "listening");
        return reader;
    }

    static inline QCoreApplication* application = nullptr;
    static inline const std::string controlAlt = "ctrlaltreader";
    testing::PrivateSessionBus bus;
    testing::AtspiLauncher launcher{bus};
};

TEST_F(AtspiScreenReaderStatusTest, FollowsTheServiceWithoutEverStartingIt) {
    const std::string marker = bus.folder() + "/activated";
    bus.addService("org.a11y.Bus", "/usr/bin/touch " + marker);

    AtspiScreenReaderStatus status(launcher.connect(), {controlAlt});
    EXPECT_FALSE(status.isVoiceOverEnabled());
    EXPECT_FALSE(status.isSwitchControlEnabled());

    launcher.start();
    auto reader = startReader(controlAlt);
    ASSERT_TRUE(launcher.setScreenReader(true));
    EXPECT_TRUE(waitForValue(status, true));

    ASSERT_TRUE(launcher.setScreenReader(false));
    EXPECT_TRUE(waitForValue(status, false));
    ASSERT_TRUE(launcher.setScreenReader(true));
    EXPECT_TRUE(waitForValue(status, true));

    // The service goes away while the reader is on: nothing reads it any more.
    launcher.stop();
    EXPECT_TRUE(waitForValue(status, false));

    // A new service starts from its settings; turning the reader on there is seen again.
    launcher.start();
    reader = startReader(controlAlt);
    ASSERT_TRUE(launcher.setScreenReader(true));
    EXPECT_TRUE(waitForValue(status, true));

    EXPECT_FALSE(std::filesystem::exists(marker)) << "the status started the service";
}

// Orca takes Insert or Caps Lock and leaves Control+Alt alone: only a reader known to take
// Control+Alt, on the accessibility bus while the desktop says a reader runs, counts.
TEST_F(AtspiScreenReaderStatusTest, OnlyARunningReaderThatTakesControlAltCounts) {
    launcher.start();
    AtspiScreenReaderStatus status(launcher.connect(), {controlAlt});
    auto orca = startReader("orca");
    auto reader = startReader(controlAlt);
    ASSERT_TRUE(launcher.setScreenReader(true));
    EXPECT_TRUE(waitForValue(status, true));
    reader.reset();
    EXPECT_TRUE(waitForValue(status, false)) << "Orca alone still listens";
    reader = startReader(controlAlt);
    EXPECT_TRUE(waitForValue(status, true)) << "a reader that comes later is seen";

    ASSERT_TRUE(launcher.setScreenReader(false));
    EXPECT_TRUE(waitForValue(status, false)) << "the reader still listens, but the desktop says none runs";

    // The program's own table names no reader of this desktop: Orca leaves the keys alone.
    EXPECT_FALSE(AtspiScreenReaderStatus::readersUsingControlAlt().contains("orca"));
}

TEST_F(AtspiScreenReaderStatusTest, ReadsAStateThatWasOnBeforeIt) {
    launcher.start();
    auto reader = startReader(controlAlt);
    ASSERT_TRUE(launcher.setScreenReader(true));

    AtspiScreenReaderStatus status(launcher.connect(), {controlAlt});
    EXPECT_FALSE(status.isVoiceOverEnabled()); // the answer comes on a later turn
    EXPECT_TRUE(waitForValue(status, true));
}

TEST_F(AtspiScreenReaderStatusTest, AnEndedObservationIsNotCalled) {
    launcher.start();
    auto reader = startReader(controlAlt);
    AtspiScreenReaderStatus status(launcher.connect(), {controlAlt});
    int calls = 0;
    auto ended = status.observeVoiceOverEnabled([&] { ++calls; });
    ended->invalidate();

    ASSERT_TRUE(launcher.setScreenReader(true));
    EXPECT_TRUE(waitForValue(status, true));
    EXPECT_EQ(calls, 0);
}

TEST_F(AtspiScreenReaderStatusTest, WithoutABusReadsFalse) {
    QDBusConnection none = QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"),
                                                         QStringLiteral("screenreader-test-none"));
    ASSERT_FALSE(none.isConnected());
    {
        AtspiScreenReaderStatus status(none);
        auto observation = status.observeVoiceOverEnabled([] {});
        EXPECT_FALSE(status.isVoiceOverEnabled());
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("screenreader-test-none"));
}

} // namespace
} // namespace platform
