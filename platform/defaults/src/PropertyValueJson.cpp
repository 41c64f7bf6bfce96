/*
 * Converts property values to and from a JSON form in which every value is an object with exactly
 * one member: the member's key names the type and its value holds the body, with arrays and
 * dictionaries holding encoded values in turn. encodePropertyValue visits the value's storage with
 * Encoder. decodePropertyValue walks the other way through decode, answering none on any mismatch.
 * decodePropertyValueText first measures bracket nesting in the raw text, then parses without
 * exceptions and decodes, so text that is too deep never becomes a parsed tree.
 */
#include "platform/defaults/PropertyValueJson.hpp"

#include <QByteArray>

#include <cmath>
#include <limits>

namespace platform {

namespace {

using Json = nlohmann::json;

// Each overload yields one member, so the integer 5 becomes {"integer":5}. A date is written as
// its seconds since 1970.
struct Encoder {
    Json operator()(const PropertyData& data) const {
        // Bytes go out as base64 text because a JSON string must hold text, not raw bytes.
        const QByteArray base64 =
            QByteArray::fromRawData(data.bytes.data(), static_cast<qsizetype>(data.bytes.size())).toBase64();
        return Json{{"data", base64.toStdString()}};
    }
    Json operator()(const std::string& text) const { return Json{{"string", text}}; }
    Json operator()(std::int64_t value) const { return Json{{"integer", value}}; }
    Json operator()(double value) const { return Json{{"real", value}}; }
    Json operator()(bool value) const { return Json{{"bool", value}}; }
    Json operator()(const PropertyDate& date) const { return Json{{"date", date.secondsSince1970}}; }
    Json operator()(const PropertyValue::Array& items) const {
        Json array = Json::array();
        for (const auto& item : items) {
            array.push_back(encodePropertyValue(item));
        }
        return Json{{"array", std::move(array)}};
    }
    Json operator()(const PropertyValue::Dictionary& entries) const {
        Json object = Json::object();
        for (const auto& [key, item] : entries) {
            object[key] = encodePropertyValue(item);
        }
        return Json{{"dictionary", std::move(object)}};
    }
};

// Integer and floating JSON numbers are both taken as double, so a real or date may be written as
// 3 or as 3.0. NaN and infinity are refused.
std::optional<double> finiteNumber(const Json& json) {
    if (!json.is_number()) {
        return std::nullopt;
    }
    const double value = json.get<double>();
    if (!std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// Whether arrays and objects in text nest deeper than limit, counted without parsing or allocating
// anything. For JSON the parser accepts this is the parser's own nesting; for anything else the
// parser fails anyway.
bool nestsDeeperThan(std::string_view text, int limit) noexcept {
    int depth = 0;
    bool inString = false;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (inString) {
            if (c == '\\') {
                // Skips the escaped character, so a backslash-quote does not end the string.
                ++at;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            if (++depth > limit) {
                return true;
            }
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return false;
}

std::optional<PropertyValue> decode(const Json& json, int depth) {
    // Depth counts value levels: the top value is 0, and each array element or dictionary item is
    // one more. An object with two members, such as {"string":"a","bool":true}, is refused rather
    // than choosing one.
    if (depth > PropertyValue::maximumDepth || !json.is_object() || json.size() != 1) {
        return std::nullopt;
    }
    const auto entry = json.begin();
    const std::string& type = entry.key();
    const Json& body = entry.value();
    if (type == "data") {
        if (!body.is_string()) {
            return std::nullopt;
        }
        const auto& text = body.get_ref<const std::string&>();
        // Aborting on errors makes malformed base64 fail as a whole instead of yielding partly
        // decoded bytes.
        const auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromStdString(text),
                                                            QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded) {
            return std::nullopt;
        }
        return PropertyValue::data(decoded.decoded.toStdString());
    }
    if (type == "string") {
        if (!body.is_string()) {
            return std::nullopt;
        }
        return PropertyValue::string(body.get<std::string>());
    }
    if (type == "integer") {
        // The parser keeps nonnegative integers as unsigned, and is_number_integer is true for
        // those too. Unsigned values are accepted only up to the int64 maximum, so
        // 9223372036854775808 is refused.
        if (body.is_number_integer() && !body.is_number_unsigned()) {
            return PropertyValue::integer(body.get<std::int64_t>());
        }
        if (body.is_number_unsigned() &&
            body.get<std::uint64_t>() <=
                static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            return PropertyValue::integer(static_cast<std::int64_t>(body.get<std::uint64_t>()));
        }
        return std::nullopt;
    }
    // Both types share the finiteness check; only the constructor differs.
    if (type == "real" || type == "date") {
        const auto number = finiteNumber(body);
        if (!number) {
            return std::nullopt;
        }
        return type == "real" ? PropertyValue::real(*number) : PropertyValue::date(*number);
    }
    if (type == "bool") {
        if (!body.is_boolean()) {
            return std::nullopt;
        }
        return PropertyValue::boolean(body.get<bool>());
    }
    if (type == "array") {
        if (!body.is_array()) {
            return std::nullopt;
        }
        PropertyValue::Array items;
        items.reserve(body.size());
        // One element that fails to decode fails the whole array; no partial array is returned.
        for (const auto& element : body) {
            auto item = decode(element, depth + 1);
            if (!item) {
                return std::nullopt;
            }
            items.push_back(std::move(*item));
        }
        return PropertyValue::array(std::move(items));
    }
    if (type == "dictionary") {
        if (!body.is_object()) {
            return std::nullopt;
        }
        PropertyValue::Dictionary entries;
        for (const auto& [key, element] : body.items()) {
            auto item = decode(element, depth + 1);
            if (!item) {
                return std::nullopt;
            }
            entries.emplace(key, std::move(*item));
        }
        return PropertyValue::dictionary(std::move(entries));
    }
    return std::nullopt;
}

} // namespace

nlohmann::json encodePropertyValue(const PropertyValue& value) {
    // std::visit calls the Encoder overload for whichever alternative the value holds.
    return std::visit(Encoder{}, value.storage());
}

std::optional<PropertyValue> decodePropertyValue(const nlohmann::json& json) {
    return decode(json, 0);
}

std::optional<PropertyValue> decodePropertyValueText(std::string_view text) {
    // Each level of a value is two of its JSON (the object naming the type, the array or object in
    // it): deeper text cannot decode, and is refused before the parser builds it, however deep.
    if (nestsDeeperThan(text, 2 * (PropertyValue::maximumDepth + 1))) {
        return std::nullopt;
    }
    // The parser refuses ill-formed UTF-8 in strings and keys, so every decoded text is storable.
    Json json = Json::parse(text, nullptr, false);
    // With exceptions off, a parse error gives a discarded value instead of throwing.
    if (json.is_discarded()) {
        return std::nullopt;
    }
    return decodePropertyValue(json);
}

} // namespace platform
