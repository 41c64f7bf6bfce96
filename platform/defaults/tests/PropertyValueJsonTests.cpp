// The typed JSON form: every type survives a round trip, and anything else is refused.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "platform/defaults/PropertyValueJson.hpp"

namespace platform {
namespace {

// Builds one dictionary that holds each kind of value together with edge cases: both int64 limits,
// a real whose value is whole, and an empty array and an empty dictionary nested inside. The data
// gets an explicit length of 9 because it begins with a zero byte, which would end a plain C
// string at once.
PropertyValue everyType() {
    return PropertyValue::dictionary({
        {"data", PropertyValue::data(std::string("\x00\xff\x80 bytes", 9))},
        {"string", PropertyValue::string("Grüße \"quoted\"")},
        {"integer", PropertyValue::integer(std::numeric_limits<std::int64_t>::min())},
        {"large", PropertyValue::integer(std::numeric_limits<std::int64_t>::max())},
        {"real", PropertyValue::real(0.1)},
        {"whole real", PropertyValue::real(2.0)},
        {"bool", PropertyValue::boolean(false)},
        {"date", PropertyValue::date(1.5e9 + 0.25)},
        {"array", PropertyValue::array({PropertyValue::integer(1), PropertyValue::array({})})},
        {"empty", PropertyValue::dictionary({})},
    });
}

TEST(PropertyValueJson, EveryTypeRoundTripsAndKeepsItsType) {
    const PropertyValue value = everyType();
    // Checked first, so that a failed round trip below cannot come from a value that isStorable
    // already refuses.
    ASSERT_TRUE(value.isStorable());
    // The value goes through text, with dump() and then decodePropertyValueText, so the parsing
    // side is exercised as well as the encoding.
    const auto decoded = decodePropertyValueText(encodePropertyValue(value).dump());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, value);
    // A whole real stays a real, and data never comes back as a string.
    const auto& entries = *decoded->get<PropertyValue::Dictionary>();
    // Equality is not all that is checked: get<T>() must find the exact alternative, a double for
    // 2.0 rather than an integer, and PropertyData rather than a string.
    EXPECT_NE(entries.at("whole real").get<double>(), nullptr);
    EXPECT_NE(entries.at("data").get<PropertyData>(), nullptr);
}

TEST(PropertyValueJson, RefusesWhatIsNotExactlyAValue) {
    // Each text must be refused: empty or non-JSON input, a top level that is not an object with
    // exactly one member, an unknown tag, bodies of the wrong JSON type, data text that is not
    // base64, a fractional integer or one just past the int64 maximum, a real that overflows a
    // double, containers whose items are not tagged values, and a string holding a lone 0xff byte.
    const char* cases[] = {
        "",
        "not json",
        "[]",
        "{}",
        R"({"string": "a", "integer": 1})",
        R"({"strange": 1})",
        R"({"string": 1})",
        R"({"data": 1})",
        R"({"data": "***"})",
        R"({"integer": 1.5})",
        R"({"integer": 9223372036854775808})",
        R"({"integer": true})",
        R"({"real": "1"})",
        R"({"real": 1e400})",
        R"({"date": null})",
        R"({"bool": 0})",
        R"({"array": {}})",
        R"({"array": [1]})",
        R"({"dictionary": []})",
        R"({"dictionary": {"a": 1}})",
        "{\"string\": \"\xff\"}",
    };
    for (const char* text : cases) {
        // Streaming the text into the failure message names the case that slipped through.
        EXPECT_FALSE(decodePropertyValueText(text)) << text;
    }
}

// Both int64 limits must be accepted exactly. Under the real tag, the bare text 3 becomes the
// double 3.0, so a whole number is not taken there for an integer.
TEST(PropertyValueJson, AcceptsIntegersAtTheirLimitsAndWholeNumbersAsReals) {
    EXPECT_EQ(decodePropertyValueText(R"({"integer": -9223372036854775808})"),
              PropertyValue::integer(std::numeric_limits<std::int64_t>::min()));
    EXPECT_EQ(decodePropertyValueText(R"({"integer": 9223372036854775807})"),
              PropertyValue::integer(std::numeric_limits<std::int64_t>::max()));
    EXPECT_EQ(decodePropertyValueText(R"({"real": 3})"), PropertyValue::real(3));
}

TEST(PropertyValueJson, RefusesNestingBeyondTheLimit) {
    // nested(d) wraps a boolean in d array levels, each one an array-tagged object holding a
    // one-item list. For example, nested(2) is {"array": [{"array": [{"bool": true}]}]}.
    auto nested = [](int depth) {
        std::string text;
        for (int i = 0; i < depth; ++i) {
            text += R"({"array": [)";
        }
        text += R"({"bool": true})";
        for (int i = 0; i < depth; ++i) {
            text += "]}";
        }
        return text;
    };
    // maximumDepth array levels above the boolean are accepted and one more level is refused. The
    // 100000-level text and the million bare brackets must also be refused.
    EXPECT_TRUE(decodePropertyValueText(nested(PropertyValue::maximumDepth)));
    EXPECT_FALSE(decodePropertyValueText(nested(PropertyValue::maximumDepth + 1)));
    EXPECT_FALSE(decodePropertyValueText(nested(100000)));
    EXPECT_FALSE(decodePropertyValueText(std::string(1000000, '[') + std::string(1000000, ']')));

    // The deepest text a value can have: every level a container, the innermost one empty.
    const int levels = PropertyValue::maximumDepth + 1;
    std::string deepest;
    // The levels alternate: even ones open an array-tagged list and odd ones a dictionary-tagged
    // object under the key "k". With maximumDepth + 1 levels and the innermost container empty,
    // this text has as many values as nested(maximumDepth) once its boolean is counted. The
    // closing loop runs in reverse so that each level is closed by the brackets that match its own
    // opener.
    for (int i = 0; i < levels; ++i) {
        deepest += i % 2 == 0 ? R"({"array": [)" : R"({"dictionary": {"k": )";
    }
    for (int i = levels - 1; i >= 0; --i) {
        deepest += i % 2 == 0 ? "]}" : "}}";
    }
    EXPECT_TRUE(decodePropertyValueText(deepest));
    // Brackets in text are not nesting, nor after an escaped quote.
    const std::string brackets = std::string(1000, '[') + "\\\"" + std::string(1000, '{');
    EXPECT_EQ(decodePropertyValueText(R"({"string": ")" + brackets + "\"}"),
              PropertyValue::string(std::string(1000, '[') + "\"" + std::string(1000, '{')));
}

TEST(PropertyValue, StorableOnlyWithFiniteNumbersAndWellFormedText) {
    // NaN and infinity have no JSON number form, so such reals and dates cannot be stored.
    // Strings, array items and dictionary keys are refused for the byte sequences below, while
    // data may hold any byte, 0xff included.
    EXPECT_FALSE(PropertyValue::real(std::nan("")).isStorable());
    EXPECT_FALSE(PropertyValue::date(std::numeric_limits<double>::infinity()).isStorable());
    EXPECT_FALSE(PropertyValue::string("\xc0\xaf").isStorable());
    EXPECT_FALSE(PropertyValue::array({PropertyValue::string("\xed\xa0\x80")}).isStorable());
    EXPECT_FALSE(PropertyValue::dictionary({{"\xff", PropertyValue::boolean(true)}}).isStorable());
    EXPECT_TRUE(PropertyValue::data("\xff").isStorable());
}

} // namespace
} // namespace platform
