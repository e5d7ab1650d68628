// Units and scaled values: the process-wide unit for limits and sizes,
// texts with unit letters (4G, 512MB) converted into it, resource
// requirements rewritten without unit letters, and 1024-step display scaling.
#include <ctype.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <new>
#include <string>

#include "zo.h"
#include "lib.misc.h"
#include "lib.param.h"
#include "lib.words.h"

#define UNIT_STEP 1024
#define UNIT_SHIFT 10
#define UNIT_K 1
#define UNIT_M 2
// Below this an integer step rounds to nearest (adds half a step).
#define UNIT_ROUND_LIMIT 1048576
#define UNIT_ROUND_HALF 512
#define UNIT_SATURATED 9223372036854775807ULL
#define LIMIT_CEILING_INT 2147483647.0
#define LIMIT_CEILING_64 9223372036854775808.0
#define RESREQ_CHUNK 512

int unifiedUnit = -1;
const char ZOR_UNIT_C[] = " KMGTPEZ";

// Index of an upper-case unit letter K..Z, or -1.
static int unitIndex(int c)
{
    if (c == '\0' || c == ' ')
        return -1;
    const char *p = strchr(ZOR_UNIT_C + 1, c);
    return p ? (int)(p - ZOR_UNIT_C) : -1;
}

int getUnifiedUnit(const char *unit)
{
    if (unifiedUnit >= 0)
        return 0;
    if (unit == NULL || unit[0] == '\0') {
        unifiedUnit = 0;
        return 0;
    }
    int index = unitIndex(toupper((unsigned char)unit[0]));
    if (index > 0 && (unit[1] == '\0' || ((unit[1] == 'b' || unit[1] == 'B') && unit[2] == '\0'))) {
        unifiedUnit = index;
        return 0;
    }
    unifiedUnit = 0;
    zoerrno = ZOE_BAD_ENV;
    return -1;
}

// Divides by 1024 per step, rounding to nearest while the value is small.
static uint64_t stepsUp(uint64_t value, int steps)
{
    for (int i = 0; i < steps; i++) {
        if (value < UNIT_ROUND_LIMIT)
            value += UNIT_ROUND_HALF;
        value /= UNIT_STEP;
        if (value == 0)
            return 0;
    }
    return value;
}

int64_t convUnifiedUnit(int64_t value, int steps)
{
    if (value <= 0 || steps == 0 || steps == -1)
        return value;
    return (int64_t)stepsUp((uint64_t)value, steps);
}

uint64_t convBase2UnifiedUnit(uint64_t value, int fromUnit, int toUnit)
{
    if (value == 0 || fromUnit == toUnit)
        return value;
    if (toUnit < fromUnit) {
        // Bits shifted out mean the value no longer fits: saturate.
        for (int i = toUnit; i < fromUnit; i++) {
            if (value > (UINT64_MAX >> UNIT_SHIFT))
                return UNIT_SATURATED;
            value <<= UNIT_SHIFT;
        }
        return value;
    }
    return stepsUp(value, toUnit - fromUnit);
}

double convDouble2UnifiedUnit(double value, int fromUnit, int toUnit)
{
    if (value == 0.0 || fromUnit == toUnit)
        return value;
    if (toUnit < fromUnit) {
        for (int i = toUnit; i < fromUnit; i++)
            value *= UNIT_STEP;
        return value;
    }
    for (int i = fromUnit; i < toUnit; i++) {
        value /= UNIT_STEP;
        if (value <= 0.0)
            return 0.0;
    }
    return value;
}

float convFloat2UnifiedUnit(float value, int fromUnit, int toUnit)
{
    if (value == 0.0f || fromUnit == toUnit)
        return value;
    if (toUnit < fromUnit) {
        for (int i = toUnit; i < fromUnit; i++)
            value = (float)((double)value * UNIT_STEP);
        return value;
    }
    for (int i = fromUnit; i < toUnit; i++) {
        value = (float)((double)value / UNIT_STEP);
        if (value <= 0.0f)
            return 0.0f;
    }
    return value;
}

uint64_t convUnifiedUnit2Bytes(uint64_t value, int steps, uint64_t ceiling)
{
    static const char fname[] = "convUnifiedUnit2Bytes";

    if (value == 0 || value == ceiling || steps == 0 || steps == -1)
        return value;
    for (int i = 0; i < steps; i++) {
        if (value > ceiling / UNIT_STEP) {
            if (logclass & LC_TRACE)
                zo_syslog(LOG_DEBUG, "%s: actual value becomes too big, INFINITY will be used instead", fname);
            return ceiling;
        }
        value *= UNIT_STEP;
    }
    return value;
}

