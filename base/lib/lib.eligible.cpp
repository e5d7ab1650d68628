// Task eligibility lists: which commands may run remotely (with their
// resource requirement) and which must run locally, loaded from the
// cluster's task files and the user's own, changed at run time and
// written back in the task-file layout.
#include "zo.h"
#include "lib.confmisc.h"
#include "lib.eligible.h"
#include "lib.initenv.h"
#include "lib.load.h"
#include "lib.misc.h"
#include "lib.osal.h"
#include "lib.param.h"
#include "lib.table.h"
#include "lib.words.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <strings.h>
#include <unistd.h>

hTab rtask_table;
hTab ltask_table;
static int listok;
static bool tablesMade;
static char **listing;

// Task files are named in a buffer of this size; a longer name is passed
// over as a file that cannot be read.
#define TASK_PATH_BUF 1024
#define TASK_SCRATCH 8192

static char separator(void)
{
    const char *trs = getenv("ZOR_TRS");
    return trs != NULL && trs[0] != '\0' ? trs[0] : '/';
}

int tcomp_(const void *a, const void *b)
{
    return strcmp(*(char *const *)a, *(char *const *)b);
}

int safeCopyStr(char **buf, int *size, int *offset, const char *text)
{
    if (text == NULL)
        return 0;
    int len = (int)strlen(text);
    if (*size - *offset <= len) {
        int grown = *size * 2 + len;
        char *bigger = (char *)realloc(*buf, (size_t)grown);
        if (bigger == NULL) {
            free(*buf);
            *buf = NULL;
            return -1;
        }
        *buf = bigger;
        *size = grown;
    }
    memcpy(*buf + *offset, text, (size_t)len + 1);
    *offset += len;
    return len;
}

int inserttask_(const char *task, hTab *table)
{
    char *name = putstr_(task);
    if (name == NULL) {
        zoerrno = ZOE_NO_MEM;
        return -1;
    }
    char *sep = vyd_strchr(name, separator());
    const char *req = NULL;
    if (sep != NULL) {
        *sep = '\0';
        if (sep[1] != '\0')
            req = sep + 1;
    }
    char *copy = req != NULL ? putstr_(req) : NULL;
    int isNew;
    hEnt *e = (req == NULL || copy != NULL) ? h_addEnt_(table, name, &isNew) : NULL;
    free(name);
    if (e == NULL) {
        free(copy);
        zoerrno = ZOE_NO_MEM;
        return -1;
    }
    if (!isNew)
        free(e->data);
    e->data = copy;
    return 0;
}

int deletetask_(const char *task, hTab *table)
{
    char *name = putstr_(task);
    if (name == NULL) {
        zoerrno = ZOE_NO_MEM;
        return -1;
    }
    char *sep = vyd_strchr(name, separator());
    if (sep != NULL)
        *sep = '\0';
    hEnt *e = h_getEnt_(table, name);
    free(name);
    if (e == NULL) {
        zoerrno = ZOE_BAD_ARGS;
        return -1;
    }
    h_delEnt_(table, e);
    return 0;
}

static bool isWhiteLine(const char *line)
{
    return line[strspn(line, " \t\r\n")] == '\0';
}

// What a line inside a section says: 1 with the task's text and whether
// it is a removal, 0 for the line that closes the section, -1 with zoerrno
// set for a line the section cannot hold.
static int sectionLine(char *line, bool remote, bool *removal, char **task)
{
    char *cursor = line;
    auto nextValue = [&](void) -> char * {
        return remote ? getNextValueQ_(&cursor, '"', '"') : getNextWord_(&cursor);
    };
    char *first = nextValue();
    if (first == NULL) {
        zoerrno = ZOE_BAD_RESREQ;
        return -1;
    }
    if (strcasecmp(first, "end") == 0) {
        const char *w = getNextWord_(&cursor);
        if (w == NULL || strcasecmp(w, remote ? "remotetasks" : "localtasks") != 0) {
            zoerrno = ZOE_BAD_RESREQ;
            return -1;
        }
        return 0;
    }
    *removal = first[0] == '-';
    *task = first;
    if ((first[0] == '+' || first[0] == '-') && first[1] == '\0') {
        *task = nextValue();
        if (*task == NULL) {
            zoerrno = ZOE_BAD_RESREQ;
            return -1;
        }
    } else if (first[0] == '+' || first[0] == '-') {
        *task = first + 1;
    }
    return 1;
}

