// The interface-text keys and their lookup in the compiled string tables.

#include "tidewright/presentation/TidewrightCopy.hpp"
#include "tidewright/presentation/TidewrightDesktopCopy.hpp"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace tidewright {
namespace {

// The order of allTidewrightCopies is pinned here, case by case, so adding, removing or moving a
// case in the enum needs the same edit in this list. Each name must also parse back to its own
// case, so no two cases can share a raw value.
TEST(TidewrightCopyTest, AllCasesInTableOrder) {
    // Index i of this list is compared with allTidewrightCopies[i], so the list follows the
    // table's order, not the alphabet.
    const std::vector<std::string_view> expected{
        "ready",
        "off",
        "attention",
        "registering",
        "leftHalf",
        "rightHalf",
        "maximize",
        "nearlyMaximize",
        "maximumHeight",
        "center",
        "shortcutUnavailable",
        "leftKey",
        "rightKey",
        "upKey",
        "downKey",
        "dKey",
        "cKey",
        "preferences",
        "preferencesTitle",
        "privacy",
        "openAtLogin",
        "openingGroup",
        "openingNote",
        "noRules",
        "noRulesNote",
        "addOpenApp",
        "chooseApplications",
        "noOpenApps",
        "remove",
        "removeRule",
        "ruleAction",
        "permissionsGroup",
        "moveWindows",
        "permissionGranted",
        "permissionMissing",
        "permissionChecking",
        "allow",
        "systemSettings",
        "welcomeTitle",
        "welcomeLead",
        "getStarted",
        "skipSetup",
        "moveDescription",
        "moveCelebration",
        "welcomeNote",
        "moveStepTitle",
        "moveRecovery",
        "generalGroup",
        "shortcutsGroup",
        "movePrivacy",
        "moveRemaining",
        "tryShortcuts",
        "allShortcutsInPanel",
        "permissionsTitle",
        "permissionsNote",
        "configurePermissions",
        "conflictsTitle",
        "conflictsNote",
        "checkShortcuts",
        "operationFailed",
        "operationFailedNote",
        "syncIssue",
        "syncIssueNote",
        "loginIssue",
        "loginIssueNote",
        "preferencesUnavailable",
        "preferencesUnavailableNote",
        "shortcutSettingsPath",
        "voiceOverReservation",
        "screenReaderTitle",
        "screenReaderNote",
        "shortcutLeftToScreenReader",
        "settingsIssue",
        "settingsIssueNote",
        "unsavedIssue",
        "unsavedIssueNote",
        "setAsideIssue",
        "setAsideIssueNote",
        "setAsideNewerIssueNote",
        "dismiss",
    };
    // ASSERT rather than EXPECT: a size mismatch ends the test before the loop could index
    // allTidewrightCopies past its end.
    ASSERT_EQ(allTidewrightCopies.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // Streaming i tags a failure with its index; a failure tagged 4, for example, points at
        // "leftHalf".
        EXPECT_EQ(rawValue(allTidewrightCopies[i]), expected[i]) << i;
        EXPECT_EQ(tidewrightCopyFromRawValue(expected[i]), allTidewrightCopies[i]) << i;
    }
}

// The raw value is the bare case name. The parser strips no "tidewright." prefix, folds no case
// and trims nothing, so a full key, "Ready", a trailing space and the empty string all give
// nullopt.
TEST(TidewrightCopyTest, RawValueIsExactlyTheCaseName) {
    EXPECT_EQ(tidewrightCopyFromRawValue("ready"), TidewrightCopy::ready);
    for (std::string_view text : {"tidewright.ready", "Ready", "ready ", "", "tidewright."}) {
        EXPECT_EQ(tidewrightCopyFromRawValue(text), std::nullopt) << text;
    }
    // copyKey is the raw value with "tidewright." in front, so preferences becomes
    // "tidewright.preferences". This prefixed form is what the string tables hold: the bare
    // "ready" finds no entry further down.
    EXPECT_EQ(copyKey(TidewrightCopy::preferences), QStringLiteral("tidewright.preferences"));
    EXPECT_EQ(copyKey(TidewrightCopy::settingsIssueNote), QStringLiteral("tidewright.settingsIssueNote"));
}

// The process's default locale is global state, and some tests set it to German. Resetting it to C
// before and after each test keeps it from leaking into later tests.
class CopyLookupTest : public ::testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale::c()); }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    // Builds a bundle over any folder for the file prefix "Tidewright", declaring en and de, with
    // en as the development localisation. Tests vary only which files the folder holds: the
    // build's tables, a temporary copy, or a path with no files.
    static corbel::StringBundle bundleIn(const QString& folder) {
        return corbel::StringBundle(folder, QStringLiteral("Tidewright"),
                                    {QStringLiteral("en"), QStringLiteral("de")}, QStringLiteral("en"));
    }

    corbel::StringBundle tables = bundleIn(QStringLiteral(TIDEWRIGHT_STRING_TABLE_FOLDER));
};

