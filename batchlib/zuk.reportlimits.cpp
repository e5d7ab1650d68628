// The resource-limit block of the long report and the small printers of
// the same family: CPU and run limits in normalised minutes, task and host
// limits, and the row of size and count limits under their names.
#include "zuk.h"
#include "zuk.util.h"
#include "zuk.report.h"

#include <stdio.h>
#include <string.h>

#include <string>

// Writes a job's limits as text into stdoutBuffer_ and keeps nothing between calls. The main
// printer takes CPU and run time first, then task and host limits, and ends with a table of size
// limits driven by the static rows of sizeLimits. That table goes out in separate passes, names
// first and values after. Both passes ask the same test which rows count, so each value falls
// under its name. The other printers are independent blocks that stay silent when their input says
// there is nothing to show.
enum {
    LIM_CPU = 0,
    LIM_FSIZE = 1,
    LIM_DATA = 2,
    LIM_STACK = 3,
    LIM_CORE = 4,
    LIM_RSS = 5,
    LIM_NOFILE = 6,
    LIM_SWAP = 8,
    LIM_RUN = 9,
    LIM_PROCESS = 10,
    LIM_THREAD = 11,
};
enum { FLAGS_ABSOLUTE_RUN = 0x1 | 0x8 | 0x80 };

static const int UNLIMITED = 2147483647;
static const size_t TIME_TEXT_MAX = 80;

// Here 0, negative numbers and the largest int all mean no limit. The size table does not use this
// test, because a core limit of 0 counts there.
static bool limited(int v)
{
    return v > 0 && v != UNLIMITED;
}

void prtLimit(int seconds, const char *host, float factor)
{
    if (factor == 0.0f)
        return;
    char buf[128];
    // The factor scales the divisor: 3600 seconds at factor 2.0 give 3600 / 120, printed as 30.0
    // min. A factor of 0 has returned above, before it could divide.
    double minutes = seconds / (factor * 60.0);
    if (host != NULL && host[0] != '\0')
        snprintf(buf, sizeof(buf), " %-.1f min of %s", minutes, host);
    else
        snprintf(buf, sizeof(buf), " %-.1f min", minutes);
    // A long host name can fill buf up to 127 characters, so the text is cut at 80, which lies
    // inside the 128 bytes.
    buf[TIME_TEXT_MAX] = '\0';
    outPrintf_(stdoutBuffer_, "%s", buf);
}

// One size limit of the table: which of the two widths holds it, and
// whether a limit of 0 counts.
struct sizeLimit {
    int index;
    const char *name;
    bool zeroCounts;
    bool scaled;
    // False for plain counts, which print without a unit and ignore the 64-bit array.
    bool hasWide;
};

// Row order is column order, since names and values are both printed by walking this table.
static const struct sizeLimit sizeLimits[] = {
    {LIM_FSIZE, "FILELIMIT", false, false, true}, {LIM_DATA, "DATALIMIT", false, true, true},
    {LIM_STACK, "STACKLIMIT", false, true, true}, {LIM_CORE, "CORELIMIT", true, true, true},
    {LIM_RSS, "MEMLIMIT", false, true, true},     {LIM_SWAP, "SWAPLIMIT", false, true, true},
    {LIM_PROCESS, "PROCESSLIMIT", false, false, false}, {LIM_THREAD, "THREADLIMIT", false, false, false},
    {LIM_NOFILE, "OPENFILELIMIT", false, false, false},
};

static bool narrowApplies(const struct sizeLimit *s, int v)
{
    return s->zeroCounts ? v >= 0 : v > 0;
}

// A 64-bit limit of 0 or below is no limit, the core limit included: the
// wide array of a job without limits is zero-filled.
static bool wideApplies(const struct sizeLimit *s, const int64_t *limits64)
{
    return s->hasWide && limits64 != NULL && limits64[s->index] > 0;
}

static bool applies(const struct sizeLimit *s, const int *limits, const int64_t *limits64)
{
    return narrowApplies(s, limits[s->index]) || wideApplies(s, limits64);
}

static void prtSizeValue(const struct sizeLimit *s, int v, int64_t wide, bool hard)
{
    const char *mark = hard ? "!" : "";
    if (!s->hasWide) {
        outPrintf_(stdoutBuffer_, " %6d      ", v);
        return;
    }
    // The int value wins when both widths apply; the wide one is printed when the int holds no
    // limit, such as -1.
    bool narrow = narrowApplies(s, v);
    if (s->scaled && unifiedUnitSet_()) {
        float value = 0;
        int unit = 0;
        if (narrow)
            adjScaledInt2Float(v, unifiedUnit, &value, &unit);
        else
            adjScaledLongInt2Float(wide, unifiedUnit, &value, &unit);
        outPrintf_(stdoutBuffer_, " %6g %c%s ", value, ZOR_UNIT_C[unit], mark);
    } else if (narrow) {
        outPrintf_(stdoutBuffer_, " %6d K%s ", v, mark);
    } else {
        outPrintf_(stdoutBuffer_, " %6lld K%s ", (long long)wide, mark);
    }
}

