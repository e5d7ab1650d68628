// Requests handed to the engine as a hosting daemon hands them: edits, the
// working copy with its one-time backup, results collected per batch and
// the change-history record, written by the host and read back by the
// history reader.
#include <gtest/gtest.h>
#include <ctype.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "alloc_fail.h"
#include "lib.liveedit.h"
#include "peers/liveconf_host.h"
#include "test_support.h"
#include "zuk.liveengine.h"

using testsupport::TempDir;
using testsupport::run;
using testsupport::shellQuote;

namespace {

const char usersText[] =
    "# users of the cluster\n"
    "Begin UserGroup\n"
    "GROUP_NAME   GROUP_MEMBER\n"
    "g1           (a b)\n"
    "g2           (c d)\n"
    "End UserGroup\n"
    "\n"
    "Begin User\n"
    "USER_NAME   MAX_JOBS\n"
    "a           10\n"
    "End User\n";

const char queuesText[] =
    "Begin Queue\n"
    "QUEUE_NAME = normal\n"
    "USERS      = a b \\\n"
    "             c\n"
    "End Queue\n";

// The daemon's history writer: one line per batch in the history file's
// format, read back by zuk_getSarvelHistRec.
struct History {
    std::string path;
    int calls = 0;
    int fail = 0;          // answer -1 from this call on (1-based; 0 never)
};
History *hist = nullptr;

std::string quoted(const char *s)
{
    std::string out = "\"";
    // A line feed of a refused request's name must not break the line.
    for (const char *p = s != nullptr ? s : ""; *p != '\0'; p++)
        out += *p == '"' ? std::string("\"\"") : std::string(1, iscntrl((unsigned char)*p) ? ' ' : *p);
    return out + "\"";
}

int writeHistory(struct liveConfRequest *req, const char *caller, int t, const char *version,
                 struct liveConfResult *results, int numResults, int outcome)
{
    hist->calls++;
    if (hist->fail != 0 && hist->calls >= hist->fail)
        return -1;
    std::string line = quoted(version) + " " + std::to_string(t) + " " + quoted(caller) + " " +
                       std::to_string(req->actions) + " " + std::to_string(req->object_type) + " " +
                       quoted(req->identity) + " " + quoted(req->key_value) + " " + quoted(req->comments) + " " +
                       std::to_string(outcome) + " " + std::to_string(numResults);
    for (int i = 0; i < numResults; i++)
        line += " " + std::to_string(results[i].object_type) + " " + quoted(results[i].identity) + " " +
                std::to_string(results[i].actions) + " " + quoted(results[i].keyValues) + " " +
                quoted(results[i].impactedFile);
    line += " " + quoted("") + "\n";
    FILE *fp = fopen(hist->path.c_str(), "a");
    fputs(line.c_str(), fp);
    fclose(fp);
    return 0;
}

// The records of the history file, read back.
struct Rec {
    std::string version, user;
    int time, done, actions;
    std::vector<std::string> results;   // "object|identity|action|keyValues|file"
};
std::vector<Rec> readHistory(const std::string &path)
{
    std::vector<Rec> out;
    FILE *fp = fopen(path.c_str(), "r");
    if (fp == nullptr)
        return out;
    int lineNum = 0;
    for (;;) {
        char *msg = nullptr;
        struct sarvelHistRec *r = zuk_getSarvelHistRec(fp, &lineNum, &msg);
        free(msg);
        if (r == nullptr)
            break;
        Rec rec{r->version, r->user, r->time, r->done, r->request->actions, {}};
        for (int i = 0; i < r->numResult; i++) {
            const struct liveConfResult &x = r->results[i];
            rec.results.push_back(std::to_string(x.object_type) + "|" + x.identity + "|" + std::to_string(x.actions) +
                                  "|" + x.keyValues + "|" + x.impactedFile);
        }
        out.push_back(rec);
        LiC_clearLogRec(r);
        free(r);
    }
    fclose(fp);
    return out;
}

struct Req {
    struct liveConfRequest req;
    std::vector<struct keymap> keys;
    std::vector<std::string> texts;
    Req(int action, int type, const char *identity, std::vector<std::pair<const char *, const char *>> kv)
    {
        req = {};
        req.actions = action;
        req.object_type = type;
        req.identity = (char *)identity;
        req.key_value = (char *)"";
        req.comments = (char *)"test";
        for (auto &p : kv)
            keys.push_back({p.first, (char *)p.second, 0});
        keys.push_back({nullptr, nullptr, 0});
    }
};

class LiveEngine : public ::testing::Test {
protected:
    void SetUp() override
    {
        LiC_enablePersist();
        LiC_confMappingFree();
        livehost::registerHost();
        history.path = tmp.file("history");
        hist = &history;
        ASSERT_EQ(LiC_registerLogHistFunc(writeHistory), 0);
        LiC_setHistVersion("10.1.0.13");
        ASSERT_EQ(LiC_createResultList("LiC_Psis_ResultSet"), 0);
        work = tmp.file("live");
        users = tmp.write("zuk.users", usersText);
        queues = tmp.write("zuk.queues", queuesText);
        // The source's times lie in the past, so a backup that does not keep
        // them shows.
        run("touch -d '2020-01-02 03:04:05' " + shellQuote(users) + " " + shellQuote(queues));
        ASSERT_TRUE(livehost::startUsersAndQueues(work, users, queues));
        LiC_CreateObjectConfControlSum();
        snprintf(auth.userName, sizeof(auth.userName), "%s", "admin");
    }
    void TearDown() override
    {
        LiC_createResultList("LiC_Psis_ResultSet");
        LiC_enablePersist();
        LiC_confMappingFree();
        LiC_Psis_logHistRec = nullptr;
        LiC_callerAuth = nullptr;
        hist = nullptr;
    }
    // Starts a batch as the host does: checks, caller, time, the entry.
    void startBatch(Req &first)
    {
        ASSERT_EQ(LiC_CheckObjectConfControlSum(), 0);
        ASSERT_FALSE(LiC_isPersistDisabled());
        ASSERT_EQ(LiC_setCaller(&auth), 0);
        LiC_setEffectiveTime(1700000000);
        ASSERT_NE(LiC_recordReq(&first.req), nullptr);
    }
    int hand(Req &r, int mode) { return LiC_confMappingReq(r.keys.data(), nullptr, &r.req, 0, mode); }
    std::string statOf(const std::string &fmt, const std::string &path)
    {
        return run("stat -c " + fmt + " " + shellQuote(path));
    }

