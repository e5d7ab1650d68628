// The parameters file reader: the section frame, the horizontal block
// syntax against an independent reader, the record defaults and the
// integer keywords.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "params_read.h"
#include "test_support.h"
#include "zo.h"
#include "zuk.conf.h"
#include "zuk.h"

using testsupport::LogCapture;
using testsupport::TempDir;

using paramsread::readParams;
using paramsread::ReadResult;
using paramsread::section;

TEST(ParamRecord, DefaultsAndRelease)
{
    struct parameterInfo p;
    memset(&p, 0x5a, sizeof(p));
    p.RUV_VALID_SMT.values = nullptr;
    initParameterInfo(&p);
    EXPECT_STREQ(p.DEFAULT_RESREQ_ORDER, "r15s:pg");
    EXPECT_EQ(p.JOB_INFO_MEMORY_CACHE_SIZE, 1073741824LL);
    EXPECT_EQ(p.CLEAN_PERIOD, 2147483647);
    EXPECT_EQ(p.KVD_REFRESH_TIME, 5);
    EXPECT_EQ(p.KVD_REFRESH_TIME_MIN, 10);
    EXPECT_EQ(p.DB_LOAD_INTVAL, 60);
    EXPECT_FLOAT_EQ(p.GPU_RUN_TIME_FACTOR, -1.0f);
    EXPECT_FLOAT_EQ(p.HIST_HOURS, 2147483648.0f);
    EXPECT_EQ(p.JOB_DISPATCH_PACK_SIZE, 300);
    free(p.DEFAULT_RESREQ_ORDER);
    initParameterInfo(nullptr);

    struct parameterInfo q;
    memset(&q, 0, sizeof(q));
    initParameterInfo(&q);
    q.DEFAULT_QUEUE = strdup("normal");
    q.HOSTSPEC_ESTIMATED_RUNTIME = strdup("hostA");
    freeParameterInfo(&q);
    EXPECT_EQ(q.DEFAULT_RESREQ_ORDER, nullptr);
    EXPECT_EQ(q.DEFAULT_QUEUE, nullptr);
    EXPECT_EQ(q.HOSTSPEC_ESTIMATED_RUNTIME, nullptr);
    freeParameterInfo(&q);
    EXPECT_EQ(q.RUV_VALID_SMT.count, 0);
}

TEST(ParamReader, NoParametersSectionKeepsDefaults)
{
    TempDir dir;
    ReadResult r = readParams(dir, "Begin Other\nX=1\nEnd Other\n");
    ASSERT_NE(r.conf, nullptr);
    EXPECT_NE(r.log.find("zuk_readparam: File " + r.file + " at line 1: Invalid section name <Other>; ignoring section"),
              std::string::npos) << r.log;
    EXPECT_NE(r.log.find("zuk_readparam:File " + r.file + " at line 3: No valid parameters are read"),
              std::string::npos) << r.log;
    EXPECT_EQ(r.err, 98);
    EXPECT_STREQ(r.conf->param->DEFAULT_RESREQ_ORDER, "r15s:pg");
    EXPECT_EQ(r.conf->param->JOB_INFO_MEMORY_CACHE_SIZE, 1073741824LL);
    // a member without a default starts at 0
    EXPECT_EQ(r.conf->param->DB_HJOB_COUNT_INTVAL, 0);
}

TEST(ParamReader, MissingDocument)
{
    testsupport::spendLogRepeats();
    LogCapture log;
    EXPECT_EQ(zuk_readparam(nullptr), nullptr);
    EXPECT_EQ(zukerrno, 97);
    struct condConf empty = {};
    EXPECT_EQ(zuk_readparam(&empty), nullptr);
    EXPECT_EQ(zukerrno, 97);
    std::string text = log.text();
    EXPECT_NE(text.find("zuk_readparam: conf is Null"), std::string::npos);
    EXPECT_NE(text.find("zuk_readparam: confhandle is Null"), std::string::npos);
}

