// The analytics figures as users see them: the real command against the
// master-daemon peer and the analytics service peer (Python's http.server,
// HTTP/1.1 on 127.0.0.1, and HTTPS with an openssl-made authority that the
// test puts in place of the system's in a private /etc).
#include <gtest/gtest.h>

#include <rpc/xdr.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include <cjson/cJSON.h>

#include "batchlib/jobinfo_bytes.h"
#include "peers/kelvane_peer.h"
#include "tarvo_support.h"
#include "test_support.h"

namespace {

using namespace jobinfo_bytes;
using tarvotest::Result;
using tarvotest::Tarvo;

const char kEnergyPath[] = "/vantle/ws/kelvane/api/10.1/tarvo";
const char kIOPath[] = "/vantle/ws/kelvane/api/10.1/tarvo/io";

std::string text(const Wire &w)
{
    return std::string(w.bytes.begin(), w.bytes.end());
}

struct Job {
    JobFixture job;
    SubmissionFixture sub;
};

// A running exclusive job 1234 on hA.dom.
Job runningJob(int64_t id = 1234)
{
    Job j;
    j.job.jobId = id;
    j.job.status = 4;
    j.job.srcJobId = 0;
    j.job.srcCluster = "";
    j.job.toHosts = {"hA.dom"};
    j.job.startTime = 1700000100;
    j.job.effectiveResReq = "-";
    j.job.combinedResReq = "";
    j.sub.options = 0x40;
    j.sub.subTime = 1700000059;
    return j;
}

// The master answers a field-keyed query with the jobs, each packet made
// of the fields the request asked for.
void answerFieldQueries(peers::BatchdPeer &peer, const std::vector<Job> &jobs)
{
    peer.setResponder([jobs](const peers::PeerRequest &r) {
        if (r.header.opcode != peers::BATCHD_JOB_INFO_QUERY)
            return peers::codeAnswer(0);
        std::vector<int> fields;
        peers::readFieldQuery(r, &fields);
        HeadFixture head;
        std::vector<std::string> packets;
        for (const Job &j : jobs) {
            head.jobIds.push_back(j.job.jobId);
            Wire w;
            EXPECT_TRUE(fieldPacketWire(j.job, j.sub, fields, &w));
            packets.push_back(text(w));
        }
        Wire h = headWire(head, 34);
        h.i(0);
        return peers::fieldQueryAnswer(text(h), 107, packets);
    });
}

std::string conf(const std::string &functions, const std::string &server)
{
    return "ZOR_QUERY_KL_FUNCTIONS=\"" + functions + "\"\nZOR_QUERY_KL_SERVERS=" + server + "\n";
}

std::string plainServer(const peers::KelvanePeer &peer)
{
    return "127.0.0.1:" + std::to_string(peer.port());
}

// The rows of the command run with the analytics settings, the jobs at
// the master and the columns asked for; it must end well and quietly.
std::string rows(const std::string &functions, const std::string &server, const std::vector<Job> &jobs,
                 const std::string &columns)
{
    Tarvo t(conf(functions, server));
    answerFieldQueries(t.peer, jobs);
    Result r = t.run("-o \"" + columns + " delimiter=','\" -noheader");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    return r.out;
}

// A JSON text as cJSON reads it, printed back without blanks; "" when it
// does not parse.
std::string compact(const std::string &json)
{
    cJSON *doc = cJSON_Parse(json.c_str());
    char *text = doc != NULL ? cJSON_PrintUnformatted(doc) : NULL;
    std::string result = text != NULL ? text : "";
    free(text);
    cJSON_Delete(doc);
    return result;
}

std::string reply(const std::string &body)
{
    std::string quoted;
    for (char c : body)
        quoted += c == '"' ? std::string("\\\"") : std::string(1, c);
    return R"({"body":")" + quoted + R"("})";
}

const char kEnergyReply[] = R"({"RESPENERGY":{"jobs":[{"job_id":"1234","TOTAL_ENERGY":1234.5}]}})";
const char kIOReply[] =
    R"({"respIO":{"jobs":[{"job_id":"1234","vusk":[)"
    R"({"storage_pool":"p1","total_read_bytes":1,"total_write_bytes":2,"last_read_iops":3,"last_write_iops":4,)"
    R"("last_read_bps":5,"last_write_bps":6,"last_read_tpo":0.5,"last_write_tpo":0.25},)"
    R"({"storage_pool":"p2","TOTAL_READ_BYTES":10,"total_write_bytes":20}]}]}})";
const char kIORow[] = "1234,POOL(p1) READ_BYTES(1.00) WRITE_BYTES(2.00) READ_OPS(3.00) WRITE_OPS(4.00) "
                      "READ_BPS(5.00) WRITE_BPS(6.00) READ_TIME_PO(0.500000) WRITE_TIME_PO(0.250000);"
                      "POOL(p2) READ_BYTES(10.00) WRITE_BYTES(20.00) READ_OPS(0.00) WRITE_OPS(0.00) "
                      "READ_BPS(0.00) WRITE_BPS(0.00) READ_TIME_PO(0.000000) WRITE_TIME_PO(0.000000);\n";

TEST(AnalyticsRun, EnergyOverHttp)
{
    peers::KelvanePeer kl(std::string(R"({"paths":{")") + kEnergyPath + R"(":)" + reply(kEnergyReply) + "}}");
    ASSERT_TRUE(kl.ok());
    Tarvo t(conf("ENERGY", plainServer(kl)));
    answerFieldQueries(t.peer, {runningJob()});
    Result r = t.run("-o \"jobid energy delimiter=','\"");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "JOBID,ENERGY\n1234,1234.50 Joule\n");
    std::vector<peers::KelvaneRequest> seen = kl.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].line, "POST /vantle/ws/kelvane/api/10.1/tarvo HTTP/1.1");
    EXPECT_EQ(seen[0].header("User-Agent"), "zor tarvo <0.1>");
    EXPECT_EQ(seen[0].header("Accept"), "*/*");
    EXPECT_EQ(seen[0].header("Host"), plainServer(kl));
    EXPECT_EQ(seen[0].header("Content-Type"), "application/json");
    EXPECT_EQ(seen[0].header("Content-Length"), std::to_string(seen[0].body.size()));
    EXPECT_EQ(compact(seen[0].body),
              R"({"reqEnergy":{"cluster":"cluster1","jobs":[{"job_id":"1234","host_name":["hA"],)"
              R"("start_time":1700000100}]}})");

    // -debugkl echoes the request and what came back on standard error.
    r = t.run("-o \"jobid energy delimiter=','\" -noheader -debugkl");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "1234,1234.50 Joule\n");
    EXPECT_NE(r.err.find("POST /vantle/ws/kelvane/api/10.1/tarvo HTTP/1.1\r\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(kEnergyReply), std::string::npos) << r.err;
}

// Which jobs are asked about, and what each is asked with.
TEST(AnalyticsRun, EnergyRequestsByJob)
{
    struct Case {
        const char *name;
        int status;
        int endTime;
        std::vector<std::string> hosts;
        int options;
        const char *body;   // nullptr: not asked
    } cases[] = {
        {"finished, host with cluster", 0x40, 1700000900, {"hB@c2", "hC.x.y"}, 0x40,
         R"({"reqEnergy":{"cluster":"cluster1","jobs":[{"job_id":"1234","host_name":["hB","hC"],)"
         R"("start_time":1700000100,"end_time":1700000900}]}})"},
        {"not exclusive", 4, 0, {"hA"}, 0, nullptr},
        {"waiting", 4 | 0x200, 0, {"hA"}, 0x40, nullptr},
    };
    peers::KelvanePeer kl(R"({"default":)" + reply(kEnergyReply) + "}");
    ASSERT_TRUE(kl.ok());
    size_t asked = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Job j = runningJob();
        j.job.status = c.status;
        j.job.endTime = c.endTime;
        j.job.toHosts = c.hosts;
        j.sub.options = c.options;
        std::string out = rows("energy vuskio", plainServer(kl), {j}, "jobid energy");
        std::vector<peers::KelvaneRequest> seen = kl.requests();
        if (c.body == nullptr) {
            EXPECT_EQ(out, "1234,-\n");
            EXPECT_EQ(seen.size(), asked);
            continue;
        }
        EXPECT_EQ(out, "1234,1234.50 Joule\n");
        ASSERT_EQ(seen.size(), ++asked);
        EXPECT_EQ(compact(seen.back().body), c.body);
    }
    // A pending job has no start time and gets no request.
    Job j = runningJob();
    j.job.status = 1;
    j.job.startTime = 0;
    EXPECT_EQ(rows("all", plainServer(kl), {j}, "jobid energy vuskio"), "1234,-,-\n");
    EXPECT_EQ(kl.requests().size(), asked);
}