    TempDir tmp;
    History history;
    struct zorAuth auth = {};
    std::string work, users, queues;
};

TEST_F(LiveEngine, FirstRequestBacksUpThenWritesTheWorkingCopyAndABatchIsOneHistoryRecord)
{
    Req r1(LIC_ACT_UPDATE, LIC_OBJ_USERGROUP, "g1", {{"GROUP_NAME", "g1"}, {"GROUP_MEMBER", "a c"}});
    Req r2(LIC_ACT_ADDMEMBER, LIC_OBJ_USERGROUP, "g2", {{"GROUP_MEMBER", "e"}});
    startBatch(r1);
    EXPECT_EQ(hand(r1, LIC_MODE_COLLECT), 0);
    std::string bak = work + "/zuk.users.bak", copy = work + "/zuk.users";
    EXPECT_EQ(statOf("%Y", bak), statOf("%Y", users));
    EXPECT_EQ(statOf("%g", bak), "0\n");
    EXPECT_EQ(statOf("%g", copy), "0\n");
    int status = -1;
    run("cmp -s " + shellQuote(bak) + " " + shellQuote(users), &status);
    EXPECT_EQ(status, 0);
    std::string afterFirst = testsupport::readFile(copy);
    EXPECT_NE(afterFirst, usersText);
    EXPECT_EQ(history.calls, 0);

    EXPECT_EQ(hand(r2, LIC_MODE_DONE_OK), 0);
    EXPECT_EQ(history.calls, 1);
    EXPECT_EQ(listGetFrontEntry(LiC_Psis_ResultSet), nullptr);
    std::vector<Rec> recs = readHistory(history.path);
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0].version, "10.1.0.13");
    EXPECT_EQ(recs[0].user, "admin");
    EXPECT_EQ(recs[0].time, 1700000000);
    EXPECT_EQ(recs[0].done, 1);
    ASSERT_EQ(recs[0].results.size(), 2u);   // the name key is left out; addmember is an update
    EXPECT_EQ(recs[0].results[0], "1|g1|2|GROUP_MEMBER=a c|zuk.users");
    EXPECT_EQ(recs[0].results[1], "1|g2|2|GROUP_MEMBER=c d e|zuk.users");

    // The backup is made once; the engine's own writes pass the check, a
    // touch of the file read does not.
    run("touch -d '2020-05-05 05:05:05' " + shellQuote(bak));
    std::string bakTime = statOf("%Y", bak);
    Req r3(LIC_ACT_UPDATE, LIC_OBJ_USER, "a", {{"MAX_JOBS", "20"}});
    startBatch(r3);
    EXPECT_EQ(hand(r3, LIC_MODE_DONE_OK), 0);
    EXPECT_EQ(statOf("%Y", bak), bakTime);
    EXPECT_EQ(LiC_CheckObjectConfControlSum(), 0);
    run("touch " + shellQuote(users));
    EXPECT_EQ(LiC_CheckObjectConfControlSum(), -1);
    EXPECT_EQ(LiC_checkPersistFail(), LIC_PF_MANUAL_CHANGE);
    EXPECT_EQ(std::string(LiC_getPersistFailString()),
              "Live reconfiguration disabled due to manual change in configuration file <" + users +
                  ">.\nYou must run dorvik kvdrestart or dorvik reconfig to use sarvel.");
}

