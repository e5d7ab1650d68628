// The master batch daemon peer as a program, for scripts and the command's
// tests: answers job queries (operation 2, and the field-keyed operation 91)
// from a fixture of varied jobs on 127.0.0.1 until SIGTERM or SIGINT, logs
// each decoded request on standard error and prints "port N pid P" once it
// listens. --jobs N serves N generated jobs, each record made as it is
// sent; --stall-after K stops sending after K records and --fail-after K
// sends a broken record there; --code C answers every job query with the
// reply code C alone (1: no matching job, 18: no such queue); --fields N
// announces N known reply fields on the field-keyed query (107);
// --track-eligible 1 says in the batch parameters (operation 20) that
// eligible and ineligible pending time is tracked, and then the pending
// jobs of the fixture alternate between eligible and ineligible. The slot
// counters (operation 161) count the fixture's unfinished jobs by state, and
// the pending-reason summary (operation 226) sums up its pending ones.
// --pre-encode 1 encodes the records of a query once, when it is first
// asked, and sends them from memory in writes of 64 KB each time it is
// asked again, so that a benchmark's client is not held up by the peer.
//   batchd_peer [--port N] [--user NAME] [--port-file FILE] [--jobs N]
//               [--stall-after K] [--fail-after K] [--code C] [--fields N]
//               [--track-eligible 0|1] [--pre-encode 0|1]
#include "../batchd_peer.h"

#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "jobinfo_bytes.h"

using namespace jobinfo_bytes;

// The reply fields this master knows unless told otherwise.
#define JOBINFO_KNOWN_FIELDS 107

