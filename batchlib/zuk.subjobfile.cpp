// The job script file of a submission, built in memory: a Bourne-shell
// script that recreates the submitter's environment, runs the command
// between two marker lines, exits with its status, and ends with the site
// programs' data block after the text's NUL. Values are single-quoted with
// every quote written '\'' so the shell reads them back unchanged.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <syslog.h>

#include "lib.cmdline.h"
#include "lib.table.h"
#include "zuk.mervot.h"
#include "zuk.subparams.h"
#include "zuk.subuser.h"

extern char **environ;

namespace {

const char FN[] = "createJobInfoFile";
const size_t GROW_MIN = 4096;

enum {
    EXT_CMD_TEXT = 1077,
    EXT_CONTAINER_IMAGE = 1083,
    EXT_DOCKER_IMAGE_AFFINITY = 1091,
    EXT_JOBAFF_REQ = 1104
};

// Entries the execution side sets itself, or that must not travel in a
// stored file; compared on exactly these characters.
const char *const skippedPrefixes[] = {
    "ZUK_JOBID=",          "ZUK_HOSTS=",           "ZUK_QUEUE=",        "ZUK_JOBNAME=",
    "ZUK_TRAPSIGS=",       "ZUK_JOBFILENAME=",     "ZUK_RESTART=",      "ZUK_EXIT_PRE_ABORT=",
    "ZUK_EXIT_REQUEUE=",   "ZO_JOBPID=",           "ZUK_INTERACTIVE=",  "ZUK_ACCT_MAP=",
    "ZUK_JOB_STARTER=",    "ZUK_EVENT_ATTRIB=",    "ZOR_VERSION=",      "ZUK_SUB_",
    "ZUK_JOBGROUP=",       "ZUK_INTERACTIVE_SSH=", "ZUK_XJOB_SSH=",     "ZUK_INTERACTIVE_TTY=",
    "VIRTUAL_HOSTNAME=",   "HOME=",                "PWD=",              "USER=",
    "ZOR_ENCODED_TGT_DATA=",
};
const char *const terminalPrefixes[] = {"TERMCAP=", "TERM="};

struct extName {
    const char *name;
    int key;
};
const extName extNames[] = {
    {"ZUK_CONTAINER_IMAGE", EXT_CONTAINER_IMAGE},
    {"ZUK_DOCKER_IMAGE_AFFINITY", EXT_DOCKER_IMAGE_AFFINITY},
    {"ZUK_JOBAFF_REQ", EXT_JOBAFF_REQ},
};

// The script text being built; `failed` once memory ran out, after which
// the data is gone and every append is refused.
struct jobText {
    struct lenData *jf;
    size_t size;
    size_t planned;
    int lines;
    bool failed;
};

void failJobText(jobText &t)
{
    if (!t.failed) {
        free(t.jf->data);
        t.jf->data = NULL;
        t.jf->len = 0;
        t.failed = true;
    }
    zukerrno = ZUKE_NO_MEM;
}

// Makes room for n more bytes. The size grows by at least half of itself,
// so a script of many variables is written in linear time.
bool reserve(jobText &t, size_t n)
{
    if (t.failed)
        return false;
    size_t need = (size_t)t.jf->len + n + 1;
    if (need <= t.size)
        return true;
    size_t grow = n > GROW_MIN ? n : GROW_MIN;
    if (grow < t.size / 2)
        grow = t.size / 2;
    size_t size = t.size + grow;
    if (size < need)
        size = need;
    char *d = (char *)realloc(t.jf->data, size);
    if (d == NULL) {
        failJobText(t);
        return false;
    }
    t.jf->data = d;
    t.size = size;
    return true;
}

bool appendJobText(jobText &t, const char *s, size_t n)
{
    if (!reserve(t, n))
        return false;
    memcpy(t.jf->data + t.jf->len, s, n);
    t.jf->len += (int)n;
    t.jf->data[t.jf->len] = '\0';
    return true;
}

bool appendJobText(jobText &t, const char *s)
{
    return appendJobText(t, s, strlen(s));
}

// The value inside single quotes, each quote closed, escaped and reopened.
bool appendShellQuoted(jobText &t, const char *v)
{
    while (*v != '\0') {
        size_t run = strcspn(v, "'");
        if (!appendJobText(t, v, run))
            return false;
        v += run;
        if (*v == '\'') {
            if (!appendJobText(t, "'\\''", 4))
                return false;
            v++;
        }
    }
    return true;
}

bool isShellName(const char *s, size_t n)
{
    if (n == 0 || !((s[0] >= 'A' && s[0] <= 'Z') || (s[0] >= 'a' && s[0] <= 'z') || s[0] == '_'))
        return false;
    for (size_t i = 1; i < n; i++) {
        char c = s[i];
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    }
    return true;
}

bool hasPrefix(const char *entry, const char *const *list, size_t count)
{
    for (size_t i = 0; i < count; i++)
        if (entry[0] == list[i][0] && strncmp(entry, list[i], strlen(list[i])) == 0)
            return true;
    return false;
}

// The name of an entry for the log: the text before its '='.
int nameLength(const char *entry)
{
    return (int)strcspn(entry, "=");
}

}  // namespace

