// tarvo against the master-daemon peer on the classic job query: the request
// it sends, the rows it prints, the jobs asked for and not found, and the
// client-side filter of secure job information.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "batchlib/jobinfo_bytes.h"
#include "batchlib/jobreq_wire.h"
#include "peers/batchd_peer.h"
#include "peers/sock_peers.h"
#include "tarvo.h"
#include "tarvo_support.h"
#include "test_support.h"

using namespace jobinfo_bytes;
using testsupport::TempDir;

namespace {

using tarvotest::Result;
using tarvotest::Tarvo;

std::string str(const Wire &w)
{
    return std::string(w.bytes.begin(), w.bytes.end());
}

struct Job {
    int64_t id;
    std::string user;
    int status;
    std::vector<std::string> hosts;
    std::string name = "myjob";
    float cpuTime = 0;
    std::vector<int> reasons = {};
    int nextEventTime = 0;
    int pendState = 1;   // 0 eligible, above 0 ineligible, below 0 not pending
    int suspReasons = 0, suspSubReasons = 0;
};

JobFixture jobFixture(const Job &j)
{
    JobFixture f;
    f.jobId = j.id;
    f.user = j.user;
    f.status = j.status;
    f.toHosts = j.hosts;
    f.allocslot = j.hosts;
    f.cpuTime = j.cpuTime;
    f.reasonTb = j.reasons;
    f.nextEventTime = j.nextEventTime;
    f.reasons = j.suspReasons;
    f.reasons2 = j.suspSubReasons;
    f.pendState = j.pendState;
    f.srcJobId = 0;
    f.srcCluster = "";
    if (j.status & 0x60)
        f.endTime = 1700009000;
    return f;
}

SubmissionFixture submission(const Job &j)
{
    SubmissionFixture s;
    s.fromHost = "hostF";
    s.jobName = j.name;
    return s;
}

const std::vector<int> kDefaultFields = {0, 2, 1, 3, 4, 5, 6, 7, 8, 10};

// The head and one record per job: the classic stream (operation 2), or
// the packets of the default fields of a field-keyed one (operation 91).
// The command asks for host groups, so an empty group list follows the
// head (and, classic, a field count of 0).
peers::PeerAnswer fixtureStream(const std::vector<std::pair<JobFixture, SubmissionFixture>> &list, bool fieldQuery)
{
    HeadFixture head;
    head.hosts = {"hA", "hB"};
    std::vector<std::string> bodies;
    for (const auto &[job, sub] : list) {
        head.jobIds.push_back(job.jobId);
        Wire w;
        if (fieldQuery) {
            EXPECT_TRUE(fieldPacketWire(job, sub, kDefaultFields, &w));
        } else {
            Wire subWire = submissionWire34(sub, JOBREPLY_PEER_FLAGS);
            w = jobReplyWire(job, 34, JOBREPLY_PEER_FLAGS, false, &subWire);
        }
        bodies.push_back(str(w));
    }
    Wire h = headWire(head, 34);
    h.i(0);
    if (fieldQuery)
        return peers::fieldQueryAnswer(str(h), 107, bodies);
    h.i(0);
    return peers::jobInfoAnswer(str(h), bodies, 34, JOBREPLY_PEER_FLAGS);
}

peers::PeerAnswer stream(const std::vector<Job> &list, bool fieldQuery)
{
    std::vector<std::pair<JobFixture, SubmissionFixture>> fixtures;
    for (const Job &j : list)
        fixtures.push_back({jobFixture(j), submission(j)});
    return fixtureStream(fixtures, fieldQuery);
}

peers::PeerAnswer jobs(const std::vector<Job> &list)
{
    return stream(list, false);
}

peers::PeerAnswer fieldJobs(const std::vector<Job> &list)
{
    return stream(list, true);
}

// The body after the authentication block of a request of that operation.
bool bodyOf(const peers::PeerRequest &r, int opcode, std::string *body)
{
    peers::PeerAuth auth;
    if (r.header.opcode != opcode || !peers::parseAuth(r.body, &auth))
        return false;
    *body = r.body.substr(auth.size);
    return true;
}

// User, job number and options of an operation-2 request.
struct Asked {
    int opcode = 0, number = 0, options = 0;
    std::string user;
};

Asked asked(peers::BatchdPeer &peer)
{
    Asked a;
    for (const peers::PeerRequest &r : peer.requests()) {
        std::string body;
        if (!bodyOf(r, 2, &body))
            continue;
        XDR x;
        xdrmem_create(&x, body.data(), (u_int)body.size(), XDR_DECODE);
        char *user = NULL;
        if (xdr_string(&x, &user, 65536) && xdr_int(&x, &a.number) && xdr_int(&x, &a.options)) {
            a.opcode = 2;
            a.user = user;
        }
        xdr_free((xdrproc_t)xdr_wrapstring, (char *)&user);
        xdr_destroy(&x);
    }
    return a;
}

// The asked fields and the query text of an operation-91 request, read
// with libtirpc.
struct FieldAsked {
    int opcode = 0;
    std::vector<int> fields;
    std::string text;
};

FieldAsked fieldAsked(peers::BatchdPeer &peer)
{
    FieldAsked a;
    for (const peers::PeerRequest &r : peer.requests()) {
        std::string body;
        if (!bodyOf(r, peers::BATCHD_JOB_INFO_QUERY, &body))
            continue;
        XDR x;
        xdrmem_create(&x, body.data(), (u_int)body.size(), XDR_DECODE);
        int n = 0;
        if (xdr_int(&x, &n))
            for (int k = 0; k < n; k++) {
                int id = -1;
                if (xdr_int(&x, &id))
                    a.fields.push_back(id);
            }
        char *text = NULL;
        if (xdr_string(&x, &text, 1 << 20)) {
            a.opcode = r.header.opcode;
            a.text = text;
        }
        xdr_free((xdrproc_t)xdr_wrapstring, (char *)&text);
        xdr_destroy(&x);
    }
    return a;
}

const std::string kHeader = "JOBID   USER    STAT  QUEUE      FROM_HOST   EXEC_HOST   JOB_NAME   SUBMIT_TIME\n";

std::string dateText(const char *format)
{
    int status = 0;
    std::string d = testsupport::run(std::string("TZ=UTC LC_ALL=C date -d @1700000000 '") + format + "'", &status);
    return d.substr(0, d.size() - 1);
}

std::string submitText()
{
    return dateText("+%b %e %H:%M");
}

TEST(TarvoQuery, DefaultTableFromTheFieldQuery)
{
    Tarvo t;
    t.peer.push(fieldJobs({{1234, "u1", 4, {"hA", "hB", "hB"}}, {1235, "u1", 1, {}}}));
    Result r = t.run("");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    std::string d = submitText();
    EXPECT_EQ(r.out, kHeader + "1234    u1      RUN   normal     hostF       hA          myjob      " + d + "\n" +
                         std::string(45, ' ') + "hB\n" + std::string(45, ' ') + "hB\n" +
                         "1235    u1      PEND  normal     hostF                   myjob      " + d + "\n");
    FieldAsked a = fieldAsked(t.peer);
    EXPECT_EQ(a.opcode, 91);
    EXPECT_EQ(a.fields, kDefaultFields);
    EXPECT_NE(a.text.find(" options=6291984 "), std::string::npos) << a.text;
    EXPECT_EQ(asked(t.peer).opcode, 0);

    // Slots of one host shown once with their count.
    t.peer.push(fieldJobs({{1234, "u1", 4, {"hA", "hA", "hA", "hB"}}}));
    r = t.run("", "ZUK_SHORT_HOSTLIST=1");
    EXPECT_EQ(r.out, kHeader + "1234    u1      RUN   normal     hostF       3*hA        myjob      " + d + "\n" +
                         std::string(45, ' ') + "1*hB\n");
}

TEST(TarvoQuery, LongIdsAndNamesAreCutFromTheLeft)
{
    Tarvo t;
    Job big{12345678, "u1", 4, {"hA"}};
    Job named{77, "u1", 4, {"hA"}};
    named.name = "abcdefghijk";
    t.peer.push(fieldJobs({big, named}));
    Result r = t.run("");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("\n*345678 u1      RUN "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" hA          *cdefghijk " + submitText() + "\n"), std::string::npos) << r.out;
}

