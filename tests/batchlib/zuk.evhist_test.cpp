// The live-reconfiguration history read back: whole lines, the request and
// result parts, and the "Offset" messages of each fault.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "test_support.h"
#include "zuk.h"

namespace {

const std::string request = "1 3 \"queue1\" \"\" \"\"";
const std::string result1 = "3 \"queue1\" 1 \"PRIORITY=5\" \"/conf/zuk.queues\"";
const std::string result2 = "2 \"hostA\" 2 \"MXJ=4\" \"/conf/zuk.hosts\"";

std::string histLine(const std::string &results, int count, const std::string &tail = " \"\"")
{
    return "\"10.108\" 1700000000 \"ann\" " + request + " 1 " + std::to_string(count) + " " + results + tail;
}

struct Read {
    int rc;
    sarvelHistRec *rec = nullptr;
    char msg[LIC_MSG_LEN] = "";
    explicit Read(std::string line)
    {
        text = line;
        rc = readSarvelHistRecord(&text[0], &rec, msg);
    }
    ~Read()
    {
        LiC_clearLogRec(rec);
        free(rec);
    }
    std::string text;
};

}  // namespace

TEST(HistoryRecords, WholeLine)
{
    Read r(histLine(result1 + " " + result2, 2, " \"spare\""));
    ASSERT_EQ(r.rc, 0) << r.msg;
    EXPECT_STREQ(r.msg, "");
    EXPECT_STREQ(r.rec->version, "10.108");
    EXPECT_EQ(r.rec->time, 1700000000);
    EXPECT_STREQ(r.rec->user, "ann");
    EXPECT_EQ(r.rec->request->actions, 1);
    EXPECT_EQ(r.rec->request->object_type, 3);
    EXPECT_STREQ(r.rec->request->identity, "queue1");
    ASSERT_NE(r.rec->request->key_value, nullptr);
    EXPECT_STREQ(r.rec->request->key_value, "");
    EXPECT_STREQ(r.rec->request->comments, "");
    EXPECT_EQ(r.rec->done, 1);
    ASSERT_EQ(r.rec->numResult, 2);
    EXPECT_EQ(r.rec->results[1].object_type, 2);
    EXPECT_STREQ(r.rec->results[1].identity, "hostA");
    EXPECT_EQ(r.rec->results[1].actions, 2);
    EXPECT_STREQ(r.rec->results[1].keyValues, "MXJ=4");
    EXPECT_STREQ(r.rec->results[1].impactedFile, "/conf/zuk.hosts");
    EXPECT_STREQ(r.rec->reserved, "spare");
}

TEST(HistoryRecords, FaultsAndTheirMessages)
{
    std::string line = histLine(result1, 1);
    std::string zero = histLine(result1, 0);
    size_t userAt = line.find("\"ann\"");
    struct Case {
        std::string line;
        std::string msg;
    } cases[] = {
        {zero, "Offset[" + std::to_string(zero.find(" 0 3 \"queue1\" 1") + 2) + ":2]: numResult"},
        {histLine(result1, 1, ""), "Offset[" + std::to_string(line.size() - 3) + ":1]: reserved"},
        {line.substr(0, userAt) + "ann\" 1 3", "Offset[" + std::to_string(userAt + 1) + ":1]: user"},
        {"\"10.108\" x", "Offset[10:1]: time"},
        {"", "Offset[0:1]: version"},
        {zero.substr(0, zero.find(" 0 3 \"queue1\" 1") + 1) + "200000000 " + result1 + " \"\"",
         "Offset[" + std::to_string(zero.find(" 0 3 \"queue1\" 1") + 2) + ":2]: numResult"},
        {histLine("", 1, ""), "Offset[" + std::to_string(histLine("", 1, "").size() + 1) + ":1] : object"},
    };
    for (const Case &c : cases) {
        Read r(c.line);
        EXPECT_EQ(r.rc, ZUKE_EVENT_FORMAT) << c.line;
        EXPECT_EQ(r.rec, nullptr);
        EXPECT_EQ(std::string(r.msg), c.msg) << c.line;
    }
    sarvelHistRec *held = (sarvelHistRec *)calloc(1, sizeof(sarvelHistRec));
    char msg[LIC_MSG_LEN] = "";
    EXPECT_EQ(readSarvelHistRecord(&line[0], &held, msg), ZUKE_BAD_ARG);
    free(held);
    sarvelHistRec *none = nullptr;
    EXPECT_EQ(readSarvelHistRecord(nullptr, &none, msg), ZUKE_BAD_ARG);
    EXPECT_EQ(readSarvelHistRecord(&line[0], &none, nullptr), ZUKE_BAD_ARG);
}

