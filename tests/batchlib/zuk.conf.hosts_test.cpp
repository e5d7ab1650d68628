// The hosts file: the Host section into the working host table and the
// result record, the default host and its limits, load thresholds and the
// AFFINITY column.
#include <gtest/gtest.h>
#include <regex.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "lib.conf.h"
#include "lib.table.h"
#include "test_support.h"
#include "zo.h"
#include "zuk.conf.h"
#include "zuk.h"
#include "zuk.xdruser.h"

using testsupport::LogCapture;
using testsupport::TempDir;

namespace {

// The order is a contract: the tests address the indices by position, with 1 for r1m, 3 for ut, 7
// for it and 10 for mem. The constructor below also splits the array at position 7. A name
// inserted in the middle would shift those numbers without a compile error.
const char *const indexNames[] = {"r15s", "r1m", "r15m", "ut", "pg", "io", "ls", "it", "tmp", "swp", "mem"};
constexpr int N_INDX = 11;

// The built-in load indices; it, tmp, swp and mem decrease with load.
struct LoadInfo {
    // Both members start zeroed, so a field the constructor leaves alone reads as 0 or null. The
    // constructor stores the address of res in info.resTable, so a copied LoadInfo would still
    // point at the table of the object it came from. The tests keep it as a local and pass
    // &li.info.
    struct resItem res[N_INDX] = {};
    struct zoInfo info = {};
    LoadInfo()
    {
        for (int i = 0; i < N_INDX; i++) {
            snprintf(res[i].name, sizeof(res[i].name), "%s", indexNames[i]);
            res[i].valueType = ZO_RES_NUMERIC;
            res[i].flags = RESF_DYNAMIC | RESF_BUILTIN;
            // Positions 7 to 10 (it, tmp, swp, mem) become decreasing, 0 to 6 increasing. This
            // choice settles which order of loadSched and loadStop counts as swapped and which
            // sign the "no threshold" value carries, as the LoadThresholds cases show.
            res[i].orderType = i >= 7 ? ZO_ORDER_DECR : ZO_ORDER_INCR;
        }
        info.nRes = N_INDX;
        info.resTable = res;
        info.numIndx = N_INDX;
    }
};

// What one read leaves behind. The log and the error number are copies, while conf is the plain
// pointer the library returned; this struct has no destructor and does not release it.
struct HostRead {
    std::string log;
    int err = 0;
    struct HostConf *conf = nullptr;
};

// Takes a zuk.hosts text through the whole path: write it to the test's directory, parse it, run
// zuk_readhost with the log captured, then drop the parsed document. Callers use conf after the
// document is gone. With the default options of 0 and no cluster, the host names are not compared
// with a cluster passed in.
HostRead readHosts(const TempDir &dir, const std::string &text, struct zoInfo *info, int options = 0,
                   struct clusterConf *cluster = nullptr)
{
    HostRead r;
    std::string file = dir.write("zuk.hosts", text);
    struct condConf *doc = zo_getconf(file.c_str());
    // An EXPECT is used because the ASSERT macros return void and cannot stand in a function that
    // returns a value. A null document would therefore still go on to zuk_readhost.
    EXPECT_NE(doc, nullptr);
    testsupport::spendLogRepeats();
    LogCapture log;
    r.conf = zuk_readhost(doc, info, options, cluster);
    // The error number is copied directly after the read, before log.text() and zo_freeconf get a
    // chance to change it.
    r.err = zukerrno;
    r.log = log.text();
    zo_freeconf(doc);
    return r;
}

bool has(const std::string &log, const std::string &text)
{
    return log.find(text) != std::string::npos;
}

// Finds a record by exact, case-sensitive name, in contrast to the library's own lookups, which
// ignore case. That lets a test tell N7 from n7. A null conf ends the loop at once and gives
// nullptr, and the pointer returned points into conf, so it is good only as long as conf is.
const struct batchHostInfo *host(const struct HostConf *conf, const char *name)
{
    for (int i = 0; conf != nullptr && i < conf->numHosts; i++)
        if (strcmp(conf->hosts[i].host, name) == 0)
            return &conf->hosts[i];
    return nullptr;
}

// Clears the host data and the kept default host from a destructor, so it also happens when an
// ASSERT leaves the test early. Tests declare it after TempDir and before LoadInfo; since locals
// are destroyed in reverse, it runs while the directory still exists.
struct Cleanup {
    ~Cleanup()
    {
        handleHostMem();
        assignHostDefaultValue(NULL, 1);
    }
};

}  // namespace

TEST(HostsFile, NoHostSectionStillGivesTheRecord)
{
    TempDir dir;
    Cleanup c;
    LoadInfo li;
    // "Hosts" is not the section name "Host", so the section is passed over and the file counts as
    // having none. That is a warning with an empty record, not a failure.
    HostRead r = readHosts(dir, "Begin Hosts\nHOST_NAME\nhostA\nEnd Hosts\n", &li.info);
    ASSERT_NE(r.conf, nullptr);
    EXPECT_EQ(r.conf->numHosts, 0);
    EXPECT_EQ(r.err, ZUKE_CONF_WARNING);
    EXPECT_TRUE(has(r.log, "Invalid section name <Hosts>; ignoring section")) << r.log;
    EXPECT_TRUE(has(r.log, "zuk_readhost: Host section missing or invalid.")) << r.log;
    // A missing document is the harder case: no record comes back and the error is
    // ZUKE_CONF_FATAL, while a missing section above gave a record and ZUKE_CONF_WARNING.
    EXPECT_EQ(zuk_readhost(NULL, &li.info, 0, NULL), nullptr);
    EXPECT_EQ(zukerrno, ZUKE_CONF_FATAL);
}

// A section of many names: each repeat is refused once, wherever the
// first one stood, and every first one keeps its record.
TEST(HostsFile, RepeatedNamesRefusedAmongMany)
{
    TempDir dir;
    Cleanup c;
    LoadInfo li;
    std::string text = "Begin Host\nHOST_NAME MXJ\n";
    // The limits run from 1 to 7, so the 9 on the repeated lines further down would show up if a
    // repeat overwrote the first record. For n150 the value is 150 % 7 + 1 = 4.
    for (int i = 0; i < 300; i++)
        text += "n" + std::to_string(i) + " " + std::to_string(i % 7 + 1) + "\n";
    // n0 is repeated twice on purpose: four extra lines must give four refusals, which shows that
    // a name already refused once is refused again.
    for (const char *again : {"n0 9", "n150 9", "n299 9", "n0 9"})
        text += std::string(again) + "\n";
    text += "N7 3\nEnd Host\n";
    HostRead r = readHosts(dir, text, &li.info);
    ASSERT_NE(r.conf, nullptr) << r.log;
    EXPECT_EQ(r.conf->numHosts, 300) << r.log;
    size_t refused = 0;
    // The at++ steps past the start of the match just counted. Without it find would return the
    // same position for ever.
    for (size_t at = 0; (at = r.log.find("multiply specified", at)) != std::string::npos; at++)
        refused++;
    EXPECT_EQ(refused, 4u) << r.log;
    for (const char *name : {"n0", "n150", "n299"})
        EXPECT_TRUE(has(r.log, std::string("Host name <") + name + "> multiply specified; ignoring line")) << name;
    EXPECT_EQ(host(r.conf, "n150")->maxJobs, 150 % 7 + 1);
    // Names are told apart as written: N7 is no repeat, and it replaces the
    // record of n7, which the host table matches in any case.
    EXPECT_FALSE(has(r.log, "<N7> multiply specified")) << r.log;
    ASSERT_NE(host(r.conf, "N7"), nullptr) << r.log;
    EXPECT_EQ(host(r.conf, "N7")->maxJobs, 3);
}

TEST(HostsFile, HostLinesDefaultHostAndPatterns)
{
    TempDir dir;
    Cleanup c;
    LoadInfo li;
    HostRead r = readHosts(dir,
                           "Begin Host\n"
                           "HOST_NAME MXJ JL/U RUN_WINDOW DISPATCH_WINDOW CHKPNT MIG EXIT_RATE r1m\n"
                           "default   10  2    -          -               -      -   -         -\n"
                           "hostB     !   -    8:00-18:00 20:00-22:00     C      5   1.5       2/1\n"
                           "hostC     -1  -    -          -               x      35791394 0    -\n"
                           "hostA[1-3] 2147483647 -  -    -               -      -   -         -\n"
                           "hostB     4   -    -          -               -      -   -         -\n"
                           "default   11  -    -          -               -      -   -         -\n"
                           "End Host\n"
                           "Begin host\n"
                           "HOST_NAME MXJ JL/U\n"
                           "default   3   7\n"
                           "hostC     6   -\n"
                           "End host\n",
                           &li.info);
    ASSERT_NE(r.conf, nullptr) << r.log;
    // default, hostB, hostC, hostA1: the later pattern names get no record.
    EXPECT_EQ(r.conf->numHosts, 4) << r.log;
    const struct batchHostInfo *b = host(r.conf, "hostB");
    ASSERT_NE(b, nullptr);
    // "!" in the MXJ column is stored as -1. The later line "hostB 4" in the same section is
    // refused as a repeat, so the -1 stays.
    EXPECT_EQ(b->maxJobs, -1);
    EXPECT_EQ(b->chkpnt, BHOST_CHKPNT_C);
    EXPECT_EQ(b->mig, 5);
    EXPECT_FLOAT_EQ(b->exitRate, 1.5f);
    int line = 4;
    // The expected text is made by the same parser the reader uses, so the test does not depend on
    // the stored form of a window. It is built from 20:00-22:00, the DISPATCH_WINDOW column; the
    // 8:00-18:00 of RUN_WINDOW does not end up in windows. The result is heap memory, freed below.
    char *expected = parsewindow("20:00-22:00", "f", &line, "Host");
    ASSERT_NE(expected, nullptr);
    EXPECT_STREQ(b->windows, expected);
    free(expected);
    ASSERT_EQ(b->nIdx, N_INDX);
    // The line says 2/1, but r1m grows with load and its stop value may not lie below its sched
    // value. The two are swapped, giving 1 and 2.
    EXPECT_FLOAT_EQ(b->loadSched[1], 1.0f);
    EXPECT_FLOAT_EQ(b->loadStop[1], 2.0f);
    // The header has no column for it, so the threshold holds the "none" value. For a decreasing
    // index that is the negative bound, while an increasing index has +2147483648.
    EXPECT_FLOAT_EQ(b->loadSched[7], -2147483648.0f);
    EXPECT_TRUE(has(r.log, "Host name <hostB> multiply specified; ignoring line")) << r.log;

    const struct batchHostInfo *cc = host(r.conf, "hostC");
    ASSERT_NE(cc, nullptr);
    // Within one section a second line for a host is refused, but across sections it wins: hostC
    // ends with the 6 of the second section.
    EXPECT_EQ(cc->maxJobs, 6);  // the later section replaces the record
    EXPECT_TRUE(has(r.log, "Invalid value <-1> for key <MXJ>; ignored.")) << r.log;
    EXPECT_TRUE(has(r.log, "Invalid value <x> for key <CHKPNT>")) << r.log;
    EXPECT_TRUE(has(r.log, "Invalid value <35791394> for key <MIG>; no MIG threshold is assumed")) << r.log;
    EXPECT_TRUE(has(r.log, "Invalid value <0> for key <EXIT_RATE>; no job exit rate threshold is assumed"))
        << r.log;

    const struct batchHostInfo *a1 = host(r.conf, "hostA1");
    ASSERT_NE(a1, nullptr);
    // 2147483647 is the value that reads as no limit, so the pattern line stores ZUK_NO_LIMIT and
    // not a real job count.
    EXPECT_EQ(a1->maxJobs, ZUK_NO_LIMIT);
    EXPECT_EQ(host(r.conf, "hostA2"), nullptr);
    ASSERT_NE(host(r.conf, "default"), nullptr);

    // The first section's default line holds; the later one only sets the
    // default-host limits.
    struct batchHostInfo def;
    initHostInfo(&def);
    // Two values of the default host come from different sections. The record copied into def
    // holds MXJ 10 from the first default line, not 11 or 3. The per-user limit was 2 after the
    // first section and is 7 after the second, and getUJLfromDefHost returns that 7.
    ASSERT_EQ(assignHostDefaultValue(&def, 0), 0);
    EXPECT_EQ(def.maxJobs, 10);
    freeHostInfo(&def);
    EXPECT_EQ(getUJLfromDefHost(), 7);
    EXPECT_TRUE(has(r.log, "Host name <default> multiply specified; ignoring line")) << r.log;

    // Lookups under equalHost_: any case, a short name matches its domain forms.
    EXPECT_EQ(isHostName("HOSTB"), 1);
    EXPECT_EQ(isHostName("hostb.example.org"), 1);
    EXPECT_EQ(isHostName("hostA2"), 0);
    EXPECT_EQ(getHostData(NULL), nullptr);
    // chkFirstHost cuts the "!" off in place, so the words must be writable arrays, not string
    // literals. The second argument is in and out: it drops to 0 when the word is a known host, as
    // for hostB, and stays 1 for hgroup1, which is not in the host table and could still be a
    // group.
    char word[] = "hostB!";
    int maybeGroup = 1;
    EXPECT_EQ(chkFirstHost(word, &maybeGroup), 1);
    EXPECT_STREQ(word, "hostB");
    EXPECT_EQ(maybeGroup, 0);
    char group[] = "hgroup1!";
    maybeGroup = 1;
    EXPECT_EQ(chkFirstHost(group, &maybeGroup), 1);
    EXPECT_EQ(maybeGroup, 1);
}

