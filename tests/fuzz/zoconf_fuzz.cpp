// The base library's configuration files on any bytes: the first byte
// picks the file, the rest is its text. zor.conf into a caller's table, the
// shared file, the cluster file, a conditional file walked section by
// section, a task file (written back, it reads the same and writes the same
// bytes again), the registered-hosts cache file, and the client cache file
// of the master's name. The readers that keep a process-wide record read
// twice, the second read replacing the first.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "../batchlib/queue_cluster.h"
#include "conf_env.h"
#include "fuzz_support.h"
#include "lib.eligible.h"
#include "lib.table.h"
#include "zo.h"
#include "zuk.h"
#include "zuk.master.h"

namespace {

std::string dir, cacheFile;

std::string path(const char *name) { return dir + "/" + name; }

// The text as the file at path, readable by its owner only, as the
// client cache file must be.
void writeText(const std::string &file, const char *data, size_t size)
{
    unlink(file.c_str());
    fuzz::writeFile(file, data, size);
    chmod(file.c_str(), 0600);
}

const char *const FILES[] = {"zor.conf", "zor.shared", "zor.cluster.c1", "conditional", "tasks", "tasks.out",
                             "tasks.again", "reghosts"};

void confTable(const std::string &text)
{
    writeText(path("zor.conf"), text.data(), text.size());
    struct config_param table[] = {{"ZOR_CONFDIR", NULL}, {"ZOR_SERVERDIR", NULL}, {"ZOR_LOGDIR", NULL},
                                   {"ZOR_MASTER_LIST", NULL}, {"ZOR_ENABLE_VOQ", NULL}, {NULL, NULL}};
    zo_readconfenv(table, dir.c_str());
    for (struct config_param *p = table; p->paramName != NULL; p++)
        free(p->paramValue);
    // The next input's own file, or none.
    unlink(path("zor.conf").c_str());
}

void conditional(const std::string &text)
{
    std::string file = path("conditional");
    writeText(file, text.data(), text.size());
    struct condConf *doc = zo_getconf(file.c_str());
    if (doc == NULL)
        return;
    int lineNum = 0;
    for (int sections = 0; sections < 64 && getBeginLine_conf(doc, &lineNum) != NULL; sections++) {
        for (int lines = 0; lines < 1024; lines++) {
            char *line = getNextLineC_conf(doc, &lineNum, 1);
            if (line == NULL || strncasecmp(line, "End", 3) == 0)
                break;
        }
    }
    zo_freeconf(doc);
}

int readTasks(const std::string &file, hTab *local, hTab *remote)
{
    h_initTab_(local, 0);
    h_initTab_(remote, 0);
    return readtaskfile_(file.c_str(), NULL, NULL, local, remote, 0);
}

void tasks(const std::string &text)
{
    std::string file = path("tasks"), out = path("tasks.out"), again = path("tasks.again");
    writeText(file, text.data(), text.size());
    hTab local, remote;
    if (readTasks(file, &local, &remote) == 0 && writetaskfile_(out.c_str(), NULL, NULL, &local, &remote) == 0) {
        // A task can end in a backslash (one before a NUL byte or the end of
        // the text stays), and its written line then joins the next: such a
        // file is read again, but neither its reading nor its text compared.
        bool comparable = fuzz::readFile(out).find("\\\n") == std::string::npos;
        hTab local2, remote2;
        bool back = readTasks(out, &local2, &remote2) == 0 &&
                    writetaskfile_(again.c_str(), NULL, NULL, &local2, &remote2) == 0;
        if (comparable && (!back || fuzz::readFile(out) != fuzz::readFile(again))) {
            fprintf(stderr, "the task file written reads back otherwise\n  once: %s\n  again: %s\n",
                    fuzz::readFile(out).c_str(), fuzz::readFile(again).c_str());
            abort();
        }
        h_freeTab_(&local2, HTAB_FREE_DATA);
        h_freeTab_(&remote2, HTAB_FREE_DATA);
    }
    h_freeTab_(&local, HTAB_FREE_DATA);
    h_freeTab_(&remote, HTAB_FREE_DATA);
}

void regHosts(const std::string &text)
{
    std::string file = path("reghosts");
    writeText(file, text.data(), text.size());
    loadRegHostsCacheFile(file.c_str());
    for (const std::string &name : fuzz::firstWords(text, 3))
        existInRegHostsCahe(name.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    dir = fuzz::workDir("zoconf_fuzz");
    std::string env = path("env");
    mkdir(env.c_str(), 0700);
    setenv("ZOR_TMPDIR", dir.c_str(), 1);
    fuzz::confEnvironment(env);
    zo_setlogmask(LOG_UPTO(LOG_CRIT));
    char *name = getCacheFileName();
    if (name != NULL)
        cacheFile = name;
    free(name);
    atexit([] {
        for (const char *f : FILES)
            unlink(path(f).c_str());
        if (!cacheFile.empty())
            unlink(cacheFile.c_str());
        unlink((path("env") + "/zor.conf").c_str());
        rmdir(path("env").c_str());
        rmdir(dir.c_str());
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QueueCluster c;
    fuzz::Input in{data, size};
    int which = in.take() % 7;
    std::string text((const char *)in.data, in.size);
    switch (which) {
    case 0: confTable(text); break;
    case 1:
        writeText(path("zor.shared"), text.data(), text.size());
        zo_readshared(path("zor.shared").c_str());
        zo_readshared(path("zor.shared").c_str());
        break;
    case 2:
        writeText(path("zor.cluster.c1"), text.data(), text.size());
        zo_readcluster(path("zor.cluster.c1").c_str(), &c.info);
        zo_readcluster(path("zor.cluster.c1").c_str(), &c.info);
        break;
    case 3: conditional(text); break;
    case 4: tasks(text); break;
    case 5: regHosts(text); break;
    default:
        if (cacheFile.empty())
            break;
        writeText(cacheFile, text.data(), text.size());
        getMasterAndClusterNameFromCache();
        break;
    }
    return 0;
}