// The frame: sections in file order, the later value winning, vertical and
// unterminated sections left out, a clean read clearing the error number.
TEST(ParamReader, SectionsInFileOrder)
{
    TempDir dir;
    ReadResult first = readParams(dir, section("clean_period = 10\nMAX_RETRY=3\n") +
                                            "Begin Parameters\nMAX_RETRY 9\nEnd Parameters\n" +
                                            section("MAX_RETRY=4\nMAX_JOB_NUM=-\n"));
    ASSERT_NE(first.conf, nullptr);
    struct parameterInfo *firstRecord = first.conf->param;
    EXPECT_EQ(firstRecord->CLEAN_PERIOD, 10);
    EXPECT_EQ(firstRecord->MAX_RETRY, 4);
    EXPECT_EQ(firstRecord->MAX_JOB_NUM, 2147483647);
    EXPECT_NE(first.log.find("do_Param: File " + first.file +
                             " at line 6: Vertical parameters section is not implemented yet"),
              std::string::npos) << first.log;
    EXPECT_EQ(first.err, 98);

    ReadResult clean = readParams(dir, section("MAX_RETRY=5\n"));
    EXPECT_EQ(clean.conf, first.conf);
    EXPECT_EQ(clean.err, 0);
    EXPECT_EQ(clean.conf->param->MAX_RETRY, 5);

    ReadResult open = readParams(dir, "Begin Parameters\nMAX_RETRY=6\nHVD_SLEEP_TIME=7\n");
    EXPECT_EQ(open.conf->param->MAX_RETRY, 2147483647);
    EXPECT_NE(open.log.find("readHvalues_conf: " + open.file + "(3): Premature EOF in section parameters"),
              std::string::npos) << open.log;
    EXPECT_NE(open.log.find("do_Param: File " + open.file + " at line 3: Incorrect section; ignored"),
              std::string::npos) << open.log;

    ReadResult empty = readParams(dir, "Begin Parameters\nEnd Parameters\nBegin\nEnd\n");
    EXPECT_NE(empty.log.find("do_Param: File " + empty.file + " at line 2: Empty parameters section"),
              std::string::npos) << empty.log;
    EXPECT_NE(empty.log.find("Section name expected after Begin; ignoring section"), std::string::npos);
    EXPECT_EQ(empty.err, 98);
}