TEST(HostsFile, NameOfNoServerHostIsTold)
{
    // No hosts are read here, so the lookup finds no entry. Besides returning 0 it must write a
    // message naming the host that was asked for.
    LogCapture log;
    EXPECT_EQ(isHostName("noSuchHost9"), 0);
    EXPECT_NE(log.text().find("isHostName: <noSuchHost9> is not a zukelto server host name"), std::string::npos);
}

TEST(HostsFile, DefaultHostLimitsOfOneSection)
{
    TempDir dir;
    Cleanup c;
    LoadInfo li;
    HostRead r = readHosts(dir, "Begin Host\nHOST_NAME MXJ JL/U\ndefault 10 2\nEnd Host\n", &li.info);
    ASSERT_NE(r.conf, nullptr);
    EXPECT_EQ(getUJLfromDefHost(), 2);
    EXPECT_EQ(defHostIsSet(), 1);
    // The second file has no default line, and the limit of 2 from the first read must not live
    // on. getUJLfromDefHost falls back to -1, and assignHostDefaultValue returns -1 because it has
    // no default record to hand out.
    r = readHosts(dir, "Begin Host\nHOST_NAME MXJ\nhostA 1\nEnd Host\n", &li.info);
    EXPECT_EQ(getUJLfromDefHost(), -1);
    EXPECT_EQ(assignHostDefaultValue(NULL, 0), -1);
}

TEST(HostsFile, SectionRefusalsAndPrematureEnd)
{
    TempDir dir;
    Cleanup c;
    LoadInfo li;
    // The first three sections fail as a whole and yield no hosts. In the last one a line has
    // three values under two columns and End Host is absent; one record still results, so lines
    // read before the file breaks off are kept. All four end as warnings with a non-null record.
    struct {
        const char *text;
        const char *message;
        int hosts;
    } const cases[] = {
        {"Begin Host\nEnd Host\n", "Empty host section", 0},
        {"Begin Host\nMXJ=1\nEnd Host\n", "Horizontal host section not implemented yet", 0},
        {"Begin Host\nMXJ JL/U\nEnd Host\n", "Hostname required for Host section; ignoring section", 0},
        {"Begin Host\nHOST_NAME MXJ\nhostA 1 2\nhostB 1\n", "premature EOF", 1},
    };
    for (const auto &k : cases) {
        HostRead r = readHosts(dir, k.text, &li.info);
        ASSERT_NE(r.conf, nullptr) << k.text;
        EXPECT_TRUE(has(r.log, k.message)) << k.text << r.log;
        EXPECT_EQ(r.conf->numHosts, k.hosts) << k.text;
        EXPECT_EQ(r.err, ZUKE_CONF_WARNING) << k.text;
    }
}

TEST(LoadThresholds, SchedAndStopValues)
{
    LoadInfo li;
    // The index column picks the rule. An increasing index wants stop at or above sched, a
    // decreasing one the reverse, so "2/1" for r1m becomes 1 and 2 while "10/20" for mem becomes
    // 20 and 10. For ut, values above 1 are read as percentages: 50/90 turns into 0.5 and 0.9. An
    // empty half means "none": "/3" starts as none and 3, and is then swapped to 3 and none. "3e9"
    // is too large for r15s but fits mem, whose bound is wider.
    struct {
        int index;
        const char *value;
        float sched, stop;
        const char *message;
    } const cases[] = {
        {3, "0.5/0.9", 0.5f, 0.9f, nullptr},
        {3, "50/90", 0.5f, 0.9f, "loadStop <90.00> is greater than 1; assuming < 90.0%>"},
        {1, "2/1", 1.0f, 2.0f, "For load index <r1m>, loadStop <1.00> is lower than loadSched <2.00>; swapped"},
        {1, "/3", 3.0f, 2147483648.0f, "swapped"},
        {10, "10/20", 20.0f, 10.0f, "loadStop <20.00> is higher than loadSched <10.00>; swapped"},
        {0, "3e9", 2147483648.0f, 2147483648.0f, "Value <3e9> of loadSched <r15s> is not a float number"},
        {10, "3e9", 3e9f, -9223372036854775808.0f, nullptr},
        {7, "x", -2147483648.0f, -2147483648.0f, "ignored"},
        {7, "-1", -1.0f, -2147483648.0f, "Value <-1> of loadSched <it> is not a positive number"},
        {1, "/", 2147483648.0f, 2147483648.0f, nullptr},
    };
    for (const auto &k : cases) {
        struct keymap keys[N_INDX + 1];
        // The other columns carry no value and position -1, which is how an absent column looks.
        // The extra entry with a null name ends the list, hence N_INDX + 1 elements.
        for (int i = 0; i < N_INDX; i++)
            keys[i] = {indexNames[i], NULL, -1};
        keys[N_INDX] = {NULL, NULL, -1};
        // The value is a heap copy that belongs to the test, which frees it once getThresh has
        // returned and the log text has been taken.
        keys[k.index].value = strdup(k.value);
        keys[k.index].position = 0;
        // These arrays start uninitialised on purpose. getThresh has to fill the entries of the
        // absent columns too, because threshValue below looks at the whole arrays.
        float sched[N_INDX], stop[N_INDX];
        int line = 3;
        testsupport::spendLogRepeats();
        LogCapture log;
        // Cleared for each case, since the check further down wants it to be still 0 when the
        // value was accepted in silence.
        zukerrno = 0;
        getThresh(&li.info, keys, sched, stop, "f", &line, " in section Host ending");
        std::string text = log.text();
        free(keys[k.index].value);
        EXPECT_FLOAT_EQ(sched[k.index], k.sched) << k.value;
        EXPECT_FLOAT_EQ(stop[k.index], k.stop) << k.value;
        if (k.message != nullptr) {
            EXPECT_TRUE(has(text, k.message)) << k.value << text;
            EXPECT_EQ(zukerrno, ZUKE_CONF_WARNING) << k.value;
        } else if (strcmp(k.value, "50/90") != 0) {
            EXPECT_EQ(zukerrno, 0) << k.value << text;
        }
        // The "none" value depends on the index: +2147483648 for 0 to 6, -2147483648 for it, and
        // -9223372036854775808 for tmp, swp and mem. These are powers of two that a float holds
        // exactly, so comparing with != is sound. threshValue should report 1 as soon as one half
        // differs: "3e9" for mem gives 1, while "/" for r1m leaves both halves at none and gives
        // 0.
        float none = k.index >= 7 ? -(k.index >= 8 ? 9223372036854775808.0f : 2147483648.0f) : 2147483648.0f;
        EXPECT_EQ(threshValue(&li.info, sched, stop), k.sched != none || k.stop != none ? 1 : 0) << k.value;
    }
}

