// The chooser dialog under the offscreen platform, answered as a user would and not at all; the
// size it opens at for the names it lists.

#include "platform/workspace/ApplicationChooserDialog.hpp"

#include <QDialog>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QIcon>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "ChooserRows.hpp"

namespace platform {
namespace {

class ApplicationChooserDialogTest : public ::testing::Test {
protected:
    static InstalledApplication installed(const char* id, const char* name) {
        return InstalledApplication{
            QString::fromUtf8(id), tidewright::BundleID(id), QString::fromUtf8(name), {}};
    }

    std::unique_ptr<ApplicationChooserDialog> makeChooser() {
        return makeChooser({installed("org.example.Alpha", "Alpha"), installed("org.example.Beta", "Beta"),
                            installed("org.example.Gamma", "Gamma")});
    }
    static std::unique_ptr<ApplicationChooserDialog>
    makeChooser(std::vector<InstalledApplication> applications) {
        // Every row with an icon, as the desktop gives every application one.
        QPixmap square(32, 32);
        square.fill(Qt::darkCyan);
        return std::make_unique<ApplicationChooserDialog>(
            std::move(applications), [icon = QIcon(square)](const InstalledApplication&) { return icon; },
            QStringLiteral("Programme auswählen"));
    }
    void begin(ApplicationChooser& chooser) {
        chooser.begin([this](ApplicationChooser::Answer answer) { answers.push_back(std::move(answer)); });
    }
    static QListWidget* list(ApplicationChooserDialog& chooser) {
        return chooser.dialog()->findChild<QListWidget*>();
    }
    static QPushButton* button(ApplicationChooserDialog& chooser, QDialogButtonBox::StandardButton which) {
        return chooser.dialog()->findChild<QDialogButtonBox*>()->button(which);
    }

    std::vector<ApplicationChooser::Answer> answers;
};

TEST_F(ApplicationChooserDialogTest, OkAnswersTheSelectionInListOrderOnce) {
    auto chooser = makeChooser();
    begin(*chooser);
    EXPECT_TRUE(answers.empty());
    EXPECT_TRUE(chooser->dialog()->isVisible());
    ASSERT_EQ(list(*chooser)->count(), 3);
    EXPECT_EQ(list(*chooser)->item(1)->text(), QStringLiteral("Beta"));
    list(*chooser)->item(2)->setSelected(true);
    list(*chooser)->item(0)->setSelected(true);
    button(*chooser, QDialogButtonBox::Ok)->click();

    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].response, ApplicationChooser::Response::ok);
    ASSERT_EQ(answers[0].chosen.size(), 2u);
    EXPECT_EQ(answers[0].chosen[0].name, QStringLiteral("Alpha"));
    EXPECT_EQ(answers[0].chosen[1].name, QStringLiteral("Gamma"));
    EXPECT_FALSE(chooser->dialog()->isVisible());

    // Nothing after the answer reaches the caller again.
    chooser->cancel();
    chooser.reset();
    EXPECT_EQ(answers.size(), 1u);
}

TEST_F(ApplicationChooserDialogTest, EveryOtherEndAnswersCancelOnce) {
    struct Case {
        const char* name;
        std::function<void(std::unique_ptr<ApplicationChooserDialog>&)> end;
    };
    const std::vector<Case> cases = {
        {"Cancel button",
         [](auto& chooser) {
             button(*chooser, QDialogButtonBox::Cancel)->click();
         }},
        {"cancel()",
         [](auto& chooser) {
             chooser->cancel();
         }},
        {"window closed",
         [](auto& chooser) {
             chooser->dialog()->close();
         }},
        {"destroyed",
         [](auto& chooser) {
             chooser.reset();
         }},
    };
    for (const Case& c : cases) {
        answers.clear();
        auto chooser = makeChooser();
        begin(*chooser);
        list(*chooser)->item(0)->setSelected(true);
        c.end(chooser);
        if (chooser) {
            chooser->cancel();
            chooser.reset();
        }
        ASSERT_EQ(answers.size(), 1u) << c.name;
        EXPECT_EQ(answers[0].response, ApplicationChooser::Response::cancel) << c.name;
        EXPECT_TRUE(answers[0].chosen.empty()) << c.name;
    }
}

// The title is the caller's, in the user's language; tools read the list by it.
TEST_F(ApplicationChooserDialogTest, TheTitleIsTheCallersAndNamesTheList) {
    auto chooser = makeChooser();
    EXPECT_EQ(chooser->dialog()->windowTitle(), QStringLiteral("Programme auswählen"));
    EXPECT_EQ(list(*chooser)->accessibleName(), QStringLiteral("Programme auswählen"));
}