namespace {

struct Entry {
    JobFixture job;
    SubmissionFixture sub;
};

// A few dozen jobs: every state, several users, queues, hosts and names,
// array elements and long names and ids, pending reasons per host. Job i
// of a generated stream is made from the same pattern.
const int FIXTURE_JOBS = 36;

Entry fixtureJob(const std::string &caller, int i, bool generated)
{
    const int states[] = {4, 4, 1, 1, 64, 32, 8, 16, 2, 4};
    const char *queues[] = {"normal", "night", "short"};
    const char *users[] = {caller.c_str(), "u1", "u2", caller.c_str()};
    const std::vector<std::vector<std::string>> hostSets = {
        {"hA"}, {"hA", "hA", "hA", "hB"}, {"hB", "hC"}};
    Entry e;
    e.job.jobId = 1000 + i;
    if (!generated && i % 9 == 5)
        e.job.jobId = ((int64_t)(i % 4 + 1) << 32) | 900;   // elements of one array
    if (!generated && i == 35)
        e.job.jobId = 12345678;
    e.job.status = states[i % 10];
    e.job.user = e.job.execUsername = users[i % 4];
    bool pending = (e.job.status & 3) != 0;
    e.job.pendState = pending ? i % 2 : -1;
    e.job.toHosts = pending ? std::vector<std::string>{} : hostSets[(size_t)i % 3];
    e.job.allocslot = e.job.toHosts;
    e.job.startTime = pending ? 0 : 1700000100 + i * 60;
    e.job.endTime = (e.job.status & 0x60) ? 1700009000 + i * 60 : 0;
    e.job.cpuTime = (float)(i * 37.25);
    e.job.srcJobId = 0;
    e.job.srcCluster = "";
    e.sub.queue = queues[i % 3];
    e.sub.fromHost = i % 2 ? "hostF" : "hostS";
    e.sub.jobName = !generated && i % 9 == 5 ? "arr[1-4]"
                                             : (i % 7 == 3 ? "averylongjobname" : "job" + std::to_string(i));
    e.sub.subTime = 1700000000 + (i % 1000) * 3600;
    e.sub.projectName = i % 2 ? "proj" : "default";
    // Memory in use and at its peak, a memory limit on every fifth job
    // (one past the 32-bit range), and GPUs on the hosts of every running
    // job with an even number.
    e.job.mem = 1024 + i * 100;
    e.job.maxMem = i == 10 ? 3000000000LL : 2048 + i * 512;
    if (i % 5 == 2)
        e.sub.rLimits64[5] = i == 12 ? 4294967296LL : 1048576;
    // Pending jobs give their reasons per host: too few slots on hA and hB
    // (strings 1 and 2 of the head's table 7), and hC (3) closed for odd
    // ones.
    if (pending) {
        e.job.reasonRefs = {{{}, -1, 1, 1303}, {{}, -1, 2, 1303}};
        if (i % 2)
            e.job.reasonRefs.insert(e.job.reasonRefs.begin(), {{}, -1, 3, 1301});
        e.job.pendVals = {(int)e.job.reasonRefs.size(), 0, 7, 0};
    }
    if (e.job.status == 4 && i % 2 == 0) {
        e.job.ext.present = true;
        for (size_t h = 0; h < e.job.toHosts.size(); h++)
            if (h == 0 || e.job.toHosts[h] != e.job.toHosts[h - 1])
                e.job.ext.gpus.push_back({e.job.toHosts[h], {{(int)h, (int)h + 1}}});
    }
    return e;
}

struct Query {
    std::string user, queue;
    int number = 0, options = 0, options2 = 0, index = 0;
    std::vector<int64_t> ids;   // operation 91: the jobIds clause
    std::vector<int> fields;    // operation 91
    std::string text;
    std::vector<std::pair<int, std::string>> pairs;
};

bool readClassicQuery(const std::string &body, Query *q)
{
    XDR x;
    xdrmem_create(&x, (char *)body.data(), (u_int)body.size(), XDR_DECODE);
    bool ok = true;
    auto s = [&](std::string *out) {
        char *p = NULL;
        ok = ok && xdr_string(&x, &p, 65536);
        if (out != NULL && p != NULL)
            *out = p;
        xdr_free((xdrproc_t)xdr_wrapstring, (char *)&p);
    };
    auto i = [&](int *out) { ok = ok && xdr_int(&x, out); };
    std::string host, name;
    s(&q->user), i(&q->number), i(&q->options), s(&q->queue), s(&host), s(&name), i(&q->index);
    // Then the application, the counted set of further filters, the
    // source cluster and the second option word.
    int n = 0;
    s(NULL), i(&n);
    for (int k = 0; ok && k < n && k < 1000; k++) {
        int key = 0;
        i(&key), s(NULL);
    }
    s(NULL), i(&q->options2);
    xdr_destroy(&x);
    return ok;
}

// The value of "key=(value)" in a query text, "" when absent.
std::string clause(const std::string &text, const std::string &key)
{
    size_t at = text.find(key + "=(");
    if (at == std::string::npos)
        return "";
    at += key.size() + 2;
    size_t end = text.find(')', at);
    return end == std::string::npos ? "" : text.substr(at, end - at);
}

bool readFieldQuery(const std::string &body, Query *q)
{
    XDR x;
    xdrmem_create(&x, (char *)body.data(), (u_int)body.size(), XDR_DECODE);
    bool ok = true;
    int n = 0;
    ok = xdr_int(&x, &n) && n >= 0 && n <= 1000;
    for (int k = 0; ok && k < n; k++) {
        int id = 0;
        ok = xdr_int(&x, &id);
        q->fields.push_back(id);
    }
    char *p = NULL;
    ok = ok && xdr_string(&x, &p, 1 << 24);
    if (ok && p != NULL)
        q->text = p;
    xdr_free((xdrproc_t)xdr_wrapstring, (char *)&p);
    ok = ok && xdr_int(&x, &n) && n >= 0 && n <= 1000;
    for (int k = 0; ok && k < n; k++) {
        int key = 0;
        char *v = NULL;
        ok = xdr_int(&x, &key) && xdr_string(&x, &v, 1 << 24);
        if (ok)
            q->pairs.push_back({key, v != NULL ? v : ""});
        xdr_free((xdrproc_t)xdr_wrapstring, (char *)&v);
    }
    xdr_destroy(&x);
    if (!ok)
        return false;
    q->user = clause(q->text, "user");
    std::string opts = " options=";
    size_t at = q->text.find(opts);
    if (at != std::string::npos)
        q->options = atoi(q->text.c_str() + at + opts.size());
    std::string opts2 = " options2=";
    at = q->text.find(opts2);
    if (at != std::string::npos)
        q->options2 = atoi(q->text.c_str() + at + opts2.size());
    std::string ids = clause(q->text, "jobIds");
    for (size_t from = 0; from < ids.size();) {
        size_t end = ids.find(',', from);
        std::string word = ids.substr(from, end == std::string::npos ? std::string::npos : end - from);
        int64_t number = atoll(word.c_str());
        size_t br = word.find('[');
        if (br != std::string::npos)
            number |= (int64_t)atoi(word.c_str() + br + 1) << 32;
        q->ids.push_back(number);
        from = end == std::string::npos ? ids.size() : end + 1;
    }
    for (auto &pr : q->pairs)
        if (pr.first == 29)
            q->queue = pr.second;
    return true;
}

bool readQuery(const peers::PeerRequest &r, Query *q)
{
    peers::PeerAuth auth;
    if (!peers::parseAuth(r.body, &auth))
        return false;
    std::string body = r.body.substr(auth.size);
    if (r.header.opcode == 2)
        return readClassicQuery(body, q);
    return readFieldQuery(body, q);
}

bool idMatches(int64_t want, int64_t id)
{
    return id == want || ((want >> 32) == 0 && (id & 0xffffffff) == want);
}

bool wanted(const Entry &e, const Query &q)
{
    if (q.user != "all" && !q.user.empty() && e.job.user != q.user)
        return false;
    if (!q.queue.empty() && e.sub.queue != q.queue)
        return false;
    if (q.number != 0) {
        int64_t id = q.index != 0 ? (((int64_t)q.index << 32) | (uint32_t)q.number) : q.number;
        return idMatches(id, e.job.jobId);
    }
    if (!q.ids.empty()) {
        for (int64_t id : q.ids)
            if (idMatches(id, e.job.jobId))
                return true;
        return false;
    }
    // Eligible (0x2) or ineligible (0x4) pending jobs only.
    if (q.options2 & 0x6) {
        bool pending = (e.job.status & 0x3) != 0;
        return pending && ((q.options2 & 0x2) ? e.job.pendState == 0 : e.job.pendState > 0);
    }
    bool finished = (e.job.status & 0x60) != 0;
    if (q.options & 0x1)
        return true;
    if (q.options & 0x2)
        return finished;
    return !finished;
}

std::string joined(const std::vector<int> &v)
{
    std::string t;
    for (int x : v)
        t += (t.empty() ? "" : ",") + std::to_string(x);
    return t;
}

std::string str(const Wire &w)
{
    return std::string(w.bytes.begin(), w.bytes.end());
}

int usage(void)
{
    fprintf(stderr, "usage: batchd_peer [--port N] [--user NAME] [--port-file FILE] [--jobs N] [--stall-after K] "
                    "[--fail-after K] [--code C] [--fields N] [--track-eligible 0|1] [--pre-encode 0|1]\n");
    return 2;
}

struct Settings {
    std::string user;
    int jobs = -1;          // -1: the fixture
    int stallAfter = -1, failAfter = -1;
    int code = 0;
    int knownFields = JOBINFO_KNOWN_FIELDS;
    int trackEligible = 0;
    int preEncode = 0;
};

// One job's record as sent: its body and the header flags that go with it.
struct Record {
    std::string body;
    uint16_t flags = 0;
};

// The records of each query already answered with --pre-encode, by the
// query's words; the peer answers one connection at a time.
std::map<std::string, std::shared_ptr<const std::vector<Record>>> encodedQueries;
const size_t PRE_ENCODED_WRITE = 1 << 16;

constexpr int BATCHD_JOB_COUNTERS = 161;
constexpr int BATCHD_PENDING_SUMMARY = 226;

// One slot per unfinished job of the fixture, by state.
peers::PeerAnswer countersAnswer(const Settings &set)
{
    static const struct {
        const char *key;
        int status;
    } states[] = {
        {"Slots of run jobs", 0x4},     {"Slots of SSUSP jobs", 0x8}, {"Slots of USUSP jobs", 0x10},
        {"Slots of UNKNOWN jobs", 0},   {"Slots of PEND jobs", 0x1},  {"Slots of FWDPEND jobs", 0},
        {"Slots of PROV jobs", 0},      {"Slots of PSUSP jobs", 0x2},
    };
    peers::PeerPairs pairs;
    for (const auto &st : states) {
        int n = 0;
        for (int i = 0; st.status != 0 && i < FIXTURE_JOBS; i++)
            n += fixtureJob(set.user, i, false).job.status == st.status;
        pairs.push_back({st.key, std::to_string(n)});
    }
    fprintf(stderr, "batchd_peer: op %d: counters\n", BATCHD_JOB_COUNTERS);
    fflush(stderr);
    return peers::codeAnswer(set.code, peers::kvPairsBody("reply", pairs));
}

// The wanted pending jobs, half held by a dependency and half by a closed
// queue; every one of them also met a closed host.
peers::PeerAnswer summaryAnswer(const Settings &set, const peers::PeerRequest &r)
{
    Query q;
    peers::PeerAuth auth;
    if (!peers::parseAuth(r.body, &auth) || !readClassicQuery(r.body.substr(auth.size), &q))
        return peers::codeAnswer(set.code);
    int byReason[2] = {0, 0};
    for (int i = 0; i < FIXTURE_JOBS; i++) {
        Entry e = fixtureJob(set.user, i, false);
        if ((e.job.status & 0x3) && wanted(e, q))
            byReason[i % 2]++;
    }
    fprintf(stderr, "batchd_peer: op %d user=%s: %d pending jobs\n", BATCHD_PENDING_SUMMARY, q.user.c_str(),
            byReason[0] + byReason[1]);
    fflush(stderr);
    std::vector<std::vector<peers::PeerSummaryElem>> lists = {
        {{"Job dependency condition not satisfied;", 1, byReason[0], 0, 0}, {"Queue closed", 2, byReason[1], 0, 0}},
        {{"Closed by administrator", 3, 0, byReason[0] + byReason[1], 0}},
        {},
        {},
    };
    return peers::codeAnswer(set.code, peers::pendingSummaryBody(lists));
}

// The record of job e as the query of operation op sends it.
Record recordOf(const Entry &e, int op, const std::vector<int> &fields)
{
    if (op == 2) {
        Wire sub = submissionWire34(e.sub, JOBREPLY_PEER_FLAGS);
        return {str(jobReplyWire(e.job, 34, JOBREPLY_PEER_FLAGS, false, &sub)), JOBREPLY_PEER_FLAGS};
    }
    Wire packet;
    unsigned flags = 0;
    if (!fieldPacketWire(e.job, e.sub, fields, &packet, &flags))
        fprintf(stderr, "batchd_peer: a field asked for is not served; the record is cut short\n");
    return {str(packet), (uint16_t)flags};
}

// The records of the wanted jobs, encoded when the query is first asked.
std::shared_ptr<const std::vector<Record>> encodedRecords(const Settings &set, const Query &q, int op,
                                                               const std::vector<int> &wantedJobs)
{
    std::string key = std::to_string(op) + "|" + joined(q.fields) + "|" + q.text + "|" + q.user + "|" + q.queue +
                      "|" + std::to_string(q.number) + "|" + std::to_string(q.index) + "|" +
                      std::to_string(q.options) + "|" + std::to_string(q.options2);
    for (int64_t id : q.ids)
        key += "," + std::to_string(id);
    auto &slot = encodedQueries[key];
    if (slot == nullptr) {
        auto records = std::make_shared<std::vector<Record>>();
        records->reserve(wantedJobs.size());
        for (int i : wantedJobs)
            records->push_back(recordOf(fixtureJob(set.user, i, set.jobs >= 0), op, q.fields));
        slot = records;
    }
    return slot;
}

// The answer to one job query: the head, then one record per wanted job,
// each made when it is sent (or, pre-encoded, made once).
peers::PeerAnswer answerQuery(const Settings &set, const peers::PeerRequest &r)
{
    Query q;
    int op = r.header.opcode;
    if (op == BATCHD_JOB_COUNTERS)
        return countersAnswer(set);
    if (op == BATCHD_PENDING_SUMMARY)
        return summaryAnswer(set, r);
    if (op == peers::BATCHD_PARAMETER_INFO) {
        fprintf(stderr, "batchd_peer: op %d: parameters, TRACK_ELIGIBLE_PENDINFO=%d\n", op, set.trackEligible);
        fflush(stderr);
        return peers::paramInfoAnswer(34, {{"TRACK_ELIGIBLE_PENDINFO", std::to_string(set.trackEligible)}});
    }
    if ((op != 2 && op != peers::BATCHD_JOB_INFO_QUERY) || !readQuery(r, &q)) {
        fprintf(stderr, "batchd_peer: op %d, answered 0\n", op);
        return peers::codeAnswer(0);
    }
    bool generated = set.jobs >= 0;
    int total = generated ? set.jobs : FIXTURE_JOBS;
    auto shared = std::make_shared<std::vector<int>>();   // positions of the wanted jobs
    HeadFixture head;
    head.hosts = {"hA", "hB", "hC"};
    head.refTables = {{7, {{1, "hA"}, {2, "hB"}, {3, "hC"}}}};
    for (int i = 0; i < total; i++) {
        Entry e = fixtureJob(set.user, i, generated);
        if (wanted(e, q)) {
            shared->push_back(i);
            head.jobIds.push_back(e.job.jobId);
        }
    }
    if (op == 2)
        fprintf(stderr, "batchd_peer: op 2 user=%s job=%d[%d] options=%d options2=%d queue=%s: %zu jobs\n",
                q.user.c_str(), q.number, q.index, q.options, q.options2, q.queue.c_str(), shared->size());
    else
        fprintf(stderr, "batchd_peer: op 91 fields=%s text=\"%s\" queue=%s: %zu jobs\n", joined(q.fields).c_str(),
                q.text.c_str(), q.queue.c_str(), shared->size());
    fflush(stderr);
    if (set.code != 0)
        return peers::codeAnswer(set.code);
    if (shared->empty())
        return peers::codeAnswer(1);

    // Asked for host groups (0x200000), the head goes on with an empty
    // group list; the field count follows (0 from a classic answer).
    Wire h = headWire(head, 34);
    if (q.options & 0x200000)
        h.i(0);
    if (op == 2 && (q.options & 0x200000))
        h.i(0);
    else if (op != 2)
        h.i(set.knownFields);
    std::string headBytes = str(h);
    peers::PeerAnswer a;
    uint32_t count = (uint32_t)shared->size();
    a.messages.push_back({0, headBytes, count, 0, -1, 34});
    std::vector<int> fields = q.fields;
    std::shared_ptr<const std::vector<Record>> encoded;
    if (set.preEncode) {
        encoded = encodedRecords(set, q, op, *shared);
        a.coalesceBytes = PRE_ENCODED_WRITE;
    }
    a.generate = [set, shared, fields, op, generated, count, encoded](size_t k, peers::PeerMessage *m) {
        if (k >= shared->size())
            return false;
        if (set.stallAfter >= 0 && (int)k == set.stallAfter) {
            m->delayMs = 24 * 3600 * 1000;   // until the client gives up
            return true;
        }
        m->version = 34;
        m->reserved1 = count - 1 - (uint32_t)k;
        if (set.failAfter >= 0 && (int)k == set.failAfter) {
            m->body = "\x01\x02";   // a record cut short
            return true;
        }
        Record fresh;
        if (encoded == nullptr)
            fresh = recordOf(fixtureJob(set.user, (*shared)[k], generated), op, fields);
        const Record &rec = encoded != nullptr ? (*encoded)[k] : fresh;
        m->body = rec.body;
        m->flags = rec.flags;
        return true;
    };
    a.closeAfter = true;
    return a;
}

}  // namespace