TEST(Affinity, ColumnValues)
{
    // The stored text is a normal form: Y in either case becomes "all", N becomes an empty string,
    // and the blank after a comma is dropped. A blank in place of a comma, a falling range, an
    // empty item or a number above 65535 is refused. A refusal also stores an empty string, not
    // null, so the caller tells it from N by the message and by zoerrno.
    struct {
        const char *column;
        const char *stored;
        const char *message;
    } const cases[] = {
        {"Y", "all", nullptr},
        {"y", "all", nullptr},
        {"N", "", nullptr},
        {"CPU_LIST=\"0-3,8\"", "0-3,8", nullptr},
        {"CPU_LIST=\"0-3, 8\"", "0-3,8", nullptr},
        {"CPU_LIST=\"0-3 8\"", "", "CPU_LIST format is incorrect in AFFINITY column"},
        {"CPU_LIST=\"70000\"",
         "",
         "File f section Host at line 4: error in AFFINITY column <CPU_LIST=\"70000\">. The CPU list must be between 0 "
         "and 65535. Ignored."},
        {"CPU_LIST=\"3-1\"", "", "CPU_LIST format is incorrect"},
        {"CPU_LIST=\",1\"", "", "CPU_LIST format is incorrect"},
        {"CPU_LIST=\"1,,2\"", "", "CPU_LIST format is incorrect"},
        {"CPU_LIST=\"1--2\"", "", "CPU_LIST format is incorrect"},
        {"Y N", "", "Multiple specifiers are not valid for AFFINITY"},
        {"yes", "", "Incorrect keyword <yes> for AFFINITY"},
    };
    for (const auto &k : cases) {
        int line = 4;
        testsupport::spendLogRepeats();
        LogCapture log;
        // This parser reports through zoerrno, not the zukerrno used by the section readers, so
        // that is the variable to clear and check.
        zoerrno = 0;
        char *stored = validateAffinityColumn(k.column, "f", &line, "Host");
        std::string text = log.text();
        ASSERT_NE(stored, nullptr);
        EXPECT_STREQ(stored, k.stored) << k.column;
        free(stored);
        if (k.message != nullptr) {
            EXPECT_TRUE(has(text, k.message)) << k.column << text;
            EXPECT_EQ(zoerrno, ZOE_CONF_SYNTAX);
        } else {
            EXPECT_EQ(zoerrno, 0) << k.column << text;
        }
    }
    int count = 0;
    unsigned short *ids = nullptr;
    // The range 0-2 opens to 0, 1, 2 and the single 2 is appended, so the ids are 0, 1, 2, 2.
    // Duplicates are kept and the count is 4. The array is heap memory that the caller frees.
    ASSERT_EQ(validateCpulist("0-2,2", &count, &ids), 0);
    ASSERT_EQ(count, 4);
    EXPECT_EQ(ids[0], 0);
    EXPECT_EQ(ids[2], 2);
    EXPECT_EQ(ids[3], 2);
    free(ids);
    // At this point ids still holds the address freed above. The check that it is null afterwards
    // shows that the call resets the pointer on failure, so a caller has nothing to free.
    EXPECT_EQ(validateCpulist("0-70000", &count, &ids), -2);
    EXPECT_EQ(ids, nullptr);
    EXPECT_EQ(validateAffinityColumn(NULL, "f", NULL, "Host"), nullptr);
}

namespace {

// The daemon's regular-expression hooks over POSIX extended expressions.
int posixMatch(const char *expr, const char *host)
{
    regex_t re;
    if (regcomp(&re, expr, REG_EXTENDED | REG_NOSUB) != 0)
        return -1;
    // REG_NOSUB asks for no match positions, which is why the match array is null with size 0.
    int rc = regexec(&re, host, 0, NULL, 0) == 0 ? 1 : 0;
    regfree(&re);
    return rc;
}

}  // namespace

TEST(NegativeHostLists, ExclusionsAgainstTheHostTable)
{
    TempDir dir;
    Cleanup c;
    LoadInfo li;
    HostRead r = readHosts(dir,
                           "Begin Host\nHOST_NAME MXJ\nhostA 1\nhostB 1\nhostC 1\nnode1 1\nnode2 1\nnode3 1\n"
                           "node4 1\nEnd Host\n",
                           &li.info);
    ASSERT_NE(r.conf, nullptr);
    // The exclusions are worked out against the global host table, so its size is checked first:
    // the expected lists below make sense only with these seven hosts.
    ASSERT_EQ(numofhosts, 7);
    // A result of zero or more is the number of hosts taken out: "all" less five names gives 5 and
    // leaves hostB and hostC. An unknown exclusion such as ~hostZ counts 0. A list with nothing
    // left to include, as "~hostA" or "all ~all", gives -3, and a malformed word, as a bare "~" or
    // the preference "+x", gives -2. Preference marks like "+2" and "!" stay on the words that
    // survive.
    struct {
        const char *list;
        int mode;
        int result;
        const char *out;
    } const cases[] = {
        {"all ~hostA ~node1 ~node2 ~node3 ~node4", 0, 5, "hostB hostC"},
        {"hostA hostB hostC ~hostA", 0, 1, "hostB hostC"},
        {"hostA hostB ~hostZ", 0, 0, "hostA hostB"},
        {"~hostA", 0, -3, nullptr},
        {"all ~", 0, -2, nullptr},
        {"all ~all", 0, -3, nullptr},
        {"hostA+x", 1, -2, nullptr},
        {"hostA+2 hostB ~hostB", 1, 1, "hostA+2"},
        {"hostA+ hostC ~hostC", 1, 1, "hostA+"},
        {"hostA! hostB ~hostA", 0, 1, "hostB"},
        {".hostA! hostB ~hostB", 0, 1, ".hostA!"},
    };
    for (const auto &k : cases) {
        // The marker is not null, so the null expected for a failing list can come from the call
        // alone. The free(out) below relies on the call having replaced the marker, as a literal
        // must not be freed.
        char *out = (char *)"unset";
        char *work = strdup(k.list);
        zukerrno = 0;
        testsupport::spendLogRepeats();
        LogCapture log;
        int rc = resolveBatchNegHosts(k.list, &out, k.mode, &work);
        std::string text = log.text();
        EXPECT_EQ(rc, k.result) << k.list << text;
        if (k.out == nullptr) {
            EXPECT_EQ(out, nullptr) << k.list;
        } else {
            EXPECT_STREQ(out, k.out) << k.list;
        }
        free(out);
        free(work);
    }
    // An exclusion that is neither host nor group leaves the caller's list.
    char *out = nullptr;
    char *work = strdup("all ~nohost");
    testsupport::spendLogRepeats();
    LogCapture log;
    zukerrno = 0;
    EXPECT_EQ(resolveBatchNegHosts("all ~nohost", &out, 0, &work), 0);
    std::string text = log.text();
    EXPECT_STREQ(out, "all");
    // Two lists change here. out gets the resolved text "all", and the caller's own copy loses the
    // ignored word but keeps the blank that stood before it.
    EXPECT_STREQ(work, "all ");
    EXPECT_EQ(zukerrno, ZUKE_CONF_WARNING);
    EXPECT_TRUE(has(text, "resolveBatchNegHosts(): host/group name \"~nohost\" is ignored.")) << text;
    free(out);
    free(work);
    // The list the group reader passes is its working list itself.
    work = strdup("hostA hostB ~nohost");
    // Input and working copy are the same buffer in this call. The result has to be right even
    // though the list being read is also the one being edited, and work may be used afterwards
    // only through the pointer the call leaves in it.
    EXPECT_EQ(resolveBatchNegHosts(work, &out, 0, &work), 0);
    EXPECT_STREQ(out, "hostA hostB");
    EXPECT_STREQ(work, "hostA hostB ");
    free(out);
    free(work);

    // Patterns need both hooks; without them only plain exclusions apply.
    out = nullptr;
    // With no hooks set, ~node* does nothing and only ~hostA counts, so the result is 1 and the
    // node hosts stay. Once the hooks are in place the same pattern takes out four hosts. Passing
    // NULL for the working copy is allowed.
    EXPECT_EQ(resolveBatchNegHosts("all ~node* ~hostA", &out, 0, NULL), 1);
    EXPECT_STREQ(out, "hostB hostC node1 node2 node3 node4");
    free(out);
    // The compiled form is a heap copy of the expression text, and posixMatch receives that text
    // as its first argument. Lambdas without captures convert to the plain function pointers the
    // setters take.
    setRegCompFunc([](const char *expr) { return strdup(expr); });
    setRegExecFunc(posixMatch);
    out = nullptr;
    EXPECT_EQ(resolveBatchNegHosts("all ~node*", &out, 0, NULL), 4);
    EXPECT_STREQ(out, "hostA hostB hostC");
    free(out);
    // The hooks are process-wide settings. Left in place, they would switch on pattern matching in
    // tests that count on its absence.
    setRegCompFunc(NULL);
    setRegExecFunc(NULL);
}

namespace {

// The cluster as the cluster file gives it: localhost, a static server.
struct LocalCluster {
    // Member initialisers run before the constructor body, so the old cConf is stored before the
    // body replaces it.
    struct clusterConf *saved = cConf;
    struct clusterInfo info = {};
    struct hostInfo host = {};
    struct clusterConf conf = {};
    LocalCluster()
    {
        snprintf(host.hostName, sizeof(host.hostName), "localhost");
        host.isServer = 1;
        // conf points at the object's own members and cConf at conf. The object must therefore
        // keep its address, and cConf is valid only until the destructor puts the saved pointer
        // back.
        conf.clinfo = &info;
        conf.numHosts = 1;
        conf.hosts = &host;
        cConf = &conf;
    }
    ~LocalCluster() { cConf = saved; }
};

}  // namespace

TEST(QueueLists, HostsWordsAndPreferences)
{
    TempDir dir;
    Cleanup c;
    LoadInfo li;
    HostRead r = readHosts(dir,
                           "Begin Host\nHOST_NAME MXJ\nlocalhost 1\nEnd Host\n"
                           "Begin HostGroup\nGROUP_NAME GROUP_MEMBER\nhg1 (localhost)\nhg2 (localhost)\nEnd HostGroup\n",
                           &li.info);
    ASSERT_NE(r.conf, nullptr);
    ASSERT_EQ(r.conf->numHgroups, 2) << r.log;
    // Set up after the read, so the Host and HostGroup sections are taken without a cluster and
    // the list checks below run with one that knows localhost.
    LocalCluster lc;
    // Accepted words come back with a blank after each, so "hg1+1 hg2" returns as "hg1+1 hg2 ".
    // "none" stands alone, without the blank, and pushes out the words beside it. A repeated or
    // unknown word is dropped with a message while the rest of the list survives. When nothing is
    // left, the result is null and not an empty string.
    struct {
        const char *list;
        const char *result;
        const char *message;
    } const cases[] = {
        {"hg1+1 hg2", "hg1+1 hg2 ", nullptr},
        {"localhost+2", "localhost+2 ", nullptr},
        {"none hg1", "none", "host names <hg1 > should not be specified together with \"none\", ignored"},
        {"none", "none", nullptr},
        {"hg1++1", nullptr, "Host <hg1++1> is specified with bad host preference expression; ignored"},
        {"hg1++12", "hg1++12 ", nullptr},
        {"hg1 hg1", "hg1 ", "putIntoList: hg1 is repeatedly specified in queue's HOSTS list; ignoring"},
        {"nosuch hg2", "hg2 ", "Unknown host, host group or host partition <nosuch>; ignored"},
        {"others", nullptr, nullptr},
    };
    for (const auto &k : cases) {
        int line = 7;
        testsupport::spendLogRepeats();
        LogCapture log;
        char *out = parseGroups(k.list, "f", &line, " in section Queue ending", HOST_GRP, 0, NULL);
        std::string text = log.text();
        if (k.result == nullptr) {
            EXPECT_EQ(out, nullptr) << k.list;
        } else {
            EXPECT_STREQ(out, k.result) << k.list << text;
        }
        if (k.message != nullptr) {
            EXPECT_TRUE(has(text, k.message)) << k.list << text;
        }
        free(out);
    }
    // Words taken out leave the caller's copy as written.
    char *saved = strdup("nosuch hg2");
    int line = 7;
    char *out = parseGroups("nosuch hg2", "f", &line, "", HOST_GRP, 0, &saved);
    EXPECT_STREQ(saved, "hg2 ");
    free(saved);
    free(out);

    // User lists keep unknown users; an included half that keeps nothing
    // gives no list.
    line = 3;
    out = parseUConfig("~u1 u2", "f", &line, 0);
    EXPECT_STREQ(out, " ~u1");
    free(out);
    out = parseUConfig("u1 g1 ~u2", "f", &line, 0);
    ASSERT_NE(out, nullptr);
    EXPECT_TRUE(has(out, "u1") && has(out, " ~u2")) << out;
    free(out);
    int flag = 0, mask = 0;
    // The expected masks show how the words add up: "Session" by itself gives 4 and both words
    // give 6, so limits accounts for the other 2. Words match in any case, flag is 1 when limits
    // is present and -1 when it is not, and the same word twice is an error.
    EXPECT_EQ(parseUsePamCreds("limits session", &flag, &mask), 0);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(mask, 6);
    EXPECT_EQ(parseUsePamCreds("Session", &flag, &mask), 0);
    EXPECT_EQ(flag, -1);
    EXPECT_EQ(mask, 4);
    EXPECT_EQ(parseUsePamCreds("limits limits", &flag, &mask), -1);
}

