// The checker over an in-memory record store that outlives each simulated launch, a scripted feed,
// a manual executor and a hand-set date.

#include "corbel/updates/UpdateChecker.hpp"

#include <gtest/gtest.h>

#include <cfloat>
#include <deque>
#include <functional>
#include <limits>
#include <map>
#include <new>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "corbel/updates/SiteUpdateFeed.hpp"
#include "platform/concurrency/Continuation.hpp"
#include "platform/concurrency/LiveClock.hpp"
#include "platform/concurrency/MainExecutor.hpp"
#include "platform/concurrency/ManualExecutor.hpp"
#include "platform/testing/LoopbackHttpServer.hpp"

#include <QCoreApplication>
#include <QElapsedTimer>

#include "QtMessageCapture.hpp"

namespace corbel {
namespace {

// An arbitrary start date in seconds since 1970; the tests show a check is due fifteenDays (15 ×
// 86 400 s) after a stored answer and oneHour after a silence.
constexpr double start = 1'800'000'000;
constexpr double fifteenDays = 1'296'000;
constexpr double oneHour = 3'600;

// A valid format-1 document that also lists another application, which the checker must pass over.
std::string feedOf(const std::string& version) {
    return R"({"format": 1, "apps": {"tidewright": ")" + version + R"(", "other": "9"}})";
}

// Each fetch takes the next scripted answer: the body it returns, or what it throws. A held feed
// keeps each fetch waiting until the test releases it.
class ScriptedFeed final : public UpdateFeed {
public:
    using Answer = std::function<std::string()>;

    // Counts every call, held or not, so checkAt sees a fetch even when it has not finished.
    platform::Async<std::string> fetch() override {
        ++fetches;
        if (hold) {
            // Parks the continuation for releaseAll; the answer is taken only after resuming, so
            // answers pushed in the meantime still count.
            co_await platform::withContinuation<>(
                "held fetch",
                [this](platform::Continuation<> continuation) { held.push_back(std::move(continuation)); });
        }
        // With nothing scripted, the fetch returns an empty body.
        Answer answer = [] {
            return std::string();
        };
        if (!answers.empty()) {
            answer = std::move(answers.front());
            answers.pop_front();
        }
        // A throwing answer throws from inside the coroutine, as the real feed does with its
        // failures.
        co_return answer();
    }

    void releaseAll() {
        // Takes the list out first, so the vector is not modified while it is being walked.
        for (auto& continuation : std::exchange(held, {})) {
            continuation.resume();
        }
    }

    std::deque<Answer> answers;
    bool hold = false;
    int fetches = 0;
    std::vector<platform::Continuation<>> held;
};

ScriptedFeed::Answer body(std::string text) {
    return [text] {
        return text;
    };
}
ScriptedFeed::Answer failing(UpdateFailure failure) {
    return [failure]() -> std::string {
        throw failure;
    };
}

// The stored records, typed as the user defaults keep them: a key holds a date or a text.
class MemoryRecordStore final : public UpdateRecordStore {
public:
    // A value of the other kind reads as absent, which the textInsteadOfADate case relies on.
    std::optional<double> date(std::string_view key) const override {
        const auto found = values.find(std::string(key));
        if (found == values.end() || !std::holds_alternative<double>(found->second)) {
            return std::nullopt;
        }
        return std::get<double>(found->second);
    }
    std::optional<std::string> string(std::string_view key) const override {
        const auto found = values.find(std::string(key));
        if (found == values.end() || !std::holds_alternative<std::string>(found->second)) {
            return std::nullopt;
        }
        return std::get<std::string>(found->second);
    }
    void setDate(std::string_view key, double secondsSince1970) override {
        values.insert_or_assign(std::string(key), secondsSince1970);
    }
    void setString(std::string_view key, std::string text) override {
        values.insert_or_assign(std::string(key), std::move(text));
    }
    void remove(std::string_view key) override { values.erase(std::string(key)); }

    // Lives in the fixture, so what one launch stored is still there after a relaunch.
    std::map<std::string, std::variant<double, std::string>> values;
};

class UpdateCheckerTest : public ::testing::Test {
protected:
    // Every test starts with a checker already launched at running version 1.4.
    UpdateCheckerTest() { launch(); }
    ~UpdateCheckerTest() override { quit(); }