TEST(TarvoQuery, WideUsageColumnsOfTheClassicQuery)
{
    Tarvo t;
    Job done{42, "u1", 64, {"hA"}};
    done.cpuTime = 3725.5f;
    t.peer.push(jobs({done}));
    Result r = t.run("-W -u all");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(asked(t.peer).opcode, 2);
    EXPECT_NE(r.out.find(" 001:02:05.50 -  -  - "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(dateText("+%m/%d-%H:%M:%S")), std::string::npos) << r.out;

    // -WL adds the time left, "   -   " without estimate or limit.
    t.peer.push(jobs({{43, "u1", 4, {"hA"}}}));
    r = t.run("-WL -u all");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "JOBID   USER    STAT  QUEUE      FROM_HOST   EXEC_HOST   JOB_NAME   SUBMIT_TIME   TIME_LEFT\n"
                     "43      u1      RUN   normal     hostF       hA          myjob      " +
                         submitText() + "     -       \n");
}

// -p asks the classic query and prints each pending job's reasons under
// its row; a job waiting for a time event that has none says so.
TEST(TarvoQuery, PendingJobsWithTheirReasons)
{
    Tarvo t;
    Job waiting{51, "u1", 1, {}};
    waiting.reasons = {24};
    t.peer.push(jobs({waiting}));
    Result r = t.run("-p -u all");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(asked(t.peer).opcode, 2);
    EXPECT_EQ(r.out.rfind(kHeader + "51      u1      PEND  normal     hostF                   myjob      " +
                              submitText() + "\n", 0), 0u) << r.out;
    EXPECT_NE(r.out.find(" Next time event <none>\n"), std::string::npos) << r.out;
}

// -s prints each suspended job's reason under its row, a load threshold
// naming the index from the cluster's resource table; -p -s as well.
TEST(TarvoQuery, SuspendedJobsWithTheirReasons)
{
    peers::VornFixture cluster = tarvotest::fixture();
    cluster.resources = {"r15s", "r1m", "r15m", "ut", "pg", "io", "ls", "it", "swp", "mem", "tmp", "gpu", "scratch"};
    Tarvo t("", 0, cluster);
    Job external{81, "u1", 0x8, {"hA"}};
    external.suspReasons = 0x40;
    external.suspSubReasons = 12;
    Job builtin{82, "u1", 0x10, {"hA"}};
    builtin.suspReasons = 0x40;
    builtin.suspSubReasons = 1;
    Job preempted{83, "u1", 0x8, {"hA"}};
    preempted.suspReasons = 0x80;
    Job running{84, "u1", 0x4, {"hA"}};
    running.suspReasons = 0x40;
    std::string d = submitText();
    std::string want =
        kHeader + "81      u1      SSUSP normal     hostF       hA          myjob      " + d + "\n" +
        " Host load exceeded threshold:   External load index (scratch) is beyond threshold\n" +
        "82      u1      USUSP normal     hostF       hA          myjob      " + d + "\n" +
        " Host load exceeded threshold:  1-minute CPU run queue length (r1m)\n" +
        "83      u1      SSUSP normal     hostF       hA          myjob      " + d + "\n" +
        " Job was preempted by a higher priority job <detail>;\n" +
        "84      u1      RUN   normal     hostF       hA          myjob      " + d + "\n";
    for (const char *args : {"-s -u all", "-p -s -u all"}) {
        t.peer.push(jobs({external, builtin, preempted, running}));
        Result r = t.run(args);
        EXPECT_EQ(r.code, 0) << args << r.err;
        EXPECT_EQ(asked(t.peer).opcode, 2) << args;
        EXPECT_EQ(r.out, want) << args;
    }
}

