// The hand conversions of lib.decimal against the C library's scanf itself:
// the same result, value (to the bit) and end of field for every text of a
// table of edge forms and of a fixed sweep of written decimals.
#include <gtest/gtest.h>

#include <locale.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "lib.decimal.h"

namespace {

struct scanned {
    int ok;
    std::string value;  // the bits, or the number, as text
    int end;
};

template <class T>
std::string bitsOf(T v)
{
    unsigned char b[sizeof(T)];
    memcpy(b, &v, sizeof b);
    std::string out;
    for (unsigned char c : b)
        out += std::to_string(c) + ".";
    return out;
}

template <class T>
scanned byScanf(const std::string &text, const char *format)
{
    T v{};
    int n = -1;
    int got = sscanf(text.c_str(), format, &v, &n);
    if (got != 1)
        return {0, "", 0};
    return {1, bitsOf(v), n};
}

template <class T>
scanned byHand(const std::string &text, int (*take)(const char **, T *))
{
    T v{};
    const char *p = text.c_str();
    if (!take(&p, &v))
        return {0, "", 0};
    return {1, bitsOf(v), (int)(p - text.c_str())};
}

void expectAllAgree(const std::string &text)
{
    SCOPED_TRACE("text \"" + text + "\"");
    auto same = [](const scanned &a, const scanned &b) {
        EXPECT_EQ(a.ok, b.ok);
        if (a.ok && b.ok) {
            EXPECT_EQ(a.value, b.value);
            EXPECT_EQ(a.end, b.end);
        }
    };
    same(byHand<double>(text, takeDouble_), byScanf<double>(text, "%lf%n"));
    same(byHand<float>(text, takeFloat_), byScanf<float>(text, "%f%n"));
    same(byHand<long long>(text, takeWhole_), byScanf<long long>(text, "%lld%n"));
    same(byHand<unsigned long long>(text, takeUnsigned_), byScanf<unsigned long long>(text, "%llu%n"));
}

TEST(HandConversions, EdgeFormsAsScanfTakesThem)
{
    const char *const texts[] = {
        "", " ", "-", "+", ".", "-.", "+.5", "-.5", "5.", "0", "-0", "-0.0", "007", "1..2",
        " \t\v\f\r\n42 rest", "12abc", "1e", "1e+", "1e5x", "1E-2", "0x", "0x1p3", "0x.", "inf",
        "-infinity", "nan", "nan(", "9007199254740992", "9007199254740993", "18446744073709551615",
        "18446744073709551616", "-9223372036854775808", "-9223372036854775809", "9223372036854775807",
        "9223372036854775808", "99999999999999999999", "0.1", "0.30000000000000004",
        "1234567890.123456789", "16777216", "16777217", "6353.984375", "1004.875000",
        "123456.789062", "3.4028235e38", "0.0000001", "0.00000000000000000000001",
        "1.0000000000000000000000001", "2147483648", "-2147483649", "4294967297", "+-1", "- 1",
    };
    for (const char *t : texts)
        expectAllAgree(t);
}

// Zeros before the first other digit, on either side of the point, and
// counts of significant digits about the nineteen the fast path holds.
TEST(HandConversions, LeadingZerosAndLongRunsAsScanfTakesThem)
{
    const char *const texts[] = {
        "000.000", "00012.500", "0.05", "100.", "-00.0010", "0000000000000000000000001.5",
        "0.0000000000000000000012345", "1234567890123456789.5", "123456789012345678.9",
        "0.1234567890123456789", "0.12345678901234567890", "1000000000000000000000.0",
        "0.00000000000000000000000000", "05e1", "00x1",
        // One blank before a digit, other blanks and signs; zeros a float
        // cannot hold before they are left out; eighteen to twenty digits.
        " 5", "  5", " +5", " -5", "\t5", " .5", "5E3", "5X", "1.500000000000",
        "1500000000.000000", "0.000000000010", "999999999.9999999999", "999999999999999999",
        "1000000000000000000", "-1000000000000000000",
    };
    for (const char *t : texts)
        expectAllAgree(t);
}

// The forms the library's writers give ("%1.6f", "%1.0f", "%f", "%d") over
// a fixed sweep of values, one followed by a blank as on a line.
TEST(HandConversions, WrittenDecimalsAsScanfTakesThem)
{
    std::vector<double> values;
    unsigned seed = 2026;
    for (int i = 0; i < 4000; i++) {
        seed = seed * 1103515245u + 12345u;
        double scale = (double)(1u << (seed % 31));
        values.push_back(((double)(seed >> 8) / (double)(1u << 24) - 0.3) * scale);
    }
    for (double v : values) {
        char text[128];
        for (const char *format : {"%1.6f ", "%1.0f ", "%f ", "%.2f ", "%.9f "}) {
            snprintf(text, sizeof text, format, v);
            expectAllAgree(text);
        }
        snprintf(text, sizeof text, "%f ", (double)(float)v);
        expectAllAgree(text);
    }
}

}  // namespace
