#include <gtest/gtest.h>

#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

#include "lib.queue.h"
#include "lib.rex.h"
#include "test_support.h"

using testsupport::expectInChild;

TEST(TaskTable, BucketsConnectionsAndReferences)
{
    expectInChild([] {
        // 5 and 28 share a bucket; the later one heads its chain.
        ASSERT_EQ(tid_register(5, 40, 0, "hostA", 0), 0);
        ASSERT_EQ(tid_register(28, 40, 0, "hostA", 1), 0);
        int n = 0;
        int *ids = NULL;
        ASSERT_EQ(tidSameConnection_(40, &n, &ids), 0);
        EXPECT_EQ(std::vector<int>(ids, ids + n), (std::vector<int>{28, 5}));
        free(ids);
        for (int t = 100; t < 130; t++)
            ASSERT_EQ(tid_register(t, 41, 0, "hostB", 0), 0);
        ASSERT_EQ(tidSameConnection_(41, &n, &ids), 0);
        EXPECT_EQ(n, 30);
        free(ids);

        EXPECT_EQ(tid_find(-5), nullptr);
        EXPECT_EQ(zoerrno, ZOE_NO_SUCH_RCHILD);
        tid_lostconnection(40);
        EXPECT_EQ(tid_find(5), nullptr);
        EXPECT_EQ(zoerrno, ZOE_LOSTCON);
        ASSERT_NE(tidFindIgnoreConn_(5), nullptr);
        EXPECT_EQ(tidFindIgnoreConn_(5)->sock, -1);
        EXPECT_STREQ(tidFindIgnoreConn_(28)->host, "hostA");
        EXPECT_EQ(tidFindIgnoreConn_(28)->eof, 0);
        EXPECT_EQ(tidFindIgnoreConn_(5)->eof, 1);

        // A task with a queue goes with the second removal.
        EXPECT_EQ(tid_remove(28), 0);
        EXPECT_NE(tidFindIgnoreConn_(28), nullptr);
        EXPECT_EQ(tid_remove(28), 0);
        EXPECT_EQ(tidFindIgnoreConn_(28), nullptr);
        EXPECT_EQ(tid_remove(28), -1);
        EXPECT_EQ(tid_remove(5), 0);
        EXPECT_EQ(tidFindIgnoreConn_(5), nullptr);
    });
}

TEST(TaskTable, IncomingMessages)
{
    expectInChild([] {
        int pair[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
        ASSERT_EQ(tid_register(3, pair[0], 0, "hostA", 1), 0);
        ZORHeader h;
        memset(&h, 0, sizeof(h));
        h.opcode = SORV_TASKMSG;
        h.refcode = 3;
        h.length = 4;
        ASSERT_EQ(write(pair[1], "data", 4), 4);
        ASSERT_EQ(enqueueTaskMsg_(pair[0], 3, &h), 0);
        // The two forms of the end marker, and a lost connection.
        struct {
            uint32_t reserved1;
            uint16_t flags;
            bool end;
        } markers[] = {{0xffffffffu, 0, true}, {0, 0xffff, true}, {0, 0, false}, {7, 0xffff, false}};
        for (const auto &m : markers) {
            ZORHeader e = h;
            e.length = 0;
            e.reserved1 = m.reserved1;
            e.reserved0 = m.flags;
            EXPECT_EQ(isTaskMsgEnd_(&e), m.end ? 1 : 0) << m.reserved1 << " " << m.flags;
        }
        ZORHeader end = h;
        end.length = 0;
        end.reserved1 = 0xffffffffu;
        ASSERT_EQ(enqueueTaskMsg_(pair[0], 3, &end), 0);
        ASSERT_EQ(enqueueTaskMsg_(-1, 3, &h), 0);
        // A body cut short is dropped with zoerrno 2.
        ASSERT_EQ(write(pair[1], "ab", 2), 2);
        close(pair[1]);
        EXPECT_EQ(enqueueTaskMsg_(pair[0], 3, &h), -1);
        EXPECT_EQ(zoerrno, ZOE_MSG_SYS);
        EXPECT_EQ(enqueueTaskMsg_(pair[0], 9, &h), -1);
        EXPECT_EQ(zoerrno, ZOE_NO_SUCH_RCHILD);

        zoQueue *q = tidFindIgnoreConn_(3)->msgQueue;
        int types[3], lens[3];
        for (int i = 0; i < 3; i++) {
            struct tMsg *m = NULL;
            ASSERT_EQ(zoQueueDequeueData_(q, (void **)&m), 1);
            types[i] = m->type;
            lens[i] = m->len;
            if (i == 0) {
                EXPECT_EQ(std::string(m->data, 4), "data");
            }
            tMsgDestroy_(m);
        }
        EXPECT_EQ(std::vector<int>(types, types + 3), (std::vector<int>{TMSG_DATA, TMSG_EOF, TMSG_LOSTCONN}));
        EXPECT_EQ(lens[0], 4);
        EXPECT_EQ(zoQueueDequeueData_(q, NULL), 0);
        tid_remove(3);
        tid_remove(3);
        close(pair[0]);
    });
}
