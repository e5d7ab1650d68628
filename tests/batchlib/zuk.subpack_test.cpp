/*
 * Checks what prtPackErrMsg writes for a refused pack record, above all which request or reply
 * field it puts in front of the message for each error number. The report helper sets zukerrno,
 * captures standard error and replaces the library's message with "T", so the expected strings do
 * not depend on its wording.
 */
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "zuk.h"
#include "zuk.subpack.h"

namespace {

std::string report(int err, const struct submit &req, const struct submitKvdReply &reply)
{
    // Must come first: both the message fetched here and the one printed below follow from
    // zukerrno.
    zukerrno = err;
    std::string text = zuk_sysmsg();
    testing::internal::CaptureStderr();
    prtPackErrMsg(&req, &reply);
    std::string out = testing::internal::GetCapturedStderr();
    // The expected forms below use "T" for the error's own text.
    size_t at = out.find(text);
    // An empty message would be found at position 0 and put a "T" where nothing was printed.
    if (!text.empty() && at != std::string::npos)
        out.replace(at, text.size(), "T");
    return out;
}

TEST(PackReport, PrefixesByError)
{
    struct submit req;
    memset(&req, 0, sizeof(req));
    static char queue[] = "night", dep[] = "done(1)", job[] = "j1", bad[] = "hostX";
    // The bad index counts expanded names: h1 is 0, h2 is 1 and g1 is 2. Index 9 lies past the end
    // and gives no prefix.
    static char host1[] = "h[1-2]", host2[] = "g1";
    char *hosts[] = {host1, host2};
    req.queue = queue;
    req.options = SUB_QUEUE;
    req.dependCond = dep;
    req.jobName = job;
    req.askedHosts = hosts;
    req.numAskedHosts = 2;
    struct submitKvdReply reply = {0, (char *)"day", 0, nullptr};

    struct {
        int err, index;
        const char *detail, *out;
    } cases[] = {
        {39, 7, nullptr, ": T"},
        {39, 0, nullptr, "CPULIMIT: T"},
        {39, 12, nullptr, "T"},
        {7, 0, nullptr, "night: T"},
        {6, 0, nullptr, "done(1): T"},
        {1, 0, nullptr, "j1: T"},
        {1, 0, "arr[2]", "arr[2]: T"},
        {23, 2, nullptr, "g1: T"},
        {23, 1, nullptr, "h2: T"},
        {23, 9, nullptr, "T"},
        {24, 0, nullptr, ""},
        {75, 0, bad, "hostX: T"},
        {328, 0, "fine", "fine"},
        {328, 0, nullptr, "T"},
        {342, 1, nullptr, "g1: T"},
        {654, 3, nullptr, "T at line 3"},
    };
    for (const auto &c : cases) {
        reply.badItemIndex = c.index;
        reply.detail = (char *)c.detail;
        EXPECT_EQ(report(c.err, req, reply), c.out) << c.err << "/" << c.index;
    }
    // Without SUB_QUEUE the request's queue is ignored and the prefix comes from the reply, "day".
    req.options = 0;
    EXPECT_EQ(report(7, req, reply), "day: T");

    // One character more than the 511 that the message allows.
    std::string longReq(512, 'r');
    req.resReq = &longReq[0];
    EXPECT_EQ(report(95, req, reply), "Resource requirement string is over maximum length(511)");
}

} // namespace
