// Per-job facts that travel as short texts of ':'-separated key=value
// items: forwarding to another cluster, forced runs and the provisioning
// state of a job, and the network windows of a parallel job as a count
// followed by id,windows pairs. Writers and readers of each form.
#include "zuk.h"
#include "lib.misc.h"

#include <stdlib.h>
#include <string.h>
#include <string>

static const size_t ITEM_TEXT_SIZE = 512;
static const char KEY_TIME[] = "time";
static const char KEY_CLUSTER[] = "cluster";
static const char KEY_USER[] = "user";
static const char KEY_FLAG[] = "flag";
static const char KEY_PROV_START[] = "provStartTime";
static const char KEY_PROV_END[] = "provEndTime";
static const char KEY_REQ_ID[] = "reqId";
static const char KEY_NUM_VM_HOSTS[] = "numVmHosts";
static const char KEY_VM_HOSTS[] = "vmHosts";
static const size_t NETALLOC_BASE = 8;      // count and terminator
static const size_t NETALLOC_PER_ENTRY = 13;
static const size_t NETALLOC_SLACK = 10;

char *convert_fwdInfo2str(time_t fwdTime, const char *cluster)
{
    if (cluster == NULL)
        return NULL;
    char text[ITEM_TEXT_SIZE];
    int n = snprintf(text, sizeof(text), "YK[%s=%ld:%s=%s]", KEY_TIME, (long)fwdTime, KEY_CLUSTER,
                     cluster);
    if (n < 0 || (size_t)n >= sizeof(text))
        return NULL;
    return strdup(text);
}

// Calls fn(key, value) for each ':'-separated item of text that holds '=';
// items without one are logged with the given warning format. False when
// the text cannot be copied.
template <typename Fn>
static bool forEachItem(const char *text, const char *fn, const char *warning, Fn handle)
{
    char *copy = strdup(text);
    if (copy == NULL)
        return false;
    char *save = NULL;
    for (char *item = strtok_r(copy, ":", &save); item != NULL; item = strtok_r(NULL, ":", &save)) {
        char *eq = strchr(item, '=');
        if (eq == NULL) {
            zo_syslog(LOG_WARNING, warning, fn, item);
            continue;
        }
        *eq = '\0';
        handle(item, eq + 1);
    }
    free(copy);
    return true;
}

// The two readers of time=...:<nameKey>=... texts.
static void readTimeAndName(const char *text, time_t *when, char **name, const char *nameKey,
                            const char *fn, const char *warning)
{
    char *made = NULL;      // a copy made here, replaced by a repeated key
    bool read = text != NULL && *text != '\0' &&
                forEachItem(text, fn, warning, [&](const char *key, const char *value) {
        if (strcmp(key, KEY_TIME) == 0) {
            *when = (time_t)atoi64_(value);
        } else if (strcmp(key, nameKey) == 0) {
            char *copy = strdup(value);
            if (copy == NULL)
                return;
            free(made);
            made = copy;
            *name = copy;
        }
    });
    if (!read) {
        *when = 0;
        *name = NULL;
    }
}

void convert_str2fwdInfo(const char *text, time_t *fwdTime, char **cluster)
{
    static const char warning[] = "%s: unexpected format for forwarded job information string %s";
    readTimeAndName(text, fwdTime, cluster, KEY_CLUSTER, "convert_str2fwdInfo", warning);
}

void convert_str2runJobInfo(const char *text, time_t *runTime, char **user)
{
    static const char warning[] =
        "%s: unexpected format for ruskel job job information string %s";
    readTimeAndName(text, runTime, user, KEY_USER, "convert_str2runJobInfo", warning);
}

char *convert_gkjobinfo2str(const struct gkInfo *info)
{
    if (info == NULL || (info->reqId == NULL && (info->numVmHosts < 1 || info->vmHosts == NULL)))
        return NULL;
    char fixed[ITEM_TEXT_SIZE];
    int n = snprintf(fixed, sizeof(fixed), "%s=%d:%s=%ld:%s=%ld:%s=%s:%s=%d:%s=", KEY_FLAG,
                     info->flag, KEY_PROV_START, (long)info->provStartTime, KEY_PROV_END,
                     (long)info->provEndTime, KEY_REQ_ID, info->reqId ? info->reqId : "",
                     KEY_NUM_VM_HOSTS, info->numVmHosts, KEY_VM_HOSTS);
    if (n < 0 || (size_t)n >= sizeof(fixed))
        return NULL;
    std::string text = std::string("GK[") + fixed;
    for (int i = 0; info->vmHosts != NULL && i < info->numVmHosts; i++)
        if (info->vmHosts[i] != NULL)
            text.append(info->vmHosts[i]).append(" ");
    text += "]";
    return strdup(text.c_str());
}

struct gkInfo *convert_str2gkjobinfo(const char *text)
{
    static const char warning[] =
        "%s: unexpected format for orvandic cluster job information string %s";
    if (text == NULL || *text == '\0')
        return NULL;
    struct gkInfo *info = (struct gkInfo *)calloc(1, sizeof(*info));
    if (info == NULL)
        return NULL;
    forEachItem(text, "convert_str2gkjobinfo", warning,
                [&](const char *key, const char *value) { _fill_gkjobinfo(info, key, value); });
    return info;
}

