// The resource usage block of a job that has not finished: collection
// time, CPU time, idle factor, memory, swap, threads, process groups and
// one block per execution host; and the pending text of a job waiting for
// its virtual machines.
#include "zuk.h"
#include "zuk.report.h"

#include "lib.host.h"
#include "zuk.util.h"

#include <stdio.h>
#include <string.h>

#include <charconv>
#include <string>

enum { EXT_SHORT_PIDLIST = 0x1 };

static const int LINE_LIMIT = 80;
static const size_t INDENT = 21;
static const size_t INDENT_YEAR = 26;
static const char SHORT_FORM_BREAK[] = "         ";

// Host usage keys that other sections show or that are not for people.
static const char *const hiddenHostKeys[] = {
    "HOST_ENERGY_CONSUMPTION", "HOST_UNHALTED_CORE_CYCLES", "HOST_INSTRUCTIONS_RETIRED", "HOST_UNC_LLC_MISS_READ",
    "HOST_UNC_QMC_WRITES_FULL_ANY", "HOST_GFLOPS", "HOST_GPU_USAGE", "DCGM_STATUS",
};

struct usageLayout {
    // The continuation indent: blanks, or nothing when unformatted.
    const char *indent;
    size_t indentLen;
    // What ends a line (one character) and what closes an item (sepLen).
    const char *end;
    const char *sep;
    size_t sepLen;
    bool formatted;
};

static usageLayout layoutNow(void)
{
    usageLayout l;
    l.formatted = !unFormatSig;
    static const char blanks[] = "                          ";
    static_assert(sizeof blanks == INDENT_YEAR + 1, "the widest indent");
    l.indentLen = l.formatted ? (zukDisplayYear ? INDENT_YEAR : INDENT) : 0;
    l.indent = blanks + (sizeof blanks - 1 - l.indentLen);
    l.end = l.formatted ? "\n" : " ";
    l.sep = l.formatted ? "" : ";";
    l.sepLen = l.formatted ? 0 : 1;
    return l;
}

// A size in kilobytes as the report shows it, after its label, written in
// the caller's buffer; its length.
// Inline: the labels are literals, their lengths known where it is called.
static inline size_t usageSizeText(char (&buf)[128], const char *label, int64_t kb)
{
    if (unifiedUnitSet_()) {
        float value = 0;
        int unit = 0;
        adjScaledLongInt2Float(kb, unifiedUnit, &value, &unit);
        int n = snprintf(buf, sizeof(buf), "%s: %g %cbytes", label, value, ZOR_UNIT_C[unit]);
        return n < 0 ? 0 : (size_t)n < sizeof buf ? (size_t)n : sizeof buf - 1;
    }
    // The label is one of the report's own; the number takes at most 20 bytes.
    size_t n = strlen(label);
    memcpy(buf, label, n);
    buf[n++] = ':';
    buf[n++] = ' ';
    n = (size_t)(std::to_chars(buf + n, buf + sizeof buf, (long)(kb < 1025 ? kb : kb / 1024)).ptr - buf);
    memcpy(buf + n, kb < 1025 ? " Kbytes" : " Mbytes", 8);
    return n + 7;
}

static bool shortProcessInfo(void)
{
    return zukParamIs_(ZP_ZUK_SHORT_PROCINFO, "y") || (ZORHPCExtensions & EXT_SHORT_PIDLIST);
}

static bool oneHost(const struct jobInfoEnt *job)
{
    if (job->execHosts == NULL)
        return true;
    for (int i = 1; i < job->numExecHosts; i++)
        if (!equalHost_(job->execHosts[0], job->execHosts[i]))
            return false;
    return true;
}

static int processesOfGroup(const struct jRusage *ru, int pgid)
{
    int n = 0;
    for (int i = 0; i < ru->npids; i++)
        n += ru->pidInfo != NULL && ru->pidInfo[i].pgid == pgid;
    return n;
}

// Process-group items in formatted output start a new line when they
// would reach the right margin.
struct groupLine {
    const usageLayout *l;
    size_t length;
    const char *breakText;
    void put(const std::string &item)
    {
        if (l->formatted && length + item.size() >= (size_t)LINE_LIMIT) {
            std::string next = std::string("\n") + breakText + l->indent;
            prtLine(next.c_str());
            length = next.size() - 1;
        }
        prtLine(item.c_str());
        length += item.size();
    }
};

