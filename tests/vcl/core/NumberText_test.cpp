/*
 * Checks TryStrToInt, StrToInt and TryStrToFloat against tables of texts. Each case gives either
 * the number expected or nullopt for a text that must be refused. Integers take leading blanks, a
 * sign, and hex after $ or 0x within 32 bits. Floats take the decimal separator as an argument.
 */
#include "vcl/core/NumberText.h"

#include "vcl/core/Exception.h"

#include <gtest/gtest.h>
#include <optional>

namespace {

struct IntCase {
    const char* text;
    std::optional<int> value;
};

class IntegerText : public ::testing::TestWithParam<IntCase> {};

TEST_P(IntegerText, FollowsTheComponentLibrary)
{
    // The value is compared only when the parse succeeds.
    int value = -12345;
    const bool ok = TryStrToInt(QString::fromLatin1(GetParam().text), value);
    ASSERT_EQ(ok, GetParam().value.has_value()) << GetParam().text;
    if (ok) {
        EXPECT_EQ(value, *GetParam().value) << GetParam().text;
    }
}

// $FFFFFFFF is 4294967295, which wraps to -1 in 32 bits, while $100000000 needs 33 bits and is
// refused; a decimal 2147483648 is refused outright. The lowest int is spelled -2147483647 - 1
// because 2147483648 alone is not an int literal. Blanks may come before the digits but not after
// them.
INSTANTIATE_TEST_SUITE_P(
    Cases, IntegerText,
    ::testing::Values(IntCase{"42", 42}, IntCase{"  42", 42}, IntCase{"-7", -7}, IntCase{"+7", 7},
                      IntCase{"$FF", 255}, IntCase{"$ff", 255}, IntCase{"0x10", 16}, IntCase{"-$10", -16},
                      IntCase{"$FFFFFFFF", -1}, IntCase{"$100000000", std::nullopt},
                      IntCase{"2147483647", 2147483647}, IntCase{"-2147483648", -2147483647 - 1},
                      IntCase{"2147483648", std::nullopt}, IntCase{"12abc", std::nullopt},
                      IntCase{"42 ", std::nullopt}, IntCase{"", std::nullopt}, IntCase{"-", std::nullopt},
                      IntCase{"$", std::nullopt}, IntCase{"4.5", std::nullopt}, IntCase{"969696", 969696}));

TEST(StrictIntegerText, ReturnsTheNumberOrRaisesWithTheText)
{
    EXPECT_EQ(StrToInt(QStringLiteral(" $10")), 16);
    try {
        // A refused text throws Exception, whose message quotes the text.
        StrToInt(QStringLiteral("12abc"));
        ADD_FAILURE() << "no exception";
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message(), QStringLiteral("'12abc' is not a valid integer value"));
    }
}

struct FloatCase {
    const char* text;
    char separator;
    std::optional<double> value;
};

class FloatText : public ::testing::TestWithParam<FloatCase> {};

TEST_P(FloatText, UsesTheGivenDecimalSeparator)
{
    double value = -1;
    const bool ok = TryStrToFloat(QString::fromLatin1(GetParam().text), value, QChar::fromLatin1(GetParam().separator));
    ASSERT_EQ(ok, GetParam().value.has_value()) << GetParam().text;
    if (ok) {
        EXPECT_DOUBLE_EQ(value, *GetParam().value) << GetParam().text;
    }
}

// A dot is refused when ',' is the separator. Blanks on both sides are allowed, unlike for
// integers. Thousands grouping, an exponent with no digits, the overflow of 1e999 and nan are all
// refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, FloatText,
    ::testing::Values(FloatCase{"1.5", '.', 1.5}, FloatCase{"1,5", ',', 1.5}, FloatCase{"1.5", ',', std::nullopt},
                      FloatCase{" -2,25e1 ", ',', -22.5}, FloatCase{"7", '.', 7.0}, FloatCase{".5", '.', 0.5},
                      FloatCase{"5.", '.', 5.0}, FloatCase{"", '.', std::nullopt}, FloatCase{"abc", '.', std::nullopt},
                      FloatCase{"1e", '.', std::nullopt}, FloatCase{"1,000.5", '.', std::nullopt},
                      FloatCase{"1e999", '.', std::nullopt}, FloatCase{"nan", '.', std::nullopt}));

} // namespace