TEST(HostPartitions, AllHostsAndTheirShares)
{
    TempDir dir;
    Cleanup c;
    LoadInfo li;
    LocalCluster lc;
    // Six sections, one survivor. hp3 fails on its shares, which lack square brackets, and hp1 can
    // still take the hosts after it. hp1 names neither hosts nor shares and gets "all" and one
    // share for default. hp2 asks for hosts hp1 already has. The last three fail on their names: a
    // reserved word, a bracket and the name of a host.
    HostRead r = readHosts(dir,
                           "Begin Host\nHOST_NAME MXJ\nlocalhost 1\nEnd Host\n"
                           "Begin HostPartition\nHPART_NAME = hp3\nHOSTS = localhost\nUSER_SHARES = default,1\n"
                           "End HostPartition\n"
                           "Begin HostPartition\nHPART_NAME = hp1\nEnd HostPartition\n"
                           "Begin HostPartition\nHPART_NAME = hp2\nHOSTS = all\nEnd HostPartition\n"
                           "Begin HostPartition\nHPART_NAME = all\nEnd HostPartition\n"
                           "Begin HostPartition\nHPART_NAME = a[1]\nEnd HostPartition\n"
                           "Begin HostPartition\nHPART_NAME = localhost\nEnd HostPartition\n",
                           &li.info);
    ASSERT_NE(r.conf, nullptr);
    ASSERT_EQ(r.conf->numHparts, 1) << r.log;
    const struct hostPartInfoEnt &p = r.conf->hparts[0];
    EXPECT_STREQ(p.partName, "hp1");
    EXPECT_STREQ(p.hostList, "all");
    EXPECT_STREQ(p.hostsText, "all");
    ASSERT_EQ(p.numUsers, 1);
    EXPECT_STREQ(p.users[0].user, "default");
    EXPECT_EQ(p.users[0].hpInt1, 1);
    EXPECT_TRUE(has(r.log, "Hosts are repeatedly used; ignoring section")) << r.log;
    EXPECT_TRUE(has(r.log, "conflicts whith reserved word <all/default/others>")) << r.log;
    EXPECT_TRUE(has(r.log, "Invalid character <[> is used in partation name <a[1]>")) << r.log;
    EXPECT_TRUE(has(r.log, "Host partition name <localhost> conflicts with host name")) << r.log;
    EXPECT_TRUE(has(r.log, "<default,1> in USER_SHARES has missing or mismatched square brackets")) << r.log;
}

TEST(HostTemplates, SlotCountsAndTemplates)
{
    char typeA[] = "linux", typeB[] = "aix", modelA[] = "x86";
    // The names are writable arrays because the struct members are char pointers. zero and l4
    // share the name linux and differ in the slot count, which the steps below use to tell adding
    // from removing.
    struct predefinedPtile zero = {typeA, 0}, l4 = {typeA, 4}, a2 = {typeB, 2};
    // The second argument selects the operation: 4 clears, 1 adds, 16 removes and 2 hands out the
    // list. The third selects which list is meant, and both can be cleared in one call. The return
    // value is the number of entries now held, so adding an entry with 0 slots returns 0 because
    // it is not stored.
    handlePredefinedPtile(NULL, 4, 0x200 | 0x400);
    EXPECT_EQ(handlePredefinedPtile(&zero, 1, 0x200), 0);
    EXPECT_EQ(handlePredefinedPtile(&l4, 1, 0x200), 1);
    EXPECT_EQ(handlePredefinedPtile(&a2, 1, 0x200), 2);
    EXPECT_EQ(handlePredefinedPtile(&zero, 16, 0x200), 1);  // removed, aix moves up
    struct predefinedPtile *list = nullptr;
    // For operation 2 the first argument is really the address of a list pointer, cast to the
    // entry type. The call fills it with an array whose names are separate heap strings, so the
    // name is freed before the array. One entry came back, so one name is freed.
    ASSERT_EQ(handlePredefinedPtile((struct predefinedPtile *)&list, 2, 0x200), 1);
    EXPECT_STREQ(list[0].name, "aix");
    EXPECT_EQ(list[0].slots, 2);
    free(list[0].name);
    free(list);
    // Returns 1 although aix is still in the 0x200 list: the two lists are counted apart.
    EXPECT_EQ(handlePredefinedPtile(&a2, 1, 0x400), 1);
    handlePredefinedPtile(NULL, 4, 0x200 | 0x400);

    // Same style of interface as above with other numbers: 3 clears, 1 adds, 2 looks up and 5
    // counts. The store outlives the test, so it is emptied at the start and again at the end.
    predefinedThresholdTypeModel(NULL, 3, NULL, NULL);
    struct batchHostInfo h;
    initHostInfo(&h);
    h.maxJobs = 3;
    struct predefinedTemplate t1 = {typeA, &h};
    ASSERT_EQ(predefinedThresholdTypeModel(&t1, 1, NULL, NULL), 0);
    h.maxJobs = 5;
    struct predefinedTemplate t2 = {modelA, &h};
    ASSERT_EQ(predefinedThresholdTypeModel(&t2, 1, NULL, NULL), 0);
    // Past the 1154 entries the cluster allows, the newest is still found.
    for (int i = 0; i < 1200; i++)
        ASSERT_EQ(predefinedThresholdTypeModel(&t1, 1, NULL, NULL), 0);
    h.maxJobs = 9;
    ASSERT_EQ(predefinedThresholdTypeModel(&t2, 1, NULL, NULL), 0);
    // The count is 1 + 1 + 1200 + 1 = 1203. The x86 entry added last with 9 jobs sits at
    // zero-based position 1202, which is what the lookup returns.
    EXPECT_EQ(predefinedThresholdTypeModel(NULL, 5, NULL, NULL), 1203);
    struct batchHostInfo found;
    initHostInfo(&found);
    // The name goes in as null and is filled by the lookup, and the caller frees it. Type linux
    // and model x86 both have entries; the newest match wins, so the answer is the 9 of the last
    // x86 entry and not the earlier 5.
    struct predefinedTemplate q = {NULL, &found};
    EXPECT_EQ(predefinedThresholdTypeModel(&q, 2, "linux", "x86"), 1202);
    EXPECT_STREQ(q.name, "x86");
    EXPECT_EQ(found.maxJobs, 9);
    free(q.name);
    freeHostInfo(&found);
    freeHostInfo(&h);
    predefinedThresholdTypeModel(NULL, 3, NULL, NULL);
    EXPECT_EQ(predefinedThresholdTypeModel(NULL, 5, NULL, NULL), 0);
}

TEST(ComputeUnits, TypesAndMembers)
{
    // A "!" at the end of a word marks the default type and may appear once; a second mark or one
    // inside a word gives -5. Other codes cover a bad character, a repeated name, a name that is
    // too long and a null value. A refused value leaves no types at all, not the three of the
    // first case. A null in bad means the text is not compared.
    struct {
        const char *value;
        int result;
        int types;
        const char *bad;
    } const cases[] = {
        {"enclosure rack! cabinet", 0, 3, ""},
        {"enclosure! rack! cabinet", -5, 0, "rack!"},
        {"rack!x", -5, 0, "rack!x"},
        {"rack-1", -3, 0, "rack-1"},
        {"rack rack", -2, 0, "rack"},
        {"a23456789012345678901234567890123456789012345678901234567890", -4, 0, nullptr},
        {NULL, -28, 0, nullptr},
    };
    for (const auto &k : cases) {
        char bad[512] = "";
        EXPECT_EQ(checkCU_param_types(k.value, bad), k.result) << (k.value ? k.value : "NULL");
        EXPECT_EQ(getCUNumTypes(), k.types) << (k.value ? k.value : "NULL");
        if (k.bad != nullptr) {
            EXPECT_STREQ(bad, k.bad) << k.value;
        }
    }
    // Types are numbered from 1 in the order written, so rack, which carries the mark, is default
    // number 2 and cabinet is 3. Blanks around a type name are ignored. Unit names follow looser
    // rules than type names: "rack-1" is fine here but was refused as a type above.
    ASSERT_EQ(checkCU_param_types("enclosure rack! cabinet", NULL), 0);
    EXPECT_EQ(getCUTypeDefault(), 2);
    int index = 0;
    EXPECT_EQ(checkCU_type(" cabinet ", "f", 1, 0, &index), 1);
    EXPECT_EQ(index, 3);
    EXPECT_EQ(checkCU_type("shelf", "f", 1, 0, &index), 0);
    EXPECT_EQ(checkCU_name("rack-1", "f", 1, 0), 1);
    EXPECT_EQ(checkCU_name("a,b", "f", 1, 0), -9);

    initCU_info();
    struct groupInfoEnt enc1, enc2, rack1;
    for (struct groupInfoEnt *g : {&enc1, &enc2, &rack1})
        initGroupInfo(g);
    char e1[] = "enc1", e2[] = "enc2", r1[] = "rack1";
    enc1.group = e1;
    enc2.group = e2;
    rack1.group = r1;
    // A unit's level is its cuType: 1 is enclosure, the lowest, and 2 is rack. Level 1 may hold
    // hosts, and level 2 may hold units of level 1, which is why rack1 refuses hostB below.
    enc1.options = enc2.options = rack1.options = GRP_COMPUTE_UNIT;
    enc1.cuType = enc2.cuType = 1;
    rack1.cuType = 2;
    addCU_name(&enc1);
    addCU_name(&enc2);
    addCU_name(&rack1);
    EXPECT_EQ(checkCU_member(&enc1, "hostA", "f", 5, 0, 1), 1);
    testsupport::spendLogRepeats();
    LogCapture log;
    EXPECT_EQ(checkCU_member(&enc2, "hostA", "f", 6, 0, 1), 0);
    EXPECT_EQ(checkCU_member(&enc2, "all", "f", 7, 0, 1), 0);
    EXPECT_EQ(checkCU_member(&rack1, "hostB", "f", 8, 0, 1), 0);
    std::string text = log.text();
    EXPECT_TRUE(has(text, "checkCU_member: File f at line 6: <hostA> appears in more than one compute unit of type "
                          "<enclosure> in zuk.hosts. Ignored after first entry."))
        << text;
    EXPECT_TRUE(has(text, "The keyword \"all\" cannot be a member of a compute unit.")) << text;
    EXPECT_TRUE(has(text, "The compute unit cannot contain host or host group <hostB> as a member. This compute unit "
                          "can only contain <enclosure> type."))
        << text;
    EXPECT_EQ(zukerrno, ZUKE_CONF_WARNING);
    removeCU_aHost("hostA");
    EXPECT_EQ(checkCU_member(&enc2, "hostA", "f", 9, 0, 1), 1);
    resetCU_info();
    // resetCU_info drops the type list as well as the units, so the types must be declared again
    // before another ComputeUnit section can be read.
    EXPECT_EQ(getCUNumTypes(), 0);
}