static void prtProcessGroups(const struct jRusage *ru, const usageLayout &l)
{
    char buf[512];
    if (shortProcessInfo()) {
        groupLine line = {&l, l.indentLen, SHORT_FORM_BREAK};
        prtLine(l.indent);
        line.put("PGID(s): ");
        for (int g = 0; g < ru->npgids; g++) {
            int n = processesOfGroup(ru, ru->pgid[g]);
            snprintf(buf, sizeof(buf), " %d:%d %s%s", ru->pgid[g], n, n < 2 ? "PID" : "PIDs",
                     g + 1 < ru->npgids ? "," : "");
            line.put(buf);
        }
        return;
    }
    for (int g = 0; g < ru->npgids; g++) {
        groupLine line = {&l, l.indentLen, ""};
        prtLine(l.indent);
        if (l.formatted)
            snprintf(buf, sizeof(buf), "PGID: %d;  ", ru->pgid[g]);
        else
            snprintf(buf, sizeof(buf), g == 0 ? "PGID: %d; " : " PGID: %d; ", ru->pgid[g]);
        line.put(buf);
        line.put(l.formatted ? "PIDs: " : "PIDs:");
        for (int i = 0; i < ru->npids; i++) {
            if (ru->pidInfo == NULL || ru->pidInfo[i].pgid != ru->pgid[g])
                continue;
            snprintf(buf, sizeof(buf), l.formatted ? "%d " : " %d", ru->pidInfo[i].pid);
            line.put(buf);
        }
        prtLine(l.formatted ? "\n" : ";");
    }
}

static bool hiddenHostKey(const char *key, bool shortForm)
{
    for (const char *hidden : hiddenHostKeys)
        if (strcmp(key, hidden) == 0)
            return true;
    return shortForm && strcmp(key, "PIDs") == 0;
}

static int hostBlockCount(const struct jobInfoEnt *job)
{
    return job->hRusage != NULL ? job->numHRusage : 0;
}

// What opens the host blocks: it starts with a newline, so it may close
// the text before it.
static const char *hostBlocksOpening(const struct jobInfoEnt *job, const usageLayout &l)
{
    return l.formatted ? "\n" : hostBlockCount(job) == 0 ? "\n\n" : "";
}

// The host blocks after their opening.
static void prtHostBlocks(const struct jobInfoEnt *job, const usageLayout &l, const char *swapPrefix)
{
    bool shortForm = shortProcessInfo();
    int n = hostBlockCount(job);
    for (int i = 0; i < n; i++) {
        const struct hostRusage *h = &job->hRusage[i];
        const char *name = h->name != NULL ? h->name : "";
        if (l.formatted)
            prtLinef_("%sHOST: %s\n", l.indent, name);
        else
            prtLinef_("%sHOST: %s%s%s", l.indent, name, l.sep, l.end);
        prtLine(l.indent);
        char size[128];
        usageSizeText(size, "MEM", h->mem);
        prtLine(size);
        usageSizeText(size, "SWAP", h->swap);
        prtLinef_("%s%s;", swapPrefix, size);
        prtLinef_(" CPU_TIME: %ld seconds%s%s", (long)(h->utime + h->stime), l.sep, l.end);
        const struct PKVPs *kv = h->extInfo;
        for (int k = 0; kv != NULL && kv->param != NULL && k < kv->num; k++) {
            const char *key = kv->param[k].key;
            if (key == NULL || key[0] == '\0' || hiddenHostKey(key, shortForm))
                continue;
            const char *value = kv->param[k].value;
            if (value == NULL || value[0] == '\0')
                value = "NULL";
            prtLine(l.indent);
            if (l.formatted)
                prtLinef_("%s: %s\n", key, value);
            else
                prtLinef_(" %s: %s%s%s", key, value, l.sep, l.end);
        }
        if (l.formatted)
            prtLiteral_("\n");
    }
    if (!l.formatted && n > 0)
        prtLiteral_("\n\n");
}

