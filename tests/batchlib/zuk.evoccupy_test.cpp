// Occupy request and vacate lines: the bare words of the requests, the
// writer's refusals (a count that disagrees with the queue, names a reader
// could not take back), the queue's compare and release, and the failures
// the reader names.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "event_lines.h"
#include "zuk.evoccupy.h"
#include "zuk.h"
#include "lib.queue.h"

using evlines::blankRecord;
using evlines::readLine;
using evlines::writeLine;

namespace {

// Builds a request wholly on the heap, because the queue it is appended to releases it through
// occupyReqDestroy. jobId stays 0 from calloc; only the reader fills it.
occupyReq *request(const char *cluster, int64_t jid, std::initializer_list<const char *> hosts)
{
    occupyReq *r = (occupyReq *)calloc(1, sizeof(occupyReq));
    r->execCluster = strdup(cluster);
    r->execJid = jid;
    r->numOccupyHosts = (int)hosts.size();
    // One slot more than the hosts, so an empty list does not ask calloc for zero bytes, which may
    // give a null pointer.
    r->occupyHosts = (char **)calloc(hosts.size() + 1, sizeof(char *));
    int i = 0;
    for (const char *h : hosts)
        r->occupyHosts[i++] = strdup(h);
    return r;
}

// The count is stored on its own while the queue starts empty. Callers append the requests
// themselves, so a test can make the two disagree.
eventRec occupyRecord(int count)
{
    eventRec rec = blankRecord(EVENT_JOB_OCCUPY_REQ);
    jobOccupyReqLog &o = rec.typeData.jobOccupyReqLog;
    o.jobId = 7;
    o.userId = 500;
    o.numOccupyRequests = count;
    strcpy(o.userName, "ann");
    zoQueueInit_(&o.occupyRequests, occupyReqCompare, occupyReqDestroy);
    return rec;
}

// The line, or the batch error number and the length written when the
// writer refused the record.
std::string put(eventRec *rec)
{
    // open_memstream sets buf and len for good only when the stream is flushed or closed, so both
    // are read after fclose.
    char *buf = nullptr;
    size_t len = 0;
    FILE *fp = open_memstream(&buf, &len);
    int rc = zuk_puteventrec(fp, rec);
    fclose(fp);
    std::string out = rc == 0 ? std::string(buf, len) : std::to_string(zukerrno) + "/" + std::to_string(len);
    free(buf);
    return out;
}

TEST(EventOccupyReq, WriterPutsBareWordsAndRefusesWhatCannotBeRead)
{
    eventRec rec = occupyRecord(1);
    zoQueue *q = rec.typeData.jobOccupyReqLog.occupyRequests;
    zoQueueDataAppend_(request("c1", 1234, {"h1", "h2"}), q);
    // After the time 1000 come job 7, user 500 and one request: cluster c1, id 1234, two hosts.
    // The 0 is idx, and only the user name is quoted.
    EXPECT_EQ(put(&rec), "\"JOB_OCCUPY_REQ\" \"10.108\" 1000 7 500 1 c1 1234 2 h1 h2 0 \"ann\"\n");
    // The count must match the queue, else nothing is written.
    rec.typeData.jobOccupyReqLog.numOccupyRequests = 2;
    // Reads as error 50 with 0 bytes written: the queue holds one request and the record claims
    // two.
    EXPECT_EQ(put(&rec), "50/0");
    // The second request makes the count of 2 true, so the refusal now comes from the name. "c 2"
    // written bare would read back as two words. The valid first request does not reach the stream
    // either.
    zoQueueDataAppend_(request("c 2", -1, {}), q);
    EXPECT_EQ(put(&rec), "54/0");
    freeLogRec(&rec);
    // An empty host would leave no word at all and a tab would split one. The bad name stands
    // second, so checking just the first host would not catch it.
    for (const char *host : {"", "a\tb"}) {
        rec = occupyRecord(1);
        zoQueueDataAppend_(request("c1", 1, {"h1", host}), rec.typeData.jobOccupyReqLog.occupyRequests);
        EXPECT_EQ(put(&rec), "54/0") << host;
        freeLogRec(&rec);
    }
}

// The third argument picks what is compared: 0 the id, 1 the cluster name. With 2 even a matching
// name gives 1, no match.
TEST(EventOccupyReq, CompareMatchesSignWidenedIdsAndClusterNames)
{
    occupyReq *minus = request("east", -1, {});
    // 4294967295 has the same low 32 bits as -1, so a comparison cut to 32 bits would take the two
    // for equal.
    occupyReq *wide = request("west", 4294967295LL, {});
    void *key = (void *)(intptr_t)-1;
    EXPECT_EQ(occupyReqCompare(key, minus, (void *)0), 0);
    EXPECT_EQ(occupyReqCompare(key, wide, (void *)0), 1);
    EXPECT_EQ(occupyReqCompare(key, nullptr, (void *)0), 1);
    EXPECT_EQ(occupyReqCompare((void *)"east", minus, (void *)1), 0);
    EXPECT_LT(occupyReqCompare((void *)"east", wide, (void *)1), 0);
    EXPECT_EQ(occupyReqCompare((void *)"east", minus, (void *)2), 1);
    // Through the queue's own search.
    zoQueue *q = nullptr;
    ASSERT_EQ(zoQueueInit_(&q, occupyReqCompare, occupyReqDestroy), 0);
    // The near match goes in first, so the search has to pass over it to reach the entry with -1.
    zoQueueDataAppend_(wide, q);
    zoQueueDataAppend_(minus, q);
    zoQueueEntry *e = zoQueueSearch_((void *)0, key, q);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->data, minus);
    // The queue owns both requests by now, so they are not freed one by one.
    zoQueueDestroy_(q);
}

