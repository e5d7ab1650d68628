// Writers killed at arbitrary moments: a child runs a writer in a loop until a
// SIGKILL cuts it short after a delay drawn from a sequence fixed by the
// test's name; the parent then looks at what the child left behind before
// the next round. Rounds are bounded in count and in time, but a slow
// machine still runs a quarter of them: how many rounds run never decides
// a verdict.
#ifndef KILL_WRITER_H
#define KILL_WRITER_H

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace killwriter {

// Runs at most rounds rounds, and past the first quarter of them only within
// budget: each forks a child that calls loop(round), which writes until it
// is killed (a loop that returns ends the child with status 1, a failure);
// the parent calls started(round) when given, which may wait for the child
// to get somewhere, kills it after 0 to maxDelayUs microseconds more and
// calls after(round). Returns the rounds run.
inline int killRounds(int rounds, std::chrono::milliseconds budget, unsigned maxDelayUs,
                      const std::function<void(int)> &loop, const std::function<void(int)> &after,
                      const std::function<void(int)> &started = nullptr)
{
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = test != NULL ? std::string(test->test_suite_name()) + "." + test->name() : "";
    uint32_t seed = 2166136261u;  // FNV-1a of the test's name
    for (unsigned char c : name)
        seed = (seed ^ c) * 16777619u;
    std::mt19937 rng(seed);
    std::uniform_int_distribution<unsigned> delay(0, maxDelayUs);
    const int atLeast = rounds / 4;
    auto end = std::chrono::steady_clock::now() + budget;
    int done = 0;
    for (; done < rounds && (done < atLeast || std::chrono::steady_clock::now() < end); done++) {
        fflush(NULL);
        pid_t child = fork();
        if (child < 0) {
            ADD_FAILURE() << "fork: " << strerror(errno);
            break;
        }
        if (child == 0) {
            loop(done);
            _exit(1);
        }
        if (started)
            started(done);
        usleep(delay(rng));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFSIGNALED(status)) {
            ADD_FAILURE() << "round " << done << ": the writer stopped on its own, status " << status;
            break;
        }
        after(done);
        if (::testing::Test::HasFatalFailure())
            break;
    }
    return done;
}

// The names in dir that contain part.
inline std::vector<std::string> namesWith(const std::string &dir, const std::string &part)
{
    std::vector<std::string> out;
    DIR *d = opendir(dir.c_str());
    for (struct dirent *e = d != NULL ? readdir(d) : NULL; e != NULL; e = readdir(d))
        if (std::string(e->d_name).find(part) != std::string::npos)
            out.push_back(e->d_name);
    if (d != NULL)
        closedir(d);
    return out;
}

// Sets the times of the named files in dir two minutes back, as if the
// writer that left them were long gone.
inline void ageFiles(const std::string &dir, const std::vector<std::string> &names)
{
    struct timespec old[2];
    clock_gettime(CLOCK_REALTIME, &old[0]);
    old[0].tv_sec -= 120;
    old[1] = old[0];
    for (const std::string &n : names)
        utimensat(AT_FDCWD, (dir + "/" + n).c_str(), old, AT_SYMLINK_NOFOLLOW);
}

}  // namespace killwriter

#endif
