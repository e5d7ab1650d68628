/*
 * Checks the small helpers for numbers, bounded strings, name arrays and memory, mostly at their
 * edges: limits of the integer types, buffers that are exactly full, and null or empty input. The
 * helpers signal failure in different ways, by 0, by -1, by a marker value or through errno, and
 * the tests fix which one belongs to which function. Most of them keep no state; errno is the part
 * shared with the caller, so the tests set it before the calls that depend on it.
 */
#include <gtest/gtest.h>
#include <cerrno>
#include <cstring>
#include <string>
#include "zo.h"
#include "lib.misc.h"

TEST(NumberChecks, TableOfTexts)
{
    // The four checks differ in strictness. isdigitstr_ takes digits of any length, and islongint_
    // also wants them to fit 64 bits. isint_ allows a sign and leading blanks but already refuses
    // -2147483647. isanumber_ takes hex and exponents within float range, so 3.5e38 fails while
    // -3.4e38 passes, and 1e-400 is too small.
    struct Case { const char *s; int digit, isint, islong, isnum; } cases[] = {
        {"12", 1, 1, 1, 1},
        {" 12", 0, 1, 0, 1},
        {"12 ", 0, 0, 0, 0},
        {"0x10", 0, 0, 0, 1},
        {"", 0, 0, 0, 0},
        {"-2147483647", 0, 0, 0, 1},
        {"-2147483646", 0, 1, 0, 1},
        {"2147483647", 1, 1, 1, 1},
        {"2147483648", 1, 0, 1, 1},
        {"9223372036854775807", 1, 0, 1, 1},
        {"9223372036854775808", 1, 0, 0, 1},
        {"+5", 0, 1, 0, 1},
        {"3.5e38", 0, 0, 0, 0},
        {"-3.4e38", 0, 0, 0, 1},
        {"nan", 0, 0, 0, 0},
        {"inf", 0, 0, 0, 0},
        {"-1e3", 0, 0, 0, 1},
        {"1e-400", 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.s);
        EXPECT_EQ(isdigitstr_(c.s), c.digit);
        EXPECT_EQ(isint_(c.s), c.isint);
        EXPECT_EQ(islongint_(c.s), c.islong);
        EXPECT_EQ(isanumber_(c.s), c.isnum);
    }
    EXPECT_EQ(isdigitstr_(nullptr), 0);
    EXPECT_EQ(isint_(nullptr), 0);
    EXPECT_EQ(isanumber_(nullptr), 0);
}

TEST(NumberChecks, RangeErrorInErrno)
{
    errno = ERANGE;
    EXPECT_EQ(isint_("12"), 1);  // a stale range error is cleared
    EXPECT_EQ(isint_("99999999999999999999"), 0);
    EXPECT_EQ(errno, ERANGE);
    errno = EINVAL;              // other values are the caller's
    EXPECT_EQ(isint_("12"), 1);
    EXPECT_EQ(errno, EINVAL);
    errno = ERANGE;
    // The stale range error must not spoil a good conversion.
    EXPECT_EQ(atoi64_("-5"), -5);
    EXPECT_EQ(atoi64_("123456789012345678901"), 0);
    EXPECT_EQ(errno, ERANGE);
}

TEST(NumberChecks, FloatString)
{
    // Only digits and at most one dot pass; a sign does not, and an empty text counts as valid.
    EXPECT_EQ(isfloatstr_(""), 1);
    EXPECT_EQ(isfloatstr_("1.25"), 1);
    EXPECT_EQ(isfloatstr_(".5"), 1);
    EXPECT_EQ(isfloatstr_("1.2.3"), 0);
    EXPECT_EQ(isfloatstr_("-1"), 0);
}