int convCustomized2UnifiedUnit(const char *text, int toUnit, double *value)
{
    if (text == NULL || value == NULL)
        return -1;
    size_t len = strlen(text);
    if (len < 2)
        return -1;
    size_t letterAt = text[len - 1] == 'B' ? len - 2 : len - 1;
    if (letterAt == 0)
        return -1;
    int fromUnit = unitIndex(text[letterAt]);
    if (fromUnit < 1)
        return -1;
    std::string number(text, letterAt);
    if (!isanumber_(number.c_str()))
        return -1;
    double v = strtod(number.c_str(), NULL);
    if (v < 0)
        return -1;
    *value = convDouble2UnifiedUnit(v, fromUnit, toUnit);
    return 0;
}

static int configuredUnitOr(int unit, int fallback)
{
    if (unit >= 1)
        return unit;
    if (unifiedUnit >= 1 && unifiedUnit <= ZO_UNIT_MAX)
        return unifiedUnit;
    return fallback;
}

static int64_t _convCustomizedUnit4Limit(const char *text, int unit, double ceiling)
{
    double v;

    if (convCustomized2UnifiedUnit(text, configuredUnitOr(unit, UNIT_K), &v) < 0)
        return -1;
    if (v < 0 || v - ceiling > -1.0)
        return -1;
    return (int64_t)ceil(v);
}

int convCustomizedUnit4Limit(const char *text, int unit)
{
    return (int)_convCustomizedUnit4Limit(text, unit, LIMIT_CEILING_INT);
}

int64_t convCustomizedUnit4Limit64(const char *text, int unit)
{
    return _convCustomizedUnit4Limit(text, unit, LIMIT_CEILING_64);
}

double convCustomizedUnit4Resreq(const char *text, int unit)
{
    double v;

    if (convCustomized2UnifiedUnit(text, configuredUnitOr(unit, UNIT_M), &v) < 0)
        return -1.0;
    return v;
}

static int isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

char *convCustomizedUnitString4Resreq(const char *text, int tmpFlag, int gmemFlag, int gmodelMemFlag)
{
    static const char fname[] = "convCustomizedUnitString4Resreq";

    if (text == NULL)
        return NULL;
    std::string out;
    try {
        const char *p = text;
        for (; isBlank(*p); p++)
            out += ' ';
        const char *tmpUnit = genParams_[GP_ZOR_ENABLE_TMP_UNIT].paramValue;
        int unit = 0;
        if (tmpFlag && !(tmpUnit != NULL && strcasecmp(tmpUnit, "Y") == 0))
            unit = UNIT_M;
        char *cursor = (char *)p;
        char *word;
        while ((word = getNextWord_(&cursor)) != NULL) {
            double v;
            if (!isint_(word) && (v = convCustomizedUnit4Resreq(word, unit)) != -1.0) {
                char num[RESREQ_CHUNK];
                snprintf(num, sizeof(num), (gmemFlag || gmodelMemFlag) ? "%lf" : "%.2f", v);
                out += num;
            } else {
                out += word;
            }
            for (; isBlank(*cursor); cursor++)
                out += ' ';
        }
    } catch (const std::bad_alloc &) {
        zo_syslog(LOG_ERR, "%s: %s() failed.", fname, "calloc");
        return NULL;
    }
    char *result = (char *)calloc(out.size() + 1 > RESREQ_CHUNK ? out.size() + 1 : RESREQ_CHUNK, 1);
    if (result == NULL) {
        zo_syslog(LOG_ERR, "%s: %s() failed.", fname, "calloc");
        return NULL;
    }
    memcpy(result, out.data(), out.size());
    return result;
}

enum resreqClass { RC_NONE, RC_TMP, RC_MEM, RC_SWAP, RC_GMEM, RC_GMODEL_MEM };

static const struct {
    const char *keyword;
    enum resreqClass cls;
} resreqKeywords[] = {
    {"tmp", RC_TMP}, {"maxtmp", RC_TMP},
    {"mem", RC_MEM}, {"maxmem", RC_MEM},
    {"swp", RC_SWAP}, {"swap", RC_SWAP}, {"maxswp", RC_SWAP},
    {"gmem", RC_GMEM},
};

static int isAlnum(char c)
{
    return isalnum((unsigned char)c);
}

