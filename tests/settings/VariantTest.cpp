/*
 * Checks Variant's conversions: the kind each constructor gives, how text is read as integer,
 * double, boolean, short int or string, which texts raise EVariantError, how numbers convert
 * between kinds with rounding and overflow errors, and how a double is written with the locale's
 * decimal separator while text is read without it. The table-driven tests print the text and type
 * code when a case fails.
 */
#include "settings/Variant.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>

namespace {

TEST(VariantTest, KindsFollowConstruction) {
    EXPECT_EQ(Variant().VarType(), varEmpty);
    EXPECT_EQ(Variant(int32_t{7}).VarType(), varInteger);
    EXPECT_EQ(Variant(1.5).VarType(), varDouble);
    EXPECT_EQ(Variant(true).VarType(), varBoolean);
    EXPECT_EQ(Variant(int8_t{0}).VarType(), varShortInt);
    EXPECT_EQ(Variant("x").VarType(), varString);
}

// One row: the text, the type code to convert it to and the variant AsType must return.
struct TextCase {
    const char* text;
    int32_t type;
    Variant expected;
};

TEST(VariantTest, TextConvertsToEveryKind) {
    // Hex text is read as 32 bits, so 0XFFFFFFFF wraps to -1; a leading $ also marks hex ($10 is
    // 16); any non-zero number is true as a boolean; and the unknown type code 99 gives the
    // integer.
    const TextCase cases[] = {
        {"42", varInteger, int32_t{42}},
        {" -7 ", varInteger, int32_t{-7}},
        {"+3", varInteger, int32_t{3}},
        {"0x1F", varInteger, int32_t{31}},
        {"0XFFFFFFFF", varInteger, int32_t{-1}},
        {"$10", varInteger, int32_t{16}},
        {"1.5", varDouble, 1.5},
        {"-2", varDouble, -2.0},
        {"1e3", varDouble, 1000.0},
        {"0", varBoolean, false},
        {"1", varBoolean, true},
        {"-5", varBoolean, true},
        {"TRUE", varBoolean, true},
        {"fAlSe", varBoolean, false},
        {"12", varShortInt, int8_t{12}},
        {"any text", varString, "any text"},
        {"", varString, ""},
        {"5", 99, int32_t{5}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Variant(c.text).AsType(c.type), c.expected) << c.text << " as " << c.type;
}

TEST(VariantTest, TextThatIsNoNumberRaisesConversionError) {
    // Text that fits no number fails as a conversion error rather than an overflow, even the
    // too-large integer 99999999999; so do a sign pair, a sign followed by a space, a comma
    // decimal and a negative hex number.
    const std::pair<const char*, int32_t> cases[] = {
        {"", varInteger},      {"abc", varInteger},
        {"1.5", varInteger},   {"12x", varInteger},
        {"-0x10", varInteger}, {"yes", varBoolean},
        {"", varBoolean},      {"1,5", varDouble},
        {"x", varDouble},      {"99999999999", varInteger},
        {"+-5", varInteger},   {"+-5", varBoolean},
        {"+-5", varDouble},    {"-+5", varInteger},
        {"+", varInteger},     {"+ 5", varInteger},
    };
    for (const auto& [text, type] : cases)
        EXPECT_THROW(Variant(text).AsType(type), EVariantError) << text << " as " << type;
    // The conversion error is an Exception, so start-up catches it with the others.
    EXPECT_THROW(Variant("abc").AsInteger(), Exception);
}

// Empty converts to 0, false and the empty string; a double too large for 32 bits, a NaN, and 300
// as a short int raise EVariantOverflowError.
TEST(VariantTest, NumbersConvertBetweenKinds) {
    EXPECT_EQ(Variant(2.5).AsInteger(), 2); // half to even
    EXPECT_EQ(Variant(3.5).AsInteger(), 4);
    EXPECT_EQ(Variant(true).AsInteger(), 1);
    EXPECT_EQ(Variant(int8_t{-3}).AsInteger(), -3);
    EXPECT_EQ(Variant().AsInteger(), 0);
    EXPECT_FALSE(Variant().AsBoolean());
    EXPECT_EQ(Variant().AsString(), "");
    EXPECT_TRUE(Variant(int32_t{2}).AsBoolean());
    EXPECT_FALSE(Variant(0.0).AsBoolean());
    EXPECT_EQ(Variant(int32_t{-1}).AsString(), "-1");
    EXPECT_EQ(Variant(true).AsString(), "True");
    EXPECT_EQ(Variant(false).AsString(), "False");
    EXPECT_THROW(Variant(int32_t{300}).AsShortInt(), EVariantOverflowError);
    EXPECT_THROW(Variant(1e12).AsInteger(), EVariantOverflowError);
    EXPECT_THROW(Variant(std::nan("")).AsInteger(), EVariantOverflowError);
}

TEST(VariantTest, FloatTextUsesTheLocaleSeparatorButReadingDoesNot) {
    EXPECT_EQ(Variant(1.5).AsString(), "1.5");
    EXPECT_EQ(Variant(0.1).AsString(), "0.1");
    EXPECT_EQ(Variant(1.0 / 3).AsString(), "0.333333333333333");
    // When the locale is missing, setlocale leaves the locale unchanged and the rest is skipped;
    // otherwise the C locale is restored at the end, which still runs after a failed EXPECT.
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr)
        GTEST_SKIP() << "de_DE.UTF-8 locale not installed";
    EXPECT_EQ(Variant(1.5).AsString(), "1,5");
    EXPECT_EQ(Variant("2.25").AsDouble(), 2.25);
    std::setlocale(LC_NUMERIC, "C");
}

} // namespace