int readtaskfile_(const char *path, hTab *localRemovals, hTab *remoteRemovals, hTab *local,
                  hTab *remote, int recordRemovals)
{
    FILE *fp = fopen(path, "r");
    if (fp == NULL) {
        zoerrno = ZOE_FILE_SYS;
        return -1;
    }
    enum { NONE, LOCAL, REMOTE } section = NONE;
    int lineNum = 0;
    int rc = 0;
    char *line;
    while (rc == 0 && (line = getNextLineC_(fp, &lineNum, 1)) != NULL) {
        if (isWhiteLine(line))
            continue;
        if (section == NONE) {
            char *cursor = line;
            const char *w = getNextWord_(&cursor);
            bool begin = w != NULL && strcasecmp(w, "begin") == 0;
            w = begin ? getNextWord_(&cursor) : NULL;
            if (w != NULL && strcasecmp(w, "remotetasks") == 0)
                section = REMOTE;
            else if (w != NULL && strcasecmp(w, "localtasks") == 0)
                section = LOCAL;
            else
                zoerrno = ZOE_BAD_TASKF, rc = -1;
            continue;
        }
        bool removal = false;
        char *task = NULL;
        int said = sectionLine(line, section == REMOTE, &removal, &task);
        if (said <= 0) {
            rc = said;
            section = NONE;
            continue;
        }
        hTab *table = section == REMOTE ? remote : local;
        hTab *removals = section == REMOTE ? remoteRemovals : localRemovals;
        if (removal) {
            if (deletetask_(task, table) < 0 && recordRemovals && removals != NULL &&
                inserttask_(task, removals) < 0)
                rc = -1;
        } else if (inserttask_(task, table) < 0) {
            rc = -1;
        }
    }
    fclose(fp);
    if (rc == 0 && section != NONE) {
        zoerrno = ZOE_BAD_TASKF;
        rc = -1;
    }
    return rc;
}

static void freeListing(void)
{
    if (listing == NULL)
        return;
    for (char **p = listing; *p != NULL; p++)
        free(*p);
    free(listing);
    listing = NULL;
}

int listtask_(char ***out, hTab *table, int sort)
{
    if (table == NULL || table->numEnts == 0)
        return 0;
    freeListing();
    int n = table->numEnts;
    listing = (char **)calloc((size_t)n + 1, sizeof(char *));
    int size = TASK_SCRATCH;
    char *scratch = (char *)malloc((size_t)size);
    if (listing == NULL || scratch == NULL) {
        free(scratch);
        free(listing);
        listing = NULL;
        return 0;
    }
    char sep[2] = {separator(), '\0'};
    hTabIter iter;
    int i = 0;
    for (hEnt *e = h_firstEnt_(table, &iter); e != NULL && i < n; e = h_nextEnt_(&iter), i++) {
        int offset = 0;
        bool ok = safeCopyStr(&scratch, &size, &offset, e->key) >= 0;
        if (ok && e->data != NULL)
            ok = safeCopyStr(&scratch, &size, &offset, sep) >= 0 &&
                 safeCopyStr(&scratch, &size, &offset, (const char *)e->data) >= 0;
        if (ok)
            listing[i] = putstr_(scratch);
        if (!ok || listing[i] == NULL) {
            free(scratch);
            freeListing();
            return 0;
        }
    }
    free(scratch);
    if (sort)
        qsort(listing, (size_t)i, sizeof(char *), tcomp_);
    *out = listing;
    return n;
}