TEST(EventOccupyReq, ReaderBuildsTheQueueInOrder)
{
    eventRec rec;
    ASSERT_EQ(readLine("\"JOB_OCCUPY_REQ\" \"10.108\" 5 7 500 2 c1 1234 2 h1 h2 c2 99999999999 1 h3 4 \"ann\"",
                       &rec),
              0)
        << zukEventErrMsg;
    const jobOccupyReqLog &o = rec.typeData.jobOccupyReqLog;
    EXPECT_EQ(o.idx, 4);
    std::string seen;
    // The queue is a ring whose head carries no request: the walk starts at head->forw and ends on
    // coming back to head.
    for (zoQueueEntry *e = o.occupyRequests->head->forw; e != o.occupyRequests->head; e = e->forw) {
        const occupyReq *r = (const occupyReq *)e->data;
        // The job id stands once in the line, ahead of the requests, and the reader copies it into
        // each of them.
        EXPECT_EQ(r->jobId, 7);
        seen += std::string(r->execCluster) + ":" + std::to_string(r->execJid);
        for (int h = 0; h < r->numOccupyHosts; h++)
            seen += std::string(" ") + r->occupyHosts[h];
        seen += ";";
    }
    // 99999999999 does not fit 32 bits, so this also shows that the id is kept in full width.
    EXPECT_EQ(seen, "c1:1234 h1 h2;c2:99999999999 h3;");
    freeLogRec(&rec);
    // freeLogRec clears the pointer as well as releasing the queue.
    EXPECT_EQ(rec.typeData.jobOccupyReqLog.occupyRequests, nullptr);

    ASSERT_EQ(readLine("\"JOB_OCCUPY_REQ\" \"10.108\" 5 7 500 0 4 \"ann\"", &rec), 0);
    // A count of 0 still builds a queue, an empty one whose head points to itself, so callers can
    // walk it without a null check.
    EXPECT_EQ(rec.typeData.jobOccupyReqLog.occupyRequests->head->forw,
              rec.typeData.jobOccupyReqLog.occupyRequests->head);
    freeLogRec(&rec);
    ASSERT_EQ(readLine("\"JOB_VACATED\" \"4.1\" 5 7 500 4 \"ann\"", &rec), 0);
    EXPECT_EQ(writeLine(&rec), "\"JOB_VACATED\" \"4.1\" 5 7 500 4 \"ann\"\n");
    freeLogRec(&rec);
}

TEST(EventOccupyReq, ReaderNamesTheFailingWord)
{
    // The head announces two requests and completes the first, so each tail fails in the second.
    // It is 49 characters long, which puts the tail at column 50.
    const std::string head = "\"JOB_OCCUPY_REQ\" \"10.108\" 5 7 500 2 c1 1234 1 h1 ";
    // In offset[c:n], c is the column where the group of words starts, counted from 1, and n is
    // the word in it that failed. "c2 x" gives 50:2, as x is the second word from column 50. A
    // missing host gives 60:1, one past the 59 characters of the line.
    struct {
        std::string tail;
        const char *why;
    } cases[] = {
        {"c2 x 1 h3 4 \"ann\"", "offset[50:2]: execCluster execJid numOccupyHosts"},
        {"c2 12", "offset[50:3]: execCluster execJid numOccupyHosts"},
        {"c2 12 2 h3", "offset[60:1]: occupyHosts[1]"},
        {std::string(1024, 'c') + " 1 0 4 \"ann\"", "offset[50:1]: execCluster execJid"},
        {"c2 12 1 " + std::string(1024, 'h') + " 4 \"ann\"", "offset[58:1]: occupyHosts[0]"},
    };
    for (const auto &c : cases) {
        eventRec rec;
        EXPECT_NE(readLine(head + c.tail, &rec), 0) << c.tail;
        EXPECT_EQ(zukerrno, ZUKE_EVENT_FORMAT);
        EXPECT_NE(std::string(zukEventErrMsg).find(c.why), std::string::npos) << zukEventErrMsg;
        // The request before the failing one stays and is released.
        const zoQueue *q = rec.typeData.jobOccupyReqLog.occupyRequests;
        // Exactly one request must be left: the first entry is not the head, and the one after it
        // is the head again.
        ASSERT_NE(q, nullptr);
        EXPECT_NE(q->head->forw, q->head);
        EXPECT_EQ(q->head->forw->forw, q->head);
        freeLogRec(&rec);
    }
    eventRec rec;
    // The longest cluster name that still reads: 1023 characters pass here, while 1024 fail in the
    // table above.
    EXPECT_EQ(readLine(head + std::string(1023, 'c') + " 1 0 4 \"ann\"", &rec), 0) << zukEventErrMsg;
    freeLogRec(&rec);
    evlines::readAndCopyUnderEachFailure(
        "\"JOB_OCCUPY_REQ\" \"10.108\" 5 7 500 2 c1 1234 2 h1 h2 c2 9 0 4 \"ann\"");
    evlines::readAndCopyUnderEachFailure("\"JOB_VACATED\" \"10.108\" 5 7 500 4 \"ann\"");
}

}  // namespace