void prtJobRusage(struct jobInfoEnt *job)
{
    const struct jRusage *ru = &job->runRusage;
    if (job->status & (ST_EXIT | ST_DONE))
        return;
    usageLayout l = layoutNow();
    reportDateText_ date = reportDate_(job->runRusageTime);
    long cpu = (long)ru->utime + ru->stime;
    if (job->status & (ST_PEND | ST_PSUSP)) {
        if (ru->utime == 0 && ru->stime == 0)
            return;
        prtLinef_("%s: %s.%s", date.c_str(), "Resource usage collected", l.end);
        prtLinef_("%sThe CPU time used is %ld seconds.%s", l.indent, cpu, l.end);
        return;
    }
    if (ru->utime < 1 && ru->stime < 1 && ru->mem < 1 && ru->swap < 1 && ru->npgids < 1 && ru->npids < 1 &&
        ru->nthreads < 1)
        return;
    // The lines up to the process groups go out as one text: each item after
    // the first follows a newline or opens with no blank.
    // The 16 bytes kept after the text let the printer read it in place.
    static const size_t TEXT_MAX = 1024;
    char text[TEXT_MAX + 16];
    size_t n = 0;
    auto put = [&](const char *piece, size_t len) {
        len = len < TEXT_MAX - n ? len : TEXT_MAX - n;
        copyShortRun_(text + n, piece, len);
        n += len;
    };
    auto puts = [&](const char *piece) { put(piece, strlen(piece)); };
    auto putEnd = [&] { put(l.end, 1); };
    auto putSep = [&] { put(l.sep, l.sepLen); };
    auto putNumber = [&](long value) {
        // Room for the copy's widest step as well.
        char digits[40];
        put(digits, (size_t)(std::to_chars(digits, digits + sizeof digits, value).ptr - digits));
    };
    puts(date.c_str());
    puts(": Resource usage collected.");
    putEnd();
    if (ru->utime >= 1 || ru->stime >= 1) {
        put(l.indent, l.indentLen);
        puts("The CPU time used is ");
        putNumber(cpu);
        puts(" seconds.");
        putEnd();
    }
    if (job->idleFactor >= 0) {
        // "%sIDLE_FACTOR(cputime/runtime): %6.2f%s%s" piece by piece.
        char number[64];
        char *end = putFixed_(number, job->idleFactor, 6, 2);
        int len = end != NULL ? (int)(end - number) : snprintf(number, sizeof number, "%6.2f", job->idleFactor);
        put(l.indent, l.indentLen);
        puts("IDLE_FACTOR(cputime/runtime): ");
        put(number, len < 0 ? 0 : (size_t)len < sizeof number ? (size_t)len : sizeof number - 1);
        putSep();
        putEnd();
    }

    if (ru->mem >= 0) {
        put(l.indent, l.indentLen);
        char size[128];
        put(size, usageSizeText(size, "MEM", ru->mem));
    }
    const char *swapPrefix = l.formatted ? ";  " : "; ";
    size_t swapPrefixLen = l.formatted ? 3 : 2;
    if (ru->swap >= 0) {
        if (l.formatted && ru->mem < 0)
            put(l.indent, l.indentLen);
        else
            put(swapPrefix, swapPrefixLen);
        char size[128];
        put(size, usageSizeText(size, "SWAP", ru->swap));
    }
    if (ru->nthreads >= 1) {
        if (l.formatted && ru->mem < 0 && ru->swap < 0)
            put(l.indent, l.indentLen);
        else
            put(swapPrefix, swapPrefixLen);
        puts("NTHREAD: ");
        putNumber(ru->nthreads);
        putSep();
        putEnd();
    } else if (l.formatted && (ru->mem >= 1 || ru->swap >= 1)) {
        puts("\n");
    }
    bool groups = ru->npgids >= 1 && ru->pgid != NULL &&
                  (zukParamIs_(ZP_ZUK_TARVO_DISPLAY_OLD_PGIDLIST, "y") || oneHost(job));
    if (!groups)
        puts(hostBlocksOpening(job, l));
    prtRun_(text, n, true);

    if (groups) {
        prtProcessGroups(ru, l);
        prtLine(hostBlocksOpening(job, l));
    }
    prtHostBlocks(job, l, swapPrefix);
}

char *fakePredispatchedGKJobPendingReason(struct jobInfoEnt *job)
{
    static char predispatchedReason[4096];
    const struct gkInfo *gk = job->gkinfo;
    if (gk == NULL || !(gk->flag & GK_PREDISPATCHED) || !(gk->flag & GK_PROVISIONING) || !hypervisorsHidden_())
        return NULL;
    snprintf(predispatchedReason, sizeof(predispatchedReason), "%s",
             gk->numVmHosts > 0 ? " Waiting for virtual machine to start up\n"
                                : " Waiting for provision request to finish\n");
    return predispatchedReason;
}