static void freeVmHosts(struct gkInfo *info)
{
    for (int i = 0; info->vmHosts != NULL && i < info->numVmHosts; i++)
        free(info->vmHosts[i]);
    free(info->vmHosts);
    info->vmHosts = NULL;
}

int _fill_gkjobinfo(struct gkInfo *info, const char *key, const char *value)
{
    if (info == NULL || key == NULL || value == NULL)
        return -1;
    if (strcmp(key, KEY_FLAG) == 0) {
        info->flag = atoi(value);
    } else if (strcmp(key, KEY_REQ_ID) == 0) {
        char *copy = strdup(value);
        if (copy == NULL)
            return -1;
        free(info->reqId);
        info->reqId = copy;
    } else if (strcmp(key, KEY_PROV_START) == 0) {
        info->provStartTime = (time_t)atoi64_(value);
    } else if (strcmp(key, KEY_PROV_END) == 0) {
        info->provEndTime = (time_t)atoi64_(value);
    } else if (strcmp(key, KEY_NUM_VM_HOSTS) == 0) {
        // The count sizes the host list: once the list exists it stays the
        // list's length, and a negative count is refused.
        int n = atoi(value);
        if (n < 0)
            return -1;
        if (info->vmHosts == NULL)
            info->numVmHosts = n;
    } else if (strcmp(key, KEY_VM_HOSTS) == 0) {
        if (info->numVmHosts == 0)
            return 0;
        char **hosts = (char **)calloc(info->numVmHosts, sizeof(char *));
        if (hosts == NULL)
            return -1;
        freeVmHosts(info);
        info->vmHosts = hosts;
        std::string word(strlen(value) + 1, '\0');
        char *cursor = const_cast<char *>(value);
        for (int i = 0; i < info->numVmHosts; i++) {
            if (getNextWord_r(&cursor, word.data(), word.size()) == NULL)
                break;
            info->vmHosts[i] = strdup(word.c_str());
        }
    }
    return 0;
}

void freeGkInfo(struct gkInfo *info)
{
    if (info == NULL)
        return;
    freeVmHosts(info);
    for (int i = 0; info->otherHosts != NULL && i < info->numOtherHosts; i++)
        free(info->otherHosts[i]);
    free(info->otherHosts);
    free(info->reqId);
    free(info);
}

static void dropNetworkAllocs(int *count, struct networkAlloc **array, int n)
{
    for (int i = 0; i < n; i++)
        free((*array)[i].networkID);
    free(*array);
    *array = NULL;
    *count = 0;
}

int getNetworkAllocFromString(char *text, int *count, struct networkAlloc **array)
{
    if (text == NULL || count == NULL || array == NULL)
        return -1;
    *count = 0;
    *array = NULL;
    if (*text == '\0')
        return 0;
    const char *colon = strchr(text, ':');
    if (colon == NULL)
        return -1;
    int n = atoi(text);
    *count = n;
    // Every entry needs its own ':' in the text, so a count beyond them
    // fails before anything is allocated for it.
    int segments = 0;
    for (const char *p = colon; p != NULL; p = strchr(p + 1, ':'))
        segments++;
    if (n < 1 || n > segments) {
        *count = 0;
        return -1;
    }
    *array = (struct networkAlloc *)calloc(n, sizeof(struct networkAlloc));
    if (*array == NULL) {
        *count = 0;
        return -1;
    }
    const char *segment = colon + 1;
    for (int i = 0; i < n; i++) {
        const char *next = segment != NULL ? strchr(segment, ':') : NULL;
        size_t len = segment == NULL ? 0 : next != NULL ? (size_t)(next - segment) : strlen(segment);
        const char *comma = segment != NULL ? (const char *)memchr(segment, ',', len) : NULL;
        char *id = comma != NULL ? strndup(segment, comma - segment) : NULL;
        if (id == NULL) {
            dropNetworkAllocs(count, array, i);
            return -1;
        }
        (*array)[i].networkID = id;
        (*array)[i].num_window = atoi(comma + 1);
        segment = next != NULL ? next + 1 : NULL;
    }
    return 0;
}

char *getNetworkAllocAsString(int count, const struct networkAlloc *array)
{
    static char *buf;
    static size_t capacity;
    if (count < 1) {
        if (buf == NULL) {
            buf = (char *)calloc(NETALLOC_BASE, 1);
            if (buf == NULL)
                return NULL;
            capacity = NETALLOC_BASE;
        }
        buf[0] = '\0';
        return buf;
    }
    if (array == NULL)
        return NULL;
    size_t need = NETALLOC_BASE;
    for (int i = 0; i < count; i++)
        need += (array[i].networkID ? strlen(array[i].networkID) : 0) + NETALLOC_PER_ENTRY;
    if (need >= capacity) {
        free(buf);
        buf = (char *)malloc(need + NETALLOC_SLACK);
        capacity = buf != NULL ? need + NETALLOC_SLACK : 0;
        if (buf == NULL)
            return NULL;
    }
    size_t used = snprintf(buf, capacity, "%d", count);
    for (int i = 0; i < count; i++)
        used += snprintf(buf + used, capacity - used, ":%s,%d",
                         array[i].networkID ? array[i].networkID : "", array[i].num_window);
    return buf;
}