int main(int argc, char **argv)
{
    int port = 0;
    Settings set;
    set.user = getenv("USER") != NULL ? getenv("USER") : "u1";
    std::string portFile;
    for (int i = 1; i < argc; i++) {
        std::string opt = argv[i];
        if (i + 1 >= argc)
            return usage();
        std::string value = argv[++i];
        if (opt == "--port")
            port = atoi(value.c_str());
        else if (opt == "--user")
            set.user = value;
        else if (opt == "--port-file")
            portFile = value;
        else if (opt == "--jobs")
            set.jobs = atoi(value.c_str());
        else if (opt == "--stall-after")
            set.stallAfter = atoi(value.c_str());
        else if (opt == "--fail-after")
            set.failAfter = atoi(value.c_str());
        else if (opt == "--code")
            set.code = atoi(value.c_str());
        else if (opt == "--fields")
            set.knownFields = atoi(value.c_str());
        else if (opt == "--track-eligible")
            set.trackEligible = atoi(value.c_str());
        else if (opt == "--pre-encode")
            set.preEncode = atoi(value.c_str());
        else
            return usage();
    }
    sigset_t sigs;
    sigemptyset(&sigs);
    sigaddset(&sigs, SIGTERM);
    sigaddset(&sigs, SIGINT);
    pthread_sigmask(SIG_BLOCK, &sigs, NULL);

    peers::BatchdPeer peer(false, "127.0.0.1", (uint16_t)port);
    if (peer.port() == 0) {
        fprintf(stderr, "batchd_peer: cannot listen on port %d\n", port);
        return 1;
    }
    peer.setResponder([&set](const peers::PeerRequest &r) { return answerQuery(set, r); });
    if (!portFile.empty()) {
        FILE *fp = fopen(portFile.c_str(), "w");
        if (fp == NULL)
            return 1;
        fprintf(fp, "%d\n", peer.port());
        fclose(fp);
    }
    printf("port %d pid %d\n", peer.port(), (int)getpid());
    fflush(stdout);
    int sig;
    sigwait(&sigs, &sig);
    return 0;
}