// One entry NAME=VALUE as a line of the script; skipped entries write
// nothing. -1 only when memory runs out.
static int addEnvToJobInfoFile(struct submit *sub, jobText &t, const char *entry)
{
    zo_syslog(LOG_DEBUG, "%s: environment variable <%.*s>", FN, nameLength(entry), entry);
    if (hasPrefix(entry, skippedPrefixes, sizeof(skippedPrefixes) / sizeof(skippedPrefixes[0])))
        return 0;
    if ((sub->options & SUB_INTERACTIVE) == 0 &&
        hasPrefix(entry, terminalPrefixes, sizeof(terminalPrefixes) / sizeof(terminalPrefixes[0])))
        return 0;
    // Only a display is rewritten, in a copy of the entry.
    char *copy = NULL;
    const char *line = entry;
    if (strncmp(entry, "DISPLAY=", 8) == 0) {
        if ((copy = strdup(entry)) == NULL) {
            failJobText(t);
            return -1;
        }
        line = chDisplay_(copy);
    }
    const char *eq = strchr(line, '=');
    size_t n = eq != NULL ? (size_t)(eq - line) : strlen(line);
    // A name the shell would not take as one cannot be exported safely.
    if (!isShellName(line, n)) {
        zo_syslog(LOG_DEBUG, "%s: environment variable <%.*s> is no shell name, skipped", FN, (int)n, line);
        free(copy);
        return 0;
    }
    if (eq == NULL)
        zo_syslog(LOG_DEBUG, "%s: environment variable <%s> doesn't have '='", FN, line);
    const char *value = eq != NULL ? eq + 1 : "";
    bool ok = reserve(t, 2 * n + strlen(value) + 13) && appendJobText(t, line, n) && appendJobText(t, "='", 2) &&
              appendShellQuoted(t, value) && appendJobText(t, "'; export ", 10) && appendJobText(t, line, n) && appendJobText(t, "\n", 1);
    if (ok) {
        for (const extName &x : extNames)
            if (strlen(x.name) == n && strncmp(line, x.name, n) == 0)
                add_pair2submit_ext(&sub->submitExt, x.key, value);
        t.lines++;
        zo_syslog(LOG_DEBUG, "%s:length=%d, size=%d, jf->len=%d, numEnv=%d", FN, (int)t.planned, (int)t.size,
                  t.jf->len, t.lines);
    }
    free(copy);
    return ok ? 0 : -1;
}

