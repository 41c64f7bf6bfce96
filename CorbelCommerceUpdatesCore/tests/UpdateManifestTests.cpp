/*
 * Checks that UpdateManifest::decoding turns manifest text into a map of application versions, or
 * throws an UpdateFailure that tells a refused format apart from unreadable data. The helpers feed
 * it text and turn a throw into a value the assertions can compare. The cases cover skipping bad
 * version entries, very deep nesting, the exact size limit and each kind of refusal. The last test
 * checks which failures count as the site having answered.
 */
#include "corbel/updates/UpdateManifest.hpp"

#include <gtest/gtest.h>

#include <string>

#include "corbel/updates/UpdateFailure.hpp"

namespace corbel {
namespace {

// Returns nullopt when decoding succeeds. Only UpdateFailure is caught, so any other exception
// still fails the calling test.
std::optional<UpdateFailure> failureOf(const std::string& data) {
    try {
        UpdateManifest::decoding(data);
    } catch (const UpdateFailure& failure) {
        return failure;
    }
    return std::nullopt;
}

AppVersion version(const char* text) {
    // The result is dereferenced unchecked, so only texts the tests expect to parse are passed
    // here.
    return *AppVersion::parse(text);
}

// A valid document padded with spaces after its end to exactly size bytes.
std::string documentOfSize(std::size_t size) {
    std::string data = R"({"format":1,"apps":{"tidewright":"1.5"}})";
    // resize pads with spaces after the closing brace; a size below the literal's length would cut
    // the JSON short instead.
    data.resize(size, ' ');
    return data;
}

TEST(UpdateManifest, DecodesTheVersionOfEachApplication) {
    const auto manifest = UpdateManifest::decoding(
        R"({"format": 1, "apps": {"tidewright": "1.4.2", "other": "2"}, "note": "x"})");
    EXPECT_EQ(manifest.versions,
              (std::map<std::string, AppVersion>{{"tidewright", version("1.4.2")}, {"other", version("2")}}));
    EXPECT_EQ(manifest.versions.at("tidewright").description(), "1.4.2");
}

TEST(UpdateManifest, SkipsEntriesThatAreNotVersionTexts) {
    const auto manifest = UpdateManifest::decoding(
        R"({"format": 1, "apps": {"tidewright": 5, "a": null, "b": {}, "c": ["1"], "d": "1.2 beta",
            "e": true, "other": "1.0"}})");
    // Numbers, null, objects, arrays, booleans and text that is not a plain version such as "1.2
    // beta" are dropped one by one without failing the whole manifest.
    EXPECT_EQ(manifest.versions, (std::map<std::string, AppVersion>{{"other", version("1.0")}}));
}

// As deep as the size limit lets a body nest: the parsed document is never walked level by level.
TEST(UpdateManifest, NestingAsDeepAsTheSizeAllowsIsSkippedOrIgnored) {
    for (const std::string head : {R"({"format":1,"apps":{"other":"1.0","tidewright":)",
                                   R"({"format":1,"apps":{"other":"1.0"},"note":)"}) {
        // The first head leaves the tidewright value open inside apps, so "}}" closes apps and the
        // root; the second puts the value under a top-level note, so it needs only "}".
        const std::string tail = head.find("note") == std::string::npos ? "}}" : "}";
        // Each level costs one '[' and one ']', so halving the remaining bytes makes the document
        // exactly maximumSize, or one byte short when the remainder is odd (101 left gives depth
        // 50).
        const std::size_t depth = (UpdateManifest::maximumSize - head.size() - tail.size()) / 2;
        const std::string data = head + std::string(depth, '[') + std::string(depth, ']') + tail;
        // In both shapes the nested arrays land where they cannot count: as tidewright's value,
        // which is skipped, or as the ignored note.
        EXPECT_EQ(UpdateManifest::decoding(data).versions,
                  (std::map<std::string, AppVersion>{{"other", version("1.0")}}))
            << head;
    }
}

TEST(UpdateManifest, DecodesUpToTheSizeLimitAndRefusesOneByteMoreBeforeParsing) {
    EXPECT_EQ(UpdateManifest::decoding(documentOfSize(UpdateManifest::maximumSize)).versions.at("tidewright"),
              version("1.5"));
    EXPECT_EQ(failureOf(documentOfSize(UpdateManifest::maximumSize + 1)), UpdateFailure::unreadable());
    // A document of another format over the limit is unreadable too: nothing of it was read.
    std::string otherFormat = R"({"format":2,"apps":{}})";
    otherFormat.resize(UpdateManifest::maximumSize + 1, ' ');
    // Format 2 alone would give unknownFormat; unreadable here shows the size is checked before
    // the format is looked at.
    EXPECT_EQ(failureOf(otherFormat), UpdateFailure::unreadable());
}