    // Each launch subscribes anew; the tests show that subscribing delivers nothing until the
    // offer changes, so offers holds changes only.
    void launch(std::optional<std::string> current = "1.4") {
        checker = UpdateChecker::make(
            "tidewright", std::move(current), feed, *defaults, [this] { return now(); }, executor);
        subscription = checker->observeAvailable([this](const auto& offer) { offers.push_back(offer); });
    }
    // Ends the process: the checker goes, what it stored stays.
    void quit() {
        // Runs whatever is still queued, drops the subscription before the checker, then runs
        // whatever the teardown queued.
        executor.runUntilIdle();
        subscription.reset();
        checker.reset();
        executor.runUntilIdle();
    }
    void relaunch(std::optional<std::string> current = "1.4") {
        quit();
        launch(std::move(current));
    }

    // Every clock value the tests set is finite, which is the case where fromSecondsSince1970
    // gives a date.
    Date now() const { return *Date::fromSecondsSince1970(clock); }

    // One checkIfDue at the given date, run to its end; answers whether it fetched.
    bool checkAt(double at) {
        // Sets the date before the call, so the schedule and the answer's recorded date both see
        // it.
        clock = at;
        const int before = feed->fetches;
        checker->checkIfDue();
        // Runs the spawned task to its end; a held feed keeps it waiting instead.
        executor.runUntilIdle();
        return feed->fetches > before;
    }

    std::optional<std::string> offeredVersion() const {
        const auto& offer = checker->available();
        return offer ? std::optional(offer->version) : std::nullopt;
    }
    std::optional<double> storedDate() const { return defaults->date(UpdateChecker::lastAnswerKey); }

