#include <gtest/gtest.h>
#include "zo.h"
#include "lib.zor.h"

#include <float.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>

#include <string>

namespace {

double *values(zorRusage &ru)
{
    return &ru.utime;
}

std::string text(const zorRusage &ru)
{
    char *buf = nullptr;
    size_t len = 0;
    FILE *fp = open_memstream(&buf, &len);
    int n = zorRu2Str(fp, &ru);
    fclose(fp);
    std::string s(buf, len);
    free(buf);
    EXPECT_EQ(n, (int)s.size());
    return s;
}

TEST(ClassicUsage, ConversionsWithTheOperatingSystemRecord)
{
    struct rusage os;
    memset(&os, 0, sizeof os);
    os.ru_utime = {2, 500000};
    os.ru_stime = {0, 250};
    os.ru_maxrss = 123;
    os.ru_nivcsw = 9;
    zorRusage ru;
    zo_ruunix2zor(&os, &ru);
    EXPECT_EQ(ru.utime, 2.5);
    EXPECT_DOUBLE_EQ(ru.stime, 0.00025);
    EXPECT_EQ(ru.maxrss, 123);
    EXPECT_EQ(ru.nivcsw, 9);
    EXPECT_EQ(ru.ismrss, -1);
    EXPECT_EQ(ru.ioch, -1);
    EXPECT_EQ(ru.exutime, -1);

    struct rusage back;
    ru.maxrss = 3.0e9;
    ru.nswap = -3.0e12;
    zo_ruzor2unix(&ru, &back);
    EXPECT_EQ(back.ru_utime.tv_sec, 2);
    EXPECT_EQ(back.ru_utime.tv_usec, 500000);
    EXPECT_EQ(back.ru_stime.tv_usec, 250);
    EXPECT_EQ(back.ru_maxrss, 2147483647);
    EXPECT_EQ(back.ru_nswap, -2147483648L);

    // Fractions that binary doubles cannot hold exactly still give their
    // microseconds.
    for (long usec : {1L, 300000L, 999999L}) {
        os.ru_utime = {2, usec};
        zo_ruunix2zor(&os, &ru);
        zo_ruzor2unix(&ru, &back);
        EXPECT_EQ(back.ru_utime.tv_sec, 2);
        EXPECT_EQ(back.ru_utime.tv_usec, usec);
    }

    cleanZorRusage(&ru);
    for (int i = 0; i < ZOR_RUSAGE_NVALUES; i++)
        EXPECT_EQ(values(ru)[i], -1.0);
    zo_ruzor2unix(&ru, &back);
    EXPECT_EQ(back.ru_utime.tv_sec, -1);
    EXPECT_EQ(back.ru_stime.tv_sec, -1);
    EXPECT_EQ(back.ru_maxrss, -1);
    EXPECT_EQ(back.ru_msgrcv, -1);
    EXPECT_EQ(back.ru_nivcsw, -1);

    EXPECT_EQ(cleanRusage(&back), &back);
    EXPECT_EQ(back.ru_utime.tv_usec, -1);
    EXPECT_EQ(back.ru_stime.tv_sec, -1);
    EXPECT_EQ(back.ru_inblock, -1);
}

TEST(ClassicUsage, TextFormAndItsParser)
{
    zorRusage ru;
    for (int i = 0; i < ZOR_RUSAGE_NVALUES; i++)
        values(ru)[i] = 1;
    std::string s = text(ru);
    std::string expect = " 1.000000 1.000000";
    for (int i = 0; i < 17; i++)
        expect += " 1";
    EXPECT_EQ(s, expect);

    zorRusage got;
    int consumed = 0;
    std::string line = s + " tail";
    EXPECT_EQ(str2zorRu(line.c_str(), &got, &consumed), 19);
    EXPECT_EQ(consumed, (int)s.size());
    for (int i = 0; i < ZOR_RUSAGE_NVALUES; i++)
        EXPECT_EQ(values(got)[i], 1.0);

    std::string eighteen = s.substr(0, s.size() - 2);
    EXPECT_EQ(str2zorRu(eighteen.c_str(), &got, &consumed), 18);
    EXPECT_EQ(consumed, (int)eighteen.size());

    values(ru)[0] = 12.3456789;
    values(ru)[2] = -1;
    values(ru)[3] = 2.5;
    EXPECT_EQ(text(ru).substr(0, 30), " 12.345679 1.000000 -1 2 1 1 1");
}

TEST(ClassicUsage, AccumulationKeepsMissingValuesOut)
{
    zorRusage acc, add;
    cleanZorRusage(&acc);
    cleanZorRusage(&add);
    acc.utime = 2.0;
    add.utime = 1.5;
    acc.stime = 4;
    add.maxrss = 4;
    acc.nswap = 0;
    add.nswap = 0;
    EXPECT_EQ(zorRusageAdd_(&acc, &add), &acc);
    EXPECT_EQ(acc.utime, 3.5);
    EXPECT_EQ(acc.stime, 4);
    EXPECT_EQ(acc.maxrss, 4);
    EXPECT_EQ(acc.nswap, 0);
    EXPECT_EQ(acc.exutime, -1);
}

// The usage block's text is printf's for every value a record can hold:
// counters that are integral go out as integers, and what is not (a
// fraction, a value beyond a long long, an infinity, a NaN) as "%1.0f"
// prints it, which stays the oracle here.
TEST(ClassicUsage, TextIsPrintfsForEveryValue)
{
    const char *format = " %1.6f %1.6f %1.0f %1.0f %1.0f %1.0f %1.0f %1.0f %1.0f %1.0f %1.0f %1.0f %1.0f %1.0f"
                         " %1.0f %1.0f %1.0f %1.0f %1.0f";
    const double edges[] = {
        0.0, -0.0, 1, -1, 0.5, -0.5, 1.5, 2.5, -2.5, 0.49999999999999994, 123456789012.75, 2147483647.5,
        4503599627370495.5, 9007199254740993.0, 9.1e18, 9.2e18, 9223372036854774784.0, 9223372036854775808.0,
        -9223372036854775808.0, -9223372036854777856.0, 1e19, 1e300, DBL_MAX, -DBL_MAX, DBL_MIN,
        4.9406564584124654e-324, -1e-300, INFINITY, -INFINITY, NAN, -NAN,
    };
    for (double v : edges) {
        zorRusage ru;
        for (int i = 0; i < ZOR_RUSAGE_NVALUES; i++)
            values(ru)[i] = v;
        char want[8192];
        int n = snprintf(want, sizeof(want), format, ru.utime, ru.stime, ru.maxrss, ru.ixrss, ru.ismrss,
                         ru.idrss, ru.isrss, ru.minflt, ru.majflt, ru.nswap, ru.inblock, ru.oublock, ru.ioch,
                         ru.msgsnd, ru.msgrcv, ru.nsignals, ru.nvcsw, ru.nivcsw, ru.exutime);
        ASSERT_LT(n, (int)sizeof(want));
        EXPECT_EQ(text(ru), want) << v;
        // Into a buffer too short for it, as snprintf writes.
        for (size_t size : {(size_t)0, (size_t)1, (size_t)7, (size_t)(n / 2), (size_t)n}) {
            char got[8192], oracle[8192];
            memset(got, 'x', sizeof(got));
            memset(oracle, 'x', sizeof(oracle));
            EXPECT_EQ(zorRu2Text_(got, size, &ru), n) << v << " " << size;
            snprintf(oracle, size, format, ru.utime, ru.stime, ru.maxrss, ru.ixrss, ru.ismrss, ru.idrss,
                     ru.isrss, ru.minflt, ru.majflt, ru.nswap, ru.inblock, ru.oublock, ru.ioch, ru.msgsnd,
                     ru.msgrcv, ru.nsignals, ru.nvcsw, ru.nivcsw, ru.exutime);
            EXPECT_EQ(memcmp(got, oracle, size + 1), 0) << v << " " << size;
        }
    }
}

} // namespace