TEST_F(LiveEngine, NamesAndValuesThatWouldAddLinesAreRefusedUnedited)
{
    Req ok(LIC_ACT_UPDATE, LIC_OBJ_USER, "a", {{"MAX_JOBS", "20"}});
    startBatch(ok);
    ASSERT_EQ(hand(ok, LIC_MODE_COLLECT), 0);
    std::string copy = work + "/zuk.users";
    std::string saved = tmp.file("saved");
    run("cp " + shellQuote(copy) + " " + shellQuote(saved));

    struct Case {
        const char *identity;
        const char *value;
    } cases[] = {{"g1\nBegin User", "x"}, {"", "x"}, {"-", "x"}, {"g 1", "x"}, {"g1\t", "x"},
                 {"g1", "a\nEnd UserGroup\nBegin User"}, {"g1", "a\rb"}};
    for (const Case &c : cases) {
        Req bad(LIC_ACT_UPDATE, LIC_OBJ_USERGROUP, c.identity, {{"GROUP_MEMBER", c.value}});
        EXPECT_EQ(hand(bad, LIC_MODE_COLLECT), -1) << c.identity;
        int s1 = -1, s2 = -1;
        run("cmp -s " + shellQuote(copy) + " " + shellQuote(saved), &s1);
        run("cmp -s " + shellQuote(users) + " " + shellQuote(tmp.write("orig", usersText)), &s2);
        EXPECT_EQ(s1, 0) << c.identity;
        EXPECT_EQ(s2, 0) << c.identity;
    }
    // A refused request is no engine fault: live reconfiguration stays on.
    // The first refusal closed the batch as failed; the others found none.
    EXPECT_FALSE(LiC_isPersistDisabled());
    EXPECT_EQ(history.calls, 1);
    std::vector<Rec> recs = readHistory(history.path);
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0].done, 2);
    EXPECT_EQ(recs[0].results.size(), 2u);

    // A tab inside a value is kept.
    Req tab(LIC_ACT_UPDATE, LIC_OBJ_USERGROUP, "g2", {{"GROUP_MEMBER", "c\td"}});
    startBatch(tab);
    EXPECT_EQ(hand(tab, LIC_MODE_DONE_OK), 0);
    EXPECT_NE(testsupport::readFile(copy).find("c\td"), std::string::npos);
}