    platform::ManualExecutor executor;
    // One feed is shared by every launch, so fetches keeps counting across relaunches.
    std::shared_ptr<ScriptedFeed> feed = std::make_shared<ScriptedFeed>();
    double clock = start;
    std::optional<MemoryRecordStore> defaults{std::in_place};
    std::shared_ptr<UpdateChecker> checker;
    platform::Subscription subscription;
    std::vector<std::optional<AvailableUpdate>> offers;
};

// A first launch has no stored date, so the first check is due at once.
TEST_F(UpdateCheckerTest, FirstLaunchFetchesAndOffersTheNewerVersionWithTheDownloadAddress) {
    EXPECT_EQ(checker->available(), std::nullopt);
    feed->answers.push_back(body(feedOf("1.5")));
    ASSERT_TRUE(checkAt(start));

    const AvailableUpdate expected{
        "1.5", QUrl(QStringLiteral("https://corbelthane.app/downloads/tidewright-latest.tar.gz"))};
    EXPECT_EQ(checker->available(), expected);
    EXPECT_EQ(checker->download(), expected.download);
    EXPECT_EQ(offers, (std::vector<std::optional<AvailableUpdate>>{expected}));
    // The stored date is the clock at the time of the answer, which is start itself.
    EXPECT_EQ(storedDate(), start);
    EXPECT_EQ(defaults->string(UpdateChecker::publishedKey), "1.5");

    // The same offer after the next answer notifies nobody.
    feed->answers.push_back(body(feedOf("1.5")));
    ASSERT_TRUE(checkAt(start + fifteenDays));
    EXPECT_EQ(offers.size(), 1u);
}

struct OutcomeCase {
    const char* name;
    ScriptedFeed::Answer answer;
    bool storesTheDate;
    // The published text stored afterwards; "1.3" was stored before.
    std::optional<std::string> published;
    // How long until the next check is due.
    double wait;
};

void PrintTo(const OutcomeCase& c, std::ostream* os) {
    *os << c.name;
}

class CheckOutcome : public UpdateCheckerTest, public ::testing::WithParamInterface<OutcomeCase> {};

// Every case begins with an answer stored exactly fifteenDays earlier, so a check at start is due.
TEST_P(CheckOutcome, StoresWhatTheSiteSaidAndWaitsAccordingly) {
    const auto& c = GetParam();
    defaults->setDate(UpdateChecker::lastAnswerKey, start - fifteenDays);
    defaults->setString(UpdateChecker::publishedKey, "1.3");
    relaunch();

    feed->answers.push_back(c.answer);
    ASSERT_TRUE(checkAt(start));
    EXPECT_EQ(storedDate(), c.storesTheDate ? start : start - fifteenDays);
    EXPECT_EQ(defaults->string(UpdateChecker::publishedKey), c.published);

    // The check is over whatever it met: the next one starts exactly when it is due.
    EXPECT_FALSE(checkAt(start + c.wait - 1));
    EXPECT_TRUE(checkAt(start + c.wait));
}

// A readable answer replaces the published version, and an entry that is not a version text counts
// as absent. An unreadable or unknown-format answer stores the date but keeps "1.3". Silence, and
// any other throw, store nothing and wait an hour.
INSTANTIATE_TEST_SUITE_P(
    Cases, CheckOutcome,
    ::testing::Values(
        OutcomeCase{"newerVersion", body(feedOf("1.5")), true, "1.5", fifteenDays},
        OutcomeCase{"noEntryForTheApplication", body(R"({"format": 1, "apps": {"other": "2"}})"), true,
                    std::nullopt, fifteenDays},
        OutcomeCase{"entryNotAVersion", body(R"({"format": 1, "apps": {"tidewright": 5}})"), true,
                    std::nullopt, fifteenDays},
        OutcomeCase{"unreadableBody", body("<html>"), true, "1.3", fifteenDays},
        OutcomeCase{"unreadableFromTheFeed", failing(UpdateFailure::unreadable()), true, "1.3", fifteenDays},
        OutcomeCase{"unknownFormat", body(R"({"format": 2, "apps": {}})"), true, "1.3", fifteenDays},
        OutcomeCase{"unreachable", failing(UpdateFailure::unreachable()), false, "1.3", oneHour},
        // Not a failure of the feed's kinds: recorded as the site's silence, never left hanging.
        OutcomeCase{"outOfMemory", []() -> std::string { throw std::bad_alloc(); }, false, "1.3", oneHour},
        OutcomeCase{"cancelled", []() -> std::string { throw platform::CancellationError(); }, false, "1.3",
                    oneHour}));

// The feed is held, so the first check stays in flight through two more calls: one before the
// executor runs and one after.
TEST_F(UpdateCheckerTest, ASecondCheckIfDueWhileOneIsOutStartsNothing) {
    feed->hold = true;
    feed->answers.push_back(body(feedOf("1.5")));
    clock = start;
    checker->checkIfDue();
    checker->checkIfDue();
    executor.runUntilIdle();
    checker->checkIfDue();
    executor.runUntilIdle();
    EXPECT_EQ(feed->fetches, 1);
    // Nothing is offered until the held fetch is released.
    EXPECT_EQ(checker->available(), std::nullopt);

    feed->releaseAll();
    executor.runUntilIdle();
    EXPECT_EQ(offeredVersion(), "1.5");
    EXPECT_EQ(feed->fetches, 1);
}

// The failing answer throws without suspending; spawning on a later turn lets check_ be set before
// the task clears it.
TEST_F(UpdateCheckerTest, AFeedThatAnswersWithoutWaitingStillEndsTheCheck) {
    // Unreachable waits an hour; had the check stayed set, no later check would ever run.
    feed->answers.push_back(failing(UpdateFailure::unreachable()));
    feed->answers.push_back(body(feedOf("1.5")));
    ASSERT_TRUE(checkAt(start));
    // Exactly an hour after the silence, the second answer is fetched and offered.
    ASSERT_TRUE(checkAt(start + oneHour));
    EXPECT_EQ(offeredVersion(), "1.5");
}

// 1.5 is set aside; 1.5.0 compares equal and stays hidden even after a relaunch, while 1.6 is
// greater and is both offered and notified.
TEST_F(UpdateCheckerTest, ASetAsideOfferStaysHiddenAcrossRelaunchesUntilANewerVersion) {
    feed->answers.push_back(body(feedOf("1.5")));
    ASSERT_TRUE(checkAt(start));
    checker->setAside();
    EXPECT_EQ(checker->available(), std::nullopt);
    EXPECT_EQ(defaults->string(UpdateChecker::setAsideKey), "1.5");

    relaunch();
    EXPECT_EQ(checker->available(), std::nullopt);
    feed->answers.push_back(body(feedOf("1.5.0")));
    ASSERT_TRUE(checkAt(start + fifteenDays));
    EXPECT_EQ(checker->available(), std::nullopt);

    feed->answers.push_back(body(feedOf("1.6")));
    ASSERT_TRUE(checkAt(start + 2 * fifteenDays));
    EXPECT_EQ(offeredVersion(), "1.6");
    EXPECT_EQ(offers.back(), checker->available());
}

// Nothing is published yet, so nothing is stored as set aside and no notification goes out.
TEST_F(UpdateCheckerTest, SetAsideWithNothingPublishedDoesNothing) {
    checker->setAside();
    EXPECT_EQ(defaults->string(UpdateChecker::setAsideKey), std::nullopt);
    EXPECT_TRUE(offers.empty());
}

// 1.4.0 equals the running 1.4, so it is stored as published but not offered.
TEST_F(UpdateCheckerTest, AnEqualVersionIsNotOffered) {
    feed->answers.push_back(body(feedOf("1.4.0")));
    ASSERT_TRUE(checkAt(start));
    EXPECT_EQ(checker->available(), std::nullopt);
    EXPECT_EQ(defaults->string(UpdateChecker::publishedKey), "1.4.0");
}

// A stored date and a far newer published version are both present, yet neither an unparsable nor
// an absent running version may check or offer, even ten intervals later.
TEST_F(UpdateCheckerTest, ARunningVersionThatDoesNotParseNeverChecksNorOffers) {
    defaults->setDate(UpdateChecker::lastAnswerKey, start);
    defaults->setString(UpdateChecker::publishedKey, "9.0");
    for (const std::optional<std::string>& current :
         {std::optional<std::string>("1.2 beta"), std::optional<std::string>()}) {
        relaunch(current);
        EXPECT_FALSE(checkAt(start + 10 * fifteenDays));
        EXPECT_EQ(checker->available(), std::nullopt);
    }
}

// The relaunched checker offers 1.5 from the store alone and counts the interval from the stored
// date, so the next check is due only at start + fifteenDays.
TEST_F(UpdateCheckerTest, TheStoredAnswerOffersAtLaunchAndKeepsTheNextCheckAwayAcrossRelaunches) {
    feed->answers.push_back(body(feedOf("1.5")));
    ASSERT_TRUE(checkAt(start));
    relaunch();
    EXPECT_EQ(offeredVersion(), "1.5");
    EXPECT_FALSE(checkAt(start + fifteenDays - 1));
    EXPECT_TRUE(checkAt(start + fifteenDays));
}

// The first answer is stored at start; the silence fifteen days later is not stored.
TEST_F(UpdateCheckerTest, AfterARelaunchOnlyTheLastStoredAnswerCountsNotASilence) {
    feed->answers.push_back(body(feedOf("1.5")));
    ASSERT_TRUE(checkAt(start));
    feed->answers.push_back(failing(UpdateFailure::unreachable()));
    ASSERT_TRUE(checkAt(start + fifteenDays));
    relaunch();
    // In the old process the next check was an hour away; now it counts from the stored answer.
    EXPECT_TRUE(checkAt(start + fifteenDays + 1));
}

struct StoredDateCase {
    const char* name;
    std::function<void(MemoryRecordStore&)> store;
    bool publishedCounts;
};

void PrintTo(const StoredDateCase& c, std::ostream* os) {
    *os << c.name;
}

class StoredDate : public UpdateCheckerTest, public ::testing::WithParamInterface<StoredDateCase> {};

// Unusable stored dates (absent, text, infinite, NaN) leave the stored 1.5 unoffered, while finite
// ones, however far ahead, offer it; the check at start is due in every case.
TEST_P(StoredDate, OnlyAFiniteDateIsAnAnswerAndAFutureOneMakesACheckDueAtOnce) {
    GetParam().store(*defaults);
    defaults->setString(UpdateChecker::publishedKey, "1.5");
    relaunch();
    // Without a date the published text is ignored; with one, it is offered.
    EXPECT_EQ(offeredVersion(),
              GetParam().publishedCounts ? std::optional<std::string>("1.5") : std::nullopt);
    // The check at start then replaces the stored published version with 1.6.
    feed->answers.push_back(body(feedOf("1.6")));
    EXPECT_TRUE(checkAt(start));
    EXPECT_EQ(offeredVersion(), "1.6");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StoredDate,
    ::testing::Values(
        StoredDateCase{"absent", [](MemoryRecordStore&) {}, false},
        StoredDateCase{"textInsteadOfADate",
                       [](MemoryRecordStore& d) { d.setString(UpdateChecker::lastAnswerKey, "2026-01-01"); },
                       false},
        StoredDateCase{"infinite",
                       [](MemoryRecordStore& d) {
                           d.setDate(UpdateChecker::lastAnswerKey, std::numeric_limits<double>::infinity());
                       },
                       false},
        StoredDateCase{"notANumber",
                       [](MemoryRecordStore& d) {
                           d.setDate(UpdateChecker::lastAnswerKey, std::numeric_limits<double>::quiet_NaN());
                       },
                       false},
        StoredDateCase{"farFuture",
                       [](MemoryRecordStore& d) { d.setDate(UpdateChecker::lastAnswerKey, 1e300); }, true},
        StoredDateCase{"largestDate",
                       [](MemoryRecordStore& d) { d.setDate(UpdateChecker::lastAnswerKey, DBL_MAX); },
                       true}));

// The checker with its real feed against a site of ours on 127.0.0.1.
class LoopbackSiteTest : public ::testing::Test {
protected:
    // Uses the same single QCoreApplication as the feed tests, with static argc and argv for the
    // same reason.
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "CorbelCommerceUpdatesTests";
        static char* argv[] = {name, nullptr};
        application = new QCoreApplication(argc, argv);
    }
    static void TearDownTestSuite() {
        delete application;
        application = nullptr;
    }