// Records came back but the command's own filters showed none: the end of
// the run explains it and ends with 0.
TEST(TarvoQuery, NothingShownOfWhatCameBack)
{
    // Finished jobs are never listed as forwarded.
    Tarvo t;
    t.peer.push(jobs({{61, "u1", 64, {"hA"}}}));
    Result r = t.run("-fwd -a -u all");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "No forwarded job found\n");

    // Every job hidden by secure job information, a project named.
    Tarvo secure("ZUK_SECURE_JOBINFO_USERS=admin1\n");
    secure.peer.push(fieldJobs({{62, "someoneelse", 4, {"hA"}}}));
    r = secure.run("-u all -P proj -g grp");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "No job found in project proj and in job group grp\nNo job found \n");
}

TEST(TarvoQuery, RequestedIdsNotReturnedAreReported)
{
    Tarvo t;
    t.peer.push(fieldJobs({{5, "u1", 4, {"hA"}}}));
    Result r = t.run("5 6");
    EXPECT_EQ(r.code, 255);
    EXPECT_NE(r.out.find("\n5       u1      RUN "), std::string::npos) << r.out;
    EXPECT_EQ(r.err, "Job <6> is not found\n");
    EXPECT_NE(fieldAsked(t.peer).text.find("jobIds=(5,6)"), std::string::npos) << fieldAsked(t.peer).text;
}

TEST(TarvoQuery, NothingFound)
{
    struct {
        int code;
        const char *env, *err;
        int exit;
    } cases[] = {
        {1, "", "No unfinished job found in queue <night>\n", 0},
        {1, "ZUK_TARVO_CONSISTENT_EXIT_CODE=Y", "No unfinished job found in queue <night>\n", 255},
        {18, "", "night: No such queue\n", 255},
    };
    for (auto &c : cases) {
        Tarvo t;
        t.peer.push(peers::codeAnswer(c.code));
        Result r = t.run("-q night", c.env);
        EXPECT_EQ(r.code, c.exit) << c.env << c.code;
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, "");
    }
}

// The road in this process: the chosen path gives its exit code back to the
// caller instead of ending the process.
TEST(TarvoQuery, PathsGiveTheirExitCodeBack)
{
    struct Case {
        std::vector<std::string> words;
        peers::PeerAnswer answer;
        const char *consistent;   // ZUK_TARVO_CONSISTENT_EXIT_CODE
        int code;
    } cases[] = {
        {{"-q", "night"}, peers::codeAnswer(1), nullptr, 0},
        {{"-q", "night"}, peers::codeAnswer(1), "Y", 255},
        {{"-q", "night"}, peers::codeAnswer(18), nullptr, 255},
        {{"-sum"}, peers::codeAnswer(1), nullptr, 0},
        {{"-p"}, peers::codeAnswer(18), nullptr, 255},
        {{}, fieldJobs({{1234, "u1", 4, {"hA"}}}), nullptr, 0},
        {{"5"}, fieldJobs({{1234, "u1", 4, {"hA"}}}), nullptr, 255},
    };
    for (Case &c : cases) {
        Tarvo t;
        t.peer.push(c.answer);
        std::string out, err;
        int status = tarvotest::exitOf(
            [&] {
                setenv("ZOR_ENVDIR", t.dir.path().c_str(), 1);
                if (c.consistent != nullptr)
                    setenv("ZUK_TARVO_CONSISTENT_EXIT_CODE", c.consistent, 1);
                std::vector<std::string> store = {"tarvo"};
                store.insert(store.end(), c.words.begin(), c.words.end());
                std::vector<char *> argv;
                for (std::string &w : store)
                    argv.push_back(w.data());
                argv.push_back(nullptr);
                static struct tarvoOptions opt;
                struct startupState st = {};
                st.opt = &opt;
                if (startUp((int)store.size(), argv.data(), &st) != TARVO_GO_ON)
                    _exit(201);
                adjustOptions(&st);
                int code = runQueryPath((int)store.size(), argv.data(), &st);
                printf("returned %d\n", code);
                fflush(stdout);
                _exit(0);
            },
            &out, &err);
        EXPECT_EQ(status, 0) << err;
        std::string tail = "returned " + std::to_string(c.code) + "\n";
        EXPECT_TRUE(out.size() >= tail.size() && out.compare(out.size() - tail.size(), tail.size(), tail) == 0)
            << out << err;
    }
}

TEST(TarvoQuery, SecureJobInformationShowsOnlyTheCallersJobs)
{
    int status = 0;
    std::string me = testsupport::run("id -un", &status);
    me.pop_back();
    Tarvo t("ZUK_SECURE_JOBINFO_USERS=\"admin1 admin2\"\n");
    t.peer.push(fieldJobs({{7, "someoneelse", 4, {"hA"}}, {8, me, 4, {"hA"}}}));
    Result r = t.run("-u all");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out.find("\n7 "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\n8 "), std::string::npos) << r.out;

    // A job asked for by id reads as not found; nothing was shown, so the
    // run ends as one that found nothing.
    t.peer.push(fieldJobs({{7, "someoneelse", 4, {"hA"}}}));
    r = t.run("7");
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("Job <7> is not found\n"), std::string::npos) << r.err;

    // A caller on the list sees every job.
    Tarvo admin("ZUK_SECURE_JOBINFO_USERS=\"admin1 " + me + "\"\n");
    admin.peer.push(fieldJobs({{7, "someoneelse", 4, {"hA"}}}));
    r = admin.run("-u all");
    EXPECT_NE(r.out.find("\n7 "), std::string::npos) << r.out;
}

}  // namespace