// The table is chosen by the locale passed in, by language alone. Every German territory gets the
// German text, English territories get English, and languages with no table (French, Japanese, C)
// get the development localisation, English.
TEST_F(CopyLookupTest, ChoosesTheLocalesLanguageExplicitly) {
    struct Case {
        QLocale locale;
        QString expected;
    };
    const std::vector<Case> cases{
        {QLocale(QLocale::German, QLocale::Germany), QStringLiteral("Einstellungen …")},
        {QLocale(QLocale::German, QLocale::Switzerland), QStringLiteral("Einstellungen …")},
        {QLocale(QLocale::German), QStringLiteral("Einstellungen …")},
        {QLocale(QLocale::English, QLocale::UnitedStates), QStringLiteral("Preferences…")},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), QStringLiteral("Preferences…")},
        // No table for these: the development localisation, English.
        {QLocale(QLocale::French, QLocale::France), QStringLiteral("Preferences…")},
        {QLocale(QLocale::Japanese), QStringLiteral("Preferences…")},
        {QLocale::c(), QStringLiteral("Preferences…")},
    };
    // The locale's name is streamed with each failure, so a failing case names its locale.
    for (const Case& c : cases) {
        EXPECT_EQ(localizedCopy(TidewrightCopy::preferences, c.locale, tables), c.expected)
            << c.locale.name().toStdString();
    }
    // The process's own language plays no part.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // The default is German here, yet an English locale still gets English, so localizedCopy reads
    // only its locale argument.
    EXPECT_EQ(localizedCopy(TidewrightCopy::preferences, QLocale(QLocale::English), tables),
              QStringLiteral("Preferences…"));
}