    // Turns the event loop until done() holds; the limit only ends a failing test, and stays far
    // below the feed's own 15 s time-out, which would end the fetch anyway.
    static bool until(const std::function<bool()>& done) {
        // Each turn waits up to 50 ms for events, and at 5000 ms the loop gives up.
        QElapsedTimer waited;
        waited.start();
        while (!done() && waited.elapsed() < 5000) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        }
        // The final call decides the answer, so a condition met right at the limit still counts.
        return done();
    }

    static inline QCoreApplication* application = nullptr;
    platform::MainExecutor executor;
    platform::LiveClock clock;
    platform::testing::LoopbackHttpServer server;
    // A single store for the fixture; the refused cases make their own store for each round.
    MemoryRecordStore defaults;
};

// A site that never answers.
class SilentSiteTest : public LoopbackSiteTest {};

// A single request seen means the fetch is in flight. stop() must end the task without writing a
// record, and a second checkIfDue must send a new request.
TEST_F(SilentSiteTest, StoppingTheCheckerEndsAFetchThatASilentSiteHoldsAndRecordsNothing) {
    using Response = platform::testing::LoopbackHttpServer::Response;
    server.route("/downloads/versions.json", Response{.ending = Response::Ending::stallBeforeHead});
    const auto feed = std::make_shared<SiteUpdateFeed>(
        clock, QUrl(QString::fromStdString(server.url("/downloads/versions.json"))));
    // The clock is fixed at start and the records are empty, so the check is due at once.
    const auto checker = UpdateChecker::make(
        "tidewright", "1.4", feed, defaults, [] { return *Date::fromSecondsSince1970(start); }, executor);

    checker->checkIfDue();
    ASSERT_TRUE(until([&] { return server.requests().size() == 1; }));
    ASSERT_EQ(platform::unfinishedTasks(), 1u) << "the check waits on the site";
    checker->stop();
    EXPECT_TRUE(until([] { return platform::unfinishedTasks() == 0; }));
    EXPECT_TRUE(defaults.values.empty()) << "a stopped check says nothing about the site";

    checker->checkIfDue();
    EXPECT_TRUE(until([&] { return server.requests().size() == 2; })) << "the next check starts afresh";
    checker->stop();
    EXPECT_TRUE(until([] { return platform::unfinishedTasks() == 0; }));
}