namespace {

// The master stalls after two of three records of a long report: the
// record-loop clock of ZUK_BLOCK_JOBINFO_TIMEOUT (minutes) ends the run
// about a minute in, after the two reports, although the receive time-out
// is longer.
TEST(TarvoQuery, BlockTimeoutEndsAStalledStream)
{
    Tarvo t("ZUK_BLOCK_JOBINFO_TIMEOUT=1\nZUK_API_RECVTIMEOUT=120\n");
    peers::PeerAnswer a = jobs({{1, "u1", 4, {"hA"}}, {2, "u1", 4, {"hA"}}, {3, "u1", 4, {"hA"}}});
    a.messages.back().delayMs = 100000;
    t.peer.push(a);
    time_t start = time(NULL);
    Result r = t.run("-l -u all");
    time_t took = time(NULL) - start;
    EXPECT_EQ(r.code, 255);
    EXPECT_EQ(asked(t.peer).opcode, 2);
    EXPECT_NE(r.out.find("Job <1>"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Job <2>"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Job <3>"), std::string::npos) << r.out;
    size_t first = r.out.find(std::string(78, '-') + "\n");
    EXPECT_NE(first, std::string::npos) << r.out;
    EXPECT_EQ(r.out.find(std::string(78, '-'), first + 78), std::string::npos) << r.out;
    EXPECT_EQ(r.err, "Timeout receiving job information from the server.\n");
    EXPECT_GE(took, 59);
    EXPECT_LT(took, 90);
}

// A master that resets every connection: each failed try shows the
// connect-failure message and the next try follows at once; the connect
// time-out is no pause between tries.
TEST(TarvoQuery, ResetConnectionsRetriedWithoutPause)
{
    peers::ResettingListener master;
    Tarvo t("ZUK_API_CONNTIMEOUT=3\n", ntohs(master.addr.sin_port));
    struct timespec t0, t1;
    clock_gettime(CLOCK_MONOTONIC, &t0);
    Result r = t.run("-u all", "ZUK_NTRIES=4");
    clock_gettime(CLOCK_MONOTONIC, &t1);
    double took = (double)(t1.tv_sec - t0.tv_sec) + (double)(t1.tv_nsec - t0.tv_nsec) / 1e9;
    const std::string fail = "Cannot connect to ZOR. Please wait ...\n";
    // Whether the reset meets the request's write or the reply's read
    // decides the last line's middle part.
    EXPECT_TRUE(std::regex_match(r.err, std::regex("(" + fail + "){3}Failed in an ZOR library call: "
                                                   "[^\n]+: Connection reset by peer\n")))
        << r.err;
    EXPECT_EQ(master.accepted(), 4);
    EXPECT_EQ(r.code, 255);
    EXPECT_LT(took, 2.5);
}

}  // namespace

namespace {

TEST(TarvoQuery, JobFileOptionsTakeOneJobId)
{
    Tarvo t;
    struct {
        const char *args, *err;
    } cases[] = {
        {"-script 1 2", "tarvo: You can only specify a single job ID with the -script option.\n"},
        {"-script", "tarvo: You must specify a job ID when the -script option is specified.\n"},
        {"-env 1 2", "tarvo: You can only specify a single job ID with the -env option.\n"},
    };
    for (auto &c : cases) {
        Result r = t.run(c.args);
        EXPECT_EQ(r.code, 255) << c.args;
        EXPECT_EQ(r.err.rfind(c.err, 0), 0u) << r.err;
        EXPECT_NE(r.err.find("\ntarvo [options]"), std::string::npos) << r.err;
    }
}

// One job's stored script or environment lines, asked as key/value pairs:
// the text on standard output, or the daemon's refusal and 255.
TEST(TarvoQuery, JobFileScriptAndEnvironment)
{
    struct {
        const char *args;
        int code;
        peers::PeerPairs reply;
        int opcode;
        const char *out, *err;
        int exit;
    } cases[] = {
        {"-script 7", 0, {{"Content of Job Scipt of 7", "#!/bin/sh\necho hi"}}, 163, "#!/bin/sh\necho hi\n", "", 0},
        // The daemon's error text takes a slot among the lines: no line.
        {"-env 7", 0, {{"Prefix of Env Key 1", "A=1"}, {"Error Message", "partial"}, {"Prefix of Env Key 2", "B=2"}},
         164, "A=1\nB=2\n", "", 0},
        {"-script 7", 1, {}, 163, "", "Job <7> is not found\n", 255},
        {"-env 7", 11, {}, 164, "", "The job environment is currently not ready to be read.\n", 255},
        {"-script 7", 11, {}, 163, "", "The job script is currently not ready to be read.\n", 255},
        {"-script 7", 60, {}, 163, "",
         "The master host is using an old version of ZOR that does not support the requested fields: -script.\n", 255},
        {"-env 7", 60, {}, 164, "",
         "The master host is using an old version of ZOR that does not support the requested fields: -env.\n", 255},
        {"-script 7", 18, {}, 163, "", "No such queue\n", 255},
    };
    for (auto &c : cases) {
        Tarvo t;
        t.peer.push(peers::codeAnswer(c.code, c.reply.empty() ? "" : peers::kvPairsBody("reply", c.reply)));
        Result r = t.run(c.args);
        EXPECT_EQ(r.code, c.exit) << c.args << " " << c.code;
        EXPECT_EQ(r.out, c.out) << c.args << " " << c.code;
        EXPECT_EQ(r.err, c.err) << c.args << " " << c.code;
        std::vector<peers::PeerRequest> reqs = t.peer.requests();
        ASSERT_EQ(reqs.size(), 1u) << c.args;
        EXPECT_EQ(reqs[0].header.opcode, c.opcode) << c.args;
        std::string name;
        std::vector<jobreq_wire::PeerPair> pairs = jobreq_wire::readPairs(reqs[0], &name);
        ASSERT_EQ(pairs.size(), 17u);
        EXPECT_EQ(pairs[0].value, "1");
        EXPECT_EQ(pairs[1].value, "7");
        int bit = c.opcode == 163 ? 0x20000 : 0x40000;
        EXPECT_EQ(std::stoi(pairs[14].value) & bit, bit) << pairs[14].value;
    }
}

}  // namespace