TEST(RangeConversions, IntBounds)
{
    EXPECT_EQ(my_atoi("2147483647", 2147483647, 0), 2147483647);
    // The lower bound is excluded: 0 fails with a bound of 0 and passes with -1. Failure gives
    // 2147483647 whatever upper bound was passed, so that number cannot be told from an error.
    EXPECT_EQ(my_atoi("0", 2147483647, 0), 2147483647);
    EXPECT_EQ(my_atoi("0", 2147483647, -1), 0);
    EXPECT_EQ(my_atoi("2147483646", 2147483647, 0), 2147483646);
    EXPECT_EQ(my_atoi(" -7", 0, -10), -7);
    EXPECT_EQ(my_atoi("7x", 100, 0), 2147483647);
    EXPECT_EQ(my_atoi(nullptr, 100, 0), 2147483647);

    // Unlike my_atoi, this refuses negative text even when it lies inside the bounds.
    EXPECT_EQ(my_atoll("-5", INT64_MAX, -10), INT64_MAX);
    EXPECT_EQ(my_atoll("5000000000", INT64_MAX, 0), 5000000000LL);
    EXPECT_EQ(my_atoll("9223372036854775807", INT64_MAX, 0), INT64_MAX);
    EXPECT_EQ(my_atoll("0", INT64_MAX, 0), INT64_MAX);
}

TEST(RangeConversions, FloatMarkers)
{
    EXPECT_FLOAT_EQ(my_atof("5", 2147483648.0f, -1.0f), 5.0f);
    EXPECT_FLOAT_EQ(my_atof("abc", 2147483648.0f, -1.0f), 2147483648.0f);
    // The failure marker follows the upper bound: this large bound is returned itself, while the
    // bound of 10 below gives 2147483648.
    EXPECT_FLOAT_EQ(my_atof("abc", 9223372036854775808.0f, -1.0f), 9223372036854775808.0f);
    EXPECT_FLOAT_EQ(my_atof("-1", 10.0f, -1.0f), 2147483648.0f);
    EXPECT_FLOAT_EQ(my_strtopf("2.5"), 2.5f);
    // Negative numbers and trailing text both become 0, so 0 is no proof of a valid zero.
    EXPECT_FLOAT_EQ(my_strtopf("-2.5"), 0.0f);
    EXPECT_DOUBLE_EQ(my_strtodf("-1e3"), 0.0);
    EXPECT_DOUBLE_EQ(my_strtodf("1e3"), 1000.0);
    EXPECT_DOUBLE_EQ(my_strtodf("1e3x"), 0.0);
}

TEST(RangeConversions, Atoi64)
{
    // Trailing text is ignored here, unlike in the stricter checks above.
    EXPECT_EQ(atoi64_("12abc"), 12);
    // One above INT64_MIN is still refused; the next value, INT64_MIN + 2, is the smallest shown
    // to pass.
    EXPECT_EQ(atoi64_("-9223372036854775807"), 0);
    EXPECT_EQ(atoi64_("-9223372036854775806"), INT64_MIN + 2);
    EXPECT_EQ(atoi64_("12345678901234567890"), 0);
    EXPECT_EQ(atoi64_(""), 0);
    EXPECT_EQ(atoi64_(nullptr), 0);
}

TEST(Strtoll, AgainstRules)
{
    // endAt is where parsing must stop, counted from the start of the text; 0 means that nothing
    // was converted. A bare "0x" converts nothing, while C's strtoll would take the 0. Bases 1 and
    // 99 fall back to 10. On overflow the value is clamped but the remaining digits are still
    // consumed: 23 digits end at 23, before the x.
    struct Case { const char *s; int base; int64_t v; size_t endAt; bool range; } cases[] = {
        {"  -0x1f", 16, -31, 7, false},
        {"0x", 16, 0, 0, false},
        {"0x", 0, 0, 0, false},
        {"0x1G", 0, 1, 3, false},
        {"017", 0, 15, 3, false},
        {"019", 0, 1, 2, false},
        {"   ", 10, 0, 0, false},
        {"", 10, 0, 0, false},
        {"zz", 36, 35 * 36 + 35, 2, false},
        {"12", 1, 12, 2, false},
        {"12", 99, 12, 2, false},
        {"+9223372036854775807", 10, INT64_MAX, 20, false},
        {"9223372036854775808", 10, INT64_MAX, 19, true},
        {"-9223372036854775808", 10, INT64_MIN, 20, false},
        {"-9223372036854775809", 10, INT64_MIN, 20, true},
        {"99999999999999999999999x", 10, INT64_MAX, 23, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.s) + " base " + std::to_string(c.base));
        errno = 0;
        char *end = nullptr;
        EXPECT_EQ(mystrtoll(c.s, &end, c.base), c.v);
        EXPECT_EQ((size_t)(end - c.s), c.endAt);
        EXPECT_EQ(errno == ERANGE, c.range);
    }
    // A caller that does not need the end position may pass null.
    EXPECT_EQ(mystrtoll("42", nullptr, 10), 42);
}

