// Load thresholds of a host or a queue: for every load index a scheduling
// value and a stop value, written "sched/stop" under the index's name.
#include <string.h>

#include "zo.h"
#include "zuk.h"

namespace {

// The three 64-bit load indices (tmp, swp, mem) and the fraction (ut).
constexpr int UT_INDEX = 3;

bool wideIndex(int i)
{
    return i >= 8 && i <= 10;
}

// 2^63 for the wide indices and 2^31 for the others. Both are powers of two that a float holds
// exactly, so comparing a threshold with its bound involves no rounding.
float boundOf(int i)
{
    return wideIndex(i) ? 9223372036854775808.0f : 2147483648.0f;
}

// The resource table decides the direction when it is there. Without it, or for an index past its
// nRes entries, positions 7 to 10 count as decreasing.
bool decreasing(const struct zoInfo *info, int i)
{
    if (info->resTable != NULL && i < info->nRes)
        return info->resTable[i].orderType == ZO_ORDER_DECR;
    return i >= 7 && i <= 10;
}

// One half of a value; false when it is not a number strictly inside the
// bound (the half keeps its no-threshold value).
bool readHalf(const char *text, float bound, float *out)
{
    // A result at or above bound counts as a refusal, so out is written only for a smaller value
    // and otherwise keeps what the caller had in it.
    float v = my_atof(text, bound, -bound);
    if (v >= bound)
        return false;
    *out = v;
    return true;
}

}  // namespace

// The starting value lies at the end of the range where it cannot restrict anything: +bound for an
// increasing index, -bound for a decreasing one. Without a resource table, index 3 gets 2^31 and
// index 8 gets -2^63. Both arrays need room for numIndx floats.
void initThresholds(struct zoInfo *info, float *loadSched, float *loadStop)
{
    if (info == NULL)
        return;
    for (int i = 0; i < info->numIndx; i++) {
        float b = boundOf(i);
        float none = decreasing(info, i) ? -b : b;
        loadSched[i] = none;
        loadStop[i] = none;
    }
}

// Returns 1 as soon as one value has moved off what initThresholds writes for its index, so the
// arrays must have been through that function first.
int threshValue(struct zoInfo *info, const float *loadSched, const float *loadStop)
{
    if (info == NULL)
        return 0;
    for (int i = 0; i < info->numIndx; i++) {
        float b = boundOf(i);
        if (decreasing(info, i) ? (loadSched[i] > -b || loadStop[i] > -b) : (loadSched[i] < b || loadStop[i] < b))
            return 1;
    }
    return 0;
}

// Entry i of keys must belong to load index i, for all numIndx indices. Values are split in place,
// so the key text is changed. Nothing is returned: a bad value is logged and shows to the caller
// as ZUKE_CONF_WARNING in zukerrno, and the indices after it are still read.
void getThresh(struct zoInfo *info, struct keymap *keys, float *loadSched, float *loadStop, const char *fname,
               int *lineNum, const char *section)
{
    static const char fn[] = "getThresh";
    if (info == NULL)
        return;
    initThresholds(info, loadSched, loadStop);
    for (int i = 0; i < info->numIndx; i++) {
        if (keys[i].position < 0 || keys[i].value == NULL || keys[i].value[0] == '\0')
            continue;
        float b = boundOf(i);
        bool decr = decreasing(info, i);
        const char *name = keys[i].key;
        char *sched = keys[i].value;
        // "5/10" gives 5 for scheduling and 10 for stopping. "5" and "5/" both leave stop NULL, so
        // the stop value remains at no threshold.
        char *stop = strchr(sched, '/');
        if (stop != NULL) {
            *stop++ = '\0';
            if (*stop == '\0')
                stop = NULL;
        }
        if (sched[0] != '\0') {
            if (!readHalf(sched, b, &loadSched[i])) {
                zo_syslog(LOG_ERR,
                          "%s: File %s%s at line %d: Value <%s> of loadSched <%s> is not a float number between "
                          "%1.1f and %1.1f; ignored",
                          fn, fname, section, *lineNum, sched, name, -(double)b, (double)b);
                zukerrno = ZUKE_CONF_WARNING;
            } else {
                float v = loadSched[i];
                // A negative value is only warned about and stays in force; the stop half is
                // treated the same way.
                if (v > -b && v < 0) {
                    zo_syslog(LOG_WARNING,
                              "%s: File %s%s at line %d: Warning: Value <%s> of loadSched <%s> is not a positive number",
                              fn, fname, section, *lineNum, sched, name);
                    zukerrno = ZUKE_CONF_WARNING;
                }
                if (i == UT_INDEX && v > 1 && v < 2147483648.0f) {
                    zo_syslog(LOG_WARNING,
                              "%s: File %s %s at line %d: For load index <%s>, loadSched <%2.2f> is greater than 1; "
                              "assuming <%5.1f%%>",
                              fn, fname, section, *lineNum, name, (double)v, (double)v);
                    zukerrno = ZUKE_CONF_WARNING;
                    // A fraction above 1 is read as a percentage: 80 becomes 0.8, while exactly 1
                    // stays 1.
                    loadSched[i] = v / 100;
                }
            }
        }
        if (stop == NULL)
            continue;
        if (!readHalf(stop, b, &loadStop[i])) {
            zo_syslog(LOG_ERR,
                      "%s: File %s%s at line %d: Value <%s> of loadStop <%s> is not a float number between %1.1f and "
                      "%1.1f; ignored",
                      fn, fname, section, *lineNum, stop, name, -(double)b, (double)b);
            zukerrno = ZUKE_CONF_WARNING;
            // Skips the order check too, because there is no stop value from the file to compare.
            continue;
        }
        float v = loadStop[i];
        if (v > -b && v < 0) {
            zo_syslog(LOG_WARNING,
                      "%s: File %s%s at line %d: Warning: Value <%s> of loadStop <%s> is not a positive number", fn,
                      fname, section, *lineNum, stop, name);
            zukerrno = ZUKE_CONF_WARNING;
        }
        // Scaling has to come before the order check, or the two halves could be in different
        // units: "70/0.9" is compared as 0.7 against 0.9 and kept, whereas 70 against 0.9 would be
        // swapped.
        if (i == UT_INDEX && v > 1) {
            zo_syslog(LOG_WARNING,
                      "%s: File %s%s at line %d: For load index <%s>, loadStop <%2.2f> is greater than 1; assuming "
                      "<%5.1f%%>",
                      fn, fname, section, *lineNum, name, (double)v, (double)v);
            zukerrno = ZUKE_CONF_WARNING;
            loadStop[i] = v / 100;
        }
        // An increasing index stops above where it schedules, a decreasing one below.
        bool wrong = decr ? loadStop[i] > loadSched[i] : loadSched[i] > loadStop[i];
        if (wrong) {
            zo_syslog(LOG_ERR,
                      "%s: File %s%s at line %d: For load index <%s>, loadStop <%2.2f> is %s than loadSched "
                      "<%2.2f>; swapped",
                      fn, fname, section, *lineNum, name, (double)loadStop[i], decr ? "higher" : "lower",
                      (double)loadSched[i]);
            zukerrno = ZUKE_CONF_WARNING;
            // On an increasing index "20/10" ends as 10 for scheduling and 20 for stopping; on a
            // decreasing one "10/20" ends as 20 and 10. Equal values are left alone. The message
            // above is written first so that it shows the values before the swap.
            float t = loadSched[i];
            loadSched[i] = loadStop[i];
            loadStop[i] = t;
        }
    }
}