namespace {

using tarvotest::PeerProgram;

// The daemon answers, then fails while sending a record: the rows before it
// are shown and the run ends with 255; fixed reply codes end it as a query
// that found nothing or named an unknown queue.
// Where the master tracks eligible pending time, -pe and -pi ask it for one
// kind of pending job, and -pei lists the pending jobs in an eligible and
// an ineligible section, each under its own header; an empty section is
// reported. Where it does not, the options are refused before any query.
TEST(TarvoQuery, EligibleAndIneligiblePendingJobs)
{
    Tarvo t;
    t.peer.setStandingAnswer(peers::BATCHD_PARAMETER_INFO, tarvotest::trackingAnswer(true));
    struct {
        const char *args;
        int options2;
        const char *err;
    } none[] = {
        {"-pe -u all", 0x2, "No eligible pending job found\n"},
        {"-pi -u all", 0x4, "No ineligible pending job found\n"},
    };
    for (auto &c : none) {
        size_t before = t.peer.requests().size();
        t.peer.push(peers::codeAnswer(1));
        Result r = t.run(c.args);
        EXPECT_EQ(r.code, 0) << c.args;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, c.err);
        std::vector<peers::PeerRequest> reqs = t.peer.requests();
        ASSERT_EQ(reqs.size(), before + 2) << c.args;
        EXPECT_EQ(reqs[before].header.opcode, peers::BATCHD_PARAMETER_INFO);
        ASSERT_EQ(reqs[before + 1].header.opcode, 2);
        jobreq_wire::PeerJobReq q = jobreq_wire::readJobReq(reqs[before + 1]);
        EXPECT_EQ(q.options & 0x14, 0x4) << c.args;
        EXPECT_EQ(q.options2 & 0x1e, c.options2) << c.args;
    }

    std::string d = submitText();
    auto row = [&](int id) { return std::to_string(id) + "      u1      PEND  normal     hostF" +
                                    std::string(19, ' ') + "myjob      " + d + "\n"; };
    Job eligible{71, "u1", 1, {}}, ineligible{72, "u1", 1, {}};
    eligible.pendState = 0;
    t.peer.push(jobs({eligible, ineligible}));
    Result r = t.run("-pei -u all");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "Jobs eligible for scheduling:\n" + kHeader + row(71) + "\nJobs ineligible for scheduling:\n" +
                         kHeader + row(72));
    EXPECT_EQ(jobreq_wire::readJobReq(t.peer.requests().back()).options2 & 0x1e, 0x8);

    // Only ineligible jobs: the empty eligible section is reported first.
    t.peer.push(jobs({ineligible}));
    r = t.run("-pei -u all");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "No eligible pending job found\n");
    EXPECT_EQ(r.out, "Jobs eligible for scheduling:\n\nJobs ineligible for scheduling:\n" + kHeader + row(72));

    Tarvo untracked;
    for (const char *args : {"-pe", "-pi", "-pei"}) {
        r = untracked.run(args);
        EXPECT_EQ(r.code, 255) << args;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "tarvo: You must define TRACK_ELIGIBLE_PENDINFO=Y in zuk.params to use this option.\n");
    }
    std::vector<peers::PeerRequest> reqs = untracked.peer.requests();
    ASSERT_EQ(reqs.size(), 3u);
    for (const peers::PeerRequest &req : reqs)
        EXPECT_EQ(req.header.opcode, peers::BATCHD_PARAMETER_INFO);
}

TEST(TarvoQuery, AgainstThePeerProgram)
{
    struct {
        std::vector<std::string> peerArgs;
        const char *args;
        int rows, code;
        const char *err;
    } cases[] = {
        {{"--jobs", "3", "--fail-after", "1"}, "-u all", 1, 255, "XDR encode/decode error\n"},
        {{"--jobs", "3", "--fail-after", "1"}, "-u all -x", 1, 255, "XDR encode/decode error\n"},
        {{"--jobs", "3"}, "-u all", 3, 0, ""},
        {{"--code", "1"}, "-q night", 0, 0, "No unfinished job found in queue <night>\n"},
        {{"--code", "18"}, "-q night", 0, 255, "night: No such queue\n"},
        // The fixture's pending jobs alternate between eligible and not.
        {{"--track-eligible", "1"}, "-pe -u all", 7, 0, ""},
        {{"--track-eligible", "1"}, "-pi -u all", 4, 0, ""},
        {{"--track-eligible", "0"}, "-pi -u all", 0, 255,
         "tarvo: You must define TRACK_ELIGIBLE_PENDINFO=Y in zuk.params to use this option.\n"},
    };
    for (auto &c : cases) {
        std::vector<std::string> args = c.peerArgs;
        args.insert(args.end(), {"--user", "u1"});
        PeerProgram program(args);
        ASSERT_NE(program.port, 0);
        Tarvo t("", program.port);
        Result r = t.run(c.args);
        EXPECT_EQ(r.code, c.code) << c.args;
        EXPECT_EQ(r.err, c.err) << c.args;
        int lines = 0;
        for (char ch : r.out)
            lines += ch == '\n';
        int continuation = 0;
        for (size_t at = r.out.find("\n" + std::string(45, ' ')); at != std::string::npos;
             at = r.out.find("\n" + std::string(45, ' '), at + 1))
            continuation++;
        EXPECT_EQ(lines - continuation, c.rows == 0 ? 0 : c.rows + 1) << c.args << "\n" << r.out;
    }
}

}  // namespace

