// Every screen that snapshot mode shows, in each fixture state, language and text size, laid out as
// the snapshot window lays it out: no view that wraps is given less height than its width needs,
// which is how a line ends up under a button or below the window's edge.

#include "tidewright/views/TidewrightSnapshot.hpp"

#include "corbel/ui/CorbelSnapshot.hpp"
#include "corbel/ui/StringBundle.hpp"
#include "corbel/ui/WidgetRendering.hpp"
#include "platform/workspace/InstalledApplicationLookup.hpp"

#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>

namespace tidewright {
namespace {

class NothingInstalled final : public platform::InstalledApplicationLookup {
public:
    std::optional<platform::InstalledApplication> installedApplication(const BundleID&) const override {
        return std::nullopt;
    }
    QIcon icon(const platform::InstalledApplication&) const override { return {}; }
};

std::string describe(const SnapshotOptions& options) {
    const char* views[] = {"panel", "preferences", "welcome"};
    return std::string(views[static_cast<int>(options.view)]) + " " + std::string(rawValue(options.state)) + " " +
           options.locale.toStdString() + (options.largeText ? " large" : "") + (options.asked ? " asked" : "");
}

TEST(ScreenFit, NoWrappingViewIsGivenLessHeightThanItsWidthNeeds) {
    const NothingInstalled nothing;
    for (SnapshotView view : {SnapshotView::panel, SnapshotView::preferences, SnapshotView::welcome}) {
        for (SnapshotState state : allSnapshotStates) {
            for (const QString& locale : {QStringLiteral("en"), QStringLiteral("de")}) {
                // Each at both text sizes; the welcome also asked.
                for (int variant = 0; variant < (view == SnapshotView::welcome ? 4 : 2); ++variant) {
                    SnapshotOptions options;
                    options.view = view;
                    options.state = state;
                    options.locale = locale;
                    options.largeText = (variant & 1) != 0;
                    options.asked = (variant & 2) != 0;
                    SCOPED_TRACE(describe(options));
                    const std::unique_ptr<QWidget> content =
                        makeSnapshotContent(options, nothing, corbel::StringBundle::main());
                    corbel::renderWidget(*content, corbel::CorbelSnapshot::measure(*content), 2);
                    for (QWidget* widget : content->findChildren<QWidget*>()) {
                        if (widget->isVisibleTo(content.get()) && widget->hasHeightForWidth()) {
                            EXPECT_GE(widget->height(), widget->heightForWidth(widget->width()))
                                << typeid(*widget).name() << " at width " << widget->width();
                        }
                    }
                }
            }
        }
    }
    QLocale::setDefault(QLocale::c());
}

} // namespace
} // namespace tidewright