TEST(HostsFile, HostGroupExclusionsResolveAgainstTheHosts)
{
    TempDir dir;
    Cleanup c;
    LoadInfo li;
    // hg1 keeps hostB and hostC. hg2 excludes without including a host, and hg3 takes away hg1,
    // which is exactly the two hosts it lists. Both end empty and are dropped, leaving one group.
    HostRead r = readHosts(dir,
                           "Begin Host\nHOST_NAME MXJ\nhostA 1\nhostB 1\nhostC 1\nEnd Host\n"
                           "Begin HostGroup\nGROUP_NAME GROUP_MEMBER\nhg1 (all ~hostA)\nhg2 (~hostA)\n"
                           "hg3 (hostB hostC ~hg1)\nEnd HostGroup\n",
                           &li.info);
    ASSERT_NE(r.conf, nullptr);
    ASSERT_EQ(r.conf->numHgroups, 1) << r.log;
    const struct groupInfoEnt &g = r.conf->hgroups[0];
    EXPECT_STREQ(g.group, "hg1");
    ASSERT_NE(g.memberList, nullptr);
    EXPECT_TRUE(has(g.memberList, "hostB") && has(g.memberList, "hostC") && !has(g.memberList, "hostA"))
        << g.memberList;
    // The text as written is kept beside the resolved members, so the exclusion can still be seen
    // after memberList has lost it.
    EXPECT_TRUE(has(g.origMemberList, "all ~hostA")) << g.origMemberList;
    EXPECT_TRUE(has(r.log, "No valid member in group <hg2>; ignoring line")) << r.log;
    EXPECT_TRUE(has(r.log, "No valid member in group <hg3>; ignoring line")) << r.log;
}

TEST(HostsFile, ChecksAgainstTheCluster)
{
    TempDir dir;
    Cleanup c;
    LoadInfo li;
    LocalCluster lc;
    // The first entry is a copy of lc.host and the cluster is then pointed at this array. Later
    // changes must go to hosts2, since lc.host is no longer what the reader sees.
    struct hostInfo hosts2[2] = {lc.host, {}};
    snprintf(hosts2[1].hostName, sizeof(hosts2[1].hostName), "srv2");
    hosts2[1].isServer = 1;
    lc.conf.hosts = hosts2;
    lc.conf.numHosts = 2;
    // srv2 is not named in the file but is a server of the cluster, so it gets a record from the
    // default line, with MXJ 4. The top-level domain .invalid is reserved and does not resolve,
    // which makes the last line fail on any machine. The document is kept for a second read, so
    // readHosts is not used here.
    std::string file = dir.write("zuk.hosts", "Begin Host\nHOST_NAME MXJ r1m\nlocalhost 2 1/3\ndefault 4 -\n"
                                              "nohost.invalid 1 -\nEnd Host\n");
    struct condConf *doc = zo_getconf(file.c_str());
    ASSERT_NE(doc, nullptr);
    testsupport::spendLogRepeats();
    LogCapture log;
    // Noted before the read, since the read may create the user configuration itself. The cleanup
    // at the end releases that configuration when it was absent before, and leaves an older one to
    // its owner.
    bool noUsers = uConf == NULL;  // an earlier read of the process may have made it
    struct HostConf *conf = zuk_readhost(doc, &li.info, 1, &lc.conf);
    std::string text = log.text();
    ASSERT_NE(conf, nullptr) << text;
    ASSERT_EQ(conf->numHosts, 2) << text;
    const struct batchHostInfo *l = host(conf, "localhost"), *s2 = host(conf, "srv2");
    ASSERT_NE(l, nullptr);
    ASSERT_NE(s2, nullptr);
    EXPECT_EQ(l->maxJobs, 2);  // the default line does not override it
    EXPECT_FLOAT_EQ(l->loadStop[1], 3.0f);
    EXPECT_EQ(s2->maxJobs, 4);
    EXPECT_TRUE(has(text, "Invalid host/type/model name <nohost.invalid>; ignoring line")) << text;
    if (noUsers) {
        EXPECT_TRUE(has(text, "zuk_readhost: default user will be used.")) << text;
    }

    // The same document is read again with localhost no longer a server. Its line is now refused,
    // and l and s2 from the first read are not used past this point.
    hosts2[0].isServer = 0;
    testsupport::spendLogRepeats();
    LogCapture log2;
    conf = zuk_readhost(doc, &li.info, 1, &lc.conf);
    text = log2.text();
    ASSERT_NE(conf, nullptr);
    EXPECT_EQ(host(conf, "localhost"), nullptr);
    EXPECT_TRUE(has(text, "Host <localhost> is not a server;ignoring")) << text;
    zo_freeconf(doc);
    if (noUsers)
        handleUserMem();
}

TEST(HostsFile, FastestHostBecomesTheEstimatedRuntimeSpec)
{
    TempDir dir;
    Cleanup c;
    LoadInfo li;
    HostRead r = readHosts(dir, "Begin Host\nHOST_NAME MXJ\nhostA 1\nhostB 1\nhostC 1\nEnd Host\n", &li.info);
    ASSERT_NE(r.conf, nullptr);
    ASSERT_EQ(r.conf->numHosts, 3);
    // The factors are set by hand because the file has no column for them here. hostB and hostC
    // tie at 2.0 and the earlier one is expected.
    r.conf->hosts[0].cpuFactor = 1.0f;
    r.conf->hosts[1].cpuFactor = 2.0f;
    r.conf->hosts[2].cpuFactor = 2.0f;
    struct parameterInfo param = {};
    struct ParamConf pc = {&param};
    struct ParamConf *saved = pConf;
    // pConf points at locals from here on, so it must be restored before the test ends. No ASSERT
    // stands in between, as its early return would skip the restore.
    pConf = &pc;
    needMaxHostSpec = 1;
    EXPECT_EQ(setMaxHostSpec(), 1);
    EXPECT_STREQ(param.HOSTSPEC_ESTIMATED_RUNTIME, "hostB");
    // The second call returns 0 and leaves the result alone: once the name has been set, there is
    // nothing further to do. The string is heap memory, freed here because param is a local.
    EXPECT_EQ(setMaxHostSpec(), 0);
    free(param.HOSTSPEC_ESTIMATED_RUNTIME);
    pConf = saved;
}

TEST(HostsFile, PatternsAndPartitionExclusions)
{
    TempDir dir;
    Cleanup c;
    LoadInfo li;
    LocalCluster lc;
    int savedClass = logclass;
    // The pattern line checked below is written at trace level, so the class is switched on for
    // this read. It is restored right after, ahead of the first ASSERT that could return.
    logclass |= LC_TRACE;
    HostRead r = readHosts(dir,
                           "Begin Host\nHOST_NAME MXJ\nlocalhost 1\nhostA[1-3] 2\nnode[1-2]x[3-4] 1\nEnd Host\n"
                           "Begin HostPartition\nHPART_NAME = hp1\nHOSTS = all ~hostA1\nEnd HostPartition\n",
                           &li.info);
    logclass = savedClass;
    ASSERT_NE(r.conf, nullptr);
    // A pattern with one bracket is logged as written. With two brackets the first is opened and
    // the last kept, so node[1-2]x[3-4] becomes node1x[3-4] and node2x[3-4].
    EXPECT_TRUE(has(r.log, "batch_hosts_pattern: hostA[1-3] node1x[3-4] node2x[3-4] .")) << r.log;
    ASSERT_EQ(r.conf->numHparts, 1) << r.log;
    // hostsText holds the list as written and hostList the resolved hosts, so the exclusion is
    // looked for in the first and its effect in the second.
    EXPECT_TRUE(has(r.conf->hparts[0].hostsText, "all ~hostA1")) << r.conf->hparts[0].hostsText;
    ASSERT_NE(r.conf->hparts[0].hostList, nullptr);
    EXPECT_TRUE(has(r.conf->hparts[0].hostList, "localhost")) << r.conf->hparts[0].hostList;
    EXPECT_FALSE(has(r.conf->hparts[0].hostList, "hostA1")) << r.conf->hparts[0].hostList;
}

namespace {

// Servers of the cluster by name, all static servers; resources optional.
struct ServerCluster {
    struct clusterConf *saved = cConf;
    struct clusterInfo info = {};
    std::vector<struct hostInfo> hosts;
    struct clusterConf conf = {};
    // Passes its names on to the vector constructor, which does the work. Two forms exist because
    // some tests list names in braces and others build hundreds in a loop.
    explicit ServerCluster(std::initializer_list<const char *> names)
        : ServerCluster(std::vector<std::string>(names.begin(), names.end()))
    {
    }
    explicit ServerCluster(const std::vector<std::string> &names)
    {
        for (const std::string &n : names) {
            struct hostInfo h = {};
            snprintf(h.hostName, sizeof(h.hostName), "%s", n.c_str());
            h.isServer = 1;
            h.cpuFactor = 1.5f;
            hosts.push_back(h);
        }
        conf.clinfo = &info;
        conf.numHosts = (int)hosts.size();
        // Taken after the last push_back, as a growing vector may move its elements. Tests may
        // change entries of hosts in place, but adding one later would leave conf.hosts and
        // numHosts out of date.
        conf.hosts = hosts.data();
        cConf = &conf;
    }
    ~ServerCluster() { cConf = saved; }
};

const struct groupInfoEnt *groupNamed(const struct HostConf *conf, const char *name)
{
    for (int i = 0; conf != nullptr && i < conf->numHgroups; i++)
        if (strcmp(conf->hgroups[i].group, name) == 0)
            return &conf->hgroups[i];
    return nullptr;
}

// The two markers keep a missing group apart from a group without a member list, so a failed
// comparison shows which of them happened.
std::string members(const struct HostConf *conf, const char *name)
{
    const struct groupInfoEnt *g = groupNamed(conf, name);
    return g == nullptr ? "<none>" : g->memberList == nullptr ? "<null>" : g->memberList;
}

// The words of a list, sorted: member lists keep no particular order.
std::string sortedWords(const std::string &text)
{
    std::vector<std::string> words;
    size_t at = 0;
    // Skips runs of blanks, so leading, trailing and doubled ones make no empty words: " b  a "
    // gives "a b". When the last word has no blank after it, end is npos, at becomes npos too, and
    // the next search ends the loop.
    while ((at = text.find_first_not_of(' ', at)) != std::string::npos) {
        size_t end = text.find(' ', at);
        words.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        at = end;
    }
    std::sort(words.begin(), words.end());
    std::string out;
    for (const std::string &w : words)
        out += (out.empty() ? "" : " ") + w;
    return out;
}

}  // namespace