TEST(HistoryRecords, RequestAndResultParts)
{
    std::string text = request + " 7";
    p0 = &text[0];
    char *cp = p0;
    liveConfRequest *req = nullptr;
    char msg[LIC_MSG_LEN] = "";
    ASSERT_EQ(readLiveConfReq(&cp, &req, msg), 0);
    EXPECT_STREQ(cp, "7");
    free(req->identity), free(req->key_value), free(req->comments), free(req);

    // key_value without its closing quote: identity stays filled, the
    // cursor does not move, the message names the field's column.
    std::string bad = "1 3 \"queue1\" \"A=B";
    p0 = &bad[0];
    cp = p0;
    req = nullptr;
    EXPECT_EQ(readLiveConfReq(&cp, &req, msg), ZUKE_EVENT_FORMAT);
    EXPECT_EQ(cp, p0);
    ASSERT_NE(req, nullptr);
    EXPECT_STREQ(req->identity, "queue1");
    EXPECT_STREQ(msg, "Offset[14:1]: key_value");
    free(req->identity), free(req);

    // A second fault on the same buffer joins it with "; ".
    std::string two = result1 + " 2 \"h\" 1 \"kv\"";
    p0 = &two[0];
    cp = p0;
    liveConfResult *res = nullptr;
    EXPECT_EQ(readLiveConfResults(&cp, &res, 2, msg), ZUKE_EVENT_FORMAT);
    EXPECT_EQ(std::string(msg), "Offset[14:1]: key_value; Offset[" + std::to_string(two.size()) +
                                    ":1]: impactedFile");
    EXPECT_STREQ(res[0].impactedFile, "/conf/zuk.queues");
    EXPECT_STREQ(res[1].keyValues, "kv");
    EXPECT_EQ(res[1].impactedFile, nullptr);
    sarvelHistRec owner{};
    owner.numResult = 2;
    owner.results = res;
    LiC_clearLogRec(&owner);
    EXPECT_EQ(owner.results, nullptr);
    LiC_clearLogRec(nullptr);

    std::string quoted = "3 \"a\"\"b\" 1 \"\" \"f\"";
    p0 = &quoted[0];
    cp = p0;
    res = nullptr;
    ASSERT_EQ(readLiveConfResults(&cp, &res, 1, msg), 0);
    EXPECT_STREQ(res[0].identity, "a\"b");
    owner.numResult = 1;
    owner.results = res;
    LiC_clearLogRec(&owner);
}

TEST(HistoryRecords, FileReader)
{
    testsupport::TempDir dir;
    std::string path = dir.write("hist", "# header\n" + histLine(result1, 1) + "\n" + histLine(result1, 0) + "\n");
    FILE *fp = fopen(path.c_str(), "r");
    int lineNum = 0;
    char *msg = nullptr;
    sarvelHistRec *rec = zuk_getSarvelHistRec(fp, &lineNum, &msg);
    ASSERT_NE(rec, nullptr) << msg;
    EXPECT_EQ(zukerrno, 0);
    EXPECT_STREQ(msg, "");
    LiC_clearLogRec(rec);
    free(rec);
    free(msg);
    EXPECT_EQ(zuk_getSarvelHistRec(fp, &lineNum, &msg), nullptr);
    EXPECT_EQ(zukerrno, ZUKE_EVENT_FORMAT);
    EXPECT_NE(strstr(msg, "numResult"), nullptr);
    free(msg);
    EXPECT_EQ(zuk_getSarvelHistRec(fp, &lineNum, &msg), nullptr);
    EXPECT_EQ(zukerrno, ZUKE_EOF);
    EXPECT_STREQ(msg, "");
    free(msg);
    EXPECT_EQ(lineNum, 3);
    fclose(fp);
}