static int appendEData(struct lenData *jf, const struct lenData *edata, jobText &t)
{
    char count[32];
    int elen = edata->len > 0 && edata->data != NULL ? edata->len : 0;
    snprintf(count, sizeof(count), "%d\n", elen);
    if (!appendJobText(t, "# ZUKELTO: edata\n") || !appendJobText(t, count) || !reserve(t, (size_t)elen + 1))
        return -1;
    int textLen = jf->len;
    if (elen > 0)
        memcpy(jf->data + textLen + 1, edata->data, (size_t)elen);
    jf->len = textLen + 1 + elen;
    return 0;
}

static int writeEnvironment(struct submit *sub, jobText &t)
{
    if (sub->subEnvVars == NULL) {
        for (char **e = environ; e != NULL && *e != NULL; e++)
            if (addEnvToJobInfoFile(sub, t, *e) < 0)
                return -1;
        return 0;
    }
    if (!h_tabReady_(&processEnvVarTable))
        return 0;
    hTabIter iter;
    for (hEnt *e = h_firstEnt_(&processEnvVarTable, &iter); e != NULL; e = h_nextEnt_(&iter)) {
        const char *value = (const char *)e->data;
        size_t n = strlen(e->key) + (value != NULL ? strlen(value) + 1 : 0) + 1;
        char *entry = (char *)calloc(n, 1);
        if (entry == NULL) {
            zo_syslog(LOG_DEBUG, "%s: calloc failed", FN);
            failJobText(t);
            return -1;
        }
        if (value != NULL)
            snprintf(entry, n, "%s=%s", e->key, value);
        else
            snprintf(entry, n, "%s", e->key);
        int rc = addEnvToJobInfoFile(sub, t, entry);
        free(entry);
        if (rc < 0)
            return -1;
    }
    return 0;
}

int createJobInfoFile(struct submit *sub, struct lenData *jf)
{
    if (sub == NULL || jf == NULL) {
        zukerrno = ZUKE_BAD_ARG;
        return -1;
    }
    char version[16];
    snprintf(version, sizeof(version), "%d", ZOR_HEADER_VERSION);
    size_t edLen = ed.len > 0 ? (size_t)ed.len : 0;
    size_t cmdLen = sub->command != NULL ? strlen(sub->command) : 0;
    size_t estimate = cmdLen + edLen + 339 + strlen(version) + 36;
    if (useracctmap != NULL)
        estimate += strlen(useracctmap) + 38;

    jf->len = 0;
    jf->data = NULL;
    jobText t = {jf, 0, estimate, 0, false};
    if (!reserve(t, estimate > GROW_MIN ? estimate : GROW_MIN))
        return -1;

    bool ok = appendJobText(t, "#! /bin/sh\n\n");
    if (ok && useracctmap != NULL) {
        ok = appendJobText(t, "ZUK_ACCT_MAP='") && appendShellQuoted(t, useracctmap) && appendJobText(t, "'; export ZUK_ACCT_MAP\n");
        free(useracctmap);
        useracctmap = NULL;
    }
    ok = ok && appendJobText(t, "ZOR_VERSION='") && appendJobText(t, version) && appendJobText(t, "'; export ZOR_VERSION\n");
    if (!ok || writeEnvironment(sub, t) < 0)
        return -1;

    const char *extCmd = get_pairFromSubmit_ext(sub->submitExt, EXT_CMD_TEXT);
    const char *cmd = extCmd != NULL ? extCmd : sub->command != NULL ? sub->command : "";
    t.planned += strlen(cmd) + edLen + 226;
    ok = appendJobText(t, "$ZUK_TRAPSIGS\n$ZUK_RCP1\n$ZUK_RCP2\n$ZUK_RCP3\n") && appendJobText(t, "# ZUKELTO: User input\n") &&
         appendJobText(t, cmd) && appendJobText(t, "\nExitStat=$?\nwait\n# ZUKELTO: End user input\ntrue\n") &&
         appendJobText(t, "exit `expr $? \"|\" $ExitStat`\n");
    if (!ok || appendEData(jf, &ed, t) < 0)
        return -1;
    if (extCmd != NULL)
        remove_pairFromSubmit_ext(&sub->submitExt, EXT_CMD_TEXT);
    return 0;
}