namespace {

std::string pad(const std::string &text, size_t width)
{
    return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

peers::PeerAnswer counters(int code, std::vector<int> values, const std::string &notFound = "")
{
    static const char *const keys[] = {"Slots of run jobs",  "Slots of SSUSP jobs",   "Slots of USUSP jobs",
                                       "Slots of UNKNOWN jobs", "Slots of PEND jobs", "Slots of FWDPEND jobs",
                                       "Slots of PROV jobs", "Slots of PSUSP jobs"};
    peers::PeerPairs pairs;
    for (size_t i = 0; i < values.size(); i++)
        pairs.push_back({keys[i], std::to_string(values[i])});
    if (!notFound.empty())
        pairs.push_back({"Error Message", notFound});
    return peers::codeAnswer(code, peers::kvPairsBody("reply", pairs));
}

const std::string kCountersHeader =
    "RUN        SSUSP      USUSP      UNKNOWN    PEND       FWD_PEND   PSUSP     \n";

// -sum prints the master's slot counters by state; counters it leaves out
// and unlimited ones keep their columns.
TEST(TarvoQuery, CountersTable)
{
    Tarvo t;
    t.peer.push(counters(0, {5, 0, 0, 0, 12, 0, 0, 3}));
    Result r = t.run("-sum -u all");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, kCountersHeader + "5          0          0          0          12         0          3         \n");
    ASSERT_EQ(t.peer.requests().size(), 1u);

    // Only pending jobs asked for: the master's -1 marks what was not
    // counted.
    t.peer.push(counters(0, {-1, 2147483647, 0, 0, 1, 0, 9, 0}));
    r = t.run("-sum -u all", "ZUK_GD_DISP_PROVISION_TIME=Y");
    EXPECT_EQ(r.out, "RUN        SSUSP      USUSP      UNKNOWN    PEND       FWD_PEND   PROV      \n"
                     "- " + std::string(9, ' ') + "INFINITE   0          0          1          0          9         \n");

    t.peer.push(counters(0, {1, 2, 3, 4, 5, 6, 7, 8}));
    r = t.run("-sum -noheader -u all");
    EXPECT_EQ(r.out, "1          2          3          4          5          6          8         \n");
}

TEST(TarvoQuery, CountersOfIdsTheMasterDidNotFind)
{
    Tarvo t;
    t.peer.push(counters(463, {1, 0, 0, 0, 0, 0, 0, 0}, "12,13,1"));
    Result r = t.run("-sum 11 12 13");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out.rfind(kCountersHeader + "1 ", 0), 0u) << r.out;
    // Text after the last comma is no id.
    EXPECT_EQ(r.err, "Job <12> is not found\nJob <13> is not found\n");

    // The master's refusals are reported, not shown as counters of 0.
    t.peer.push(peers::codeAnswer(1));
    r = t.run("-sum -q night");
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "No unfinished job found in queue <night>\n");
    t.peer.push(peers::codeAnswer(18));
    r = t.run("-sum -q night");
    EXPECT_EQ(r.code, 255);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "night: No such queue\n");
}

// -psum: the reasons shortened to their first line before any ';', the
// jobs counted, and the host-based lists by level.
TEST(TarvoQuery, PendingReasonSummary)
{
    std::vector<std::vector<peers::PeerSummaryElem>> lists = {
        {{"Job dependency not satisfied;x", 1, 1, 0, 0}, {"Queue closed\nmore", 2, 2, 0, 0}, {"Unused", 3, 0, 0, 0}},
        {},
        {},
        {},
    };
    Tarvo t;
    t.peer.push(peers::codeAnswer(0, peers::pendingSummaryBody(lists)));
    Result r = t.run("-psum -u all");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    std::vector<peers::PeerRequest> reqs = t.peer.requests();
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0].header.opcode, 226);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(r.out, m, std::regex("^Pending reason summary: published (.*)\n"))) << r.out;
    struct tm when = {};
    std::string stamp = m[1].str();
    const char *end = strptime(stamp.c_str(), "%a %b %e %H:%M:%S %Y", &when);
    ASSERT_TRUE(end != NULL && *end == '\0') << m[1];
    when.tm_isdst = 0;
    EXPECT_LE(std::llabs((long long)(timegm(&when) - time(NULL))), 120) << m[1];
    EXPECT_EQ(r.out.substr(m[0].length()), "Summarizing 3 pending jobs in cluster (cluster1): \n"
                                           "  " + pad("Job dependency not satisfied", 64) + " 1 job\n"
                                           "  " + pad("Queue closed", 64) + " 2 jobs\n");

    lists = {{}, {{" Host closed ;by admin", 1, 0, 2, 0}}, {{"Not enough slots", 1, 0, 1, 1}}, {{"Far away", 1, 0, 3, 0}}};
    std::string hosts = "\nIndividual host based reasons:\n";
    std::string candidates = " Candidate host pending reasons:\n  " + pad("Not enough slots", 64) + " 1 occurrence\n";
    std::string others = "\n Non-candidate host pending reasons:\n  " + pad("Far away", 64) + " 3 occurrences\n";
    struct {
        const char *args, *cluster;
        std::string tail;
    } cases[] = {
        {"-psum", "cluster1", hosts + "  " + pad("Host closed", 64) + " 2 occurrences\n"},
        {"-psum -p2 -m localhost", "cluster1", hosts + candidates},
        {"-psum -p3 -m cA", "cA", hosts + candidates + others},
    };
    for (auto &c : cases) {
        t.peer.push(peers::codeAnswer(0, peers::pendingSummaryBody(lists)));
        r = t.run(std::string(c.args) + " -u all");
        EXPECT_EQ(r.code, 0) << c.args << r.err;
        size_t at = r.out.find("Summarizing");
        ASSERT_NE(at, std::string::npos) << r.out;
        std::string want = "Summarizing 0 pending jobs in cluster (" + std::string(c.cluster) + "): \n" + c.tail;
        EXPECT_EQ(r.out.substr(at), want) << c.args;
    }
}

std::pair<JobFixture, SubmissionFixture> record(int64_t id, const std::string &user, int status)
{
    Job j{id, user, status, status & 0x3 ? std::vector<std::string>{} : std::vector<std::string>{"hA"}};
    return {jobFixture(j), submission(j)};
}

// -vl shows only the jobs whose messages carry task counts; one asked for
// by id that carries none is named at the end.
TEST(TarvoQuery, VendrasilJobs)
{
    auto vl = record(42, "u1", 4), other = record(43, "u1", 4);
    vl.first.msgs = {{"Tasks: PEND=3 RUN=2 DONE=10 EXIT=1", 0, 1001, 8, 1700000150, 2, "bob"}};
    Tarvo t;
    t.peer.push(fixtureStream({vl, other}, false));
    Result r = t.run("-vl -u all");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "JOBID   OWNER    JOB_NAME   NTASKS PEND DONE  RUN EXIT\n"
                     "42      u1       myjob          16    3   10    2    1\n");
    EXPECT_EQ(r.err, "");

    t.peer.push(fixtureStream({other}, false));
    r = t.run("-vl 43");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Job <43> is not a Vendrasil job or no Vendrasil job information for job\n");
}

