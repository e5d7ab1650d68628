#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include "zo.h"
#include "peers/quiet.h"

// Runs body in a child so the test process keeps its own nice value.
static int inChild(int (*body)(void))
{
    pid_t pid = peers::forkQuiet();
    if (pid == 0)
        _exit(body());
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 99;
}

TEST(Priority, ClampedRequests)
{
    int p = 99;
    EXPECT_EQ(zo_getpriority(&p), 1);
    EXPECT_EQ(p, nice(0));
    EXPECT_EQ(inChild([]() {
                  int v;
                  // 25 acts as 20, which the system holds at its top value 19.
                  if (zo_setpriority(25) != 1 || !zo_getpriority(&v) || v != 19)
                      return 1;
                  if (geteuid() == 0
                      && (zo_setpriority(-30) != 1 || !zo_getpriority(&v) || v != -20))
                      return 2;
                  return 0;
              }),
              0);
}