// An entry of a table, or what a line reads back to: the name and the
// requirement as the table holds them.
struct taskEntry {
    std::string name;
    const char *req;     // the requirement, or NULL
};

// The name and requirement inserttask_ makes of a task text.
static taskEntry splitTask(const char *text)
{
    const char *sep = vyd_strchr(text, separator());
    if (sep == NULL)
        return {text, NULL};
    return {std::string(text, (size_t)(sep - text)), sep[1] != '\0' ? sep + 1 : NULL};
}

static bool sameReq(const char *a, const char *b)
{
    return a == NULL || b == NULL ? a == b : strcmp(a, b) == 0;
}

// Whether the line, read as the task file's reader reads it inside a
// section, stands alone (no continuation takes in the next line, nothing
// of it is cut off as a line of its own) and says the removal or addition
// of the entry.
static bool readsBack(const std::string &line, bool remote, bool removal, const taskEntry &entry)
{
    // A line of its own after it shows whether this one took it in.
    std::string text = line + "\n+\n";
    FILE *fp = fmemopen(text.data(), text.size(), "r");
    if (fp == NULL)
        return false;
    int lineNum = 0;
    char *got = getNextLineC_(fp, &lineNum, 1);
    bool alone = got != NULL && ftell(fp) == (long)line.size() + 1 && !isWhiteLine(got);
    bool gotRemoval = false;
    char *task = NULL;
    bool same = alone && sectionLine(got, remote, &gotRemoval, &task) == 1 && gotRemoval == removal;
    if (same) {
        taskEntry back = splitTask(task);
        same = back.name == entry.name && sameReq(back.req, entry.req);
    }
    fclose(fp);
    return same;
}

// The line that carries an entry back, in *line; its text is the name,
// and the separator and requirement when it has one. Tried in turn: the
// layout's own form ("<mark> <text>", the text in double quotes in the
// remote section when it holds none); for a text that form cannot carry
// (an empty name, a separator the reader takes for a comment, a
// continuation or white space), the text joined to the mark; for an entry
// without a requirement, the text and the separator after it, which reads
// back to the same entry, joined to the mark, then in the layout's form;
// in the remote section, the other quoting of both, and last the mark
// inside the quotes with each text: a quoted value keeps no leading white
// space, but what follows a mark inside the quotes keeps it. False when no
// form reads back.
static bool carryingLine(std::string *line, const taskEntry &entry, char mark, bool remote)
{
    bool removal = mark == '-';
    std::string m(1, mark);
    auto plain = [&](const std::string &t) { return m + " " + t; };
    auto inQuotes = [&](const std::string &t) { return m + " \"" + t + "\""; };
    auto quotedFirst = [&](const std::string &t) {
        return remote && !removal && t.find('"') == std::string::npos;
    };
    auto layout = [&](const std::string &t) { return quotedFirst(t) ? inQuotes(t) : plain(t); };
    auto other = [&](const std::string &t) { return quotedFirst(t) ? plain(t) : inQuotes(t); };
    std::string t = entry.name, withSep = entry.name + separator();
    if (entry.req != NULL)
        t = withSep + entry.req;
    bool noReq = entry.req == NULL;
    std::vector<std::string> forms = {layout(t), m + t};
    if (noReq)
        forms.insert(forms.end(), {m + withSep, layout(withSep)});
    if (remote) {
        forms.push_back(other(t));
        if (noReq)
            forms.push_back(other(withSep));
        forms.push_back("\"" + m + t + "\"");
        if (noReq)
            forms.push_back("\"" + m + withSep + "\"");
    }
    for (const std::string &f : forms)
        if (readsBack(f, remote, removal, entry)) {
            *line = f;
            return true;
        }
    return false;
}

