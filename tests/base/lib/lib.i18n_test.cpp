/*
 * Checks message formatting, Shift-JIS aware character searches, and the decoding of octal and
 * Unicode escapes. The searches depend on a global mode, so their test saves use_SHIFT_JIS and
 * puts it back. The decoders overwrite their argument, hence the writable copies.
 */
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>
#include "zo.h"
#include "lib.i18n.h"
#include "test_support.h"

using testsupport::ScopedEnv;

TEST(Catalogue, FlagsAndPrintf)
{
    EXPECT_EQ(_i18n_init(1), 0);
    EXPECT_EQ(I18nInitFlag, 1);
    EXPECT_EQ(_i18n_end(), 0);
    _i18n_ctime_init(0);
    EXPECT_STREQ(i18nCTFormatStr[0], "%Ec\n");
    EXPECT_STREQ(i18nCTFormatStr[6], "%H:%M:%S");
    EXPECT_EQ(i18n_ct_format_ID[6], 7);
    EXPECT_STREQ(_i18n_printf("%s-%d", "a", 5), "a-5");
    std::string longText(3000, 'z');
    EXPECT_EQ(strlen(_i18n_printf("%s", longText.c_str())), 1023u);
}

TEST(ShiftJis, ByteClasses)
{
    EXPECT_EQ(isSJIS1(0x80), 0);
    EXPECT_EQ(isSJIS1(0x81), 1);
    EXPECT_EQ(isSJIS1(0x9F), 1);
    EXPECT_EQ(isSJIS1(0xA0), 0);
    EXPECT_EQ(isSJIS1(0xF5), 1);
    EXPECT_EQ(isSJIS1(0xF6), 0);
    EXPECT_EQ(isSJIS2(0x3F), 0);
    EXPECT_EQ(isSJIS2(0x40), 1);
    EXPECT_EQ(isSJIS2(0x7F), 0);
    EXPECT_EQ(isSJIS2(0xFC), 1);
    EXPECT_EQ(isSJIS2(0xFD), 0);
}

TEST(ShiftJis, Searches)
{
    const char plain[] = "a=b=c";
    // 0x5c is the backslash but also a valid trail byte: here it ends the two-byte character that
    // starts at index 1 and stands alone at index 4, so the answer depends on the mode.
    const char sjis[] = "x\x95\x5c=\x5c";
    int saved = use_SHIFT_JIS;

    vyd_set_shift_jis(0);
    EXPECT_EQ(vyd_strchr(plain, '='), strchr(plain, '='));
    EXPECT_EQ(vyd_strrchr(plain, '='), strrchr(plain, '='));
    EXPECT_EQ(vyd_strchr(plain, '\0'), plain + 5);
    // Unlike strrchr, the backward search does not find the terminator, though vyd_strchr does.
    EXPECT_EQ(vyd_strrchr(plain, '\0'), nullptr);
    EXPECT_EQ(vyd_strchr(plain, 'z'), nullptr);
    EXPECT_EQ(vyd_strchr(nullptr, 'a'), nullptr);
    EXPECT_EQ(vyd_strchr(sjis, 0x5c), sjis + 2);
    EXPECT_EQ(isSHIFT_JIS(sjis + 1), 0);

    vyd_set_shift_jis(1);
    EXPECT_EQ(isSHIFT_JIS(sjis + 1), 1);
    EXPECT_EQ(vyd_strchr(sjis, 0x5c), sjis + 4);    // trail byte stepped over
    EXPECT_EQ(vyd_strrchr(sjis, 0x5c), sjis + 4);
    EXPECT_EQ(vyd_strchr(sjis, (char)0x95), sjis + 1);  // a lead byte matches
    const char pair[] = "\x95\x5c";
    EXPECT_EQ(vyd_strchr(pair, 0x5c), nullptr);
    EXPECT_EQ(vyd_strrchr(pair, 0x5c), nullptr);
    use_SHIFT_JIS = saved;
}

TEST(EscapedInput, OctalArguments)
{
    // An escape is \x and three octal digits: 351 is 3*64 + 5*8 + 1 = 233, or 0xe9. With an 8 or
    // 9, or too few digits, the text stays and later escapes are still decoded.
    struct Case { const char *in; const char *out; } cases[] = {
        {"a\\x351b", "a\xe9" "b"},
        {"a\\x389", "a\\x389"},
        {"a\\x1", "a\\x1"},
        {"\\x200\\x377", "\x80\xff"},
        {"\\x\\x377z", "\\x\xffz"},
        {"no escape", "no escape"},
    };
    ScopedEnv on("ZOR_CONVERT_8BIT_INPUT", "Y");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.in);
        char *arg = strdup(c.in);
        char *argv[] = {arg, nullptr};
        zo_convertInput(2, argv);
        EXPECT_STREQ(arg, c.out);
        free(arg);
    }
    // The value Y turns the conversion on, but yes does not.
    ScopedEnv other("ZOR_CONVERT_8BIT_INPUT", "yes");
    char arg[] = "a\\x351b";
    char *argv[] = {arg};
    zo_convertInput(1, argv);
    EXPECT_STREQ(arg, "a\\x351b");
}

TEST(EscapedInput, UnicodeEscapes)
{
    // Four hex digits of either case become one to three UTF-8 bytes; 07ff is the last value that
    // fits in two. Zero becomes c0 80, since a plain zero byte would end the string.
    struct Case { const char *in; const char *out; } cases[] = {
        {"\\u00e9", "\xc3\xa9"},
        {"\\u07ff", "\xdf\xbf"},
        {"x\\u4e2Dy", "x\xe4\xb8\xady"},
        {"\\u0041", "A"},
        {"\\u0000", "\xc0\x80"},
        {"\\u12g4\\u", "\\u12g4\\u"},
        {"plain", "plain"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.in);
        char *s = strdup(c.in);
        convertToUTF8(s);
        EXPECT_STREQ(s, c.out);
        free(s);
    }
    convertToUTF8(nullptr);
}