TEST(AnalyticsRun, FailuresLeaveTheFigureOut)
{
    const char *replies[] = {
        R"({"status":500,"body":"{}"})",
        R"({"body":"not json"})",
        R"({"body":"{\"respEnergy\":{}}"})",
        R"({"hangup":true})",
        R"({"body":"{}","length":100})",
    };
    // One server gives the replies in turn, one per run.
    std::string script = R"({"replies":[)";
    for (const char *reply : replies)
        script += std::string(reply == replies[0] ? "" : ",") + reply;
    peers::KelvanePeer kl(script + "]}");
    ASSERT_TRUE(kl.ok());
    for (const char *reply : replies) {
        SCOPED_TRACE(reply);
        EXPECT_EQ(rows("energy", plainServer(kl), {runningJob()}, "jobid energy"), "1234,-\n");
    }
    EXPECT_EQ(kl.requests().size(), sizeof(replies) / sizeof(replies[0]));
    // No service reachable: the figures stay out, nothing is said.
    EXPECT_EQ(rows("energy", "127.0.0.1:1", {runningJob()}, "jobid energy"), "1234,-\n");
}

TEST(AnalyticsRun, IOOverHttp)
{
    peers::KelvanePeer kl(std::string(R"({"paths":{")") + kIOPath + R"(":)" + reply(kIOReply) + "}}");
    ASSERT_TRUE(kl.ok());
    Job pending = runningJob(1235);
    pending.job.status = 1;
    EXPECT_EQ(rows("vuskio", plainServer(kl), {runningJob(), pending}, "jobid vuskio"), std::string(kIORow) + "1235,-\n");
    std::vector<peers::KelvaneRequest> seen = kl.requests();
    ASSERT_EQ(seen.size(), 1u);   // the pending job is not asked about
    EXPECT_EQ(seen[0].line, "POST /vantle/ws/kelvane/api/10.1/tarvo/io HTTP/1.1");
    EXPECT_EQ(seen[0].header("Content-Length"), std::to_string(seen[0].body.size()));
    // Submitted at 1700000059: asked with the submission minute.
    EXPECT_EQ(compact(seen[0].body), R"({"reqIO":{"cluster":"cluster1","type":["vusk"],"jobs":)"
                                        R"([{"job_id":"1234","submit_time_utc":1700000040}]}})");
}

// A job entry whose pool member is no list gives no pools; the other
// entries' pools are all there.
TEST(AnalyticsRun, IOPoolMemberThatIsNoListIsSkipped)
{
    std::string body = kIOReply;
    body.replace(body.find("[{\"job_id\""), 1, R"([{"job_id":"1234","vusk":{"storage_pool":"p9","x":{}}},)");
    peers::KelvanePeer kl(std::string(R"({"paths":{")") + kIOPath + R"(":)" + reply(body) + "}}");
    ASSERT_TRUE(kl.ok());
    EXPECT_EQ(rows("vuskio", plainServer(kl), {runningJob()}, "jobid vuskio"), kIORow);
}

// The plain connection is renewed before the 202nd question, and after a
// reply that closed it; a job whose reply was lost has no figure.
TEST(AnalyticsRun, IOConnectionRenewed)
{
    std::vector<Job> jobs;
    for (int i = 0; i < 203; i++)
        jobs.push_back(runningJob(2000 + i));
    peers::KelvanePeer kl(R"({"default":)" + reply(kIOReply) + "}");
    ASSERT_TRUE(kl.ok());
    rows("vuskio", plainServer(kl), jobs, "jobid vuskio");
    std::vector<peers::KelvaneRequest> seen = kl.requests();
    ASSERT_EQ(seen.size(), 203u);
    for (int i = 1; i < 201; i++)
        ASSERT_EQ(seen[(size_t)i].peerPort, seen[0].peerPort) << i;
    EXPECT_NE(seen[201].peerPort, seen[0].peerPort);
    EXPECT_EQ(seen[202].peerPort, seen[201].peerPort);

    // A failed reply that closes, and a server that hangs up: the next
    // question goes on a new connection.
    peers::KelvanePeer kl2(R"({"replies":[{"status":500,"headers":{"Connection":"close"},"body":"{}"},)" +
                           reply(kIOReply) + R"(,{"hangup":true}],"default":)" + reply(kIOReply) + "}");
    ASSERT_TRUE(kl2.ok());
    EXPECT_EQ(rows("vuskio", plainServer(kl2), {runningJob(), runningJob(), runningJob(), runningJob()},
                   "jobid vuskio"),
              std::string("1234,-\n") + kIORow + "1234,-\n" + kIORow);
    seen = kl2.requests();
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_NE(seen[0].peerPort, seen[1].peerPort);
    EXPECT_EQ(seen[1].peerPort, seen[2].peerPort);
    EXPECT_NE(seen[2].peerPort, seen[3].peerPort);
}

// The long report's energy and I/O lines come from the same questions.
TEST(AnalyticsRun, LongReport)
{
    peers::KelvanePeer kl(std::string(R"({"paths":{")") + kEnergyPath + R"(":)" + reply(kEnergyReply) + R"(,")" +
                          kIOPath + R"(":)" + reply(kIOReply) + "}}");
    ASSERT_TRUE(kl.ok());
    Tarvo t(conf("all", plainServer(kl)));
    Job j = runningJob();
    HeadFixture head;
    head.jobIds = {j.job.jobId};
    Wire sub = submissionWire34(j.sub, JOBREPLY_PEER_FLAGS);
    Wire body = jobReplyWire(j.job, 34, JOBREPLY_PEER_FLAGS, false, &sub);
    Wire h = headWire(head, 34);
    h.i(0).i(0);
    t.peer.push(peers::jobInfoAnswer(text(h), {text(body)}, 34, JOBREPLY_PEER_FLAGS));
    Result r = t.run("-l 1234");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("\n ENERGY USAGE:\n 1234.50 Joule/ 0.0003 kWh\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\n VUSKIO DATA:\n READ: ~11 bytes; WRITE: ~22 bytes\n"), std::string::npos) << r.out;
    EXPECT_EQ(kl.requests().size(), 2u);
}

