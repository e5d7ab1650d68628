// tarvo against the master-daemon peer on the classic job query: the request
// it sends, the rows it prints, the jobs asked for and not found, and the
// client-side filter of secure job information.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "batchlib/jobinfo_bytes.h"
#include "peers/batchd_peer.h"
#include "tarvo_support.h"
#include "test_support.h"

using namespace jobinfo_bytes;
using testsupport::TempDir;

namespace {

struct Result {
    int code = -1;
    std::string out, err;
};

struct Tarvo {
    TempDir dir;
    peers::BatchdPeer peer;
    peers::VornPeer li{tarvotest::fixture()};
    explicit Tarvo(const std::string &lines = "")
    {
        tarvotest::refuseModels(li);
        dir.write("zor.conf", "ZOR_CONFDIR=" + dir.path() + "\nZOR_SERVERDIR=" + dir.path() +
                                  "\nZOR_ENABLE_VOQ=N\nZUK_SHAREDIR=" + dir.path() + "\nZUK_KVD_PORT=" +
                                  std::to_string(peer.port()) + "\n" + peers::vornConfLines(li.port()) + lines);
    }
    Result run(const std::string &args, const std::string &env = "")
    {
        std::string cmd = "cd " + testsupport::shellQuote(dir.path()) + " && env TZ=UTC LC_ALL=C PATH=" +
                          testsupport::shellQuote(std::string(TARVO_BIN_DIR) + ":/usr/bin:/bin") +
                          " ZOR_ENVDIR=" + testsupport::shellQuote(dir.path()) + " " + env + " tarvo " + args +
                          " 2>" + testsupport::shellQuote(dir.file("err"));
        int status = 0;
        Result r;
        r.out = testsupport::run(cmd, &status);
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.err = testsupport::readFile(dir.file("err"));
        return r;
    }
};

std::string str(const Wire &w)
{
    return std::string(w.bytes.begin(), w.bytes.end());
}

struct Job {
    int64_t id;
    std::string user;
    int status;
    std::vector<std::string> hosts;
};

// The head (extended when the request asks for host groups) and the records.
peers::PeerAnswer jobs(const std::vector<Job> &list)
{
    HeadFixture head;
    head.hosts = {"hA", "hB"};
    std::vector<std::string> bodies;
    for (const Job &j : list) {
        JobFixture f;
        f.jobId = j.id;
        f.user = j.user;
        f.status = j.status;
        f.toHosts = j.hosts;
        f.allocslot = j.hosts;
        SubmissionFixture s;
        s.fromHost = "hostF";
        s.jobName = "myjob";
        head.jobIds.push_back(j.id);
        Wire sub = submissionWire34(s, JOBREPLY_PEER_FLAGS);
        bodies.push_back(str(jobReplyWire(f, 34, JOBREPLY_PEER_FLAGS, false, &sub)));
    }
    Wire h = headWire(head, 34);
    h.i(0).i(0);
    return peers::jobInfoAnswer(str(h), bodies, 34, JOBREPLY_PEER_FLAGS);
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
        if (r.header.opcode != 2)
            continue;
        peers::PeerAuth auth;
        if (!peers::parseAuth(r.body, &auth))
            continue;
        std::string body = r.body.substr(auth.size);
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

const std::string kHeader = "JOBID   USER    STAT  QUEUE      FROM_HOST   EXEC_HOST   JOB_NAME   SUBMIT_TIME\n";

std::string submitText()
{
    int status = 0;
    std::string d = testsupport::run("TZ=UTC LC_ALL=C date -d @1700000000 '+%b %e %H:%M'", &status);
    return d.substr(0, d.size() - 1);
}

TEST(TarvoQuery, ListsTheJobsOfTheClassicQuery)
{
    Tarvo t;
    t.peer.push(jobs({{1234, "u1", 4, {"hA", "hB"}}, {1235, "u1", 1, {}}}));
    Result r = t.run("");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    std::string d = submitText();
    EXPECT_EQ(r.out, kHeader + "1234    u1      RUN   normal     hostF       hA          myjob      " + d + "\n" +
                         std::string(45, ' ') + "hB\n" + "1235    u1      PEND  normal     hostF                   myjob      " +
                         d + "\n");
    Asked a = asked(t.peer);
    EXPECT_EQ(a.opcode, 2);
    EXPECT_EQ(a.options, 6291984);
}

TEST(TarvoQuery, RequestedIdsNotReturnedAreReported)
{
    Tarvo t;
    t.peer.push(jobs({{5, "u1", 4, {"hA"}}}));
    Result r = t.run("5 6");
    EXPECT_EQ(r.code, 255);
    EXPECT_NE(r.out.find("\n5       u1      RUN "), std::string::npos) << r.out;
    EXPECT_EQ(r.err, "Job <6> is not found\n");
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

TEST(TarvoQuery, SecureJobInformationShowsOnlyTheCallersJobs)
{
    int status = 0;
    std::string me = testsupport::run("id -un", &status);
    me.pop_back();
    Tarvo t("ZUK_SECURE_JOBINFO_USERS=\"admin1 admin2\"\n");
    t.peer.push(jobs({{7, "someoneelse", 4, {"hA"}}, {8, me, 4, {"hA"}}}));
    Result r = t.run("-u all");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out.find("\n7 "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\n8 "), std::string::npos) << r.out;

    // A job asked for by id reads as not found; nothing was shown, so the
    // run ends as one that found nothing.
    t.peer.push(jobs({{7, "someoneelse", 4, {"hA"}}}));
    r = t.run("7");
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("Job <7> is not found\n"), std::string::npos) << r.err;

    // A caller on the list sees every job.
    Tarvo admin("ZUK_SECURE_JOBINFO_USERS=\"admin1 " + me + "\"\n");
    admin.peer.push(jobs({{7, "someoneelse", 4, {"hA"}}}));
    r = admin.run("-u all");
    EXPECT_NE(r.out.find("\n7 "), std::string::npos) << r.out;
}

}  // namespace

namespace {

// The master stalls after two of three records: the record-loop clock of
// ZUK_BLOCK_JOBINFO_TIMEOUT (minutes) ends the run about a minute in, after
// the two rows, even though the receive time-out is longer.
TEST(TarvoQuery, BlockTimeoutEndsAStalledStream)
{
    Tarvo t("ZUK_BLOCK_JOBINFO_TIMEOUT=1\nZUK_API_RECVTIMEOUT=120\n");
    peers::PeerAnswer a = jobs({{1, "u1", 4, {"hA"}}, {2, "u1", 4, {"hA"}}, {3, "u1", 4, {"hA"}}});
    a.messages.back().delayMs = 100000;
    t.peer.push(a);
    time_t start = time(NULL);
    Result r = t.run("-u all");
    time_t took = time(NULL) - start;
    EXPECT_EQ(r.code, 255);
    EXPECT_NE(r.out.find("\n1 "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\n2 "), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("\n3 "), std::string::npos) << r.out;
    EXPECT_EQ(r.err, "Timeout receiving job information from the server.\n");
    EXPECT_GE(took, 59);
    EXPECT_LT(took, 90);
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

}  // namespace