void convertCusValInResreq(char **resReq)
{
    static const char fname[] = "convertCusValInResreq";

    if (resReq == NULL || *resReq == NULL || **resReq == '\0')
        return;
    const char *s = *resReq;
    if (logclass & LC_RESREQ)
        zo_syslog(LOG_DEBUG2, "%s: original RES_REQ:%s", fname, s);

    std::string out;
    try {
        out.reserve(strlen(s) + RESREQ_CHUNK);
        size_t len = strlen(s), i = 0;
        while (i < len) {
            size_t passStart = i;
            while (i < len && !isAlnum(s[i]))
                i++;
            size_t kwStart = i;
            while (i < len && isAlnum(s[i]))
                i++;
            std::string keyword(s + kwStart, i - kwStart);

            enum resreqClass cls = RC_NONE;
            for (const auto &k : resreqKeywords)
                if (keyword == k.keyword) {
                    cls = k.cls;
                    break;
                }
            if (keyword == "gmodel") {
                while (i < len && (s[i] == '=' || s[i] == ' '))
                    i++;
                while (i < len && isAlnum(s[i]))
                    i++;
                int dashes = 0;
                while (i < len && (s[i] == '-' || s[i] == ' '))
                    dashes += s[i++] == '-';
                if (dashes > 0)
                    cls = RC_GMODEL_MEM;
            }
            if (cls == RC_NONE) {
                out.append(s + passStart, i - passStart);
                continue;
            }

            int parenthesised = 0;
            while (i < len && strchr("=<>!( ", s[i]) != NULL) {
                if (s[i] == '(' && cls == RC_MEM)
                    parenthesised = 1;
                i++;
            }
            out.append(s + passStart, i - passStart);

            size_t valStart = i;
            if (parenthesised) {
                while (i < len && s[i] != ')')
                    i++;
            } else {
                while (i < len && (isdigit((unsigned char)s[i]) || s[i] == '.'))
                    i++;
                while (i < len && isalpha((unsigned char)s[i]))
                    i++;
            }
            std::string value(s + valStart, i - valStart);
            char *converted = convCustomizedUnitString4Resreq(value.c_str(), cls == RC_TMP, cls == RC_GMEM,
                                                              cls == RC_GMODEL_MEM);
            if (converted == NULL) {
                out += value;
            } else {
                out += converted;
                free(converted);
            }
        }
    } catch (const std::bad_alloc &) {
        zo_syslog(LOG_ERR, "%s: %s() failed.", fname, "calloc");
        return;
    }

    if (out.size() > strlen(*resReq)) {
        char *grown = (char *)realloc(*resReq, out.size() + 1);
        if (grown == NULL) {
            zo_syslog(LOG_ERR, "%s: %s() failed.", fname, "realloc");
            return;
        }
        *resReq = grown;
    }
    memcpy(*resReq, out.c_str(), out.size() + 1);
    if (logclass & LC_RESREQ)
        zo_syslog(LOG_DEBUG2, "%s: converted RES_REQ:%s", fname, *resReq);
}

// Integer scaling: round to nearest while the amount is small.
template <typename T>
static void scaleInteger(T amount, int unit, T *outAmount, int *outUnit)
{
    int steps = 0;
    while (amount >= UNIT_STEP && unit + steps < ZO_UNIT_MAX) {
        if (amount < UNIT_ROUND_LIMIT)
            amount += UNIT_ROUND_HALF;
        amount /= UNIT_STEP;
        steps++;
    }
    *outAmount = amount;
    *outUnit = unit + steps;
}

// Display scaling in double, cut (not rounded) to one decimal.
static void scaleCut(double amount, int unit, float *outAmount, int *outUnit)
{
    if (amount < 0) {
        *outAmount = (float)amount;
        *outUnit = unit;
        return;
    }
    int steps = 0;
    while (amount >= UNIT_STEP && unit + steps < ZO_UNIT_MAX) {
        amount /= UNIT_STEP;
        steps++;
    }
    *outAmount = (float)(trunc(amount * 10) / 10);
    *outUnit = unit + steps;
}

int adjScaledIntValue(int amount, int unit, int *outAmount, int *outUnit)
{
    scaleInteger(amount, unit, outAmount, outUnit);
    return 0;
}

int adjScaledLongIntValue(int64_t amount, int unit, int64_t *outAmount, int *outUnit)
{
    scaleInteger(amount, unit, outAmount, outUnit);
    return 0;
}

int adjScaledInt2Float(int amount, int unit, float *outAmount, int *outUnit)
{
    scaleCut(amount, unit, outAmount, outUnit);
    return 0;
}

int adjScaledLongInt2Float(int64_t amount, int unit, float *outAmount, int *outUnit)
{
    scaleCut((double)amount, unit, outAmount, outUnit);
    return 0;
}

int adjScaledFloat2Float(float amount, int unit, float *outAmount, int *outUnit)
{
    scaleCut(amount, unit, outAmount, outUnit);
    return 0;
}

int adjScaledFloatValue(float amount, int unit, float *outAmount, int *outUnit)
{
    int steps = 0;
    while (amount >= UNIT_STEP && unit + steps < ZO_UNIT_MAX) {
        amount = amount / UNIT_STEP;
        steps++;
    }
    *outAmount = amount;
    *outUnit = unit + steps;
    return 0;
}

char *dataSize2String(int64_t amount, int unit)
{
    static char text[64];
    float value;
    int outUnit;

    adjScaledLongInt2Float(amount, unit, &value, &outUnit);
    char letter = (outUnit >= 0 && outUnit <= ZO_UNIT_MAX) ? ZOR_UNIT_C[outUnit] : ' ';
    if (letter == ' ')
        snprintf(text, sizeof(text), "%-g B", value);
    else
        snprintf(text, sizeof(text), "%-g %cB", value, letter);
    return text;
}