// ComputeUnit sections: names, types, the members of each level, patterns
// with exclusions, and the refusals, read as the daemon reads (names of
// the made-up hosts taken as written, in a child of their own).
TEST(ComputeUnitSection, UnitsOfTwoLevels)
{
    testsupport::expectInChild([] {
        ns_setIgnoreHostNameCheck();
        TempDir dir;
        Cleanup c;
        LoadInfo li;
        ServerCluster sc{"node1", "node2", "node3", "node4", "hostA", "hostB", "hostC", "hostD", "hostE"};
        setRegCompFunc([](const char *expr) { return strdup(expr); });
        setRegExecFunc(posixMatch);
        // The types have to be declared before the read: enclosure becomes 1 and rack 2. Without
        // them the whole ComputeUnit section is ignored, which the last read of this test shows.
        ASSERT_EQ(checkCU_param_types("enclosure rack", NULL), 0);
        HostRead r = readHosts(dir,
                               "Begin Host\nHOST_NAME MXJ\nnode1 1\nnode2 1\nnode3 1\nnode4 1\nhostA 1\nhostB 1\n"
                               "hostC 1\nhostD 1\nhostE 1\nEnd Host\n"
                               "Begin HostGroup\nGROUP_NAME GROUP_MEMBER\nhgAB (hostA hostB)\nhgDE (hostD hostE)\n"
                               "hgAll (all)\nhgP (node*)\nhgQ (hostA hgP)\nEnd HostGroup\n"
                               "Begin ComputeUnit\nNAME MEMBER TYPE\n"
                               "enc1 (node* ~node3) enclosure\n"
                               "enc2 (node1 hostC) enclosure\n"
                               "enc3 (hgAB) enclosure\n"
                               "enc4 (hostA) enclosure\n"
                               "enc5 (hgAll) enclosure\n"
                               "encG (hgD* ~hostE) enclosure\n"
                               "encS (*) enclosure\n"
                               "encT (hostC ~*) enclosure\n"
                               "hostC (hostD) enclosure\n"
                               "rack1 (enc*) rack\n"
                               "rack2 (hostB) rack\n"
                               "rack3 (enc1) rack\n"
                               "bad (hostC) shelf\n"
                               "notype (hostC) -\n"
                               "a,b (hostC) enclosure\n"
                               "End ComputeUnit\n",
                               &li.info);
        setRegCompFunc(NULL);
        setRegExecFunc(NULL);
        ASSERT_NE(r.conf, nullptr) << r.log;
        const struct groupInfoEnt *enc1 = groupNamed(r.conf, "enc1");
        ASSERT_NE(enc1, nullptr) << r.log;
        EXPECT_EQ(enc1->cuType, 1);
        EXPECT_TRUE(enc1->options & GRP_COMPUTE_UNIT);
        EXPECT_TRUE(enc1->options & GRP_HAS_PATTERN);
        // node* yields four hosts and ~node3 takes one away. enc2 then loses node1, which enc1
        // holds, but keeps hostC, so one clashing member does not cost a unit its other members.
        EXPECT_EQ(sortedWords(enc1->memberList), "node1 node2 node4");
        EXPECT_STREQ(enc1->origMemberList, "~node3 ");
        EXPECT_EQ(members(r.conf, "enc2"), "hostC");
        // A host group named as a member stays as the group name, yet its hosts count as taken:
        // enc4 asks for hostA, which enc3 has through hgAB, and ends up empty. In encG the group
        // comes from a pattern with an exclusion, and there the remaining host itself is listed.
        EXPECT_EQ(members(r.conf, "enc3"), "hgAB");
        EXPECT_EQ(members(r.conf, "encG"), "hostD");
        const struct groupInfoEnt *rack1 = groupNamed(r.conf, "rack1");
        ASSERT_NE(rack1, nullptr) << r.log;
        EXPECT_EQ(rack1->cuType, 2);
        // enc* matches the units that were accepted, not the lines written, so enc4, enc5, encS
        // and encT are missing from rack1.
        EXPECT_EQ(sortedWords(rack1->memberList), "enc1 enc2 enc3 encG");
        for (const char *gone : {"enc4", "enc5", "encS", "encT", "hostC", "rack2", "rack3", "bad", "notype", "a,b"})
            EXPECT_EQ(groupNamed(r.conf, gone), nullptr) << gone;
        EXPECT_TRUE(isA_CU("rack1") && isA_CU("encG") && !isA_CU("enc4") && !isA_CU("hgAB"));
        // a host group with a pattern group among its members is one too
        ASSERT_NE(groupNamed(r.conf, "hgQ"), nullptr);
        EXPECT_TRUE(groupNamed(r.conf, "hgQ")->options & GRP_HAS_PATTERN);
        EXPECT_FALSE(groupNamed(r.conf, "hgAB")->options & GRP_HAS_PATTERN);

        const char *expected[] = {
            "checkCU_member: File f at line 24: <node1> appears in more than one compute unit of type <enclosure> in "
            "zuk.hosts. Ignored after first entry.",
            "checkCU_member: File f at line 26: <hostA> appears in more than one compute unit of type <enclosure>",
            "do_Groups: File f at line 26: No valid member in group <enc4>; ignoring line",
            "checkCU_member: File f at line 27: <hgAll> contains the member \"all\". The host group with member "
            "\"all\" cannot be a member of any compute unit. It will be ignored.",
            "checkCU_memberRegExp: File f at line 29: <*> includes the member \"all\" and cannot be a member of any "
            "compute unit. Ignoring line.",
            "checkCU_memberRegExp: File f at line 30: <hostC ~*> contains \"~*\" which removes all compute unit "
            "members and leaves the compute unit empty. Ignoring line.",
            "do_Groups: File f at line 31: Group name <hostC> conflicts with host name; ignoring line",
            "checkCU_member: File f at line 33: The compute unit cannot contain host or host group <hostB> as a "
            "member. This compute unit can only contain <enclosure> type. Host or host group entry ignored.",
            "checkCU_member: File f at line 34: <enc1> appears in more than one compute unit of type <rack>",
            "do_Groups: File f at line 35: The type <shelf> in the ComputeUnit section is not found in "
            "COMPUTE_UNIT_TYPES (zuk.params). Ignoring line.",
            "do_Groups: File f at line 36: The type column in the ComputeUnit section is not specified. Ignoring "
            "line.",
            "do_Groups: File f at line 37: The compute unit name <a,b> is not valid. No special characters are "
            "allowed. Ignoring line.",
        };
        std::string log = r.log;
        size_t at;
        // The temporary path differs from run to run, so it is replaced by "f". The 10 is the
        // length of "/zuk.hosts". Searching from the start each time still ends, because the
        // replacement does not contain the path.
        while ((at = log.find(dir.path() + "/zuk.hosts")) != std::string::npos)
            log.replace(at, dir.path().size() + 10, "f");
        for (const char *e : expected)
            EXPECT_TRUE(has(log, e)) << e << "\n" << log;
        EXPECT_EQ(r.err, ZUKE_CONF_WARNING);

        // the run-time changes of the daemon's units
        struct groupInfoEnt *enc2 = getHGrpData("enc2");
        ASSERT_NE(enc2, nullptr);
        // The order of these calls matters. A dynMember check that returns 0 also records the
        // host: hostE was in no unit before, and after the call for enc2 it clashes with enc3
        // through hgAB and with enc1 in the dupMember check. removeCU_aHost frees it again, and
        // addCU_member then gives it to enc1, so enc2 becomes the one refused.
        EXPECT_EQ(checkCU_dynMember(enc2, "node2"), ZUKE_CU_OVERLAP);
        EXPECT_EQ(checkCU_dynMember(getHGrpData("rack1"), "hostE"), ZUKE_CU_HAS_HOST);
        EXPECT_EQ(checkCU_dynMember(enc2, "hostE"), 0);
        EXPECT_EQ(checkCU_dynMember(getHGrpData("hgAB"), "hostE"), ZUKE_CU_OVERLAP);  // through enc3
        char *bad = NULL;
        EXPECT_EQ(checkCU_dupMember("enc1", "hostE", &bad), -17);
        EXPECT_STREQ(bad, "hostE");
        EXPECT_EQ(checkCU_dupMember("hgAB", "hostE", &bad), -1);
        removeCU_aHost("hostE");
        EXPECT_EQ(checkCU_dupMember("enc1", "hostE", &bad), 0);
        EXPECT_EQ(addCU_member("enc1", "hostE"), 0);
        EXPECT_EQ(checkCU_dupMember("enc2", "hostE", &bad), -17);

        // a higher level with no units below it to match
        setRegCompFunc([](const char *expr) { return strdup(expr); });
        setRegExecFunc(posixMatch);
        HostRead r2 = readHosts(dir,
                                "Begin Host\nHOST_NAME MXJ\nnode1 1\nEnd Host\n"
                                "Begin ComputeUnit\nNAME MEMBER TYPE\nrackP (enc*) rack\nEnd ComputeUnit\n",
                                &li.info);
        setRegCompFunc(NULL);
        setRegExecFunc(NULL);
        EXPECT_TRUE(has(r2.log, "The type <rack> is not a leaf node and some child nodes do not contain a host or "
                                "host group. Check the order defined in COMPUTE_UNIT_TYPES (zuk.params). Ignoring "
                                "line."))
            << r2.log;
        // Drops the declared types, so the next read meets a ComputeUnit section with no
        // COMPUTE_UNIT_TYPES behind it and must ignore it.
        resetCU_info();
        HostRead r3 = readHosts(dir, "Begin Host\nHOST_NAME MXJ\nnode1 1\nEnd Host\nBegin ComputeUnit\n"
                                     "NAME MEMBER TYPE\nenc1 (node1) enclosure\nEnd ComputeUnit\n",
                                &li.info);
        EXPECT_TRUE(has(r3.log, "You must define COMPUTE_UNIT_TYPES in zuk.params before you can specify a "
                                "ComputeUnit section in zuk.hosts. ComputeUnit section ignored."))
            << r3.log;
    });
}