// A table's entries in the order of its sorted listing (by the text of
// each); entries of one text, whose names hold the separator, by name.
static std::vector<taskEntry> sortedEntries(hTab *table)
{
    std::vector<std::pair<std::string, taskEntry>> byText;
    hTabIter iter;
    if (table != NULL)
        for (hEnt *e = h_firstEnt_(table, &iter); e != NULL; e = h_nextEnt_(&iter)) {
            const char *req = (const char *)e->data;
            std::string text = e->key;
            if (req != NULL)
                text = text + separator() + req;
            byText.push_back({text, {e->key, req}});
        }
    std::sort(byText.begin(), byText.end(), [](const auto &a, const auto &b) {
        int c = strcmp(a.first.c_str(), b.first.c_str());
        return c != 0 ? c < 0 : strcmp(a.second.name.c_str(), b.second.name.c_str()) < 0;
    });
    std::vector<taskEntry> sorted;
    sorted.reserve(byText.size());
    for (auto &x : byText)
        sorted.push_back(std::move(x.second));
    return sorted;
}

// Writes a line for every entry of the table that reads back to it. Of
// removals, only those whose name is (named) or is not (!named) among the
// tasks: a removal of a task the file also adds comes before the addition,
// where the reader records it instead of undoing the addition. An entry
// that no line carries back (a name holding the separator among them: the
// reader's name ends at the first one) is left out with a warning naming
// it, so that the file still reads whole.
static int writeListing(FILE *fp, hTab *table, char mark, bool remote, hTab *tasks, bool named)
{
    static const char fn[] = "writetaskfile_";
    const char *what = remote ? (mark == '-' ? "remote removal" : "remote task")
                              : (mark == '-' ? "local removal" : "local task");
    for (const taskEntry &entry : sortedEntries(table)) {
        if (mark == '-' && (tasks != NULL && h_getEnt_(tasks, entry.name.c_str()) != NULL) != named)
            continue;
        std::string line;
        if (!carryingLine(&line, entry, mark, remote)) {
            if (entry.req != NULL)
                zo_syslog(LOG_WARNING,
                          "%s: %s <%s> with requirement <%s> cannot be written in a line that reads back; left out",
                          fn, what, entry.name.c_str(), entry.req);
            else
                zo_syslog(LOG_WARNING, "%s: %s <%s> cannot be written in a line that reads back; left out", fn,
                          what, entry.name.c_str());
            continue;
        }
        if (fprintf(fp, "%s\n", line.c_str()) < 0)
            return -1;
    }
    return 0;
}

int writetaskfile_(const char *path, hTab *localRemovals, hTab *remoteRemovals, hTab *local,
                   hTab *remote)
{
    FILE *fp = fopen(path, "w");
    if (fp == NULL) {
        zoerrno = ZOE_FILE_SYS;
        return -1;
    }
    bool ok = fputs("Begin LocalTasks\n", fp) >= 0 &&
              writeListing(fp, localRemovals, '-', false, local, true) == 0 &&
              writeListing(fp, local, '+', false, NULL, false) == 0 &&
              writeListing(fp, localRemovals, '-', false, local, false) == 0 &&
              fputs("End LocalTasks\n\nBegin RemoteTasks\n", fp) >= 0 &&
              writeListing(fp, remoteRemovals, '-', true, remote, true) == 0 &&
              writeListing(fp, remote, '+', true, NULL, false) == 0 &&
              writeListing(fp, remoteRemovals, '-', true, remote, false) == 0 &&
              fputs("End RemoteTasks\n\n", fp) >= 0;
    if (fclose(fp) != 0 || !ok) {
        zoerrno = ZOE_FILE_SYS;
        return -1;
    }
    return 0;
}

static void readIfReadable(const char *path, bool fits)
{
    if (fits && access(path, R_OK) == 0 &&
        readtaskfile_(path, NULL, NULL, &ltask_table, &rtask_table, 0) == 0)
        listok = 1;
}