// The block syntax agrees with a reader of its own written from the
// documented rules (tests/data/conf/hvalues_reader.py).
TEST(ParamReader, HorizontalBlockMatchesIndependentReader)
{
    std::string data = TEST_DATA_DIR "/conf/";
    std::string expected = testsupport::run("python3 " + data + "hvalues_reader.py " + data + "hvalues.params");
    ASSERT_FALSE(expected.empty());

    struct keymap keys[] = {{"ALPHA", NULL, 0},  {"BETA", NULL, 0}, {"GAMMA", NULL, 0},
                            {"DELTA", NULL, 0},  {"EPSILON", NULL, 0}, {"ZETA", NULL, 0},
                            {"ETA", NULL, 0},    {"DEFAULT_RESREQ_ORDER", NULL, 0},
                            {"THETA", NULL, 0},  {"IOTA", NULL, 0},  {NULL, NULL, 0}};
    struct condConf *doc = zo_getconf((data + "hvalues.params").c_str());
    ASSERT_NE(doc, nullptr);
    int lineNum = 0;
    testsupport::spendLogRepeats();
    LogCapture log;
    ASSERT_NE(getBeginLine_conf(doc, &lineNum), nullptr);
    char *first = getNextLineC_conf(doc, &lineNum, 1);
    EXPECT_EQ(readHvalues_conf(keys, first, doc, &lineNum, 0, "parameters"), 0);
    std::string text = log.text();
    zo_freeconf(doc);

    std::string got = "{";
    bool any = false;
    std::vector<std::pair<std::string, std::string>> rows;
    for (int i = 0; keys[i].key != NULL; i++)
        if (keys[i].value != NULL)
            rows.push_back({keys[i].key, keys[i].value});
    std::sort(rows.begin(), rows.end());
    for (auto &row : rows) {
        got += std::string(any ? ", " : "") + "\"" + row.first + "\": \"" + row.second + "\"";
        any = true;
    }
    got += "}\n";
    EXPECT_EQ(got, expected);
    freekeyval(keys);

    std::string file = data + "hvalues.params";
    for (const std::string &line :
         {"readHvalues_conf: " + file + "(7): missing '=' after keyword EPSILON, section parameters ignoring the line",
          "readHvalues_conf: " + file + "(8): null value after keyword ZETA, section parameters ignoring the line",
          "readHvalues_conf: " + file + "(9): bad keyword UNKNOWN_KEY in section parameters, ignoring the line",
          "readHvalues_conf: " + file + "(10): the seriate characters of ETA is too long, the number of "
                                        "seriate characters must be less than or equal to 4094"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    EXPECT_EQ(text.find("seriate characters of DEFAULT_RESREQ_ORDER"), std::string::npos);
    EXPECT_EQ(text.find("seriate characters of THETA"), std::string::npos);
}

TEST(ParamReader, IntegerKeywords)
{
    using Check = std::function<bool(const struct parameterInfo *)>;
    struct Case {
        const char *lines;
        Check check;
        const char *message;  // after "do_Param: File", the file name and the End line
        int err;
    };
    const Case cases[] = {
        {"CLEAN_PERIOD = 0\n", [](const parameterInfo *p) { return p->CLEAN_PERIOD == 2147483647; },
         " in section Parameters ending at line 3: Value <0> of CLEAN_PERIOD is not a positive integer "
         "between 1 and 2147483646; ignored",
         98},
        {"MAX_JOB_MSG_NUM=0\nMAX_JOB_ATTA_SIZE=0\n",
         [](const parameterInfo *p) { return p->MAX_JOB_MSG_NUM == 0 && p->MAX_JOB_ATTA_SIZE == 0; }, NULL, 0},
        {"MAX_JOB_ATTA_SIZE=-1\n", [](const parameterInfo *p) { return p->MAX_JOB_ATTA_SIZE == 2147483647; },
         " in section Parameters ending at line 3: Value <-1> of MAX_JOB_ATTA_SIZE is not a positive integer "
         "between 1 and 2147483646; ignored",
         98},
        {"MAX_JOB_MSG_NUM=10abc\n", [](const parameterInfo *p) { return p->MAX_JOB_MSG_NUM == 2147483647; },
         " in section Parameters ending at line 3: Value <10abc> of MAX_JOB_MSG_NUM is not a positive integer "
         "between 0 and 2147483646; ignored",
         98},
        {"FY_START=1\n", [](const parameterInfo *p) { return p->FY_START == 0; }, NULL, 0},
        {"FY_START=13\n", [](const parameterInfo *p) { return p->FY_START == 2147483647; },
         " in section Parameters ending at line 3: Value <13> of FY_START is out of bound (1-12); ignored", 98},
        {"FY_START=0\n", [](const parameterInfo *p) { return p->FY_START == 2147483647; },
         " in section Parameters ending at line 3: Value <0> of FY_START is not a positive integer", 98},
        {"DB_LOAD_INTVAL=5\n", [](const parameterInfo *p) { return p->DB_LOAD_INTVAL == 15; },
         " in section Parameters ending at line 3: Value <5> of DB_LOAD_INTVAL is less than 15 minutes; 15 "
         "minutes is used",
         98},
        {"CHUNK_JOB_DURATION=10\n", [](const parameterInfo *p) { return p->CHUNK_JOB_DURATION == 600; }, NULL, 0},
        {"CHUNK_JOB_DURATION=40000000\n",
         [](const parameterInfo *p) { return p->CHUNK_JOB_DURATION == 2147483646; }, NULL, 0},
        {"FL_RUSAGE_UPDATE_INTERVAL=0\n",
         [](const parameterInfo *p) { return p->FL_RUSAGE_UPDATE_INTERVAL == 2147483647; }, NULL, 0},
        {"JOB_INFO_MEMORY_CACHE_SIZE=4096\n",
         [](const parameterInfo *p) { return p->JOB_INFO_MEMORY_CACHE_SIZE == 4294967296LL; }, NULL, 0},
        {"JOB_INFO_MEMORY_CACHE_SIZE=0\n",
         [](const parameterInfo *p) { return p->JOB_INFO_MEMORY_CACHE_SIZE == 0; }, NULL, 0},
        {"KVD_REFRESH_TIME=3\n",
         [](const parameterInfo *p) { return p->KVD_REFRESH_TIME == 5 && isDefaultMinKvdRefreshTime; },
         "File" /* no blank */, 98},
        {"KVD_REFRESH_TIME=500\n", [](const parameterInfo *p) { return p->KVD_REFRESH_TIME == 300; },
         "Using value 300.", 98},
        {"KVD_REFRESH_TIME=60 20\n",
         [](const parameterInfo *p) {
             return p->KVD_REFRESH_TIME == 60 && p->KVD_REFRESH_TIME_MIN == 20 && !isDefaultMinKvdRefreshTime;
         },
         NULL, 0},
        {"KVD_REFRESH_TIME=60 400\n",
         [](const parameterInfo *p) { return p->KVD_REFRESH_TIME == 60 && p->KVD_REFRESH_TIME_MIN == 300; },
         "minimum KVD_REFRESH_TIME value 400 is not valid. Specify an integer between 0 and 300 or let minimum "
         "KVD_REFRESH_TIME use a system generated default value.",
         98},
        {"KVD_REFRESH_TIME=60 x\n",
         [](const parameterInfo *p) { return p->KVD_REFRESH_TIME == 60 && p->KVD_REFRESH_TIME_MIN == 10; },
         "minimum KVD_REFRESH_TIME value x is not valid.", 98},
        {"NQS_UPDATE_INTERVAL=5\n", [](const parameterInfo *) { return true; },
         "" /* file name follows "File" directly */, 98},
        {"NQS_UPDATE_INTERVAL=x\n", [](const parameterInfo *) { return true; },
         " in section Parameters ending at line 3: Value <x> of NQS_UPDATE_INTERVAL is not a positive integer "
         "between 1 and 2147483646; ignored",
         98},
        {"REMOTE_MAX_PREEXEC_RETRY=3\nMAX_PREEXEC_RETRY=7\n",
         [](const parameterInfo *p) { return p->MAX_PREEXEC_RETRY == 3; }, NULL, 0},
    };
    TempDir dir;
    for (const Case &c : cases) {
        isDefaultMinKvdRefreshTime = 1;
        ReadResult r = readParams(dir, section(c.lines));
        ASSERT_NE(r.conf, nullptr) << c.lines;
        EXPECT_TRUE(c.check(r.conf->param)) << c.lines;
        EXPECT_EQ(r.err, c.err) << c.lines << r.log;
        if (c.message != NULL && strcmp(c.message, "File") == 0) {
            EXPECT_NE(r.log.find("do_Param: File" + r.file + " in section Parameters ending at line 3: "
                                 "KVD_REFRESH_TIME value 3 is not valid. Specify an integer between 5 and 300. "
                                 "Using value 5."),
                      std::string::npos) << r.log;
        } else if (c.message != NULL && c.message[0] == '\0') {
            EXPECT_NE(r.log.find("do_Param: File" + r.file +
                                 " in section Parameters ending at line 3: Impossible cases <90>."),
                      std::string::npos) << r.log;
        } else if (c.message != NULL && c.message[0] == ' ') {
            EXPECT_NE(r.log.find("do_Param: File " + r.file + c.message), std::string::npos) << r.log;
        } else if (c.message != NULL) {
            EXPECT_NE(r.log.find(c.message), std::string::npos) << r.log;
        }
    }
    isDefaultMinKvdRefreshTime = 1;
}

// COMPUTE_UNIT_TYPES sets up the compute-unit levels; every read starts
// without them.
TEST(ParamReader, ComputeUnitTypes)
{
    const struct {
        const char *value;
        int types;
        const char *message;  // after "do_Param: File <file> at line 3: "
    } cases[] = {
        {"enclosure rack! cabinet", 3, NULL},
        {"rack rack", 0,
         "You specified a compute unit type name <rack> more than once for the parameter COMPUTE_UNIT_TYPES. "
         "Ignoring line."},
        {"rack-1", 0, "The compute unit name <rack-1> is not valid. No special characters are allowed. Ignoring line."},
        {"a23456789012345678901234567890123456789012345678901234567890", 0,
         "compute unit type name <a23456789012345678901234567890123456789012345678901234567890> is too long; the "
         "number of characters must be less than or equal to 59. Ignoring line."},
        {"a! b!", 0, "The compute unit name <b!> is not valid. Ignoring line."},
    };
    TempDir dir;
    for (const auto &c : cases) {
        ReadResult r = readParams(dir, section(std::string("COMPUTE_UNIT_TYPES = ") + c.value + "\n"));
        ASSERT_NE(r.conf, nullptr) << c.value;
        EXPECT_EQ(getCUNumTypes(), c.types) << c.value;
        if (c.message == NULL) {
            EXPECT_STREQ(r.conf->param->COMPUTE_UNIT_TYPES, c.value);
            EXPECT_EQ(getCUTypeDefault(), 2);
            EXPECT_EQ(r.err, 0) << r.log;
        } else {
            EXPECT_EQ(r.conf->param->COMPUTE_UNIT_TYPES, nullptr) << c.value;
            EXPECT_NE(r.log.find("do_Param: File " + r.file + " at line 3: " + c.message), std::string::npos)
                << r.log;
            EXPECT_EQ(r.err, ZUKE_CONF_WARNING);
        }
    }
    readParams(dir, section("COMPUTE_UNIT_TYPES = enclosure\n"));
    EXPECT_EQ(getCUNumTypes(), 1);
    readParams(dir, section("MAX_JOB_MSG_NUM=3\n"));
    EXPECT_EQ(getCUNumTypes(), 0);
}
