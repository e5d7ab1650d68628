// Stored values turned into the texts reports show: CPU frequencies, memory
// in the configured display unit and dates, the batch built-in resources
// added to the cluster's resource table, and container image names read
// from an image format that may refer to ZUK_CONTAINER_IMAGE.
#include "zuk.h"

#include <ctype.h>
#include <stdlib.h>
#include <string.h>
#include <string>

static const char *const FREQUENCY_UNITS[] = {"KHz", "MHz", "GHz", "THz"};
static const int NUM_FREQUENCY_UNITS = sizeof(FREQUENCY_UNITS) / sizeof(FREQUENCY_UNITS[0]);
static const float FREQUENCY_STEP = 1000.0f;
static const char NO_FREQUENCY[] = "0.00 GHz";
static const size_t DATE_TEXT_SIZE = 1024;
static const char CONTAINER_IMAGE_VAR[] = "ZUK_CONTAINER_IMAGE";

// The resources that the batch system itself maintains on every host.
static const struct resItem BATCH_BUILTIN_RESOURCES[] = {
    {"slots", "Unused slots of host(batch built-in resource)", ZO_RES_NUMERIC, ZO_ORDER_DECR,
     RESF_BUILTIN | RESF_DYNAMIC | RESF_GLOBAL, 0},
    {"maxslots", "Maximum slots of host(batch built-in resource)", ZO_RES_NUMERIC, ZO_ORDER_DECR,
     RESF_BUILTIN | RESF_GLOBAL | RESF_NONCONSUMABLE, 0},
};
static const int NUM_BATCH_BUILTIN_RESOURCES =
    sizeof(BATCH_BUILTIN_RESOURCES) / sizeof(BATCH_BUILTIN_RESOURCES[0]);

char *convertFrequency(const char *khz)
{
    if (khz == NULL)
        return strdup(NO_FREQUENCY);
    float value = my_strtopf(khz);
    if (value <= 0)
        return strdup("");
    int unit = 0;
    while (value > 999 && unit < NUM_FREQUENCY_UNITS - 1) {
        value /= FREQUENCY_STEP;
        unit++;
    }
    char text[100];
    snprintf(text, sizeof(text), "%.2f %s", value, FREQUENCY_UNITS[unit]);
    return strdup(text);
}

void converMem(int amount, float *value, char *unit)
{
    *value = 0;
    *unit = '\0';
    if (unifiedUnit != 0 && unifiedUnit != -1) {
        int index = unifiedUnit;
        adjScaledLongInt2Float((int64_t)amount, unifiedUnit, value, &index);
        *unit = ZOR_UNIT_C[index];
    } else {
        *value = (float)amount;
        *unit = 'K';
    }
}

void addBatchBuiltInResource(struct zoInfo *info)
{
    static const char fn[] = "addBatchBuiltInResource";
    if (info == NULL)
        return;
    int n = info->nRes > 0 ? info->nRes : 0;
    struct resItem *grown = (struct resItem *)realloc(
        info->resTable, (size_t)(n + NUM_BATCH_BUILTIN_RESOURCES) * sizeof(struct resItem));
    if (grown == NULL) {
        zo_syslog(LOG_ERR, "%s: realloc() failed. nRes=%d\n", fn, info->nRes);
        return;
    }
    memcpy(grown + n, BATCH_BUILTIN_RESOURCES, sizeof(BATCH_BUILTIN_RESOURCES));
    info->resTable = grown;
    info->nRes = n + NUM_BATCH_BUILTIN_RESOURCES;
}

char *getDateFormatString(time_t t, int layout)
{
    static char text[DATE_TEXT_SIZE];
    const char *formatted = i18n_ctime(zo_catd, layout, &t);
    snprintf(text, sizeof(text), "%s", formatted ? formatted : "");
    return text;
}

static bool isNameChar(char c)
{
    return isalnum((unsigned char)c) || c == '_';
}

// A reference to the variable at text[pos]: its length and whether it is
// the braced form, or 0 when none starts there.
static size_t referenceAt(const char *text, size_t pos, const std::string &name, bool *braced)
{
    if (text[pos] != '$')
        return 0;
    const char *p = text + pos + 1;
    if (*p == '{' && strncmp(p + 1, name.c_str(), name.size()) == 0 && p[1 + name.size()] == '}') {
        *braced = true;
        return name.size() + 3;
    }
    if (strncmp(p, name.c_str(), name.size()) == 0) {
        *braced = false;
        return name.size() + 1;
    }
    return 0;
}

char *expandEnvStr(char *text, const char *name, const char *value)
{
    if (text == NULL || name == NULL || value == NULL)
        return text;
    // The name must be a plain variable name that fits the pattern area.
    size_t nameLen = strlen(name);
    if (nameLen == 0 || nameLen > 240)
        return NULL;
    for (const char *p = name; *p; p++)
        if (!isNameChar(*p))
            return NULL;

    std::string var(name), out;
    bool replaced = false;
    size_t len = strlen(text), pos = 0;
    while (pos < len) {
        bool braced = false;
        size_t refLen = referenceAt(text, pos, var, &braced);
        if (refLen == 0) {
            out += text[pos++];
            continue;
        }
        // The bare form stands only when no letter or digit continues it.
        if (braced || !isalnum((unsigned char)text[pos + refLen])) {
            out += value;
            replaced = true;
        } else {
            out.append(text + pos, refLen);
        }
        pos += refLen;
    }
    if (!replaced)
        return text;
    return strdup(out.c_str());
}

void parseDockerImgFmt(const char *format, const char *value, char **image, char **tag)
{
    if (format == NULL || *format == '\0' || image == NULL || tag == NULL) {
        if (image != NULL)
            *image = NULL;
        if (tag != NULL)
            *tag = NULL;
        return;
    }
    char *fmt = const_cast<char *>(format);
    char *expanded = expandEnvStr(fmt, CONTAINER_IMAGE_VAR, value);
    const char *text = expanded != NULL ? expanded : format;
    const char *colon = strrchr(text, ':');
    if (colon == NULL || strchr(colon + 1, '/') != NULL) {
        *image = strdup(text);
        *tag = NULL;
    } else {
        *tag = colon[1] != '\0' ? strdup(colon + 1) : NULL;
        *image = strndup(text, colon - text);
    }
    if (expanded != NULL && expanded != fmt)
        free(expanded);
}
