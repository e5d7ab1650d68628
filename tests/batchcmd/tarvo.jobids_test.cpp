// Job-id words: ids with array indexes and clusters, each id once, and the
// words that end the command with their message.
#include <gtest/gtest.h>

#include <getopt.h>
#include <sys/wait.h>
#include <unistd.h>
#include <stdlib.h>

#include <functional>
#include <string>
#include <vector>

#include "batchlib/jobinfo_bytes.h"
#include "batchlib/jobreq_wire.h"
#include "peers/batchd_peer.h"
#include "tarvo.h"
#include "tarvo_support.h"
#include "test_support.h"

namespace {

int exitOf(const std::function<void()> &fn, std::string *err)
{
    std::string out;
    return tarvotest::exitOf(fn, &out, err);
}

int64_t id(int number, int index = 0)
{
    return (int64_t)(((uint64_t)index << 32) | (uint32_t)number);
}

struct Ids {
    std::vector<int64_t> ids;
    std::vector<std::string> clusters;
    unsigned int options = 0;
    int count = 0;
};

Ids parse(std::vector<std::string> words, bool clusters = true)
{
    std::vector<std::string> store = {"tarvo"};
    store.insert(store.end(), words.begin(), words.end());
    std::vector<char *> argv;
    for (auto &s : store)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    optind = 1;
    Ids out;
    int64_t *ids = nullptr;
    char **names = nullptr;
    out.count = getSpecJobIds((int)store.size(), argv.data(), &ids, &out.options, clusters ? &names : nullptr);
    for (int i = 0; i < out.count; i++) {
        out.ids.push_back(ids[i]);
        if (names != nullptr)
            out.clusters.push_back(names[i]);
    }
    if (names != nullptr) {
        EXPECT_EQ(names[out.count], nullptr);
        for (int i = 0; i < out.count; i++)
            free(names[i]);
        free(names);
    }
    return out;
}

TEST(JobIdWords, IdsOnceInOrder)
{
    testsupport::expectInChild([] {
    tarvotest::Li li;
    Ids r = parse({"12", "12", "12[1]", "12[1-2]"});
    EXPECT_EQ(r.ids, (std::vector<int64_t>{id(12), id(12, 1), id(12, 2)}));
    r = parse({"7[1-5:2,9]"}, false);
    EXPECT_EQ(r.ids, (std::vector<int64_t>{id(7, 1), id(7, 3), id(7, 5), id(7, 9)}));
    EXPECT_TRUE(r.clusters.empty());

    // Job 0 ends the scan: nothing asked, the option word says all jobs.
    r = parse({"0", "12", "13"});
    EXPECT_EQ(r.count, 0);
    EXPECT_EQ(r.options, 0x10u);
    EXPECT_EQ(idSpecified, 1);
    });
}

TEST(JobIdWords, Clusters)
{
    testsupport::expectInChild([] {
        peers::VornFixture f = tarvotest::fixture();
        f.clusterName = "c0";
        tarvotest::Li li(f);
        Ids r = parse({"12@c1", "12@c2", "12", "12@c1", "13@", "14@" + std::string(39, 'k')});
        EXPECT_EQ(r.ids, (std::vector<int64_t>{id(12), id(12), id(12), id(13), id(14)}));
        EXPECT_EQ(r.clusters, (std::vector<std::string>{"c1", "c2", "c0", "c0", std::string(39, 'k')}));
    });
}

TEST(JobIdWords, WordsThatEndTheCommand)
{
    struct Case {
        std::string word;
        std::string message;
    } cases[] = {
        {"abc", "abc: Illegal job ID.\n"},
        {"-1", "-1: Illegal job ID.\n"},
        {"1234567890123456", "1234567890123456: Illegal job ID.\n"},
        {"99999999999", "99999999999: Illegal job ID.\n"},
        {"1234567890123456[1]", "Job Id (1234567890123456[1]) is too long.\n"},
        {"0[1]", "0[1]: Job ID out of valid range.\n"},
        {"12[0]", "12[0]: Bad job array index list.\n"},   // the index parser refuses 0 itself
        {"12[3-1]", "12[3-1]: Bad job array index list.\n"},
        {"12[x]", "12[x]: Bad job array index list.\n"},
        {"12@" + std::string(40, 'k'), "The cluster name " + std::string(40, 'k') +
                                           " is too long. The length should not exceed 39 characters.\n"},
        {"0@c1", "0@c1: the cluster name is not supported for job ID equal to 0.\n"},
        {std::string(513, '1'), std::string(513, '1') + ": Illegal job ID.\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.word.substr(0, 40));
        std::string err;
        EXPECT_EQ(exitOf([&] {
            tarvotest::Li li;
            parse({"5", c.word});
        }, &err), 255);
        EXPECT_EQ(err, c.message);
    }
}

// An open range walks the elements the master lists in the head of a job
// query for the array (operation 2, options 0x80).
std::string str(const Wire &w)
{
    return std::string(w.bytes.begin(), w.bytes.end());
}

peers::PeerAnswer arrayHead(const std::vector<int64_t> &elements)
{
    jobinfo_bytes::HeadFixture head;
    head.jobIds = elements;
    return peers::codeAnswer(0, str(jobinfo_bytes::headWire(head, 34)));
}

// In the child: the load-information peer and the master peer's port.
void withMaster(peers::BatchdPeer &master, const std::function<void()> &fn)
{
    peers::VornPeer li(tarvotest::fixture());
    peers::VornClient client(li.port(), "ZUK_SHAREDIR=/share\nZUK_KVD_PORT=" + std::to_string(master.port()) + "\n");
    ASSERT_EQ(zuk_init("tarvo"), 0);
    fn();
}

TEST(JobIdWords, OpenRangeOverTheListedElements)
{
    peers::BatchdPeer master;
    master.push(arrayHead({id(12, 1), id(12, 2), id(12, 3), id(12, 4), id(12, 5), id(99, 9)}));
    master.push(arrayHead({id(12, 1), id(12, 2)}));
    master.push(peers::codeAnswer(1));
    testsupport::expectInChild([&] {
        withMaster(master, [] {
            Ids r = parse({"12[3-]"});
            EXPECT_EQ(r.ids, (std::vector<int64_t>{id(12, 3), id(12, 4), id(12, 5)}));
        });
    });
    std::string err;
    EXPECT_EQ(exitOf([&] { withMaster(master, [] { parse({"12[3-]"}); }); }, &err), 255);
    // The peer's thread is still running when the command exits; what the
    // sanitizer may add about it follows the command's one line.
    EXPECT_EQ(err.substr(0, err.find('\n') + 1), "Job Array index out of valid range. \n");
    // The array is not known: the query's own complaint, then the end.
    EXPECT_EQ(exitOf([&] { withMaster(master, [] { parse({"12[2-]"}); }); }, &err), 255);
    EXPECT_EQ(err.substr(0, err.find('\n') + 1), "Job <12> is not found\n");
    auto asked = master.requests();
    ASSERT_EQ(asked.size(), 3u);
    for (const auto &r : asked) {
        EXPECT_EQ(r.header.opcode, 2);
        jobreq_wire::PeerJobReq q = jobreq_wire::readJobReq(r);
        EXPECT_EQ(q.number, 12);
        EXPECT_EQ(q.index, 0);
        EXPECT_EQ(q.options, 16) << "0x80 alone travels as the all-jobs selection";
    }
}

TEST(JobIdWords, OneWordForms)
{
    std::string err;
    EXPECT_EQ(exitOf([] {
        int64_t one = 0;
        EXPECT_EQ(getOneJobId("12[4]", &one), 0);
        EXPECT_EQ(one, id(12, 4));
        EXPECT_EQ(getOneJobId("12", &one), 0);
        EXPECT_EQ(one, 12);
        EXPECT_EQ(getOneJobId("12[4-5]", &one), -1);
        EXPECT_EQ(getOneJobId("0", &one), -1);

        int64_t *ids = nullptr;
        EXPECT_EQ(getJobIdList("7[1-3,2,5]", &ids), 4);
        EXPECT_EQ(std::vector<int64_t>(ids, ids + 4), (std::vector<int64_t>{id(7, 1), id(7, 2), id(7, 3), id(7, 5)}));
        free(ids);
        EXPECT_EQ(getJobIdList("7", &ids), 1);
        EXPECT_EQ(ids[0], 7);
        free(ids);
        EXPECT_EQ(getJobIdList("0", &ids), -1);
        EXPECT_EQ(getJobIdList("7[2-]", &ids), -1);
        EXPECT_EQ(ids, nullptr);

        int *idxs = nullptr;
        EXPECT_EQ(getSpecIdxs("x[1-3,2,9:2]", &idxs), 4);
        EXPECT_EQ(std::vector<int>(idxs, idxs + 4), (std::vector<int>{1, 2, 3, 9}));
        free(idxs);
        EXPECT_EQ(getSpecIdxs("x[3-]", &idxs), 0);
        EXPECT_EQ(idxs, nullptr);
        EXPECT_EQ(getSpecIdxs("x", &idxs), 0);
        fflush(stderr);
    }, &err), -1);
    EXPECT_EQ(err, "12[4-5]: Illegal job array index. One element only.\n"
                   "Job Id = 0 is out of valid range.\n"
                   "Job Array index out of valid range. \n");
}


// ---- Jobs of a job-control command -------------------------------------------

// The classic stream of a plain query: head, then one record per job, each
// with its submission time, job group and service class.
struct CtlJob {
    int64_t id;
    int subTime;
    std::string group, sla;
};

peers::PeerAnswer ctlStream(const std::vector<CtlJob> &list)
{
    jobinfo_bytes::HeadFixture head;
    std::vector<std::string> bodies;
    for (const CtlJob &j : list) {
        head.jobIds.push_back(j.id);
        jobinfo_bytes::JobFixture f;
        f.jobId = j.id;
        jobinfo_bytes::SubmissionFixture sub;
        sub.subTime = j.subTime;
        sub.jobGroup = j.group;
        sub.sla = j.sla;
        Wire sw = jobinfo_bytes::submissionWire34(sub, JOBREPLY_PEER_FLAGS);
        bodies.push_back(str(jobinfo_bytes::jobReplyWire(f, 34, JOBREPLY_PEER_FLAGS, false, &sw)));
    }
    return peers::jobInfoAnswer(str(jobinfo_bytes::headWire(head, 34)), bodies, 34, JOBREPLY_PEER_FLAGS);
}

// getJobIds as a command of that name calls it, with a job group or service
// class; the ids it returns.
std::vector<int64_t> select(std::vector<std::string> words, int options, const char *group, const char *sla = nullptr)
{
    std::vector<char *> argv;
    for (auto &w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    optind = 1;
    int64_t *ids = nullptr;
    int n = getJobIds((int)words.size(), argv.data(), nullptr, nullptr, nullptr, nullptr, &ids, options,
                      const_cast<char *>(group), const_cast<char *>(sla), nullptr);
    return std::vector<int64_t>(ids, ids + n);
}

TEST(JobControlSelection, GivenIdsAskNothing)
{
    peers::BatchdPeer master;
    testsupport::expectInChild([&] {
        withMaster(master, [] {
            EXPECT_EQ(select({"ctl", "12", "13[2]"}, 0, "/g1"), (std::vector<int64_t>{id(12), id(13, 2)}));
        });
    });
    EXPECT_TRUE(master.requests().empty());
}

TEST(JobControlSelection, GroupAndServiceClassKeepTheirJobs)
{
    std::vector<CtlJob> list = {{id(5), 100, "/g1", ""}, {id(6), 300, "/g2", "gold"}, {id(7, 2), 200, "/g1", "gold"},
                                {id(8), 150, "/g1", ""}};
    peers::BatchdPeer master;
    for (int i = 0; i < 6; i++)
        master.push(ctlStream(list));
    testsupport::expectInChild([&] {
        withMaster(master, [] {
            EXPECT_EQ(select({"ctl"}, 0x10, "/g1"), (std::vector<int64_t>{id(5), id(7, 2), id(8)}));
            // The latest of the group alone: submitted last.
            EXPECT_EQ(select({"ctl"}, 0, "/g1"), (std::vector<int64_t>{id(7, 2)}));
            EXPECT_EQ(select({"ctl"}, 0x10, nullptr, "gold"), (std::vector<int64_t>{id(6), id(7, 2)}));
            // Without a group every listed job counts.
            EXPECT_EQ(select({"ctl"}, 0x10, nullptr), (std::vector<int64_t>{id(5), id(6), id(7, 2), id(8)}));
            fflush(stderr);
        });
    });
    std::string err;
    EXPECT_EQ(exitOf([&] {
        withMaster(master, [] {
            EXPECT_TRUE(select({"ctl"}, 0x10, "/none").empty());
            EXPECT_TRUE(select({"ctl"}, 0x10, nullptr, "silver").empty());
            fflush(stderr);
        });
    }, &err), -1);
    EXPECT_EQ(err, "No job found in job group /none\nNo job found in service class silver\n");
    auto asked = master.requests();
    ASSERT_EQ(asked.size(), 6u);
    EXPECT_EQ(jobreq_wire::readJobReq(asked[0]).options, 0x10);
    EXPECT_EQ(jobreq_wire::readJobReq(asked[1]).options, 0x10) << "the latest is picked here, not by the master";
    EXPECT_EQ(jobreq_wire::readJobReq(asked[3]).options & 0x80, 0x80);
}

TEST(JobControlSelection, QueryFailureEndsTheCommand)
{
    peers::BatchdPeer master;
    master.push(peers::codeAnswer(1));
    std::string err;
    EXPECT_EQ(exitOf([&] { withMaster(master, [] { select({"ctl"}, 0, nullptr); }); }, &err), 255);
    EXPECT_NE(err.find("No unfinished job found"), std::string::npos) << err;
}

}  // namespace