TEST(BoundedStrings, Copies)
{
    char d[8];
    // The filler makes the padding visible: a short copy must clear the rest of the buffer, and a
    // long one is cut to 7 characters and a null.
    memset(d, 'x', sizeof(d));
    EXPECT_EQ(mystrncpy(d, "abcdefghij", sizeof(d)), d);
    EXPECT_STREQ(d, "abcdefg");
    mystrncpy(d, "ab", sizeof(d));
    EXPECT_EQ(std::string(d, sizeof(d)), std::string("ab\0\0\0\0\0\0", 8));

    char e[4];
    // Three characters need four bytes. Instead of a cut copy the caller gets -1 and an empty
    // string.
    EXPECT_EQ(sstrncpy(e, "abc", 3), -1);
    EXPECT_STREQ(e, "");
    EXPECT_EQ(sstrncpy(e, "abc", 4), 0);
    EXPECT_STREQ(e, "abc");
    EXPECT_EQ(sstrncpy(e, "abc", 0), -1);
    EXPECT_EQ(sstrncpy(nullptr, "abc", 4), -1);

    // The closing null must lie within the given size, so "abc" has no length in 3 bytes.
    EXPECT_EQ(sstrnlen("abc", 3), -1);
    EXPECT_EQ(sstrnlen("abc", 4), 3);
    EXPECT_EQ(sstrnlen(nullptr, 4), -1);

    char u[8];
    char *t = upperStr("aBc1", u);
    EXPECT_STREQ(u, "ABC1");
    // The result points to the closing null of the copy, ready for appending.
    EXPECT_EQ(t, u + 4);
    char l[] = "MiXeD";
    EXPECT_STREQ(strToLower_(l), "mixed");
}

// Every length a short run takes a path of its own for (none, one to
// three bytes, the word sizes and past them) copies as memcpy does, and
// writes nothing beyond the run.
TEST(BoundedStrings, ShortRunCopiesAsMemcpy)
{
    char from[80];
    for (size_t i = 0; i < sizeof from; i++)
        from[i] = (char)('A' + i % 53);
    // Source bytes 3 to 42 are all different, so a byte in the wrong place shows. The offsets 8
    // and 3 leave filler on both sides and make the addresses uneven.
    for (size_t n = 0; n <= 40; n++) {
        char got[96], want[96];
        memset(got, '#', sizeof got);
        memset(want, '#', sizeof want);
        copyShortRun_(got + 8, from + 3, n);
        memcpy(want + 8, from + 3, n);
        EXPECT_EQ(std::string(got, sizeof got), std::string(want, sizeof want)) << "n=" << n;
    }
}

TEST(BoundedStrings, Formatting)
{
    char b[6];
    EXPECT_EQ(ssnprintf(b, sizeof(b), "%d", 12345), 0);
    EXPECT_STREQ(b, "12345");
    // Six digits and the null need 7 bytes. On overflow the buffer is emptied, whereas snprintfcat
    // below keeps the part that fits.
    EXPECT_EQ(ssnprintf(b, sizeof(b), "%d", 123456), -1);
    EXPECT_STREQ(b, "");
    EXPECT_EQ(ssnprintf(b, 0, "x"), -1);

    char c[8] = "ab";
    EXPECT_EQ(snprintfcat(c, sizeof(c), "%s", "cd"), 0);
    EXPECT_STREQ(c, "abcd");
    EXPECT_EQ(snprintfcat(c, sizeof(c), "%s", "efgh"), -1);
    EXPECT_STREQ(c, "abcdefg");
    EXPECT_EQ(snprintfcat(c, sizeof(c), "%s", ""), -1);  // full
    // There is no null inside the buffer and so no end to append to.
    char nz[4] = {'a', 'b', 'c', 'd'};
    EXPECT_EQ(snprintfcat(nz, sizeof(nz), "x"), -1);
}