TEST_F(LiveEngine, RefusedOrFailedRequestClosesTheBatchAsFailed)
{
    Req bad(LIC_ACT_UPDATE, LIC_OBJ_USERGROUP, "g1\nBegin User", {{"GROUP_MEMBER", "x"}});
    startBatch(bad);
    EXPECT_EQ(hand(bad, LIC_MODE_DONE_OK), -1);
    std::vector<Rec> recs = readHistory(history.path);
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0].done, 2);
    EXPECT_EQ(access((work + "/zuk.users").c_str(), F_OK), -1);

    // Action 5 is no edit: the engine fault disables live reconfiguration.
    Req act5(LIC_ACT_DELETE2, LIC_OBJ_USER, "a", {{"MAX_JOBS", "1"}});
    startBatch(act5);
    EXPECT_EQ(hand(act5, LIC_MODE_COLLECT), -1);
    EXPECT_EQ(LiC_checkPersistFail(), LIC_PF_INTERNAL);
    EXPECT_EQ(history.calls, 2);
    recs = readHistory(history.path);
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(recs[1].done, 2);
    EXPECT_EQ(recs[1].results, std::vector<std::string>{"0|a|5|MAX_JOBS=10|zuk.users"});
}

TEST_F(LiveEngine, ModesRecordCloseAndEditOnly)
{
    Req r(LIC_ACT_UPDATE, LIC_OBJ_QUEUE, "normal", {{"USERS", "x"}});
    startBatch(r);
    EXPECT_EQ(hand(r, LIC_MODE_RECORD), 0);   // no file changes, a result
    EXPECT_EQ(access((work + "/zuk.queues").c_str(), F_OK), -1);
    resultSetEnt *front = (resultSetEnt *)listGetFrontEntry(LiC_Psis_ResultSet);
    ASSERT_NE(front, nullptr);
    ASSERT_EQ(front->numResults, 1);
    // The continued value is recorded on one line.
    EXPECT_STREQ(front->results[0].keyValues, "USERS=a b c");
    EXPECT_STREQ(front->caller, "admin");

    EXPECT_EQ(hand(r, LIC_MODE_EDIT_ONLY), 0);   // an edit, no result
    EXPECT_EQ(front->numResults, 1);
    EXPECT_EQ(access((work + "/zuk.queues").c_str(), F_OK), 0);
    EXPECT_EQ(hand(r, LIC_MODE_CLOSE_FAIL), 0);   // closes, passes the record
    std::vector<Rec> recs = readHistory(history.path);
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0].done, 2);
    EXPECT_EQ(recs[0].results, std::vector<std::string>{"5|normal|2|USERS=a b c|zuk.queues"});

    // Persistence off: requests are ignored.
    LiC_disablePersist();
    EXPECT_EQ(hand(r, LIC_MODE_DONE_FAIL), 0);
    LiC_enablePersist();
    EXPECT_EQ(history.calls, 1);
}

TEST_F(LiveEngine, HistoryWriteFailureIsReportedUntilReleased)
{
    history.fail = 1;
    Req r(LIC_ACT_UPDATE, LIC_OBJ_USER, "a", {{"MAX_JOBS", "30"}});
    startBatch(r);
    EXPECT_EQ(hand(r, LIC_MODE_DONE_OK), -1);
    EXPECT_EQ(LiC_checkHistFailed(), LIC_HIST_WRITE_FAILED);
    EXPECT_EQ(listGetFrontEntry(LiC_Psis_ResultSet), nullptr);   // released even so
    history.fail = 0;
    startBatch(r);
    EXPECT_EQ(hand(r, LIC_MODE_DONE_OK), -1);   // the flag stays
    LiC_confMappingFree();
    EXPECT_EQ(LiC_checkHistFailed(), LIC_HIST_OK);
}