// With the provisioning add-on the job-VM hosts of the cluster that no
// line may name get records of their own.
TEST(HostsFile, JobVmHostsGetDefaultRecords)
{
    TempDir dir;
    Cleanup c;
    LoadInfo li;
    ServerCluster sc{"localhost", "vm1", "vm2"};
    char jobvm[] = "jobvm";
    char *resources[] = {jobvm};
    // Entries 1 and 2 are vm1 and vm2; the resource name is what marks them as job-VM hosts. The
    // factor of 3 differs from the 1.5 that ServerCluster sets, so the check below shows that it
    // comes from these cluster entries.
    for (int i : {1, 2}) {
        sc.hosts[(size_t)i].nResources = 1;
        sc.hosts[(size_t)i].resources = resources;
        sc.hosts[(size_t)i].cpuFactor = 3.0f;
    }
    std::string file = dir.write("zuk.hosts", "Begin Host\nHOST_NAME MXJ r1m\nlocalhost 2 1/3\nvm2 4 -\nEnd Host\n");
    struct condConf *doc = zo_getconf(file.c_str());
    ASSERT_NE(doc, nullptr);
    setGkConfEnabledFunc([] { return 1; });
    testsupport::spendLogRepeats();
    LogCapture log;
    struct HostConf *conf = zuk_readhost(doc, &li.info, 0, &sc.conf);
    std::string text = log.text();
    // Switched off before the first ASSERT, so an early return cannot leave the add-on enabled for
    // other tests.
    setGkConfEnabledFunc(NULL);
    ASSERT_NE(conf, nullptr) << text;
    EXPECT_TRUE(has(text, "do_Hosts: File " + file + " at line 4: jobvm <vm2> cannot be specified. Ignoring line."))
        << text;
    EXPECT_TRUE(is_jobvmHost("vm1") && is_jobvmHost("vm2") && !is_jobvmHost("localhost"));
    ASSERT_EQ(conf->numHosts, 3) << text;
    float sched[N_INDX], stop[N_INDX];
    initThresholds(&li.info, sched, stop);
    for (const char *vm : {"vm1", "vm2"}) {
        const struct batchHostInfo *h = host(conf, vm);
        ASSERT_NE(h, nullptr) << vm;
        // The 4 on the refused vm2 line has no effect: vm2 gets the same -1 as vm1, which no line
        // names. The thresholds are compared exactly because they should be the untouched values
        // of initThresholds, not results of arithmetic.
        EXPECT_EQ(h->maxJobs, -1) << vm;
        EXPECT_FLOAT_EQ(h->cpuFactor, 3.0f) << vm;
        ASSERT_EQ(h->nIdx, N_INDX);
        EXPECT_EQ(h->loadSched[1], sched[1]) << vm;
        EXPECT_EQ(h->loadStop[1], stop[1]) << vm;
    }
    EXPECT_EQ(host(conf, "localhost")->maxJobs, 2);

    // without the add-on nothing is collected
    conf = zuk_readhost(doc, &li.info, 0, &sc.conf);
    ASSERT_NE(conf, nullptr);
    EXPECT_EQ(host(conf, "vm1"), nullptr);
    EXPECT_EQ(jobvmHostsTab, nullptr);
    zo_freeconf(doc);
}

TEST(CpuFrequency, UnitsRangeAndRefusals)
{
    // A bare number is taken as GHz, so 2.4 gives 2400000 kHz. The accepted range is 1 kHz to
    // 1000000000 kHz, which is 1000 GHz; 0.5KHz and 1001GHz fall outside and give -2. Text that is
    // no positive number with a known unit gives -1. The starting value of -7 shows that the
    // output is set to 0 on refusal too.
    struct {
        const char *text;
        int rc;
        int khz;
    } cases[] = {
        {"2.4", 0, 2400000},   {" 2.4GHz ", 0, 2400000}, {"800 MHz", 0, 800000},
        {"1KHz", 0, 1},        {"1000000000KHz", 0, 1000000000},
        {"0", -1, 0},          {"0MHz", -1, 0},          {"-1", -1, 0},
        {"0.5KHz", -2, 0},     {"1001GHz", -2, 0},       {"2.4THz", -1, 0},
        {"GHz", -1, 0},        {"2GHz x", -1, 0},
    };
    for (const auto &c : cases) {
        int khz = -7;
        EXPECT_EQ(cpuFrequencyCheck(c.text, &khz), c.rc) << c.text;
        EXPECT_EQ(khz, c.khz) << c.text;
    }
    int khz = -7;
    // A null text is not an error: it returns 0 and sets the frequency to 0, unlike the text "0",
    // which is refused with -1.
    EXPECT_EQ(cpuFrequencyCheck(NULL, &khz), 0);
    EXPECT_EQ(khz, 0);
}

namespace {

// A private /etc whose hosts come from its own hosts file only.
void resolverHosts(const std::string &lines)
{
    testsupport::writeFile("/etc/nsswitch.conf", "hosts: files\n");
    testsupport::writeFile("/etc/hosts", "127.0.0.1 localhost\n" + lines);
}

// The official name of a host as `getent hosts` prints it.
std::string getentName(const std::string &name)
{
    std::istringstream out(testsupport::run("getent hosts " + name));
    std::string address, official;
    // getent prints the address first and the official name second, with the aliases after it. If
    // the host is not found there is no output and the result is an empty string.
    out >> address >> official;
    return official;
}

}  // namespace

// A Host line names a host by an alias; its record carries the name the
// resolver gives as official.
TEST(HostsFile, HostsKeepTheResolversOfficialName)
{
    if (!testsupport::privateEtcOrRerun())
        return;
    resolverHosts("127.0.0.2 hosta.example hosta\n");
    std::string official = getentName("hosta");
    // Checks the resolver setup before the reader is tried, so a failure further down points at
    // the reader and not at /etc.
    ASSERT_EQ(official, "hosta.example");
    TempDir dir;
    Cleanup c;
    LoadInfo li;
    HostRead r = readHosts(dir, "Begin Host\nHOST_NAME MXJ\nhosta 3\nEnd Host\n", &li.info);
    ASSERT_NE(r.conf, nullptr) << r.log;
    ASSERT_EQ(r.conf->numHosts, 1) << r.log;
    EXPECT_EQ(std::string(r.conf->hosts[0].host), official);
    EXPECT_EQ(r.conf->hosts[0].maxJobs, 3);
}

// After a name of the line the cluster does not know as a server, the
// line's remaining target gets no windows and no thresholds.
TEST(HostsFile, TargetsAfterAnUnusableNameHaveNoThresholds)
{
    if (!testsupport::privateEtcOrRerun())
        return;
    resolverHosts("127.0.0.2 zkhost1.example zkhost1\n127.0.0.3 zkhost2.example zkhost2\n");
    const std::string first = getentName("zkhost1"), second = getentName("zkhost2");
    ASSERT_EQ(second, "zkhost2.example");
    // The two cases differ in why zkhost1 is unusable: it is absent from the cluster, or present
    // but not a server. The rest of the line must come out the same for zkhost2 in both. The %s in
    // the message is filled with the file path, which is known only once the directory exists.
    struct Case {
        bool firstInCluster;
        std::string message;
    } cases[] = {
        {false, "do_Hosts: File %s at line 3: Can't find the information of host <" + first + ">"},
        {true, "do_Hosts: File %s at line 3: Host <" + first + "> is not a server;ignoring"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.message);
        TempDir dir;
        Cleanup c;
        LoadInfo li;
        // From C++17 on, the chosen arm is built directly in cluster without a copy. That matters
        // because cConf points at the object's conf member and the destructor resets cConf.
        ServerCluster cluster = k.firstInCluster ? ServerCluster{first.c_str(), second.c_str()}
                                                 : ServerCluster{second.c_str()};
        if (k.firstInCluster)
            cluster.hosts[0].isServer = 0;
        bool noUsers = uConf == NULL;
        HostRead r = readHosts(dir,
                               "Begin Host\nHOST_NAME MXJ r1m mem RUN_WINDOW\n"
                               "zkhost[1-2] 2 1/3 20/10 8:00-18:00\nEnd Host\n",
                               &li.info, 1, &cluster.conf);
        if (noUsers)
            handleUserMem();
        struct HostConf *conf = r.conf;
        // The & belongs to text alone: text refers to the log inside r, while file is a string of
        // its own.
        const std::string &text = r.log, file = dir.file("zuk.hosts");
        ASSERT_NE(conf, nullptr) << text;
        char expected[512];
        snprintf(expected, sizeof(expected), k.message.c_str(), file.c_str());
        EXPECT_TRUE(has(text, expected)) << text;
        EXPECT_EQ(host(conf, first.c_str()), nullptr);
        const struct batchHostInfo *h = host(conf, second.c_str());
        ASSERT_NE(h, nullptr) << text;
        EXPECT_EQ(h->maxJobs, 2);
        // MXJ 2 still reaches zkhost2, but the window and the 1/3 and 20/10 of the same line do
        // not. The threshold arrays exist and hold just the starting values of initThresholds, so
        // threshValue finds none set.
        EXPECT_EQ(h->windows, nullptr);
        ASSERT_EQ(h->nIdx, N_INDX);
        ASSERT_NE(h->loadSched, nullptr);
        ASSERT_NE(h->loadStop, nullptr);
        EXPECT_EQ(threshValue(&li.info, h->loadSched, h->loadStop), 0);
        float sched[N_INDX], stop[N_INDX];
        initThresholds(&li.info, sched, stop);
        for (int i = 0; i < N_INDX; i++) {
            EXPECT_EQ(h->loadSched[i], sched[i]) << indexNames[i];
            EXPECT_EQ(h->loadStop[i], stop[i]) << indexNames[i];
        }
    }
}

// A group member that resolves but is not a host of the Host section is
// refused by its official name; the group keeps the others as written.
TEST(HostsFile, GroupMemberOutsideTheHostsTableIsRefused)
{
    if (!testsupport::privateEtcOrRerun())
        return;
    resolverHosts("127.0.0.2 zkhost1.example zkhost1\n127.0.0.3 zkhost2.example zkhost2\n");
    TempDir dir;
    Cleanup c;
    LoadInfo li;
    ServerCluster cluster{"zkhost1.example", "zkhost2.example"};
    bool noUsers = uConf == NULL;
    HostRead r = readHosts(dir,
                           "Begin Host\nHOST_NAME MXJ\nzkhost1 2\nEnd Host\n"
                           "Begin HostGroup\nGROUP_NAME GROUP_MEMBER\nhg (zkhost1 zkhost2)\nEnd HostGroup\n",
                           &li.info, 1, &cluster.conf);
    if (noUsers)
        handleUserMem();
    ASSERT_NE(r.conf, nullptr) << r.log;
    const struct groupInfoEnt *g = groupNamed(r.conf, "hg");
    ASSERT_NE(g, nullptr) << r.log;
    ASSERT_NE(g->memberList, nullptr);
    EXPECT_STREQ(g->memberList, "zkhost1");
    EXPECT_TRUE(has(r.log, "addMember: File " + dir.file("zuk.hosts") +
                               " at line 7: Host <zkhost2.example> is not used by the batch system; ignored"))
        << r.log;
}