// The match runs exact language and territory first (de_AT for Austria), then the bare language
// (de for Germany and Switzerland, though de_AT is declared first), then the development
// localisation (en for Australia and Italian). Every matched case gives a one-element list.
TEST_F(CopyLookupTest, PreferredLocalizationMatchesLanguageThenFallsBackToEnglish) {
    // The folder does not exist: the choice of localisation uses only the declared list and opens
    // no file.
    const corbel::StringBundle regional(QStringLiteral("/nonexistent"), QStringLiteral("Tidewright"),
                                        {QStringLiteral("en"), QStringLiteral("de_AT"), QStringLiteral("de")},
                                        QStringLiteral("en"));
    const struct {
        QLocale locale;
        QString expected;
    } cases[] = {
        {QLocale(QLocale::German, QLocale::Austria), QStringLiteral("de_AT")},
        {QLocale(QLocale::German, QLocale::Germany), QStringLiteral("de")},
        // A bare language before another territory's variant, whatever the declared order.
        {QLocale(QLocale::German, QLocale::Switzerland), QStringLiteral("de")},
        {QLocale(QLocale::English, QLocale::Australia), QStringLiteral("en")},
        {QLocale(QLocale::Italian), QStringLiteral("en")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(regional.preferredLocalizations(c.locale), QStringList{c.expected})
            << c.locale.name().toStdString();
    }
    const corbel::StringBundle withoutEnglish(QStringLiteral("/nonexistent"), QStringLiteral("Tidewright"),
                                              {QStringLiteral("de_AT")}, QStringLiteral("en"));
    // en is the development localisation but is not declared, so Italian matches nothing and the
    // result is empty rather than "en".
    EXPECT_TRUE(withoutEnglish.preferredLocalizations(QLocale(QLocale::Italian)).isEmpty());
    // Only a variant of the language: still better than none.
    EXPECT_EQ(withoutEnglish.preferredLocalizations(QLocale(QLocale::German, QLocale::Germany)),
              QStringList{QStringLiteral("de_AT")});
}

// The German table is declared but absent, so the lookup falls back to English text rather than to
// the key. The second half shows the bundle's own lookup, which takes no locale and follows
// QLocale's default.
TEST_F(CopyLookupTest, AMissingLocalisationFileFallsBackToTheBundlesOwnLookup) {
    // A bundle that declares German but ships only the English file.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The English file is copied under its own name; the bundle finds files by the "Tidewright_"
    // prefix and the language.
    ASSERT_TRUE(QFile::copy(QStringLiteral(TIDEWRIGHT_STRING_TABLE_FOLDER "/Tidewright_en.qm"),
                            folder.filePath(QStringLiteral("Tidewright_en.qm"))));
    const corbel::StringBundle partial = bundleIn(folder.path());
    // A declared localisation with no file gives no localisation bundle.
    EXPECT_FALSE(partial.localizationBundle(QStringLiteral("de")).has_value());
    EXPECT_EQ(localizedCopy(TidewrightCopy::ready, QLocale(QLocale::German), partial),
              QStringLiteral("Ready"));

    // The bundle's own lookup follows the process's language.
    QLocale::setDefault(QLocale(QLocale::German));
    // The table name "TidewrightPresentation" is passed here by hand. localizedCopy with a
    // TidewrightCopy takes no table name, yet reaches the same entries.
    EXPECT_EQ(
        tables.localizedString(copyKey(TidewrightCopy::ready), QStringLiteral("TidewrightPresentation")),
        QStringLiteral("Bereit"));
}

// beside() takes the path of an executable and reads "Tidewright_<language>.qm" files from its
// folder. Another prefix (Other_fr.qm) and another extension (Tidewright_it.ts) are skipped, so
// only de and en count, and en is the development localisation.
TEST_F(CopyLookupTest, TheApplicationsTablesAreTheFilesNamedAfterItsExecutable) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const char* language : {"de", "en"}) {
        const QString file =
            QStringLiteral("Tidewright_") + QString::fromUtf8(language) + QStringLiteral(".qm");
        ASSERT_TRUE(
            QFile::copy(QStringLiteral(TIDEWRIGHT_STRING_TABLE_FOLDER "/") + file, folder.filePath(file)));
    }
    // Neither another program's tables nor a file of another kind count.
    for (const char* other : {"Other_fr.qm", "Tidewright_it.ts"}) {
        QFile file(folder.filePath(QString::fromUtf8(other)));
        // Opening for writing creates an empty file; only its name matters here.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const corbel::StringBundle bundle =
        corbel::StringBundle::beside(folder.filePath(QStringLiteral("Tidewright")));
    EXPECT_EQ(bundle.localizations(), (QStringList{QStringLiteral("de"), QStringLiteral("en")}));
    EXPECT_EQ(bundle.developmentLocalization(), QStringLiteral("en"));
    EXPECT_EQ(localizedCopy(TidewrightCopy::off, QLocale(QLocale::German), bundle), QStringLiteral("Aus"));
    // Italian has no table, so the lookup falls to the development localisation: "Off".
    EXPECT_EQ(localizedCopy(TidewrightCopy::off, QLocale(QLocale::Italian), bundle), QStringLiteral("Off"));
}

