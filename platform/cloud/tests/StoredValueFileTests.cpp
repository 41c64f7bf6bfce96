// Key file content: intact files give their value, anything else its raw bytes.

#include <QByteArray>
#include <QCryptographicHash>

#include <gtest/gtest.h>

#include <cmath>

#include "platform/cloud/StoredValueFile.hpp"

namespace platform {
namespace {

// The data value has a leading NUL byte, so its length of 15 is given explicitly to keep the
// string from ending at that byte; the other entries cover each remaining kind, including
// containers nested two deep.
const PropertyValue values[] = {
    PropertyValue::data(std::string("\x00{\"payload\": 1}", 15)),
    PropertyValue::string("text"),
    PropertyValue::integer(-3),
    PropertyValue::real(2.5),
    PropertyValue::boolean(true),
    PropertyValue::date(0),
    PropertyValue::array({PropertyValue::dictionary({{"a", PropertyValue::data("")}})}),
};

// Each value must encode, then decode back equal and marked intact.
TEST(StoredValueFile, EveryTypeRoundTripsIntact) {
    for (const auto& value : values) {
        const auto file = encodeStoredValue(value);
        ASSERT_TRUE(file);
        const auto decoded = decodeStoredValue(*file);
        EXPECT_TRUE(decoded.intact);
        EXPECT_EQ(decoded.value, value);
    }
}

TEST(StoredValueFile, EveryPrefixOfAFileReadsAsItsRawBytes) {
    const std::string file = *encodeStoredValue(PropertyValue::data("{\"version\": 1}"));
    // Every strict prefix, from empty up to one byte short, counts as a torn write and must come
    // back as plain data holding exactly those bytes.
    for (std::size_t length = 0; length < file.size(); ++length) {
        const std::string torn = file.substr(0, length);
        const auto decoded = decodeStoredValue(torn);
        EXPECT_FALSE(decoded.intact) << length;
        EXPECT_EQ(decoded.value, PropertyValue::data(torn)) << length;
    }
}

TEST(StoredValueFile, AFileNotExactlyOursReadsAsItsRawBytes) {
    const std::string file = *encodeStoredValue(PropertyValue::string("value"));
    std::string upper = file;
    // Bytes 16 to 79 are the 64 hex digits of the digest, between the 16-byte header and the
    // newline at byte 80.
    for (std::size_t i = 16; i < 80; ++i) {
        upper[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(upper[i])));
    }
    std::string otherBody = file;
    // Changing a byte near the end alters the body, so it no longer matches the digest.
    otherBody.replace(otherBody.size() - 3, 1, "V");
    std::string wrongMagic = file;
    // Alters one byte of the header text before the digest.
    wrongMagic[13] = '2';
    std::string noNewline = file;
    noNewline[80] = ' ';
    const std::string hashOfNotAValue = *encodeStoredValue(PropertyValue::integer(1));
    const std::string cases[] = {
        "{\"version\":1}", otherBody, wrongMagic, noNewline, file + " trailing", std::string("\xff\xfe", 2),
    };
    for (const auto& bytes : cases) {
        const auto decoded = decodeStoredValue(bytes);
        EXPECT_FALSE(decoded.intact) << bytes;
        EXPECT_EQ(decoded.value, PropertyValue::data(bytes)) << bytes;
    }
    // A digest with no letters is unchanged by upper-casing, so this case is checked only when
    // upper-casing changed a byte.
    if (upper != file) {
        EXPECT_FALSE(decodeStoredValue(upper).intact) << "the digest is written in lower case only";
    }

    // Our envelope and digest around a body nested deeper than any stack: a value that does not
    // decode. Not printed on failure: two megabytes.
    const std::string deep = R"({"array":)" + std::string(1000000, '[') + std::string(1000000, ']') + "}";
    // toHex gives lower-case digits, matching what the decoder accepts.
    const QByteArray digest =
        QCryptographicHash::hash(QByteArray::fromStdString(deep), QCryptographicHash::Sha256).toHex();
    const std::string deepFile = "tidewright-kv 1 " + digest.toStdString() + "\n" + deep;
    const auto decoded = decodeStoredValue(deepFile);
    EXPECT_FALSE(decoded.intact);
    EXPECT_TRUE(decoded.value == PropertyValue::data(deepFile));
}

TEST(StoredValueFile, AValueThatCannotBeStoredHasNoFile) {
    // Infinity and a lone 0xff byte, which is not valid UTF-8, both have no encoding.
    EXPECT_EQ(encodeStoredValue(PropertyValue::real(INFINITY)), std::nullopt);
    EXPECT_EQ(encodeStoredValue(PropertyValue::string("\xff")), std::nullopt);
}

} // namespace
} // namespace platform
