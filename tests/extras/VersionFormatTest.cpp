// The version texts of the update check: which are valid, and how they compare.

#include "Extras.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>

namespace {

// A readable test name from the case's texts.
std::string caseName(std::initializer_list<const char*> texts, size_t index)
{
    // Builds a test name gtest accepts. Letters and digits are kept, `.` becomes `d` and any other
    // byte becomes `x`; texts are joined with `_vs_` and the index is appended. For example, case
    // 1 of the pairs gives `1d2_vs_1d2d0_1`.
    std::string name;
    for (const char* text : texts) {
        name += name.empty() ? "" : "_vs_";
        // Walks the text byte by byte, so a multi-byte character yields one `x` per byte.
        for (const char* c = text; *c != '\0'; ++c) {
            // The cast to `unsigned char` keeps bytes above 127 from being passed to `isalnum` as
            // negative values.
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : (*c == '.' ? 'd' : 'x');
        }
    }
    // The appended index keeps two names unique even when different texts map to the same
    // characters.
    return name + "_" + std::to_string(index);
}

struct FormatCase {
    // A version text to check, written as UTF-8.
    const char* text;
    // Whether the text should be accepted.
    bool valid;
};

// Prints the text in quotes, so leading and trailing spaces stay visible.
void PrintTo(const FormatCase& c, std::ostream* os)
{
    *os << '"' << c.text << '"';
}

class VersionFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(VersionFormat, IsValidVersionFormat)
{
    // The UTF-8 text is converted before validation, so the full-width digits reach it as real
    // non-ASCII characters.
    EXPECT_EQ(Extras::IsValidVersionFormat(QString::fromUtf8(GetParam().text)), GetParam().valid)
        << '"' << GetParam().text << '"';
}

// Leading zeros are accepted and white space around a part is ignored. White space between two
// digits, a sign, a prefix, a comma, a line break or full-width digits all make the text invalid.
INSTANTIATE_TEST_SUITE_P(Texts, VersionFormat,
                         ::testing::Values(
                             // two or three numbers, white space around a part ignored
                             FormatCase{"1.2", true}, FormatCase{"1.2.0", true}, FormatCase{"2.0.10", true},
                             FormatCase{"0.0", true}, FormatCase{"1 .2", true}, FormatCase{" 1. 2 ", true},
                             FormatCase{"1.\t2.3", true}, FormatCase{"007.08", true},
                             // part counts
                             FormatCase{"", false}, FormatCase{"1", false}, FormatCase{"1.2.3.4", false},
                             // empty parts
                             FormatCase{".1", false}, FormatCase{"1.", false}, FormatCase{"1..2", false},
                             FormatCase{"1. .2", false}, FormatCase{".", false},
                             // not numbers, or below zero
                             FormatCase{"1.a", false}, FormatCase{"1.2b", false}, FormatCase{"a.b", false},
                             FormatCase{"-1.0", false}, FormatCase{"1.-2", false}, FormatCase{"1 2.3", false},
                             FormatCase{"1.2\n1.3", false}, FormatCase{"v1.2", false}, FormatCase{"0x1.2", false},
                             FormatCase{"1,2.3", false}, FormatCase{"１.２", false}),
                         [](const auto& info) { return caseName({info.param.text}, info.index); });

struct CompareCase {
    const char* a;
    const char* b;
    // The expected comparison result: -1, 0 or 1.
    qint64 expected;
};

void PrintTo(const CompareCase& c, std::ostream* os)
{
    *os << '"' << c.a << "\" vs \"" << c.b << '"';
}

class VersionCompare : public ::testing::TestWithParam<CompareCase> {};

TEST_P(VersionCompare, CompareVersions)
{
    // Each case is checked both ways round.
    const CompareCase& c = GetParam();
    // Compares the two texts in the order written.
    EXPECT_EQ(Extras::CompareVersions(QString::fromUtf8(c.a), QString::fromUtf8(c.b)), c.expected)
        << c.a << " vs " << c.b;
    // The order is antisymmetric.
    EXPECT_EQ(Extras::CompareVersions(QString::fromUtf8(c.b), QString::fromUtf8(c.a)), -c.expected)
        << c.b << " vs " << c.a;
}

// Parts compare as numbers, so 1.10 is greater than 1.9. In the last pair, both first parts exceed
// the 64-bit range and are held at the same value, so the second part decides: 1 against 0 gives
// 1.
INSTANTIATE_TEST_SUITE_P(Pairs, VersionCompare,
                         ::testing::Values(CompareCase{"1.1.0", "1.1.0", 0},
                                           // missing parts count as 0
                                           CompareCase{"1.2", "1.2.0", 0}, CompareCase{"1.2.1", "1.2", 1},
                                           // numbers, not text
                                           CompareCase{"1.10", "1.9", 1}, CompareCase{"1.1.10", "1.1.9", 1},
                                           CompareCase{"1.01", "1.1", 0}, CompareCase{"10.0", "9.99", 1},
                                           // the first difference decides
                                           CompareCase{"2.0", "1.99.99", 1}, CompareCase{"1.0.9", "1.1.0", -1},
                                           CompareCase{"1.2.3", "1.3.0", -1},
                                           // white space around a part
                                           CompareCase{"1 .2", "1.2", 0}, CompareCase{"1. 3", "1.2.9", 1},
                                           // 64-bit parts, and larger ones held at the limit
                                           CompareCase{"9223372036854775807.0", "9223372036854775806.0", 1},
                                           CompareCase{"99999999999999999999.1", "99999999999999999999.0", 1}),
                         [](const auto& info) {
                             // Names each case after both of its texts, joined with `_vs_`.
                             return caseName({info.param.a, info.param.b}, info.index);
                         });

} // namespace
