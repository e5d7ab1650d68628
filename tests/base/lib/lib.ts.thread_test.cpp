#include <gtest/gtest.h>
#include <csignal>
#include "zo.h"

namespace {
int started;
void *startFn(void *)
{
    started++;
    return nullptr;
}
void initFn(void)
{
    started++;
}
} // namespace

TEST(ThreadWrappers, EverythingSucceedsAndNothingRuns)
{
    int mutex = 7;
    EXPECT_EQ(ts_mutex_create(&mutex), 0);
    EXPECT_EQ(ts_mutex_lock(&mutex), 0);
    EXPECT_EQ(ts_mutex_lock(&mutex), 0);  // a second lock does not block
    EXPECT_EQ(ts_mutex_unlock(&mutex), 0);
    EXPECT_EQ(ts_mutex_destroy(&mutex), 0);
    EXPECT_EQ(mutex, 7);
    EXPECT_EQ(ts_cond_wait(nullptr, nullptr), 0);
    EXPECT_EQ(ts_cond_timedwait(nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(ts_event_wait(nullptr), 0);

    started = 0;
    int thread = 0;
    EXPECT_EQ(ts_thread_create(&thread, startFn, nullptr), 0);
    EXPECT_EQ(ts_thread_join(&thread, nullptr), 0);
    int once = 0;
    ts_thread_once(&once, initFn);
    EXPECT_EQ(started, 0);
    EXPECT_EQ(ts_thread_atfork(initFn, initFn, initFn), 0);
    ts_thread_exit(nullptr);  // returns: the caller goes on
    EXPECT_EQ(ts_current_thread_id(), 0);

    sigset_t set, old, now;
    sigemptyset(&set);
    sigaddset(&set, SIGUSR1);
    sigemptyset(&old);
    sigaddset(&old, SIGUSR2);
    EXPECT_EQ(ts_thread_sigmask(SIG_BLOCK, &set, &old), 0);
    EXPECT_EQ(sigismember(&old, SIGUSR2), 1);  // not filled
    ts_block_signals(&set);
    sigprocmask(SIG_BLOCK, nullptr, &now);
    EXPECT_EQ(sigismember(&now, SIGUSR1), 0);  // mask unchanged
}