struct FailureCase {
    const char* name;
    std::string data;
    UpdateFailure expected;
};

// googletest picks this up for the parameter, so a failure names the case instead of dumping its
// bytes.
void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

class ManifestFailure : public testing::TestWithParam<FailureCase> {};

TEST_P(ManifestFailure, ThrowsItsCase) {
    EXPECT_EQ(failureOf(GetParam().data), GetParam().expected);
}

// Integral formats other than 1 are unknownFormat; wrong types, missing keys, an integer too large
// to read as the format, and text that is not strict JSON are all unreadable.
INSTANTIATE_TEST_SUITE_P(
    Cases, ManifestFailure,
    testing::Values(
        FailureCase{"anotherFormat", R"({"format": 2, "apps": {}})", UpdateFailure::unknownFormat()},
        FailureCase{"formatZero", R"({"format": 0, "apps": {"tidewright": "1"}})",
                    UpdateFailure::unknownFormat()},
        FailureCase{"negativeFormat", R"({"format": -1, "apps": {}})", UpdateFailure::unknownFormat()},
        FailureCase{"hugeIntegralFormat", R"({"format": 18446744073709551615, "apps": {}})",
                    UpdateFailure::unreadable()},
        FailureCase{"formatMissing", R"({"apps": {"tidewright": "1"}})", UpdateFailure::unreadable()},
        FailureCase{"appsMissing", R"({"format": 1})", UpdateFailure::unreadable()},
        FailureCase{"formatAsText", R"({"format": "1", "apps": {}})", UpdateFailure::unreadable()},
        FailureCase{"fractionalFormat", R"({"format": 1.5, "apps": {}})", UpdateFailure::unreadable()},
        FailureCase{"formatNull", R"({"format": null, "apps": {}})", UpdateFailure::unreadable()},
        FailureCase{"appsAnArray", R"({"format": 1, "apps": ["tidewright"]})", UpdateFailure::unreadable()},
        FailureCase{"appsNull", R"({"format": 1, "apps": null})", UpdateFailure::unreadable()},
        FailureCase{"topLevelArray", R"([{"format": 1, "apps": {}}])", UpdateFailure::unreadable()},
        FailureCase{"empty", "", UpdateFailure::unreadable()},
        FailureCase{"notJson", "<html>moved</html>", UpdateFailure::unreadable()},
        FailureCase{"nestedArraysOnly", std::string(32768, '[') + std::string(32768, ']'),
                    UpdateFailure::unreadable()},
        FailureCase{"truncated", R"({"format": 1, "apps": {"tidewright": "1.)", UpdateFailure::unreadable()},
        FailureCase{"trailingGarbage", R"({"format": 1, "apps": {}} x)", UpdateFailure::unreadable()},
        FailureCase{"invalidUtf8", "{\"format\": 1, \"apps\": {\"tide\xFF\": \"1\"}}",
                    UpdateFailure::unreadable()},
        FailureCase{"comment", "{\"format\": 1, /* c */ \"apps\": {}}", UpdateFailure::unreadable()}));

TEST(UpdateManifest, ReadsAnIntegralFormatWrittenWithAFraction) {
    // 1.0 is taken as format 1, while the fractionalFormat case shows that 1.5 is refused.
    EXPECT_EQ(UpdateManifest::decoding(R"({"format": 1.0, "apps": {"a": "1"}})").versions.size(), 1u);
}

// Of the three failures, only unreachable reports that the site did not answer.
TEST(UpdateFailure, OnlyUnreachableMeansTheSiteDidNotAnswer) {
    EXPECT_FALSE(UpdateFailure::unreachable().siteAnswered());
    EXPECT_TRUE(UpdateFailure::unreadable().siteAnswered());
    EXPECT_TRUE(UpdateFailure::unknownFormat().siteAnswered());
    EXPECT_EQ(UpdateFailure::unknownFormat().name(), "unknownFormat");
    EXPECT_EQ(UpdateFailure::unreachable().name(), "unreachable");
    EXPECT_EQ(UpdateFailure::unreadable().name(), "unreadable");
}

} // namespace
} // namespace corbel