TEST_F(LiveEngine, WalkOfAllEntriesKeepsOpenOnesAndStopsAtAFailedWrite)
{
    Req r(LIC_ACT_UPDATE, LIC_OBJ_USER, "a", {{"MAX_JOBS", "30"}});
    resultSetEnt *open = LiC_recordReq(&r.req);
    resultSetEnt *done1 = LiC_recordReq(&r.req);
    resultSetEnt *failedOnly = LiC_recordReq(&r.req);
    resultSetEnt *done2 = LiC_recordReq(&r.req);
    resultSetEnt *done3 = LiC_recordReq(&r.req);
    for (resultSetEnt *e : {open, done1, failedOnly, done2, done3})
        ASSERT_EQ(LiC_collectResults(e, &r.req, r.keys.data(), 0, "u"), 0);
    LiC_setSarvelDoneFlags(done1, LIC_MODE_CLOSE_OK);
    LiC_setResultEntFail(nullptr, 1, &failedOnly);
    LiC_setSarvelDoneFlags(done2, LIC_MODE_DONE_FAIL);
    LiC_setSarvelDoneFlags(done3, LIC_MODE_DONE_OK);
    EXPECT_EQ(LiC_getSarvelDoneFlags(done1), 1);
    EXPECT_EQ(LiC_getSarvelDoneFlags(done2), 2);
    EXPECT_EQ(LiC_getSarvelDoneFlags(open), -1);
    history.fail = 2;   // done1 written, done2 not
    EXPECT_EQ(LiC_logHistroy(1), -1);
    std::vector<resultSetEnt *> left;
    for (listEntry *e = LiC_Psis_ResultSet->forw; e != (listEntry *)LiC_Psis_ResultSet; e = e->forw)
        left.push_back((resultSetEnt *)e);
    EXPECT_EQ(left, (std::vector<resultSetEnt *>{open, done2, done3}));
    EXPECT_EQ(history.calls, 2);

    LiC_setHistFailed(LIC_HIST_OK);
    history.fail = 0;
    LiC_setPersistFail(LIC_PF_ACCESS, NULL);   // open entries go once a failure is set
    EXPECT_EQ(LiC_logHistroy(1), 0);
    EXPECT_EQ(listGetFrontEntry(LiC_Psis_ResultSet), nullptr);
    EXPECT_EQ(readHistory(history.path).size(), 3u);
    LiC_setPersistFail(LIC_PF_NONE, NULL);

    LiC_Psis_logHistRec = nullptr;   // without a writer the entry still goes
    LiC_recordReq(&r.req);
    EXPECT_EQ(LiC_logHistroy(0), 0);
    EXPECT_EQ(listGetFrontEntry(LiC_Psis_ResultSet), nullptr);
    EXPECT_EQ(LiC_logHistroy(0), 0);   // nothing to pass
}

TEST_F(LiveEngine, CursorStaysOnAnEntryUntilAFinalModeClosesIt)
{
    Req r(LIC_ACT_UPDATE, LIC_OBJ_USER, "a", {{"MAX_JOBS", "30"}});
    resultSetEnt *a = LiC_recordReq(&r.req);
    resultSetEnt *b = LiC_recordReq(&r.req);
    int collect = LIC_MODE_COLLECT, closeOk = LIC_MODE_DONE_OK;
    resultSetEnt *cur = LiC_getEntFromResultSet(nullptr, &collect);
    EXPECT_EQ(cur, a);
    EXPECT_EQ(cur = LiC_getEntFromResultSet(cur, nullptr), a);
    EXPECT_EQ(cur = LiC_getEntFromResultSet(cur, &closeOk), a);
    EXPECT_EQ(a->flags, LIC_RS_DONE_OK);
    EXPECT_EQ(cur = LiC_getEntFromResultSet(cur, nullptr), b);
    EXPECT_EQ(LiC_getEntFromResultSet(cur, nullptr), b);
    LiC_rmLastReqFromResultSet();
    EXPECT_EQ(listGetBackEntry(LiC_Psis_ResultSet), (listEntry *)a);
}