// In query-only mode -A shows the job groups before the arrays.
TEST(TarvoQuery, JobGroupRecordsBeforeArrays)
{
    auto group = record(0, "u1", 1), array = record(300, "u1", 4);
    group.first.jType = 2;
    group.first.parentGroup = array.first.parentGroup = "/";
    group.first.groupName = "g1";
    group.first.counter = {3, 1, 0, 2, 0, 0, 0, 0};
    array.first.jType = 3;
    array.first.counter = {2, 0, 0, 2, 0, 0, 0, 0};
    array.second.jobName = "arr[1-2]";
    Tarvo t;
    t.peer.push(fixtureStream({group, array}, false));
    Result r = t.run("-A -u all", "ZUK_MODE=qo");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "Parent: /\n"
                     "GROUP        STAT    OWNER NJOBS  PEND  DONE   RUN  EXIT SSUSP USUSP PSUSP\n"
                     "g1         ACTIVE       u1     3     1     0     2     0     0     0     0\n"
                     "\n"
                     "JOBID    ARRAY_SPEC  OWNER   NJOBS PEND DONE  RUN EXIT SSUSP USUSP PSUSP\n"
                     "300      arr[1-2]       u1       2    0    0    2    0     0     0     0\n");
    EXPECT_EQ(asked(t.peer).opcode, 2);
}

}  // namespace

namespace {

// On the forwarding broker -cname is taken, and -m may then name hosts
// only.
TEST(TarvoQuery, ClusterNamesRefusedWithCname)
{
    Tarvo t("ZOR_VX=cluster1\n");
    Result r = t.run("-cname -m cA");
    EXPECT_EQ(r.code, 255);
    EXPECT_EQ(r.err, "The -cname option cannot be used with cluster_name in the tarvo command.\n");
    EXPECT_TRUE(t.peer.requests().empty());
}

// The peer program counts its fixture's unfinished jobs by state and sums
// up why its pending ones pend.
TEST(TarvoQuery, CountersAndSummaryFromThePeerProgram)
{
    PeerProgram program({"--user", "u1"});
    ASSERT_NE(program.port, 0);
    Tarvo t("", program.port);
    Result r = t.run("-sum -u all");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, kCountersHeader + "11         3          3          0          8          0          3         \n");

    r = t.run("-psum -u all");
    EXPECT_EQ(r.code, 0) << r.err;
    size_t at = r.out.find("Summarizing");
    ASSERT_NE(at, std::string::npos) << r.out;
    EXPECT_EQ(r.out.substr(at), "Summarizing 11 pending jobs in cluster (cluster1): \n"
                                "  " + pad("Job dependency condition not satisfied", 64) + " 7 jobs\n"
                                "  " + pad("Queue closed", 64) + " 4 jobs\n"
                                "\nIndividual host based reasons:\n"
                                "  " + pad("Closed by administrator", 64) + " 11 occurrences\n");
}

}  // namespace

namespace {

// A record with only what the long report is to show: every optional part
// of the wire record empty.
JobFixture quietFixture(int64_t id, int status)
{
    JobFixture f;
    f.jobId = id;
    f.status = status;
    f.user = "u1";
    f.toHosts = {};
    f.allocslot = {};
    f.loads = {};
    f.reasonTb = {};
    f.msgs = {};
    f.detailReason = f.ver13Text = f.execRusage = f.chargeGroup = f.apsdetail = "";
    f.ver15Texts = f.ver21Hosts = f.ver30Hosts = {};
    f.reserveItems = {};
    f.dstCluster = f.srcCluster = f.ver26Text1 = f.ver26Text2 = f.ver29Text = f.outputdir = "";
    f.combinedResReq = f.effectiveResReq = "";
    f.srcJobId = f.dstJobId = 0;
    f.hasGk = false;
    f.networks = {};
    f.hasPendingBlock = false;
    f.hasEst = false;
    f.startTime = f.reserveTime = f.eStartTime = 0;
    f.cpuTime = 0;
    f.mem = f.swap = f.utime = f.stime = 0;
    f.avgMem = f.maxMem = 0;
    f.nthreads = 0;
    f.idleFactor = 0;
    f.runTime = 0;
    f.lastEventTime = f.nextEventTime = f.eventTimeLeft = 0;
    f.apsInt = f.ver21Int = f.apsTime = f.ver21Time = 0;
    f.fixedTime = 1700000700;
    // Eleven built-in thresholds: r15s set for scheduling and stopping,
    // the others unset.
    f.loads.assign(11, {1e30f, 1e30f});
    f.loads[0] = {0.7f, 2.0f};
    return f;
}

SubmissionFixture quietSubmission(const std::string &name)
{
    SubmissionFixture s;
    s.fromHost = "hostF";
    s.jobName = name;
    s.command = "sleep 100";
    return s;
}

// A pending job, a running one on three slots of two hosts, one that
// exited with code 1, and the summary of an array.
std::vector<std::pair<JobFixture, SubmissionFixture>> longReportJobs()
{
    JobFixture pend = quietFixture(101, 0x1);
    pend.reasons = 1;
    pend.reasonTb = {1};
    JobFixture run = quietFixture(102, 0x4);
    run.toHosts = run.allocslot = {"hA", "hA", "hB"};
    run.startTime = 1700000100;
    run.cpuTime = 12.5f;
    run.mem = 1025;
    run.swap = 2048;
    run.utime = 11;
    run.stime = 2;
    run.nthreads = 4;
    run.runTime = 600;
    run.avgMem = 1000;
    run.maxMem = 3000;
    JobFixture exited = quietFixture(103, 0x20);
    exited.toHosts = exited.allocslot = {"hB"};
    exited.startTime = 1700000100;
    exited.endTime = 1700009000;
    exited.exitStatus = 0x100;
    exited.cpuTime = 3.0f;
    JobFixture array = quietFixture(104, 0x1);
    array.jType = 3;
    array.counter = {10, 4, 1, 2, 0, 0, 1, 2};
    return {{pend, quietSubmission("waiting")},
            {run, quietSubmission("running")},
            {exited, quietSubmission("failed")},
            {array, quietSubmission("arr[1-10]")}};
}

std::string golden(const std::string &name)
{
    return testsupport::readFile(std::string(TEST_DATA_DIR) + "/tarvo/" + name);
}

}  // namespace

