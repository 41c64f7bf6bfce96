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
#include <vector>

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

    // A name longer than the screen is wide: the dialog stays on the screen and scrolls instead.
    auto chooser = makeChooser({installed("org.example.Wide", std::string(300, 'W').c_str())});
    begin(*chooser);
    EXPECT_LE(chooser->dialog()->width(), screen.width());
    EXPECT_LE(chooser->dialog()->height(), screen.height());
    chooser->cancel();
}

TEST_F(ApplicationChooserDialogTest, ANeverShownChooserAnswersNothing) {
    auto chooser = makeChooser();
    chooser->cancel();
    chooser.reset();
    EXPECT_TRUE(answers.empty());
}

} // namespace
} // namespace platform
