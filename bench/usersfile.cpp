// The users file reader over 10,000 users in 4,096 user groups against
// 1,000 users in 410 groups, with the temporary lookup tables the daemon
// keeps around its reads. Prints the time ratio.
#include "conf_bench.h"

static std::string usersFile(int users)
{
    int groups = (int)((long)users * 4096 / 10000);
    std::string path = confBenchDir() + "/zuk.users." + std::to_string(users);
    FILE *fp = fopen(path.c_str(), "w");
    if (fp == NULL) {
        perror(path.c_str());
        exit(1);
    }
    fprintf(fp, "Begin UserGroup\nGROUP_NAME GROUP_MEMBER USER_SHARES GROUP_ADMIN PRIORITY\n");
    for (int g = 0; g < groups; g++) {
        fprintf(fp, "ug%05d (", g);
        for (int u = g; u < users; u += groups)
            fprintf(fp, " zu%05d", u);
        fprintf(fp, ") ([default,1]) (zu%05d) %d\n", g, g);
    }
    fprintf(fp, "End UserGroup\n\nBegin User\nUSER_NAME MAX_JOBS JL/P MAX_PEND_JOBS PRIORITY\n");
    for (int u = 0; u < users; u++)
        fprintf(fp, "zu%05d %d 2 100 %d\n", u, u % 50 + 1, u % 9);
    for (int g = 0; g < groups; g += 7)
        fprintf(fp, "ug%05d@ 20 - - -\n", g);
    fprintf(fp, "End User\n");
    fclose(fp);
    return path;
}

static struct UserConf *readUsers(struct condConf *doc)
{
    return zuk_readuser(doc, 0, NULL);
}

static void BM_readUsers(benchmark::State &state)
{
    benchConfRead(state, usersFile((int)state.range(0)), readUsers);
}

static void warmUp(int users)
{
    warmConfRead(usersFile(users), readUsers);
}

BENCHMARK(BM_readUsers)->Apply(confBenchRuns);

int main(int argc, char **argv)
{
    return confBenchMain(argc, argv, "bench_usersfile", "10,000 users in 4,096 groups / 1,000 users in 410 groups",
                         warmUp);
}