// A key with no entry comes back as given, never blank. That holds for an unknown key, the bare
// raw value without its prefix, a known key in an unknown table, and a bundle with no files, where
// the full "tidewright.ready" is returned.
TEST_F(CopyLookupTest, AKeyWithoutAnEntryComesBackUnchanged) {
    const QString table = QStringLiteral("TidewrightPresentation");
    const QLocale german(QLocale::German);
    EXPECT_EQ(localizedCopy(QStringLiteral("tidewright.nothing"), table, german, tables),
              QStringLiteral("tidewright.nothing"));
    EXPECT_EQ(localizedCopy(QStringLiteral("ready"), table, german, tables), QStringLiteral("ready"));
    EXPECT_EQ(localizedCopy(copyKey(TidewrightCopy::ready), QStringLiteral("Elsewhere"), german, tables),
              QStringLiteral("tidewright.ready"));
    // A bundle with no files at all.
    EXPECT_EQ(localizedCopy(TidewrightCopy::ready, german, bundleIn(QStringLiteral("/nonexistent"))),
              QStringLiteral("tidewright.ready"));
}

// Each desktop's page in its own words, else the window manager as it names itself, else the
// desktop's key settings.
TEST_F(CopyLookupTest, TheTakenKeysLineNamesThePageElseTheWindowManager) {
    const QLocale english(QLocale::English);
    const QLocale german(QLocale::German);
    // place pairs an optional settings page with the window manager's name as it reports it.
    struct Case {
        KeyBindingsPlace place;
        const char* english;
        const char* german;
    };
    // The Xfwm4 case gives both a page and a name, and the page wins: the name is not used. With
    // no page and an empty name, the line falls back to the generic keyboard settings.
    const std::vector<Case> cases{
        {{KeyBindingsPage::keyboardThenShortcuts, ""},
         "Your desktop’s settings, under Keyboard › Shortcuts",
         "In den Einstellungen deines Desktops unter Tastatur › Tastenkürzel"},
        {{KeyBindingsPage::shortcuts, ""},
         "Your desktop’s settings, under Shortcuts",
         "In den Einstellungen deines Desktops unter Kurzbefehle"},
        {{KeyBindingsPage::windowManagerThenKeyboard, "Xfwm4"},
         "Your desktop’s settings, under Window Manager › Keyboard",
         "In den Einstellungen deines Desktops unter Fensterverwaltung › Tastatur"},
        {{KeyBindingsPage::shortcutKeys, ""},
         "Your desktop’s settings, under Shortcut Keys",
         "In den Einstellungen deines Desktops unter Kurzbefehl-Konfiguration"},
        {{KeyBindingsPage::keyboardShortcuts, ""},
         "Your desktop’s settings, under Keyboard Shortcuts",
         "In den Einstellungen deines Desktops unter Tastenkombinationen"},
        {{std::nullopt, "Openbox"},
         "The key bindings of your window manager, Openbox",
         "In den Tastenbelegungen deines Fenstermanagers Openbox"},
        // The name as given, whatever it holds.
        {{std::nullopt, "Q&A %2 <b>wm</b>"},
         "The key bindings of your window manager, Q&A %2 <b>wm</b>",
         "In den Tastenbelegungen deines Fenstermanagers Q&A %2 <b>wm</b>"},
        {{std::nullopt, ""},
         "Your desktop’s keyboard settings",
         "In den Tastatureinstellungen deines Desktops"},
    };
    for (const Case& c : cases) {
        // Each place is checked in both languages against the same tables. The odd name is put in
        // verbatim, "&", "%2" and markup included, so nothing is escaped and no placeholder is
        // expanded again.
        EXPECT_EQ(keyBindingsLine(c.place, english, tables), QString::fromUtf8(c.english)) << c.english;
        EXPECT_EQ(keyBindingsLine(c.place, german, tables), QString::fromUtf8(c.german)) << c.german;
    }
}

} // namespace
} // namespace tidewright
