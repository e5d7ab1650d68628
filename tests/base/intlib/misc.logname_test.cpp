#include <gtest/gtest.h>
#include "zo.h"
#include "lib.misc.h"

#include <stdlib.h>

namespace {
// Holds a heap text the printers replace.
struct Text {
    char *p = putstr_("previous");
    ~Text() { free(p); }
};
} // namespace

TEST(LogNames, ClassMaskPrintsConfigurationNames)
{
    struct {
        int mask;
        const char *want;
    } cases[] = {
        {0, ""},
        {LC_EXEC | LC_TRACE, "LC_EXEC LC_TRACE "},
        {LC_FOSK, "LC_FOSK LC_MEMORY "},
        {LC_RESOURCE, "LC_LOADINDX "},
        {LC_VARSK, ""},
        {LC_M_LOG | LC_HARVIS, "LC_M_LOG LC_HARVIS LC_ADVRSV LC_RESREQ "},
        {LC_MPI | LC_JGRP | LC_JARRAY | LC_SCHED, "LC_SCHED LC_MPI LC_JGRP LC_JARRAY "},
    };
    for (auto &c : cases) {
        Text t;
        putLogClass(c.mask, &t.p);
        EXPECT_STREQ(t.p, c.want) << c.mask;
    }
    Text t;
    putLogClass(LC_XDRVERSION | LC_EXEC, &t.p);
    EXPECT_STREQ(t.p, "previous");
}

TEST(LogNames, DebugStepAndTimingLevel)
{
    const char *steps[] = {"LOG_DEBUG", "LOG_DEBUG1", "LOG_DEBUG2", "LOG_DEBUG3"};
    for (int i = 0; i < 4; i++) {
        Text a, b;
        _putMaskLevel(i, &a.p);
        putMaskLevel(i, &b.p);
        EXPECT_STREQ(a.p, steps[i]);
        EXPECT_STREQ(b.p, steps[i]);
    }
    for (int bad : {-1, 4}) {
        Text t;
        putMaskLevel(bad, &t.p);
        EXPECT_STREQ(t.p, "previous");
    }
    for (int lvl : {1, 5}) {
        Text t;
        putTimeLevel(lvl, &t.p);
        EXPECT_EQ(std::string(t.p), std::to_string(lvl));
    }
    for (int bad : {0, 6}) {
        Text t;
        putTimeLevel(bad, &t.p);
        EXPECT_STREQ(t.p, "previous");
    }
    // A NULL text is simply replaced.
    char *none = nullptr;
    putTimeLevel(2, &none);
    EXPECT_STREQ(none, "2");
    free(none);
}