TEST_F(LiveEngine, CollectedValues)
{
    resultSetEnt *e = LiC_recordReq(nullptr);
    EXPECT_EQ(e, nullptr);
    Req c(LIC_ACT_CREATE, LIC_OBJ_USER, "z", {{"USER_NAME", "z"}, {"MAX_JOBS", nullptr}});
    e = LiC_recordReq(&c.req);
    EXPECT_EQ(LiC_collectResults(nullptr, &c.req, c.keys.data(), 5, "u1"), 0);
    EXPECT_EQ(LiC_collectResults(e, &c.req, c.keys.data(), 3, "u2"), 0);
    EXPECT_EQ(e->effectiveTime, 5);
    EXPECT_STREQ(e->caller, "u1");
    // A create records the name key too; the object does not exist: "-".
    EXPECT_STREQ(e->results[0].keyValues, "USER_NAME=-");

    // Host rows of the cluster file record the requested values.
    std::string cluster = tmp.write("zor.cluster.c1", "Begin Host\nHOSTNAME model\nEnd Host\n");
    ASSERT_EQ(livehost::addFile(3, "zor.cluster.c1", cluster), 0);
    ASSERT_EQ(livehost::addType(LIC_OBJ_HOST2, "Host", 3, "zor.cluster.c1"), 0);
    Req h(LIC_ACT_CREATE, LIC_OBJ_HOST2, "hx", {{"HOSTNAME", "hx"}, {"model", ""}});
    EXPECT_EQ(LiC_collectResults(e, &h.req, h.keys.data(), 0, NULL), 0);
    EXPECT_STREQ(e->results[2].keyValues, "HOSTNAME=hx; model=-");
    EXPECT_STREQ(e->results[2].impactedFile, "zor.cluster.c1");

    // An object type nobody registered fails and marks the entry.
    Req u(LIC_ACT_UPDATE, LIC_OBJ_GPOOL, "p", {{"DISTRIBUTION", "x"}});
    EXPECT_EQ(LiC_collectResults(e, &u.req, u.keys.data(), 0, NULL), -1);
    EXPECT_EQ(e->numResults, 3);
    EXPECT_EQ(e->flags, LIC_RS_FAILED);
    EXPECT_EQ(LiC_checkPersistFail(), LIC_PF_INTERNAL);

    char *text = nullptr;
    EXPECT_EQ(LiC_setKeyValues(&text, "A", "1"), 0);
    EXPECT_EQ(LiC_setKeyValues(&text, "B", "2 3"), 0);
    EXPECT_EQ(LiC_setKeyValues(&text, NULL, "2"), -1);
    EXPECT_STREQ(text, "A=1; B=2 3");
    free(text);

    LiC_setHistVersion("12345678901");
    EXPECT_STREQ(LiC_Psis_logVersion, "12345678901");
    LiC_setHistVersion("123456789012345");
    EXPECT_STREQ(LiC_Psis_logVersion, "12345678901");
    EXPECT_EQ(LiC_setCaller(nullptr), -1);
}

} // namespace