TEST(BoundedStrings, Concatenation)
{
    char b[8] = "abc";
    // 3 + 4 characters and the null fill the 8 bytes exactly; one more is cut and gives -1.
    EXPECT_EQ(zo_strcat(b, sizeof(b), "defg"), 0);
    EXPECT_STREQ(b, "abcdefg");
    char c[8] = "abc";
    EXPECT_EQ(zo_strcat(c, sizeof(c), "defgh"), -1);
    EXPECT_STREQ(c, "abcdefg");
    EXPECT_EQ(zo_strcat(c, sizeof(c), nullptr), -1);
    char nz[3] = {'a', 'b', 'c'};
    EXPECT_EQ(zo_strcat(nz, sizeof(nz), "d"), -1);
    EXPECT_EQ(memcmp(nz, "abc", 3), 0);

    char *s = zo_appendstring(nullptr, "ab");
    ASSERT_NE(s, nullptr);
    // The string may move when it grows, so the result must replace the old pointer. Appending
    // null returns the same string.
    s = zo_appendstring(s, "cd");
    EXPECT_EQ(zo_appendstring(s, nullptr), s);
    EXPECT_STREQ(s, "abcd");
    free(s);

    char *p = putstr_(nullptr);
    EXPECT_STREQ(p, "");
    free(p);
    p = putstr_("xy");
    EXPECT_STREQ(p, "xy");
    free(p);
}

TEST(NameArrays, Lookups)
{
    // The null entry ends the search in repeatedName, but indexof goes on by the count and finds
    // "c" at 3.
    const char *arr[] = {"a", "b", nullptr, "c"};
    EXPECT_EQ(repeatedName("b", arr, 4), 1);
    EXPECT_EQ(repeatedName("c", arr, 4), 0);  // stops at the null entry
    EXPECT_EQ(repeatedName("a", arr, 0), 0);
    EXPECT_EQ(indexof(arr, 4, "c"), 3);
    EXPECT_EQ(indexof(arr, 4, "z"), -1);
    EXPECT_EQ(indexof(nullptr, 4, "a"), -1);
    EXPECT_EQ(indexof(arr, 4, nullptr), -1);
    const char *full[] = {"x", "y"};
    EXPECT_EQ(in_array("y", full, 2), 1);
    EXPECT_EQ(in_array("y", full, 1), 0);
    EXPECT_EQ(in_array("y", nullptr, 2), 0);

    EXPECT_EQ(startswith("abc", ""), 1);
    EXPECT_EQ(startswith("abc", "ab"), 1);
    EXPECT_EQ(startswith("abc", "b"), 0);
    // Null input gives -1, which counts as true in a plain if, so callers should compare with 1.
    EXPECT_EQ(startswith(nullptr, "b"), -1);
    EXPECT_EQ(endswith("a", "abc"), 0);
    EXPECT_EQ(endswith("xabc", "abc"), 1);
    EXPECT_EQ(endswith("xabc", nullptr), -1);
}

static int freed;
// Adds up the element values instead of releasing anything, since the elements lie inside the
// array block and are not blocks of their own.
static void countFree(void *p)
{
    freed += *(int *)p;
}

TEST(Memory, Helpers)
{
    EXPECT_EQ(safe_calloc(0, 4), nullptr);
    void *m = safe_calloc(2, 4);
    ASSERT_NE(m, nullptr);
    m = myrealloc(m, 64);
    free(m);
    m = myrealloc(nullptr, 8);
    free(m);

    char b[6] = "abcde";
    // Both positions are included, so bytes 1 and 2 are cleared. A negative start is taken as 0,
    // and a null buffer is ignored.
    setZero(1, 2, b);
    EXPECT_EQ(memcmp(b, "a\0\0de", 6), 0);
    setZero(-3, 0, b);
    EXPECT_EQ(b[0], '\0');
    setZero(0, 1, nullptr);

    int *objs = (int *)malloc(3 * sizeof(int));
    objs[0] = 1; objs[1] = 2; objs[2] = 4;
    void *arr = objs;
    freed = 0;
    freeObjectArray(3, &arr, sizeof(int), countFree);
    // 1 + 2 + 4 is 7, which shows that each element was handed over once; a skipped one would
    // leave a smaller sum.
    EXPECT_EQ(freed, 7);
    EXPECT_EQ(arr, nullptr);
    // The pointer was set to null by the first call, so a repeated call has nothing to release.
    freeObjectArray(3, &arr, sizeof(int), countFree);
    EXPECT_EQ(dumpmallinfo(1, 9), 9);
}
