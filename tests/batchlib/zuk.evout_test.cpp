// The event writers' line buffer: formatted fields as printf formats them
// (the conversions made in place and those left to snprintf alike), quoted
// strings as the line layout quotes them, growth past the room kept in the
// struct, and the stream forms that write a writer's part even when it
// failed.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "zuk.evout.h"
#include "zuk.h"

namespace {

std::string textOf(const evOut_ &out)
{
    return std::string(out.text, out.len);
}

template <class... A>
void expectPrintf(const char *fmt, A... args)
{
    evOut_ out;
    ASSERT_EQ(evPutf_(&out, fmt, args...), 0) << fmt;
    int n = snprintf(nullptr, 0, fmt, args...);
    std::string want((size_t)n, '\0');
    snprintf(want.data(), (size_t)n + 1, fmt, args...);
    EXPECT_EQ(textOf(out), want) << fmt;
}

TEST(EventLineBuffer, FormatsAsPrintf)
{
    expectPrintf(" %d %d %d %d", INT_MIN, INT_MAX, 0, -1);
    expectPrintf(" %ld %ld", LONG_MIN, LONG_MAX);
    expectPrintf(" %lld %lld %lld", LLONG_MIN, LLONG_MAX, 0LL);
    expectPrintf("\"%s\" \"%s\" %d", "JOB_NEW", "10.108", 1700000000);
    expectPrintf("%s|%s", "", "a \"quoted\" text");
    expectPrintf("100%% %d%%", 7);
    expectPrintf("no conversion at all\n%s", "");
    expectPrintf("%5d|%-5d|%05d|%+d|% d", 42, 42, 42, 42, 42);
    expectPrintf("%x %X %o %u %c", 255, 255, 8, 4000000000u, 'q');
    expectPrintf("%lu %llx %zu %hd", ULONG_MAX, 0x1234567890abcdefULL, (size_t)7, 70000);
    expectPrintf(" %3.1f %4.4f %6.2f %f", 2.25, -0.00005, 994.855, 1.0 / 3);
    expectPrintf(" %.2f %.2f %f %e %g", 1e300, -0.0, NAN, 12345.678, 0.0001);
    expectPrintf(" %1.0f %1.0f %Lf", 2.5, -INFINITY, (long double)1.25);
    expectPrintf("%10s|%-4s|%.2s", "right", "l", "cut");
}

TEST(EventLineBuffer, GrowsPastItsOwnRoom)
{
    std::string longText(5000, 'w');
    expectPrintf("%s", longText.c_str());
    // A conversion left to snprintf that does not fit what is left.
    expectPrintf("%s%.0f", std::string(2040, 'a').c_str(), 1e300);

    evOut_ out;
    std::string want;
    for (int i = 0; i < 2000; i++) {
        ASSERT_EQ(evPutf_(&out, " %d", i * 7919), 0);
        want += " " + std::to_string(i * 7919);
    }
    EXPECT_EQ(textOf(out), want);
    EXPECT_NE(out.text, out.local);
}

// A field as the layout quotes it: one blank, the text between double
// quotes with each inner quote doubled, and no line feed.
std::string layoutQuoted(const std::string &text)
{
    std::string q = " \"";
    for (char c : text) {
        if (c == '\n')
            continue;
        if (c == '"')
            q += '"';
        q += c;
    }
    return q + "\"";
}

TEST(EventLineBuffer, QuotedStrings)
{
    std::string longQuotes;
    for (int i = 0; i < 3000; i++)
        longQuotes += i % 3 == 0 ? "\"" : "ab";
    for (std::string text : {std::string(""), std::string("plain"), std::string("a\"b"), std::string("\"\""),
                             std::string("line\nfeed\n"), std::string("\n"), std::string("\"\n\""), longQuotes}) {
        evOut_ out;
        ASSERT_EQ(evPutStr_(&out, text.c_str()), 0);
        EXPECT_EQ(textOf(out), layoutQuoted(text)) << text;
    }
    evOut_ out;
    ASSERT_EQ(evPutStrs_(&out, {"a", "b\"", ""}), 0);
    EXPECT_EQ(textOf(out), " \"a\" \"b\"\"\" \"\"");
    // A missing string is refused, and the strings after it are not written.
    EXPECT_EQ(evPutStrs_(&out, {"c", nullptr, "d"}), ZUKE_SYS_CALL);
    EXPECT_EQ(textOf(out), " \"a\" \"b\"\"\" \"\" \"c\"");
}

int halfThenFails(evOut_ *out, int rc)
{
    if (evPutf_(out, " 1 2") != 0 || evPutStr_(out, "half") != 0)
        return ZUKE_SYS_CALL;
    return rc;
}

TEST(EventLineBuffer, StreamFormsWriteTheWritersPart)
{
    char *buf = nullptr;
    size_t len = 0;
    FILE *mem = open_memstream(&buf, &len);
    EXPECT_EQ(evStreamForm_(mem, halfThenFails, 0), 0);
    // A writer that fails half-way leaves its part, as it did field by
    // field on the stream.
    EXPECT_EQ(evStreamForm_(mem, halfThenFails, (int)ZUKE_NO_MEM), ZUKE_NO_MEM);
    fclose(mem);
    EXPECT_EQ(std::string(buf, len), " 1 2 \"half\" 1 2 \"half\"");
    free(buf);

    FILE *full = fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    setvbuf(full, nullptr, _IONBF, 0);
    EXPECT_EQ(evStreamForm_(full, halfThenFails, 0), ZUKE_SYS_CALL);
    EXPECT_EQ(evStreamForm_(full, halfThenFails, (int)ZUKE_NO_MEM), ZUKE_NO_MEM);
    fclose(full);
}

TEST(EventLineBuffer, FieldsOfAStreamWriter)
{
    evOut_ out;
    ASSERT_EQ(evPutf_(&out, "\"X\""), 0);
    auto writes = [](FILE *fp, void *arg) { return fputs((const char *)arg, fp) < 0 ? ZUKE_SYS_CALL : 0; };
    char fields[] = " 1 \"two\"";
    EXPECT_EQ(evOutFromStream_(&out, writes, fields), 0);
    EXPECT_EQ(textOf(out), "\"X\" 1 \"two\"");
    auto fails = [](FILE *fp, void *) { return (int)(fputs(" 3", fp) < 0 ? ZUKE_SYS_CALL : ZUKE_NO_MEM); };
    EXPECT_EQ(evOutFromStream_(&out, fails, nullptr), ZUKE_NO_MEM);
    EXPECT_EQ(textOf(out), "\"X\" 1 \"two\"");
}

}  // namespace