int inittasklists_(const char *cluster)
{
    if (tablesMade) {
        h_freeTab_(&rtask_table, HTAB_FREE_DATA);
        h_freeTab_(&ltask_table, HTAB_FREE_DATA);
    }
    h_initTab_(&rtask_table, 0);
    h_initTab_(&ltask_table, 0);
    tablesMade = true;
    listok = 0;
    if (initenv_(NULL, NULL) < 0)
        return -1;
    const char *confDir = genParams_[GP_ZOR_CONFDIR].paramValue;
    char path[TASK_PATH_BUF];
    if (confDir != NULL) {
        int n = snprintf(path, sizeof(path), "%s/zor.task", confDir);
        readIfReadable(path, n > 0 && n < (int)sizeof(path));
        const char *name = cluster != NULL ? cluster : zo_getclustername();
        if (name != NULL) {
            n = snprintf(path, sizeof(path), "%s/zor.task.%s", confDir, name);
            readIfReadable(path, n > 0 && n < (int)sizeof(path));
        }
    }
    const char *home = osHomeEnvVar_();
    if (home != NULL) {
        int n = snprintf(path, sizeof(path), "%s/.zortask", home);
        readIfReadable(path, n > 0 && n < (int)sizeof(path));
    }
    if (!listok) {
        zoerrno = ZOE_BAD_TASKF;
        return -1;
    }
    return 0;
}

int zo_eligible_wrap(const char *command, char **resreq, const char *cluster, int mode)
{
    // The caller's text carries no size, so it is only emptied; the
    // requirement is handed out only as a new copy.
    if (resreq != NULL && *resreq != NULL)
        (*resreq)[0] = '\0';
    if (!listok && inittasklists_(cluster) < 0)
        return 0;
    zoerrno = ZOE_NO_ERR;
    if (command == NULL)
        return 0;
    const char *name = command;
    if (getenv("ZOR_TRS") == NULL) {
        const char *slash = vyd_strrchr(command, '/');
        if (slash != NULL)
            name = slash + 1;
    }
    if (mode == 2 && h_getEnt_(&ltask_table, name) != NULL)
        return 0;
    hEnt *e = h_getEnt_(&rtask_table, name);
    if (e != NULL && e->data != NULL && resreq != NULL && *resreq == NULL)
        *resreq = putstr_((const char *)e->data);
    return mode == 2 || e != NULL ? 1 : 0;
}

int zo_eligible(const char *command, char **resreq, int mode)
{
    return zo_eligible_wrap(command, resreq, NULL, mode);
}

char *zo_resreq(const char *command)
{
    char *req = NULL;
    if (!zo_eligible(command, &req, 1)) {
        free(req);
        return NULL;
    }
    return req;
}

static int loaded(void)
{
    return listok || inittasklists_(NULL) == 0 ? 0 : -1;
}

int zo_insertrtask(const char *task)
{
    if (task == NULL || loaded() < 0)
        return -1;
    const char *sep = vyd_strchr(task, separator());
    if (sep != NULL && expSyntax_(sep + 1) < 0)
        return -1;
    return inserttask_(task, &rtask_table);
}

int zo_insertltask(const char *task)
{
    if (task == NULL || loaded() < 0)
        return -1;
    return inserttask_(task, &ltask_table);
}

int zo_deletertask(const char *task)
{
    if (task == NULL || loaded() < 0)
        return -1;
    return deletetask_(task, &rtask_table);
}

int zo_deleteltask(const char *task)
{
    if (task == NULL || loaded() < 0)
        return -1;
    return deletetask_(task, &ltask_table);
}

int zo_listrtask(char ***list, int sort)
{
    if (loaded() < 0)
        return -1;
    return listtask_(list, &rtask_table, sort);
}

int zo_listltask(char ***list, int sort)
{
    if (loaded() < 0)
        return -1;
    return listtask_(list, &ltask_table, sort);
}
