// Qt's own texts in the user's language, from the catalogues installed on this machine: a dialog's
// Cancel button as a German user reads it, and English wherever no catalogue suits.

#include "platform/application/QtTranslations.hpp"

#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

// Texts in failure messages as text.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

using platform::application::installQtTranslations;
using platform::application::qtTranslationsFolder;

class QtTranslationsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "QtTranslationsTests";
        static char* argv[] = {name, nullptr};
        application = new QApplication(argc, argv);
    }
    static void TearDownTestSuite() {
        delete application;
        application = nullptr;
    }

    // What a dialog's Cancel button made now reads, without its mnemonic marker.
    static QString cancelText() {
        QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        return buttons.button(QDialogButtonBox::Cancel)->text().remove(QLatin1Char('&'));
    }

    static inline QApplication* application = nullptr;
};

TEST_F(QtTranslationsTest, QtsTextsFollowTheLocaleWhereACatalogueSuitsIt) {
    const QTemporaryDir empty;
    struct Case {
        const char* locale;
        QString folder;
        bool installed;
        const char* cancel;
    };
    const std::vector<Case> cases = {
        {"de_DE", qtTranslationsFolder(), true, "Abbrechen"},
        {"de_AT", qtTranslationsFolder(), true, "Abbrechen"}, // the language's catalogue serves its regions
        {"C", qtTranslationsFolder(), false, "Cancel"},
        {"de_DE", empty.path(), false, "Cancel"}, // the catalogues are not installed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " from " + c.folder.toStdString());
        {
            const std::unique_ptr<QTranslator> installed =
                installQtTranslations(QLocale(QString::fromLatin1(c.locale)), c.folder);
            EXPECT_EQ(installed != nullptr, c.installed);
            EXPECT_EQ(cancelText(), QString::fromUtf8(c.cancel));
        }
        EXPECT_EQ(cancelText(), QStringLiteral("Cancel")) << "the translator's end takes its texts away";
    }
}

} // namespace
