/*
 * Checks the two steps that turn an Exec value into a command. splitExec breaks the string into
 * arguments by the quoting rules, or gives nullopt when it cannot. expandFieldCodes replaces the %
 * codes for a launch with no files, and drops the whole command when one argument or the total
 * grows past the limits tested at the end.
 */
#include "platform/xdg/ExecLine.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace platform::xdg {
namespace {

// Converts UTF-8 literals so the cases can be written as plain C strings.
QStringList words(std::initializer_list<const char*> items) {
    QStringList list;
    for (const char* item : items) {
        list.append(QString::fromUtf8(item));
    }
    return list;
}

TEST(ExecLineTests, SplitsByTheQuotingRules) {
    struct Case {
        const char* exec;
        std::optional<QStringList> arguments;
    };
    // Quotes may join with unquoted text, and an empty pair gives an empty argument. Inside quotes
    // a backslash escapes the double quote, $, ` and itself, while \n stays as written. An
    // unclosed quote, an empty line or only blanks give nullopt.
    const std::vector<Case> cases = {
        {"editor %U", words({"editor", "%U"})},
        {"  spaced\t  out  ", words({"spaced", "out"})},
        {R"("/opt/My App/run" --flag)", words({"/opt/My App/run", "--flag"})},
        {R"(sh -c "echo \"hi\" \$HOME \`x\` \\ \n")", words({"sh", "-c", R"(echo "hi" $HOME `x` \ \n)"})},
        {R"(pre"fix"post)", words({"prefixpost"})},
        {R"(a "" b)", words({"a", "", "b"})},
        {R"(open "quote)", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(splitExec(QString::fromUtf8(c.exec)), c.arguments) << c.exec;
    }
}

TEST(ExecLineTests, ExpandsFieldCodesForALaunchWithoutFiles) {
    const FieldValues values{QStringLiteral("editor-icon"), QStringLiteral("Text Editor"),
                             QStringLiteral("/usr/share/applications/editor.desktop")};
    struct Case {
        QStringList arguments;
        QStringList expanded;
    };
    // Standalone file and URL codes vanish, and %i becomes two arguments. %c and %k are replaced
    // in place, and %% gives %. The deprecated codes give nothing, %f inside an argument leaves
    // only its prefix, and a lone trailing % is kept.
    const std::vector<Case> cases = {
        {words({"editor", "%U", "%f", "--new"}), words({"editor", "--new"})},
        {words({"editor", "%i"}), words({"editor", "--icon", "editor-icon"})},
        {words({"editor", "--name=%c", "%k"}),
         words({"editor", "--name=Text Editor", "/usr/share/applications/editor.desktop"})},
        {words({"printf", "100%%", "%d%D%n%N%v%m"}), words({"printf", "100%"})},
        {words({"editor", "--file=%f"}), words({"editor", "--file="})},
        {words({"trailing%"}), words({"trailing%"})},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(expandFieldCodes(c.arguments, values), c.expanded) << c.arguments.join(u' ').toStdString();
    }
    // With no icon, %i yields no argument at all rather than an empty --icon.
    EXPECT_EQ(expandFieldCodes(words({"editor", "%i"}), FieldValues{}), words({"editor"}));
}

TEST(ExecLineTests, ACommandLongerThanAProgramCanBeGivenExpandsToNothing) {
    // A long Name repeated by %c, as an entry can write it, must not grow without bound.
    const FieldValues values{QString(200'000, u'i'), QString(1024, u'n'), QStringLiteral("/e.desktop")};
    struct Case {
        const char* what;
        QStringList arguments;
        qsizetype expandedCount; // 0: nothing
    };
    auto repeated = [](const QString& text, int times) {
        return text.repeated(times);
    };
    // With a 1024-unit Name, 127 copies of %c make 130,048 units, under 131,072. 128 copies reach
    // 131,072 and empty the whole result, and the 200,000-unit icon fails the same way.
    const std::vector<Case> cases = {
        {"an argument just within 128 KiB", {QStringLiteral("run"), repeated(QStringLiteral("%c"), 127)}, 2},
        {"an argument just past 128 KiB", {QStringLiteral("run"), repeated(QStringLiteral("%c"), 128)}, 0},
        {"a written argument past 128 KiB", {QStringLiteral("run"), QString(128 * 1024, u'x')}, 0},
        {"an icon past 128 KiB", {QStringLiteral("run"), QStringLiteral("%i")}, 0},
        {"a name repeated a million times",
         {QStringLiteral("run"), repeated(QStringLiteral("%c"), 1'000'000)},
         0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(expandFieldCodes(c.arguments, values).size(), c.expandedCount) << c.what;
    }
    // 17 arguments of 122,880 units, NULs included, stay within 2 MiB; 18 do not.
    for (const int count : {17, 18}) {
        QStringList arguments{QStringLiteral("run")};
        for (int i = 0; i < count; ++i) {
            arguments.append(repeated(QStringLiteral("%c"), 120));
        }
        // 17 × 122,881 = 2,088,977 units, under 2,097,152, while 18 make 2,211,858.
        EXPECT_EQ(expandFieldCodes(arguments, values).size(), count == 17 ? 18 : 0) << count;
    }
}

} // namespace
} // namespace platform::xdg