// The long report of four records against the peers: sections by state,
// 78 dashes between jobs, the array summary ending after its counters;
// -UF joins each section's lines but keeps the wrapped middle.
TEST(TarvoQuery, LongReportsEndToEnd)
{
    Tarvo t;
    for (const char *args : {"-l -u all", "-UF -u all"}) {
        t.peer.push(fixtureStream(longReportJobs(), false));
        Result r = t.run(args);
        EXPECT_EQ(r.code, 0) << args << r.err;
        EXPECT_EQ(r.err, "") << args;
        EXPECT_EQ(asked(t.peer).opcode, 2) << args;
        std::string expected = golden(std::string(args).find("-UF") == 0 ? "long_uf.txt" : "long_l.txt");
        EXPECT_EQ(r.out, expected) << args << "\n" << r.out;
    }
}

// -N names a host whose CPU factor the load-information peer knows
// (localhost, 2.5): the exited job's 3.0 CPU seconds show as 1.2.
TEST(TarvoQuery, LongReportNormalisesCpuTimeByTheNamedHost)
{
    Tarvo t;
    t.peer.push(fixtureStream({longReportJobs()[2]}, false));
    Result r = t.run("-l -N localhost -u all");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("Exited with exit code 1. The CPU time used is 1.2 seconds."), std::string::npos) << r.out;
}

// Every output form of a long list against the peer program's 10,000
// generated jobs, each digest taken by sha256sum of the output that these
// forms printed before the record loop and the JSON document were made to
// stream: the bytes stay the same, the JSON document's opening, separators
// and closing among them (also with error records and with no record).
// Under the sanitizers the command takes minutes over 10,000 jobs, so there
// it lists the first 2,000; those digests are of the same forms' output in
// the default build, where the 10,000-job digests hold.
TEST(TarvoQuery, LongListOutputsKeepTheirBytes)
{
#if defined(__SANITIZE_ADDRESS__)
    const bool fewer = true;
#else
    const bool fewer = false;
#endif
    const std::string eight = "'jobid user stat queue from_host exec_host job_name submit_time'";
    struct Output {
        size_t lines;
        const char *sha256;
    };
    struct {
        std::string args, env;
        int code;
        Output of10000, of2000;
    } forms[] = {
        {"-u all", "", 0,
         {14667, "f339064702ff13041541a0c6c6dca43297f73428d16467156fde8e37d7f9e6a7"},
         {2938, "bc637d15aafd8222de3a2281f498541cb978523da8df3a88367ec5cc4c40a1f1"}},
        {"-u all", "ZUK_GD_TARVO_DISABLE_HV_NAME=y", 0,
         {14667, "f339064702ff13041541a0c6c6dca43297f73428d16467156fde8e37d7f9e6a7"},
         {2938, "bc637d15aafd8222de3a2281f498541cb978523da8df3a88367ec5cc4c40a1f1"}},
        {"-u all -a", "", 0,
         {19335, "3d0a86451e63983d090d8898c7884efdef0b61aeaff8ca473407db3eccb0899a"},
         {3871, "18cd77ac1c0bb4e66adfd9efa50a1466473ba589ab81075a933e7e2c38dd3e07"}},
        {"-u all -o " + eight, "", 0,
         {8001, "a2f8589973577dc6897d515c5838c11b2486feff1c54d19848757f434610f4e8"},
         {1601, "f2d820a4a1cded5233b74e1deb32a45bb7ac9689e7f214eddf01931ff4c2a3d0"}},
        {"-u all -l", "", 0,
         {311833, "d4fe36a70c438b47bdeafd889e13bd0a7faca6e54325689bf45c726bc3020e53"},
         {62334, "499f1c0116bdc0e5dbb560e6ea8d23ac01a63a13b2013f816ad384438a78cb2f"}},
        {"-u all -a -l", "", 0,
         {382866, "c37e941953fb8dd218e9f186f92ace83521b0578e605a533c32fa25086573adb"},
         {76534, "7b77bed3a9c44885aed1c22c094bae562e14962ae2ec016fdee2dec70ddad9d5"}},
        {"-u all -o " + eight + " -json", "", 0,
         {80006, "65c95f3f0a1291f94c7ee4a7ac7a0e93cd3700f4a1d89c38cd81c9953c99d34a"},
         {16006, "dac4673e4f102437dfcb755dda28900247a7a8d4ba9966e88ebcbc34bc813c5a"}},
        {"-u all -o " + eight + " -json 1001 99999 1002", "", 255,
         {30, "f117546ce131d27e9c2b1b5cf8e1d86699f14e09a95bfe9b6218a6441cd94f8e"},
         {30, "f117546ce131d27e9c2b1b5cf8e1d86699f14e09a95bfe9b6218a6441cd94f8e"}},
        {"-u all -o " + eight + " -json 99999", "", 0,
         {10, "bc9dca8adf0eacbb66976377631e950a399579481857ea94d7d8500dc33c55b8"},
         {10, "bc9dca8adf0eacbb66976377631e950a399579481857ea94d7d8500dc33c55b8"}},
        {"-u nobody -o " + eight + " -json", "", 0,
         {6, "44f815972c4f78b383a1a20b5b35521193bceb71105d5d5c9a2111483be40cd3"},
         {6, "44f815972c4f78b383a1a20b5b35521193bceb71105d5d5c9a2111483be40cd3"}},
    };
    PeerProgram program({"--jobs", fewer ? "2000" : "10000", "--user", "u0"});
    ASSERT_NE(program.port, 0);
    Tarvo t("", program.port);
    for (auto &f : forms) {
        const Output &want = fewer ? f.of2000 : f.of10000;
        Result r = t.run(f.args, f.env);
        EXPECT_EQ(r.code, f.code) << f.args << r.err;
        EXPECT_EQ((size_t)std::count(r.out.begin(), r.out.end(), '\n'), want.lines) << f.env << " " << f.args;
        std::string path = t.dir.write("out", r.out);
        std::string sum = testsupport::run("sha256sum " + testsupport::shellQuote(path));
        EXPECT_EQ(sum.substr(0, 64), want.sha256) << f.env << " " << f.args;
    }
}
