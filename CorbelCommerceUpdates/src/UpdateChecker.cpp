/*
 * Builds the update checker and runs its checks. Construction validates the application key,
 * stopping the process on a bad one, then parses the running version, builds the download address
 * and reloads the stored answer date and published version. checkIfDue spawns runCheck on the
 * executor when a check is due. runCheck turns the fetched and decoded body, or whatever it
 * throws, into one outcome, clears check_, and unless cancelled passes the outcome to record.
 * record updates the schedule and the stored keys, and refreshOffer then recomputes the offer from
 * the published, running and set-aside versions and sets the observable.
 */
#include "corbel/updates/UpdateChecker.hpp"

#include <QtGlobal>

#include <algorithm>

#include "UpdatesLog.hpp"
#include "corbel/updates/UpdateOffer.hpp"

namespace corbel {

namespace {

// True only for a non-empty key made of 'a' to 'z' and '0' to '9': "abc1" passes, "Abc" fails on
// its capital letter.
bool isValidAppKey(std::string_view app) {
    return !app.empty() && std::all_of(app.begin(), app.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    });
}

// Stops the process unless the prefix, the key and "-latest.tar.gz" together parse strictly as an
// address with a scheme and a host.
QUrl downloadAddress(const std::string& app) {
    const QUrl url(QStringLiteral(CORBEL_UPDATE_DOWNLOADS_ADDRESS) + QString::fromStdString(app) +
                       QStringLiteral("-latest.tar.gz"),
                   QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty()) {
        qFatal("The download address built in is not a valid address");
    }
    return url;
}

// Text that AppVersion::parse rejects yields none, just as no text does.
std::optional<AppVersion> parsed(const std::optional<std::string>& text) {
    return text ? AppVersion::parse(*text) : std::nullopt;
}

} // namespace

std::shared_ptr<UpdateChecker> UpdateChecker::make(std::string app, std::optional<std::string> current,
                                                   std::shared_ptr<UpdateFeed> feed,
                                                   UpdateRecordStore& defaults, Now now,
                                                   platform::Executor& executor) {
    // Plain new is needed because make_shared cannot reach the private constructor;
    // shared_from_this in checkIfDue relies on this shared_ptr.
    return std::shared_ptr<UpdateChecker>(new UpdateChecker(
        std::move(app), std::move(current), std::move(feed), defaults, std::move(now), executor));
}

UpdateChecker::UpdateChecker(std::string app, std::optional<std::string> current,
                             std::shared_ptr<UpdateFeed> feed, UpdateRecordStore& defaults, Now now,
                             platform::Executor& executor)
    : defaults_(defaults), executor_(executor) {
    // The key is checked before any member takes it, so a bad key never yields a checker.
    if (!isValidAppKey(app)) {
        qFatal("An update checker needs an application key of ASCII lowercase letters and digits");
    }
    app_ = std::move(app);
    current_ = parsed(current);
    feed_ = std::move(feed);
    now_ = std::move(now);
    download_ = downloadAddress(app_);

    // The stored date comes from a user-writable file: only a finite date counts as one.
    if (const auto stored = defaults_.date(lastAnswerKey)) {
        // The published version counts only under a usable date; without one, nothing is offered
        // at launch.
        if (const auto date = Date::fromSecondsSince1970(*stored)) {
            last_ = UpdateSchedule::Answered{*date};
            published_ = parsed(defaults_.string(publishedKey));
        }
    }
    refreshOffer();
}

void UpdateChecker::checkIfDue() {
    // Only one check runs at a time, and with no parsable running version a check never starts.
    if (check_ || !current_) {
        return;
    }
    if (!UpdateSchedule::isDue(last_, now_())) {
        return;
    }
    // The task starts on a later turn, so check_ is set before its body can clear it, even when
    // the feed answers without suspending.
    check_ = platform::spawn(executor_,
                             [self = shared_from_this()]() -> platform::Async<> { return self->runCheck(); });
}

platform::Async<> UpdateChecker::runCheck() {
    Outcome outcome = UpdateFailure::unreachable();
    try {
        const std::string body = co_await feed_->fetch();
        outcome = UpdateManifest::decoding(body);
    } catch (const UpdateFailure& failure) {
        outcome = failure;
    } catch (...) {
        // Anything else (running out of memory, say) counts as the site's silence, so that the
        // check is recorded, cleared and tried again later rather than blocking every later one.
        outcome = UpdateFailure::unreachable();
    }
    // Over, whatever comes of it: the next checkIfDue() may start another.
    check_.reset();
    // check_ is already cleared at this point, so a checkIfDue after stop() starts a new check.
    if (platform::isCancelled()) {
        // Stopped: the fetch ended because of it, which says nothing about the site.
        co_return;
    }
    try {
        // A store that throws is logged, and the check still ends.
        record(outcome);
    } catch (...) {
        qCWarning(updatesLog, "Update check could not be recorded");
    }
}

void UpdateChecker::record(const Outcome& outcome) {
    if (const auto* failure = std::get_if<UpdateFailure>(&outcome)) {
        qCInfo(updatesLog, "Update check failed: %s", failure->name().data());
        // A site that answered badly still counts as an answer: it is stored with the full wait,
        // and published_ is left unchanged. Silence stays in memory only, as Failed, so a relaunch
        // schedules from the last stored answer.
        if (failure->siteAnswered()) {
            const Date at = now_();
            last_ = UpdateSchedule::Answered{at};
            defaults_.setDate(lastAnswerKey, at.secondsSince1970());
        } else {
            last_ = UpdateSchedule::Failed{now_()};
        }
    } else {
        const auto& manifest = std::get<UpdateManifest>(outcome);
        const Date at = now_();
        last_ = UpdateSchedule::Answered{at};
        // If the manifest has no entry for this application, published_ and its stored text are
        // both cleared.
        const auto entry = manifest.versions.find(app_);
        published_ = entry != manifest.versions.end() ? std::optional(entry->second) : std::nullopt;
        defaults_.setDate(lastAnswerKey, at.secondsSince1970());
        if (published_) {
            defaults_.setString(publishedKey, published_->description());
        } else {
            defaults_.remove(publishedKey);
        }
    }
    refreshOffer();
}

void UpdateChecker::stop() {
    if (check_) {
        check_->cancel();
    }
}

void UpdateChecker::refreshOffer() {
    if (!current_) {
        return;
    }
    const auto setAside = parsed(defaults_.string(setAsideKey));
    // The tests show that a version equal to the running one or the set-aside one is not offered,
    // and that setting an unchanged offer notifies nobody.
    const auto offered = UpdateOffer::newer(published_, *current_, setAside);
    available_.set(offered ? std::optional(AvailableUpdate{offered->description(), download_})
                           : std::nullopt);
}

void UpdateChecker::setAside() {
    // With nothing published there is nothing to set aside: no store write and no notification.
    if (!published_) {
        return;
    }
    // Storing published_ hides it and any version equal to it, such as "1.5.0" after "1.5".
    defaults_.setString(setAsideKey, published_->description());
    refreshOffer();
}

} // namespace corbel