namespace {

TEST_F(LiveEngine, EveryAllocationOfABatchFailedInTurnLeavesNothingHalfMade)
{
    Req r1(LIC_ACT_UPDATE, LIC_OBJ_QUEUE, "normal", {{"QUEUE_NAME", "normal"}, {"USERS", "x"}});
    Req r2(LIC_ACT_ADDMEMBER, LIC_OBJ_USERGROUP, "g1", {{"GROUP_MEMBER", "e"}});
    ASSERT_EQ(LiC_setCaller(&auth), 0);
    long total = allocfail::eachFailure(
        [&] {
            if (LiC_recordReq(&r1.req) == nullptr)
                return;
            hand(r1, LIC_MODE_RECORD);
            hand(r2, LIC_MODE_RECORD);
            hand(r2, LIC_MODE_CLOSE_OK);
        },
        [&](long) {
            allocfail::Paused quiet;
            for (const Rec &rec : readHistory(history.path))
                for (const std::string &res : rec.results)
                    EXPECT_EQ(res.find("||"), std::string::npos) << res;   // no half-made result
            unlink(history.path.c_str());
            LiC_setHistFailed(LIC_HIST_OK);
            LiC_setPersistFail(LIC_PF_NONE, NULL);
            LiC_createResultList("LiC_Psis_ResultSet");
        });
    EXPECT_GT(total, 5);
}

} // namespace

namespace {

TEST_F(LiveEngine, SetFallsBackToCreateAndOtherActionsFail)
{
    Req set(LIC_ACT_SET, LIC_OBJ_USER, "newuser", {{"USER_NAME", "newuser"}, {"MAX_JOBS", "7"}});
    startBatch(set);
    EXPECT_EQ(hand(set, LIC_MODE_COLLECT), 0);
    EXPECT_EQ(forceCreateFlag, 1);
    EXPECT_NE(LiC_findItem(LIC_OBJ_USER, "newuser"), nullptr);
    EXPECT_NE(testsupport::readFile(work + "/zuk.users").find("newuser"), std::string::npos);
    Req set2(LIC_ACT_SET, LIC_OBJ_USER, "newuser", {{"MAX_JOBS", "8"}});
    EXPECT_EQ(hand(set2, LIC_MODE_DONE_OK), 0);   // exists now: an update
    std::vector<Rec> recs = readHistory(history.path);
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0].results, (std::vector<std::string>{"0|newuser|7|MAX_JOBS=7|zuk.users",
                                                         "0|newuser|7|MAX_JOBS=8|zuk.users"}));
    Req act6(LIC_ACT_DISABLE, LIC_OBJ_USER, "a", {{"MAX_JOBS", "1"}});
    EXPECT_EQ(LiC_liveUpdate(act6.keys.data(), &act6.req, 0), -1);
    EXPECT_EQ(forceCreateFlag, 0);
    EXPECT_EQ(LiC_liveUpdate(act6.keys.data(), nullptr, 0), -1);
}

TEST_F(LiveEngine, ResultSetListingUnderTheTraceClass)
{
    int saved = logclass;
    logclass |= LC_TRACE;
    std::string text;
    {
        testsupport::LogCapture log;
        dumpLiCPsis_ResultSet(nullptr);
        Req r(LIC_ACT_UPDATE, LIC_OBJ_USER, "a", {{"MAX_JOBS", "11"}});
        resultSetEnt *e = LiC_recordReq(&r.req);
        LiC_collectResults(e, &r.req, r.keys.data(), 0, NULL);
        text = log.text();
    }
    logclass = saved;
    EXPECT_NE(text.find("dumpLiCPsis_ResultSet by dumpLiCPsis_ResultSet: Begin ..."), std::string::npos) << text;
    EXPECT_NE(text.find("dumpLiCPsis_ResultSet: LiC_Psis_ResultSet is empty"), std::string::npos);
    EXPECT_NE(text.find("dumpLiCPsis_ResultSet by LiC_recordReq: Begin ..."), std::string::npos);
    EXPECT_NE(text.find("i=0 caller=NULL action=2 identity=a obj_type=0 key_value= comments=test numResul=1"),
              std::string::npos);
    EXPECT_NE(text.find("result[0] object=0 identify=a action=2 keyvalues=MAX_JOBS=10 impactedFile=zuk.users"),
              std::string::npos);
    EXPECT_NE(text.find("dumpLiCPsis_ResultSet by After LiC_collectResults: End ..."), std::string::npos);
}

} // namespace