// An answer the feed refuses, and the failure the check logs for it.
struct RefusedCase {
    const char* name;
    platform::testing::LoopbackHttpServer::Response response;
    const char* failure;
};

void PrintTo(const RefusedCase& c, std::ostream* os) {
    *os << c.name;
}

class RefusedAnswer : public LoopbackSiteTest, public ::testing::WithParamInterface<RefusedCase> {};

// The site's refusal is the program's business alone: one line of its own, nothing from Qt.
TEST_P(RefusedAnswer, EndsTheCheckWithTheProgramsOwnLogLineAndNothingFromQt) {
    server.route("/downloads/versions.json", GetParam().response);
    // A redirect's target would answer, were it ever requested.
    server.route("/elsewhere", {.body = feedOf("1.5")});
    // One feed serves all rounds, and each of its fetches builds its own network manager.
    const auto feed = std::make_shared<SiteUpdateFeed>(
        clock, QUrl(QString::fromStdString(server.url("/downloads/versions.json"))));
    // The expected line has the info level, the updates category and the failure's name.
    const testing::QtMessage line{QtInfoMsg, "app.corbelthane.tidewright.updates",
                                  std::string("Update check failed: ") + GetParam().failure};
    // Qt's late report races the end of the fetch, so the check runs three times, each at a first
    // launch.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        MemoryRecordStore records;
        const auto checker = UpdateChecker::make(
            "tidewright", "1.4", feed, records, [] { return *Date::fromSecondsSince1970(start); }, executor);
        const testing::QtMessageCapture capture;
        checker->checkIfDue();
        // The reply is deleted with the fetch: nothing Qt still had for it can come after the task.
        ASSERT_TRUE(until([&] { return !capture.messages().empty() && platform::unfinishedTasks() == 0; }));
        EXPECT_EQ(capture.messages(), std::vector<testing::QtMessage>{line});
    }
    // Across all rounds, no redirect target is ever requested.
    for (const auto& request : server.requests()) {
        EXPECT_EQ(request.target, "/downloads/versions.json");
    }
}

