/*
 * Pins down how log settings turn into numbers: mask names into cumulative bit masks, level names
 * into levels and back, and class words into bits, per-class flags and a timing level. The
 * functions work on process-wide state such as voqEnabled, logmask, logclass and timinglevel, so
 * the tests set those variables directly and read them back after each call. Bad names are
 * answered with a fallback mask plus a complaint text, which the tests compare word for word.
 */
#include <gtest/gtest.h>
#include "zo.h"
#include "test_support.h"
#include "lib.logmask.h"
#include "lib.initenv.h"

#include <string.h>
#include <syslog.h>


// A name at level n gives the mask with bits 0 to n set, 2^(n+1) - 1: LOG_WARNING is level 4, so
// 31.
TEST(LogMask, NamesGiveCumulativeMasks)
{
    struct {
        const char *name;
        int mask;
    } cases[] = {
        {"LOG_EMERG", 1},    {"LOG_ALERT", 3},    {"LOG_CRIT", 7},
        {"LOG_ERR", 15},     {"LOG_WARNING", 31}, {"LOG_NOTICE", 63},
        {"LOG_INFO", 127},   {"LOG_DEBUG", 255},  {"LOG_DEBUG1", 511},
        {"LOG_DEBUG2", 1023}, {"LOG_DEBUG3", 2047},
    };
    for (auto &c : cases) {
        // Starts non-null, so a call that left the pointer alone would fail the null check below.
        const char *complaint = "unset";
        EXPECT_EQ(getLogMask(&complaint, c.name), c.mask) << c.name;
        EXPECT_EQ(complaint, nullptr);
        EXPECT_TRUE(isLogMaskValid(c.name));
    }
    const char *complaint = "unset";
    // No name at all means LOG_WARNING and is not worth a complaint.
    EXPECT_EQ(getLogMask(&complaint, nullptr), 31);
    EXPECT_EQ(complaint, nullptr);
}

TEST(LogMask, BadNamesComplain)
{
    const char *complaint;
    // LOG_TRACE gets the LOG_DEBUG mask here, yet parseLogLevel refuses it and leaves the caller's
    // level as it was.
    EXPECT_EQ(getLogMask(&complaint, "LOG_TRACE"), 255);
    EXPECT_STREQ(complaint, "Vorn not supported the log mask setting of LOG_TRACE. The log mask has now "
                            "been automatically set to LOG_DEBUG.");
    int level = -5;
    EXPECT_EQ(parseLogLevel("LOG_TRACE", &level), -1);
    EXPECT_EQ(level, -5);
    EXPECT_FALSE(isLogMaskValid("LOG_TRACE"));

    // voqEnabled picks the file and setting named in the complaint. Case matters too: the
    // lower-case name is refused.
    voqEnabled = 0;
    EXPECT_EQ(getLogMask(&complaint, "log_debug2"), 31);
    EXPECT_STREQ(complaint, "Invalid log mask log_debug2 defined in the zor.conf file, system will default to "
                            "LOG_WARNING. To change the log mask, modify the ZOR_LOG_MASK setting in the "
                            "zor.conf file.");
    voqEnabled = 1;
    EXPECT_EQ(getLogMask(&complaint, "LOG_LOUD"), 31);
    EXPECT_STREQ(complaint, "Invalid log mask LOG_LOUD defined in the voq.conf file, system will default to "
                            "LOG_WARNING. To change the log mask, modify the VOQ_LOG_MASK setting in the "
                            "voq.conf file.");

    // A long name is cut to the complaint buffer.
    std::string huge(2000, 'X');
    EXPECT_EQ(getLogMask(&complaint, huge.c_str()), 31);
    EXPECT_EQ(strlen(complaint), 511u);
    EXPECT_EQ(parseLogLevel(nullptr, &level), -1);
}

TEST(LogMask, LevelNamesAndChecks)
{
    EXPECT_STREQ(convertInt2StrLogMask(0), "LOG_EMERG");
    EXPECT_STREQ(convertInt2StrLogMask(1), "LOG_ALERT");
    EXPECT_STREQ(convertInt2StrLogMask(10), "LOG_DEBUG3");
    EXPECT_EQ(convertInt2StrLogMask(11), nullptr);
    int level;
    ASSERT_EQ(parseLogLevel("LOG_DEBUG1", &level), 0);
    EXPECT_EQ(level, 8);

    // setlogmask(0) only reads the mask of the C library, which is kept to be restored at the end.
    int before = setlogmask(0);
    int prev = zo_setlogmask(255);
    EXPECT_EQ(prev, before);
    EXPECT_EQ(logmask, 255);
    EXPECT_EQ(getCurLogMask(), 255);
    EXPECT_EQ(setlogmask(0), 255);
    // 255 has bits 0 to 7, so level 7 passes and 8 does not; 127 stops at bit 6.
    EXPECT_EQ(checkLogMask(7), 1);
    EXPECT_EQ(checkLogMask(8), 0);
    logmask = 127;
    EXPECT_EQ(checkLogMask(7), 0);
    // Level 40 is beyond the bits of an int and must give 0.
    EXPECT_EQ(checkLogMask(40), 0);
    zo_setlogmask(before);
    logmask = 0;
}

TEST(LogClass, WordsSetBitsFlagsAndTiming)
{
    // Blanks and tabs both separate words, the LC_ and LC2_ spellings both count, and an unknown
    // word is skipped without an error.
    ASSERT_EQ(getLogClass_("LC_TRACE  LC2_PEND\tNOT_A_CLASS", "3"), 0);
    EXPECT_EQ(logclass, LC_TRACE | LC_PEND);
    EXPECT_EQ(getCurLogClass(), logclass);
    EXPECT_NE(testsupport::hostCacheLog(ns_logIPv6Options).size(), 0u);  // the cache traces too
    EXPECT_EQ(timinglevel, 3);
    for (int i = 0; i < ZO_LOGCLASS_FLAGS; i++)
        EXPECT_EQ(logclassArray[i], (i == LC2_TRACE || i == LC2_PEND) ? '1' : 0) << i;

    // A shared bit: LC_MEMORY also answers a bit test for LC_FOSK, but only
    // its own flag is set. A later call replaces everything.
    getLogClass_("LC_MEMORY", "x3");
    EXPECT_TRUE(logclass & LC_FOSK);
    EXPECT_EQ(logclassArray[LC2_MEMORY], '1');
    EXPECT_EQ(logclassArray[LC2_FOSK], 0);
    EXPECT_EQ(logclassArray[LC2_TRACE], 0);
    // Text that is not a number resets the timing level, here from 3 to 0.
    EXPECT_EQ(timinglevel, 0);

    // The first two words have no bit in logclass, so only their flags show them; LC2_CONTAINER
    // sets the LC2_DOCKER flag.
    getLogClass_("LC2_KRB LC2_CONTAINER LC_XDRVERSION", nullptr);
    EXPECT_EQ(logclass, LC_XDRVERSION);
    EXPECT_EQ(logclassArray[LC2_KRB], '1');
    EXPECT_EQ(logclassArray[LC2_DOCKER], '1');
    EXPECT_EQ(logclassArray[LC2_XDRVERSION], '1');

    getLogClass_(nullptr, nullptr);
    EXPECT_EQ(logclass, 0);
    EXPECT_EQ(testsupport::hostCacheLog(ns_logIPv6Options).size(), 0u);
}