// Opened on the screen, the dialog shows every name whole, without a scroll bar to reach its end,
// and several rows at once; on a small screen it stays inside what the screen offers.
TEST_F(ApplicationChooserDialogTest, OpensShowingEveryNameWholeAndSeveralRowsWithinTheScreen) {
    const QString longest =
        QStringLiteral("Einstellungen für Barrierefreiheit und Eingabehilfen der Arbeitsumgebung");
    std::vector<InstalledApplication> many;
    for (int i = 0; i < 40; ++i) {
        const std::string id = "org.example.App" + std::to_string(i);
        const QString name = i == 17 ? longest : QStringLiteral("Programm %1").arg(i);
        many.push_back(InstalledApplication{QString::fromStdString(id), tidewright::BundleID(id), name, {}});
    }
    const std::vector<InstalledApplication> few(many.begin(), many.begin() + 3);
    const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
    for (const auto& applications : {many, few}) {
        SCOPED_TRACE(applications.size());
        auto chooser = makeChooser(applications);
        begin(*chooser);
        QListWidget& shown = *list(*chooser);
        shown.doItemsLayout(); // the list lays its rows out on a later turn otherwise
        const QSize size = chooser->dialog()->size();
        EXPECT_LE(size.width(), screen.width());
        EXPECT_LE(size.height(), screen.height());
        EXPECT_EQ(shown.horizontalScrollBar()->maximum(), 0) << "scrolls sideways at " << size.width();
        EXPECT_FALSE(shown.horizontalScrollBar()->isVisible());
        const int rowHeight = shown.visualItemRect(shown.item(0)).height();
        EXPECT_GE(shown.viewport()->height() / rowHeight, 8) << "at " << size.height();
        chooser->cancel();
    }

    // A name longer than the screen is wide: the dialog stays on the screen and cuts that name,
    // with no sideways bar over the rows.
    auto chooser = makeChooser({installed("org.example.Wide", std::string(300, 'W').c_str())});
    begin(*chooser);
    list(*chooser)->doItemsLayout();
    EXPECT_LE(chooser->dialog()->width(), screen.width());
    EXPECT_LE(chooser->dialog()->height(), screen.height());
    EXPECT_FALSE(list(*chooser)->horizontalScrollBar()->isVisible());
    chooser->cancel();
}

// Whenever the vertical bar shows, beside the rows the list shows: with more names than the most
// rows it opens with, and with fewer when the screen caps the dialog's height (as a screen scaled
// by 2 does). Each name stays whole, without a sideways scroll, in the width the dialog opens at.
TEST_F(ApplicationChooserDialogTest, ShowsEveryNameWholeBesideTheVerticalBar) {
    const std::vector<QString> longNames = {
        QStringLiteral("ImageMagick (color depth=q16)"), QStringLiteral("Openbox Configuration Manager"),
        QStringLiteral("Einstellungen für Barrierefreiheit und Eingabehilfen der Arbeitsumgebung")};
    struct Case {
        const char* name;
        int count;                    // the long names first, then short ones
        std::optional<int> rowsShown; // the height the screen leaves the list, in rows
        bool scrolls;
    };
    const std::vector<Case> cases = {
        {"three names, two rows tall", 3, 2, true},   {"eight names, five rows tall", 8, 5, true},
        {"twelve names, six rows tall", 12, 6, true}, {"forty names", 40, std::nullopt, true},
        {"three long names", 3, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto chooser = makeChooser(applicationsNamed(longNames, c.count, QStringLiteral("Programm %1")));
        begin(*chooser);
        QListWidget& shown = *list(*chooser);
        QDialog& dialog = *chooser->dialog();
        if (c.rowsShown) {
            // Capped as the screen caps it: the width the dialog asked for, less height.
            const int rowHeight = shown.sizeHintForRow(0);
            dialog.resize(dialog.width(),
                          dialog.height() - shown.viewport()->height() + *c.rowsShown * rowHeight);
        }
        shown.doItemsLayout(); // the list lays its rows out on a later turn otherwise
        EXPECT_EQ(shown.verticalScrollBar()->isVisible(), c.scrolls) << "at " << dialog.height();
        const std::vector<std::string> faults = namesNotWhole(shown);
        EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults) << " at " << dialog.width();
        chooser->cancel();
    }
}

TEST_F(ApplicationChooserDialogTest, ANeverShownChooserAnswersNothing) {
    auto chooser = makeChooser();
    chooser->cancel();
    chooser.reset();
    EXPECT_TRUE(answers.empty());
}

} // namespace
} // namespace platform