TEST(AnalyticsRun, Https)
{
    if (!testsupport::privateEtcOrRerun())
        return;
    testsupport::TempDir certs;
    ASSERT_TRUE(peers::makeTestCertificates(certs));
    // Only the test's authority is trusted here.
    testsupport::writeFile("/etc/ssl/certs/ca-certificates.crt", testsupport::readFile(certs.file("ca.pem")));
    std::string script = std::string(R"({"paths":{")") + kEnergyPath + R"(":)" + reply(kEnergyReply) + R"(,")" +
                         kIOPath + R"(":)" + reply(kIOReply) + "}}";
    {
        peers::KelvanePeer kl(script, certs.file("server.pem"), certs.file("server.key"));
        ASSERT_TRUE(kl.ok());
        EXPECT_EQ(rows("all", "https://127.0.0.1:" + std::to_string(kl.port()), {runningJob()}, "jobid energy vuskio"),
                  std::string("1234,1234.50 Joule,") + (kIORow + 5));
        std::vector<peers::KelvaneRequest> seen = kl.requests();
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen[0].line, std::string("POST ") + kEnergyPath + " HTTP/1.1");
        EXPECT_EQ(seen[0].header("Content-Type"), "application/json");
        EXPECT_EQ(compact(seen[0].body),
                  R"({"reqEnergy":{"cluster":"cluster1","jobs":[{"job_id":"1234","host_name":["hA"],)"
                  R"("start_time":1700000100}]}})");
        EXPECT_EQ(seen[1].line, std::string("POST ") + kIOPath + " HTTP/1.1");
        EXPECT_EQ(compact(seen[1].body), R"({"reqIO":{"cluster":"cluster1","type":["vusk"],"jobs":)"
                                            R"([{"job_id":"1234","submit_time_utc":1700000040}]}})");
    }
    // An untrusted certificate: no transfer gets through.
    {
        peers::KelvanePeer kl(script, certs.file("other.pem"), certs.file("other.key"));
        ASSERT_TRUE(kl.ok());
        EXPECT_EQ(rows("all", "https://127.0.0.1:" + std::to_string(kl.port()), {runningJob()}, "jobid energy vuskio"),
                  "1234,-,-\n");
        EXPECT_TRUE(kl.requests().empty());
    }
    // Status 500, a body not JSON, a server closing early: one run each,
    // two questions per run.
    peers::KelvanePeer kl(R"({"replies":[{"status":500},{"status":500},{"body":"<html>"},{"body":"<html>"},)"
                          R"({"hangup":true},{"hangup":true}]})",
                          certs.file("server.pem"), certs.file("server.key"));
    ASSERT_TRUE(kl.ok());
    for (const char *name : {"status 500", "not json", "closed early"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(rows("all", "https://127.0.0.1:" + std::to_string(kl.port()), {runningJob()}, "jobid energy vuskio"),
                  "1234,-,-\n");
    }
    EXPECT_EQ(kl.requests().size(), 6u);
}

}  // namespace
