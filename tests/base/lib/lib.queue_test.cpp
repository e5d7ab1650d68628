#include <gtest/gtest.h>

#include <vector>

#include "lib.queue.h"

namespace {

struct Job {
    int seq;
};

Job *newJob(int seq)
{
    Job *j = (Job *)malloc(sizeof(Job));
    j->seq = seq;
    return j;
}

int bySeq(void *key, void *data, void *)
{
    return *(int *)key - ((Job *)data)->seq;
}

std::vector<int> seqs(zoQueue *q)
{
    std::vector<int> out;
    for (int i = 0;; i++) {
        Job *j = (Job *)zoQueueDataGet_(i, q);
        if (j == NULL)
            return out;
        out.push_back(j->seq);
    }
}

} // namespace

TEST(Queue, OrderPositionsAndDequeue)
{
    zoQueue *q = NULL;
    ASSERT_EQ(zoQueueInit_(&q, bySeq, NULL), 0);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->destroy, &free);
    EXPECT_EQ(zoQueueDequeue_(q), nullptr);
    void *data = NULL;
    EXPECT_EQ(zoQueueDequeueData_(q, &data), 0);
    EXPECT_EQ(zoQueueDataGet_(0, q), nullptr);

    Job *d0 = newJob(0), *d1 = newJob(1), *d2 = newJob(2);
    EXPECT_EQ(zoQueueDataAppend_(d1, q), 0);
    EXPECT_EQ(zoQueueDataAppend_(d2, q), 0);
    EXPECT_EQ(zoQueueDataAddFront_(d0, q), 0);
    EXPECT_EQ(zoQueueDataGet_(0, q), d0);
    EXPECT_EQ(zoQueueDataGet_(1, q), d1);
    EXPECT_EQ(zoQueueDataGet_(2, q), d2);
    EXPECT_EQ(zoQueueDataGet_(3, q), nullptr);
    EXPECT_EQ(zoQueueDataGet_(-1, q), nullptr);
    EXPECT_EQ(zoQueueDataGet_(0, NULL), nullptr);

    // The data survive: only the entry is released.
    ASSERT_EQ(zoQueueDequeueData_(q, &data), 1);
    EXPECT_EQ(data, d0);
    EXPECT_EQ(d0->seq, 0);
    free(d0);

    zoQueueEntry *e = zoQueueDequeue_(q);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->data, d1);
    EXPECT_EQ(e->forw, nullptr);
    EXPECT_EQ(e->lock, nullptr);
    // Destroying an entry that is out of the queue still releases its data.
    zoQueueEntryDestroy_(e, q);
    EXPECT_EQ(seqs(q), (std::vector<int>{2}));
    EXPECT_EQ(zoQueueDataAppend_(d2, NULL), -1);
    zoQueueDestroy_(q);  // frees d2 with free
}

TEST(Queue, EntriesSearchAndIteration)
{
    zoQueue *q = NULL;
    ASSERT_EQ(zoQueueInit2_(&q, bySeq, NULL), 0);
    EXPECT_EQ(q->destroy, nullptr);
    Job jobs[4] = {{10}, {20}, {30}, {20}};
    zoQueueEntry entries[4] = {};
    for (int i = 0; i < 4; i++) {
        entries[i].data = &jobs[i];
        ASSERT_EQ(zoQueueEntryAppend_(&entries[i], q), 0);
        EXPECT_EQ(entries[i].lock, q->head->lock);
    }
    int key = 20;
    EXPECT_EQ(zoQueueSearch_(NULL, &key, q), &entries[1]);
    EXPECT_EQ(zoQueueSearch_(NULL, &key, q), &entries[1]);  // still there
    key = 99;
    EXPECT_EQ(zoQueueSearch_(NULL, &key, q), nullptr);

    key = 20;
    zoQueueEntry *found = zoQueueSearchRelease_(&key, q);
    EXPECT_EQ(found, &entries[1]);
    EXPECT_EQ(seqs(q), (std::vector<int>{10, 30, 20}));
    EXPECT_EQ(zoQueueSearch_(NULL, &key, q), &entries[3]);

    static std::vector<int> visited;
    visited.clear();
    zoQueueIter_(q, [](void *data, void *arg) { visited.push_back(((Job *)data)->seq + *(int *)arg); }, &key);
    EXPECT_EQ(visited, (std::vector<int>{30, 50, 40}));

    zoQueue bare = {NULL, NULL, NULL};
    zoerrno = 0;
    zoQueueEntry loose = {};
    EXPECT_EQ(zoQueueEntryAppend_(&loose, &bare), -1);
    EXPECT_EQ(zoerrno, ZOE_MSG_SYS);
    EXPECT_EQ(zoQueueEntryAddFront_(&loose, &bare), -1);

    zoQueue *noCompare = NULL;
    zoQueueInit2_(&noCompare, NULL, NULL);
    EXPECT_EQ(zoQueueSearch_(NULL, &key, noCompare), nullptr);
    EXPECT_EQ(zoQueueSearchRelease_(&key, noCompare), nullptr);
    zoQueueDestroy_(noCompare);

    // Entries are the caller's here and data are never released.
    zoQueueEntryRemove_(&entries[0]);
    EXPECT_EQ(entries[0].forw, nullptr);
    zoQueueEntryDestroyAll_(NULL);
    while (zoQueueEntry *e = zoQueueDequeue_(q))
        EXPECT_EQ(e->lock, nullptr);
    zoQueueDestroy_(q);
}

TEST(Queue, MovingAndSorting)
{
    zoQueue *src = NULL, *dest = NULL;
    zoQueueInit_(&src, bySeq, NULL);
    zoQueueInit_(&dest, bySeq, NULL);
    zoQueueDataAppend_(newJob(100), dest);
    for (int i = 1; i <= 6; i++)
        zoQueueDataAppend_(newJob(i), src);
    static std::vector<zoQueueEntry *> dropped;
    dropped.clear();
    zoQueueSetAdd_(dest, src, [](zoQueueEntry *e, zoQueue *) {
        if (((Job *)e->data)->seq % 2 == 0)
            return 0;
        dropped.push_back(e);
        return 1;
    });
    EXPECT_EQ(seqs(dest), (std::vector<int>{100, 2, 4, 6}));
    EXPECT_EQ(seqs(src), std::vector<int>{});
    ASSERT_EQ(dropped.size(), 3u);
    for (zoQueueEntry *e : dropped) {
        EXPECT_EQ(e->forw, nullptr);
        free(e->data);
        free(e);
    }

    // Ascending by seq under the queue's compare of two entries.
    zoQueue *q = NULL;
    zoQueueInit_(&q, [](void *a, void *b, void *) {
        return ((Job *)((zoQueueEntry *)a)->data)->seq - ((Job *)((zoQueueEntry *)b)->data)->seq;
    }, NULL);
    for (int s : {5, 3, 9, 1, 3, 7})
        zoQueueDataAppend_(newJob(s), q);
    zoQueueSort_(q, NULL);
    EXPECT_EQ(seqs(q), (std::vector<int>{1, 3, 3, 5, 7, 9}));
    // A compare that contradicts itself still lets the sort end.
    zoQueue *odd = NULL;
    zoQueueInit_(&odd, [](void *, void *, void *) { return 1; }, NULL);
    for (int s = 0; s < 20; s++)
        zoQueueDataAppend_(newJob(s), odd);
    zoQueueSort_(odd, NULL);
    EXPECT_EQ(seqs(odd).size(), 20u);
    zoQueueDestroy_(odd);
    zoQueueDestroy_(q);
    zoQueueDestroy_(src);
    zoQueueDestroy_(dest);
}