using Response = platform::testing::LoopbackHttpServer::Response;

// Filler of the given length; its content does not matter to a refusal.
std::string bytes(std::size_t size) {
    return std::string(size, 'x');
}

// Every non-OK status, redirects included, is unreachable whatever the body; an OK body past 65
// 536 bytes is unreadable, and one cut short is unreachable.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedAnswer,
    ::testing::Values(
        RefusedCase{"notFound", {.status = 404, .body = "<html>Not Found</html>"}, "unreachable"},
        RefusedCase{"notFoundEmpty", {.status = 404}, "unreachable"},
        // Far more than Qt reads ahead, so the refusal comes while Qt is still reading.
        RefusedCase{"notFoundLarge", {.status = 404, .body = bytes(4 * 1024 * 1024)}, "unreachable"},
        RefusedCase{"notFoundChunked",
                    {.status = 404, .body = bytes(10'000), .framing = Response::Framing::chunked},
                    "unreachable"},
        RefusedCase{"forbidden", {.status = 403, .body = "no"}, "unreachable"},
        RefusedCase{"serverError", {.status = 500, .body = feedOf("1.5")}, "unreachable"},
        RefusedCase{"unavailable", {.status = 503, .body = "later"}, "unreachable"},
        RefusedCase{"movedPermanently",
                    {.status = 301, .headers = {{"Location", "/elsewhere"}}, .body = "moved"},
                    "unreachable"},
        RefusedCase{"found", {.status = 302, .headers = {{"Location", "/elsewhere"}}}, "unreachable"},
        RefusedCase{"noContent", {.status = 204}, "unreachable"},
        RefusedCase{"okOverTheCap", {.body = bytes(65'537)}, "unreadable"},
        RefusedCase{"okFarOverTheCap", {.body = bytes(8 * 1024 * 1024)}, "unreadable"},
        // The declared length is never reached: the server closes the connection.
        RefusedCase{"okCutShort",
                    {.body = bytes(1000), .ending = Response::Ending::closeInBody, .endAfterBodyBytes = 10},
                    "unreachable"}));

} // namespace
} // namespace corbel
