// The base library's configuration files on any bytes: the first byte
// picks the file, the rest is its text. zor.conf into a caller's table, the
// shared file, the cluster file, a conditional file walked section by
// section, a task file under each separator (written back, it reads the
// same, less the entries the writer names as left out, and writes the same
// bytes again), the registered-hosts cache file,
// and the client cache file of the master's name. The readers that keep a
// process-wide record read twice, the second read replacing the first.
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <string>

#include "../base/lib/task_tables.h"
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
                             "tasks.again", "reghosts", "log"};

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

// What the library logs at LOG_WARNING and above while fn runs, through a
// file in place of standard error.
template <class Fn> std::string warningsOf(Fn fn)
{
    static int spent;
    std::string file = path("log");
    fflush(stderr);
    int saved = dup(2);
    int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (saved < 0 || fd < 0)
        abort();
    dup2(fd, 2);
    close(fd);
    int mask = logmask, dest = log_dest;
    logmask = LOG_UPTO(LOG_WARNING);
    log_dest = ZO_LOGDEST_STDERR;
    // The log holds back a line equal to the one before it: a line of its
    // own, where nobody reads it, comes first.
    if (FILE *sink = fopen("/dev/null", "w")) {
        zo_errlog(sink, "zoconf_fuzz: earlier log lines end here (%d)", ++spent);
        fclose(sink);
    }
    fn();
    fflush(stderr);
    logmask = mask;
    log_dest = dest;
    dup2(saved, 2);
    close(saved);
    return fuzz::readFile(file);
}

// The default separator and those the configuration-mode reader gives a
// meaning of its own (a continuation, a comment, a quote, white space).
const char *const SEPARATORS[] = {NULL, "\\", "#", "\"", " ", "\t", ":"};

// Whatever the file leaves in the tables (a file with an error keeps the
// tasks before it) is written; that file reads back whole, every entry as
// itself or, left out, named in a warning of its own, and writes the same
// bytes again.
void tasks(const std::string &text)
{
    std::string file = path("tasks"), out = path("tasks.out"), again = path("tasks.again");
    writeText(file, text.data(), text.size());
    for (const char *sep : SEPARATORS) {
        if (sep != NULL)
            setenv("ZOR_TRS", sep, 1);
        else
            unsetenv("ZOR_TRS");
        TaskTables once, back;
        once.read(file);
        int written = -1;
        std::string log = warningsOf([&] { written = once.write(out); });
        if (written != 0)
            continue;
        bool same = back.read(out) == 0 && back.write(again) == 0 && fuzz::readFile(out) == fuzz::readFile(again);
        std::multiset<std::string> missing;
        for (int i = 0; same && i < 4; i++) {
            TaskEntries w = entriesOf(&once.t[i]), b = entriesOf(&back.t[i]);
            for (const auto &[name, req] : b) {
                auto it = w.find(name);
                same = same && it != w.end() && it->second == req;
            }
            for (const auto &[name, req] : w)
                if (b.count(name) == 0)
                    missing.insert(leftOutWarning(i, name, req));
        }
        if (!same || writerWarnings(log) != missing) {
            fprintf(stderr,
                    "the task file written reads back otherwise, or an entry is left out unnamed (separator %s)\n"
                    "  once: %s\n  again: %s\n  log: %s\n",
                    sep != NULL ? sep : "unset", fuzz::readFile(out).c_str(), fuzz::readFile(again).c_str(),
                    log.c_str());
            abort();
        }
    }
    unsetenv("ZOR_TRS");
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