// Many hosts, read twice: the working records stay where they were put
// while the table grows, in file order, and a second read starts afresh
// (names taken as written, in a child of their own).
TEST(HostsFile, ManyHostsKeepTheirRecords)
{
    testsupport::expectInChild([] {
        ns_setIgnoreHostNameCheck();
        TempDir dir;
        Cleanup c;
        LoadInfo li;
        const int count = 300;
        std::string text = "Begin Host\nHOST_NAME MXJ\n";
        for (int i = 0; i < count; i++)
            text += "mh" + std::to_string(i) + " " + std::to_string(i + 1) + "\n";
        text += "End Host\n";
        // The second pass reads the same text again. numofhosts must be 300 once more and not 600,
        // which shows that the working table is emptied by a new read.
        for (int pass = 0; pass < 2; pass++) {
            HostRead r = readHosts(dir, text, &li.info);
            ASSERT_NE(r.conf, nullptr);
            ASSERT_EQ(r.conf->numHosts, count);
            ASSERT_EQ(numofhosts, count);
            for (int i = 0; i < count; i++) {
                std::string name = "mh" + std::to_string(i);
                ASSERT_STREQ(r.conf->hosts[i].host, name.c_str());
                EXPECT_EQ(r.conf->hosts[i].maxJobs, i + 1);
                struct batchHostInfo *work = getHostData(name.c_str());
                // hosts is a table of pointers to the working records, in file order. Lookup by
                // name must give the very same record as the table entry, not an equal copy, so
                // pointers are compared. The result's own array is checked separately by name and
                // limit.
                ASSERT_EQ(work, hosts[i]) << name;
                EXPECT_EQ(work->maxJobs, i + 1);
            }
        }
        // A host entered after the read joins the table beside the others.
        struct batchHostInfo extra;
        initHostInfo(&extra);
        // The name is a literal, so extra itself must not go to freeHostInfo.
        extra.host = (char *)"mhlate";
        extra.maxJobs = 7;
        ASSERT_EQ(addHost(&extra, NULL, 0), 1);
        ASSERT_EQ(numofhosts, count + 1);
        EXPECT_EQ(getHostData("mhlate")->maxJobs, 7);
        EXPECT_EQ(getHostData("mh0"), hosts[0]);
        EXPECT_EQ(getHostData("mh299")->maxJobs, 300);
        // Only the records of the read have their copies in the result.
        freeHostInfo(hosts[count]);
    });
}

// The lines of a log without their time stamps (month, day, time, year).
static std::string untimed(const std::string &log)
{
    std::istringstream in(log);
    std::string out, line;
    while (std::getline(in, line)) {
        size_t at = 0;
        // Moves at to the fourth blank and keeps what follows: "a b c d rest" has blanks at 1, 3,
        // 5 and 7, and substr(8) gives "rest". The first search starts at 0, later ones just past
        // the blank found before. A line with fewer than four blanks is kept whole.
        for (int field = 0; field < 4 && at != std::string::npos; field++)
            at = line.find(' ', at == 0 ? 0 : at + 1);
        out += (at == std::string::npos ? line : line.substr(at + 1)) + "\n";
    }
    return out;
}

// Host groups of many members read without and with the temporary tables
// the daemon keeps: the all-member table of the latter (refilled on each
// read) answers the name clash test as the group scan of the former does,
// and a group is told to hold a pattern group alike, so every read gives
// the same groups and the same log. Hosts sharing a short name stay apart
// (names taken as written, in a child of their own).
TEST(HostsFile, GroupsReadAlikeWithTheTemporaryTables)
{
    testsupport::expectInChild([] {
        ns_setIgnoreHostNameCheck();
        TempDir dir;
        Cleanup c;
        LoadInfo li;
        setRegCompFunc([](const char *expr) { return strdup(expr); });
        setRegExecFunc(posixMatch);
        const int count = 600, groups = 6;
        std::string text = "Begin Host\nHOST_NAME MXJ\n";
        for (int i = 0; i < count; i++)
            text += "gm" + std::to_string(i) + ".example 1\n";
        text += "dup.x 1\ndup.y 2\nDUP.z 3\nnode1 1\nnode2 1\nEnd Host\n"
                "Begin HostGroup\nGROUP_NAME GROUP_MEMBER\n";
        // Deals the hosts out in turn: host i goes to group i % 6, so the six groups get 100
        // members each. gm7.example therefore sits in hg1 and gm599.example in hg5, which the
        // clash and table checks below rely on.
        for (int g = 0; g < groups; g++) {
            text += "hg" + std::to_string(g) + " (";
            for (int i = g; i < count; i += groups)
                text += " gm" + std::to_string(i) + ".example";
            text += ")\n";
        }
        // hgQ contains a pattern group and hgR a plain one, so just hgQ should carry the pattern
        // flag. The group named gm7.example clashes with a host of that name and is refused. That
        // leaves the six large groups and four others.
        text += "hgP (node*)\nhgQ (gm1.example hgP)\nhgR (gm1.example hg0)\ngm7.example (node1)\n"
                "hgD (dup.y DUP.z)\nEnd HostGroup\n";
        std::string firstLog, firstGroups;
        // Round 0 sets the reference without the tables and rounds 1 and 2 repeat the read with
        // them. The second of these shows that building the tables anew gives the same answer. The
        // directory is shared, so the file path in the log is the same too.
        for (int round = 0; round < 3; round++) {
            bool tables = round > 0;
            if (tables)
                zuk_initUserHostTmpTbls(1);
            HostRead r = readHosts(dir, text, &li.info);
            ASSERT_NE(r.conf, nullptr) << round;
            std::string described;
            for (int i = 0; i < r.conf->numHgroups; i++) {
                const struct groupInfoEnt &g = r.conf->hgroups[i];
                // only the temporary tables index the groups
                described += std::string(g.group) + " " + std::to_string(g.options & ~GRP_IN_HOST_INDEX) + " " +
                             sortedWords(g.memberList != nullptr ? g.memberList : "") + "\n";
            }
            if (tables) {
                // The table holds names that occur as members. hg0 is there because hgR lists it,
                // while hgQ is a group that no other group contains.
                EXPECT_NE(h_getEnt_(&hAllMemberTab, "gm599.example"), nullptr);
                EXPECT_NE(h_getEnt_(&hAllMemberTab, "hg0"), nullptr);
                EXPECT_EQ(h_getEnt_(&hAllMemberTab, "hgQ"), nullptr);
                zuk_freeUserHostTmpTbls();
            }
            if (round == 0) {
                firstLog = untimed(r.log);
                firstGroups = described;
                EXPECT_EQ(r.conf->numHgroups, groups + 4) << r.log;
                EXPECT_TRUE(groupNamed(r.conf, "hgQ")->options & GRP_HAS_PATTERN);
                EXPECT_FALSE(groupNamed(r.conf, "hgR")->options & GRP_HAS_PATTERN);
                EXPECT_EQ(groupNamed(r.conf, "gm7.example"), nullptr);
                EXPECT_TRUE(has(r.log, "name of user group <gm7.example> to resolve this problem.")) << r.log;
                EXPECT_EQ(members(r.conf, "hgD"), "dup.y DUP.z");
            } else {
                EXPECT_EQ(untimed(r.log), firstLog) << round;
                EXPECT_EQ(described, firstGroups) << round;
            }
            // Three hosts share the short name dup. The bare name finds the first of them, dup.x;
            // a full name finds its own host in any case, so dup.Y gives 2 and dup.z gives 3.
            // dup.w shares the short name but equals none of them.
            ASSERT_NE(getHostData("dup"), nullptr);
            EXPECT_STREQ(getHostData("dup")->host, "dup.x");
            EXPECT_EQ(getHostData("dup.Y")->maxJobs, 2);
            EXPECT_EQ(getHostData("dup.z")->maxJobs, 3);
            EXPECT_EQ(getHostData("dup.w"), nullptr);
        }
        setRegCompFunc(NULL);
        setRegExecFunc(NULL);
    });
}

// Host lines checked against a cluster of many hosts find theirs as a pass
// over the cluster would: the first host equal to the line's name under
// equalHost_, among those that share its short name (names taken as
// written, in a child of their own).
TEST(HostsFile, CheckedLinesFindTheirClusterHost)
{
    testsupport::expectInChild([] {
        ns_setIgnoreHostNameCheck();
        TempDir dir;
        Cleanup c;
        LoadInfo li;
        std::vector<std::string> names;
        for (int i = 0; i < 300; i++)
            names.push_back("cl" + std::to_string(i) + ".example");
        // These share a short name or lack a domain, so a match on the short name is not enough.
        // Their order counts, because the first equal host of the cluster wins.
        for (const char *n : {"twin.a", "twin.b", "TWIN.b.sub", "lone"})
            names.push_back(n);
        ServerCluster sc(names);
        HostRead r = readHosts(dir,
                               "Begin Host\nHOST_NAME MXJ\ncl7.example 3\ncl299 4\nCL12.Example 5\ntwin.b 6\n"
                               "twin.b.sub 7\ntwin 8\nlone.example 9\nnothere.example 1\ncl3.other 1\nEnd Host\n",
                               &li.info, 1, &sc.conf);
        ASSERT_NE(r.conf, nullptr) << r.log;
        // Seven lines are accepted but six records result: twin.b and twin.b.sub both find the
        // cluster host twin.b, and the later 7 replaces the 6. The bare name twin finds twin.a,
        // the first of the three. lone.example finds lone, and cl3.other is refused because its
        // domain differs from that of cl3.example.
        const struct {
            const char *host;
            int maxJobs;
        } expected[] = {{"cl7.example", 3}, {"cl299.example", 4}, {"cl12.example", 5}, {"twin.b", 7},
                        {"twin.a", 8},      {"lone", 9}};
        EXPECT_EQ(r.conf->numHosts, (int)(sizeof(expected) / sizeof(expected[0]))) << r.log;
        for (const auto &e : expected) {
            ASSERT_NE(host(r.conf, e.host), nullptr) << e.host << "\n" << r.log;
            EXPECT_EQ(host(r.conf, e.host)->maxJobs, e.maxJobs) << e.host;
        }
        for (const char *lost : {"nothere.example", "cl3.other"})
            EXPECT_TRUE(has(r.log, std::string("Can't find the information of host <") + lost + ">")) << r.log;
        handleUserMem();
    });
}
