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

#include "tarvo.h"
#include "tarvo_support.h"
#include "test_support.h"

extern int (*jobArrayElementsHook)(int jobNumber, int64_t **ids, int *count);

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
        {"12[3-]", "Job Array index out of valid range. \n"},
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

// An open range walks the elements the master lists for the array.
int64_t *listed = nullptr;
int numListed = 0;
int answerElements(int, int64_t **ids, int *count)
{
    *ids = (int64_t *)malloc((size_t)numListed * sizeof(int64_t));
    for (int i = 0; i < numListed; i++)
        (*ids)[i] = listed[i];
    *count = numListed;
    return 0;
}

TEST(JobIdWords, OpenRangeOverTheListedElements)
{
    testsupport::expectInChild([] {
        tarvotest::Li li;
        static int64_t elements[] = {id(12, 1), id(12, 2), id(12, 3), id(12, 5), id(99, 9)};
        listed = elements;
        numListed = 5;
        jobArrayElementsHook = answerElements;
        Ids r = parse({"12[3-]"});
        EXPECT_EQ(r.ids, (std::vector<int64_t>{id(12, 3), id(12, 5)}));
    });
    std::string err;
    EXPECT_EQ(exitOf([] {
        tarvotest::Li li;
        static int64_t elements[] = {id(12, 1), id(12, 2)};
        listed = elements;
        numListed = 2;
        jobArrayElementsHook = answerElements;
        parse({"12[3-]"});
    }, &err), 255);
    EXPECT_EQ(err, "Job Array index out of valid range. \n");
}

}  // namespace
