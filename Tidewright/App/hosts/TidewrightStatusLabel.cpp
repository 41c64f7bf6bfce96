/*
 * Derives the status item's label (title, symbol, status word and its localized text) from the
 * model's decision and issues, and keeps it current. The constructor computes the first props,
 * then subscribes to both the decision and the issues. Each notification recomputes the props
 * through the same static props(), and onChange hears only of a real change, compared against the
 * stored props_.
 */
#include "tidewright/app/TidewrightStatusLabel.hpp"

#include <algorithm>
#include <utility>

#include "corbel/ui/KitLabels.hpp"
#include "tidewright/views/TidewrightPanel.hpp"

namespace tidewright {

TidewrightStatusLabel::TidewrightStatusLabel(const std::shared_ptr<TidewrightAppModel>& model, QLocale locale,
                                             const corbel::StringBundle& bundle)
    : locale_(std::move(locale)), bundle_(bundle),
      props_(props(model->decision(), locale_, bundle_, model->issues())) {
    // Held weakly so that the subscriptions do not keep the model alive; once it is gone, a late
    // notification does nothing.
    const std::weak_ptr<TidewrightAppModel> weak = model;
    const auto follow = [this, weak] {
        const auto m = weak.lock();
        if (!m) {
            return;
        }
        TidewrightStatusLabelProps next = props(m->decision(), locale_, bundle_, m->issues());
        // Equal props end here without calling onChange, for example when an issue change leaves
        // setAside present and so leaves the label unchanged.
        if (next == props_) {
            return;
        }
        props_ = std::move(next);
        if (onChange) {
            onChange(props_);
        }
    };
    subscription_ = model->observeDecision([follow](const AppDecision&) { follow(); });
    issueSubscription_ = model->observeIssues([follow](const std::vector<TidewrightIssue>&) { follow(); });
}

TidewrightStatusLabelProps TidewrightStatusLabel::props(const AppDecision& decision, const QLocale& locale,
                                                        const corbel::StringBundle& bundle,
                                                        const std::vector<TidewrightIssue>& issues) {
    // A preferences file moved aside calls for the user as the state's notices do, until dismissed.
    const bool called = std::find(issues.begin(), issues.end(), TidewrightIssue::setAside) != issues.end();
    // The setAside issue overrides the decision: the word and the symbol both switch to attention,
    // whatever the decision says.
    const TidewrightCopy word = called ? TidewrightCopy::attention : statusWord(decision);
    const std::string_view symbol =
        menuBarSymbol(called ? OperatingIndicator::attention : decision.operatingIndicator());
    return TidewrightStatusLabelProps{
        // The display name is a key of the default table, shown as it is where it has no entry.
        .title = corbel::localizedString(QStringLiteral("Tidewright"), QString::fromLatin1(corbel::kitLabelTable.data(), static_cast<qsizetype>(corbel::kitLabelTable.size())),
                                         locale, bundle),
        .symbol = QString::fromLatin1(symbol.data(), static_cast<qsizetype>(symbol.size())),
        .status = word,
        .statusText = localizedCopy(word, locale, bundle),
    };
}

} // namespace tidewright