void prtResourceLimit(int *limits, int64_t *limits64, const char *host, float factor, int *taskLimits,
                      int *hostLimits, int flags)
{
    // A time limit of 0 still prints; a negative one leaves out both heading and value.
    if (limits[LIM_CPU] >= 0) {
        outPrintf_(stdoutBuffer_, " %-24s", "CPULIMIT");
        outPrintf_(stdoutBuffer_, "\n");
        prtLimit(limits[LIM_CPU], host, factor);
        outPrintf_(stdoutBuffer_, "\n");
    }
    if (limits[LIM_RUN] >= 0) {
        outPrintf_(stdoutBuffer_, " %-24s", "RUNLIMIT");
        outPrintf_(stdoutBuffer_, "\n");
        prtLimit(limits[LIM_RUN], (flags & FLAGS_ABSOLUTE_RUN) ? NULL : host, factor);
        outPrintf_(stdoutBuffer_, "\n");
    }
    if (taskLimits != NULL) {
        bool label = limited(taskLimits[2]);
        if (label)
            outPrintf_(stdoutBuffer_, " %-24s\n", "TASKLIMIT");
        // With the first two numbers at 1 only the last is shown: {1, 1, 8} prints 8, while {2, 4,
        // 8} prints 2 4 8.
        if (taskLimits[0] == 1 && taskLimits[1] == 1 && taskLimits[2] != UNLIMITED) {
            outPrintf_(stdoutBuffer_, " %-d", taskLimits[2]);
        } else {
            for (int i = 0; i < 3; i++)
                if (limited(taskLimits[i]))
                    outPrintf_(stdoutBuffer_, " %-d", taskLimits[i]);
        }
        if (label)
            outPrintf_(stdoutBuffer_, "\n");
    }
    if (hostLimits != NULL) {
        bool label = limited(hostLimits[1]);
        if (label)
            outPrintf_(stdoutBuffer_, "\n %-24s\n", "HOSTLIMIT_PER_JOB");
        for (int i = 0; i < 2; i++)
            if (limited(hostLimits[i]))
                outPrintf_(stdoutBuffer_, " %-d", hostLimits[i]);
        if (label)
            outPrintf_(stdoutBuffer_, "\n");
    }

    // Most jobs carry no size limit: a pass that prints nothing tells first.
    bool any = false;
    for (const struct sizeLimit &s : sizeLimits)
        any |= applies(&s, limits, limits64);
    if (!any)
        return;
    bool first = true;
    for (const struct sizeLimit &s : sizeLimits) {
        if (!applies(&s, limits, limits64))
            continue;
        outPrintf_(stdoutBuffer_, "%s %s", first ? "\n" : "", s.name);
        first = false;
    }
    outPrintf_(stdoutBuffer_, "\n");
    for (const struct sizeLimit &s : sizeLimits) {
        if (!applies(&s, limits, limits64))
            continue;
        // With a NULL wide array the 0 passed here is not printed, because applies() has then
        // accepted the row by its int value. Only the memory limit can carry the hard mark.
        prtSizeValue(&s, limits[s.index], limits64 != NULL ? limits64[s.index] : 0,
                     s.index == LIM_RSS && (flags & FLAG_HARD_MEM));
    }
    outPrintf_(stdoutBuffer_, "\n");
}

void prtAppMemLimitType(int type)
{
    static const struct {
        int bit;
        const char *word;
    } kinds[] = {{0x1, "JOB"}, {0x2, "TASK"}, {0x4, "PROCESS"}};
    // The largest int stands for no type. A type of 3 prints JOB TASK.
    if (type == UNLIMITED)
        return;
    outPrintf_(stdoutBuffer_, "\nMEMLIMIT_TYPE: \n");
    for (const auto &k : kinds)
        if (type & k.bit)
            outPrintf_(stdoutBuffer_, "%s ", k.word);
    outPrintf_(stdoutBuffer_, "\n");
}

void prtJobSizeList(int count, int *sizes, int defaultSize)
{
    if (sizes == NULL)
        return;
    outPrintf_(stdoutBuffer_, " %s\n", "JOB_SIZE_LIST");
    for (int i = 0; i < count; i++)
        outPrintf_(stdoutBuffer_, " %d", sizes[i]);
    outPrintf_(stdoutBuffer_, "\n Default size is %d", defaultSize);
    outPrintf_(stdoutBuffer_, "\n\n");
}

void prtPamInfo(int value, int bits)
{
    if (value == -1 && bits == 0)
        return;
    const char *text = "LINUX-PAM: enable";
    // Order decides the text: bit 0x1 hides the other two, and the pair 0x2 with 0x4 must be tried
    // before either alone. Value 0 with bits 0x6 therefore reads as enabled with limits and
    // session.
    if (value == 0 && bits == 0)
        text = "LINUX-PAM: disable";
    else if (bits & 0x1)
        text = "LINUX-PAM: enable";
    else if ((bits & 0x6) == 0x6)
        text = "LINUX-PAM: enable (limits session)";
    else if (bits & 0x2)
        text = "LINUX-PAM: enable (limits)";
    else if (bits & 0x4)
        text = "LINUX-PAM: enable (session)";
    outPrintf_(stdoutBuffer_, "\n %s\n", text);
}
