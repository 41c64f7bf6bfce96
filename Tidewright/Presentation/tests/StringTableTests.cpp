// The string tables are complete: every interface-text key and every kit label has a text in each
// language, no table holds a key that nothing uses, and placeholders survive translation.

#include "corbel/ui/KitLabels.hpp"
#include "tidewright/presentation/TidewrightCopy.hpp"
#include "tidewright/presentation/TidewrightDesktopCopy.hpp"

#include <QFile>
#include <QRegularExpression>
#include <QTranslator>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace tidewright {
namespace {

// Every test runs per language in this list, on the Linguist sources or the compiled tables.
const QStringList languages{QStringLiteral("en"), QStringLiteral("de")};
// The context the interface and desktop texts' keys must sit under.
const QString presentation = QStringLiteral("TidewrightPresentation");
// The context of the kit's labels.
const QString kitTable = QStringLiteral("Default");

QString fromView(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// All expected keys of the presentation context: every interface-text and desktop-text case. A key
// shared by both would collapse to one entry here.
std::set<QString> copyKeys() {
    std::set<QString> keys;
    for (TidewrightCopy copy : allTidewrightCopies) {
        keys.insert(copyKey(copy));
    }
    for (TidewrightDesktopCopy copy : allTidewrightDesktopCopies) {
        keys.insert(copyKey(copy));
    }
    return keys;
}

// All expected keys of the kit context, each as the kit's key function gives it.
std::set<QString> kitKeys() {
    std::set<QString> keys;
    for (corbel::KitLabel label : corbel::allKitLabels) {
        keys.insert(fromView(corbel::key(label)));
    }
    return keys;
}

// finished is false when the translation element carries a type attribute, as Linguist writes for
// unfinished or vanished texts.
struct Entry {
    QString translation;
    bool finished = true;
};

// context -> source -> entry, as written in a Linguist source.
using Table = std::map<QString, std::map<QString, Entry>>;

// Reads a .ts file into context, source and entry: a name element sets the current context, a
// source element the current key, and each translation element files an entry under both. A file
// that fails to open or parse fails the test through the expectations but still returns what was
// read.
Table readSource(const QString& language) {
    QFile file(QStringLiteral(TIDEWRIGHT_STRING_TABLE_SOURCES "/Tidewright_") + language +
               QStringLiteral(".ts"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    Table table;
    QXmlStreamReader xml(&file);
    QString context;
    QString source;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) {
            continue;
        }
        if (xml.name() == u"name") {
            context = xml.readElementText();
        } else if (xml.name() == u"source") {
            source = xml.readElementText();
        } else if (xml.name() == u"translation") {
            const QStringView type = xml.attributes().value(QStringLiteral("type"));
            // The attribute is read before readElementText, which moves the reader past the
            // element.
            Entry entry{QString(), type.isEmpty()};
            entry.translation = xml.readElementText();
            // A source listed twice in one context fails, so the map never silently keeps only the
            // last.
            EXPECT_FALSE(table[context].contains(source)) << "twice: " << source.toStdString();
            table[context][source] = entry;
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return table;
}

std::set<QString> keysOf(const std::map<QString, Entry>& entries) {
    std::set<QString> keys;
    for (const auto& [key, entry] : entries) {
        keys.insert(key);
    }
    return keys;
}

// Exactly the two contexts, each with exactly the expected keys, no more and no fewer, and every
// text finished and not blank.
TEST(StringTableTest, EachLanguageHasExactlyTheKnownKeysWithFinishedTexts) {
    for (const QString& language : languages) {
        SCOPED_TRACE(language.toStdString());
        const Table table = readSource(language);
        EXPECT_EQ(table.size(), 2u) << "a context nothing reads";
        EXPECT_EQ(keysOf(table.at(presentation)), copyKeys());
        EXPECT_EQ(keysOf(table.at(kitTable)), kitKeys());
        for (const auto& [context, entries] : table) {
            for (const auto& [key, entry] : entries) {
                EXPECT_TRUE(entry.finished && !entry.translation.trimmed().isEmpty()) << key.toStdString();
            }
        }
    }
}

// Placeholders are compared as multisets, so "%1 %1" against "%1" fails as well as a missing or
// extra one.
TEST(StringTableTest, PlaceholdersSurviveTranslation) {
    static const QRegularExpression placeholder(QStringLiteral("%\\d"));
    const auto placeholders = [](const QString& text) {
        std::multiset<QString> found;
        for (const QRegularExpressionMatch& match : placeholder.globalMatch(text)) {
            found.insert(match.captured());
        }
        return found;
    };
    // A key of the presentation table names no placeholder itself: these texts take one.
    const std::map<QString, std::multiset<QString>> taking{
        {copyKey(TidewrightDesktopCopy::keysOfWindowManager), {QStringLiteral("%1")}},
        {copyKey(TidewrightCopy::setAsideIssueNote), {QStringLiteral("%1"), QStringLiteral("%2")}},
        {copyKey(TidewrightCopy::setAsideNewerIssueNote), {QStringLiteral("%1"), QStringLiteral("%2")}},
    };
    for (const QString& language : languages) {
        for (const auto& [context, entries] : readSource(language)) {
            for (const auto& [key, entry] : entries) {
                // Only presentation keys are looked up in taking; any other key, kit keys
                // included, must keep the placeholders written in the key itself, since kit labels
                // show their key as written.
                const auto declared = context == presentation ? taking.find(key) : taking.end();
                EXPECT_EQ(placeholders(entry.translation),
                          declared != taking.end() ? declared->second : placeholders(key))
                    << language.toStdString() << ": " << key.toStdString();
            }
        }
    }
}

// Loads each compiled .qm and asks it for every expected key in its context; an empty answer means
// the key is missing from the compiled table.
TEST(StringTableTest, CompiledTablesAnswerEveryKey) {
    for (const QString& language : languages) {
        QTranslator translator;
        ASSERT_TRUE(translator.load(QStringLiteral(TIDEWRIGHT_STRING_TABLE_FOLDER "/Tidewright_") + language +
                                    QStringLiteral(".qm")))
            << language.toStdString();
        for (const auto& [context, keys] :
             {std::pair{presentation, copyKeys()}, std::pair{kitTable, kitKeys()}}) {
            for (const QString& key : keys) {
                EXPECT_FALSE(
                    translator.translate(context.toUtf8().constData(), key.toUtf8().constData()).isEmpty())
                    << language.toStdString() << ": " << key.toStdString();
            }
        }
    }
}

TEST(StringTableTest, KitLabelsFollowTheLocaleAndShowAsWrittenWithoutAnEntry) {
    // A bundle over the compiled tables for the listed languages.
    const corbel::StringBundle tables(QStringLiteral(TIDEWRIGHT_STRING_TABLE_FOLDER),
                                      QStringLiteral("Tidewright"), languages, QStringLiteral("en"));
    const QLocale german(QLocale::German);
    const QLocale english(QLocale::English);
    EXPECT_EQ(corbel::kitLabel(corbel::KitLabel::quit, german, tables), QStringLiteral("Beenden"));
    EXPECT_EQ(corbel::kitLabel(corbel::KitLabel::quit, english, tables), QStringLiteral("Quit"));
    EXPECT_EQ(corbel::kitLabel(corbel::KitLabel::versionIsHere, german, tables).arg(QStringLiteral("1.1")),
              QStringLiteral("Version 1.1 ist da"));
    // The update's instructions say what is true on this system, in the kit's own words too.
    for (const QLocale& locale : {english, german, QLocale::c()}) {
        const QString instructions = corbel::kitLabel(corbel::KitLabel::updateInstructions, locale, tables);
        EXPECT_FALSE(instructions.contains(QStringLiteral("Applications"))) << instructions.toStdString();
        EXPECT_FALSE(instructions.contains(QStringLiteral("drag"))) << instructions.toStdString();
    }
    // In English the instructions are the key itself.
    EXPECT_EQ(corbel::kitLabel(corbel::KitLabel::updateInstructions, english, tables),
              fromView(corbel::key(corbel::KitLabel::updateInstructions)));

    // A folder that does not exist yields no tables, so each label must show as its key, even in
    // German.
    const corbel::StringBundle empty(QStringLiteral("/nonexistent"), QStringLiteral("Tidewright"), languages,
                                     QStringLiteral("en"));
    for (corbel::KitLabel label : corbel::allKitLabels) {
        EXPECT_EQ(corbel::kitLabel(label, german, empty), fromView(corbel::key(label)));
    }
}

} // namespace
} // namespace tidewright
