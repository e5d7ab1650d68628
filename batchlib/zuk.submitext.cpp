// The submission extension list: string values keyed by integer ids that
// extend job and submission records, kept in insertion order (a removal
// moves the last pair into the gap), plus the query-string number readers.
#include "zuk.h"
#include "lib.misc.h"
#include "zuk.evfield.h"

#include <stdlib.h>
#include <string.h>

static const char HARD_MEMLIMIT_ON[] = "Y";
static const char HARD_MEMLIMIT_OFF[] = "N";
static const char QUERY_OPTIONS_KEY[] = "options=";

void add_pair2submit_ext(struct submit_ext **ext, int id, const char *value)
{
    if (ext == NULL)
        return;
    if (logclass & LC_TRACE)
        zo_syslog(LOG_DEBUG3, "adding value pair with id:%d, value:<%s>", id, value ? value : "");

    struct submit_ext *list = *ext;
    if (list != NULL) {
        for (int i = 0; i < list->count; i++) {
            if (list->ids[i] != id)
                continue;
            char *copy = evStrdup_(value);
            if (copy == NULL)
                return;
            evFree_(list->values[i]);
            list->values[i] = copy;
            return;
        }
    }

    char *copy = evStrdup_(value);
    if (copy == NULL)
        return;
    if (list == NULL) {
        list = (struct submit_ext *)evCalloc_(1, sizeof(*list));
        int *ids = (int *)evCalloc_(1, sizeof(int));
        char **values = (char **)evCalloc_(1, sizeof(char *));
        if (list == NULL || ids == NULL || values == NULL) {
            evFree_(list);
            evFree_(ids);
            evFree_(values);
            evFree_(copy);
            return;
        }
        ids[0] = id;
        values[0] = copy;
        list->ids = ids;
        list->values = values;
        list->count = 1;
        *ext = list;
        return;
    }
    // Grow both arrays before touching the count so a failure leaves the
    // list as it was.
    int *ids = (int *)evRealloc_(list->ids, (list->count + 1) * sizeof(int));
    if (ids == NULL) {
        evFree_(copy);
        return;
    }
    list->ids = ids;
    char **values = (char **)evRealloc_(list->values, (list->count + 1) * sizeof(char *));
    if (values == NULL) {
        evFree_(copy);
        return;
    }
    list->values = values;
    list->ids[list->count] = id;
    list->values[list->count] = copy;
    list->count++;
}

void remove_pairFromSubmit_ext(struct submit_ext **ext, int id)
{
    if (ext == NULL || *ext == NULL)
        return;
    if (logclass & LC_TRACE)
        zo_syslog(LOG_DEBUG, "removing value pair with id:%d", id);

    struct submit_ext *list = *ext;
    int found = -1;
    for (int i = 0; i < list->count; i++) {
        if (list->ids[i] == id) {
            found = i;
            break;
        }
    }
    if (found < 0)
        return;

    evFree_(list->values[found]);
    int last = list->count - 1;
    if (last > 0) {
        list->ids[found] = list->ids[last];
        list->values[found] = list->values[last];
        // Shrinking cannot lose data: on failure the larger block stays.
        int *ids = (int *)evRealloc_(list->ids, last * sizeof(int));
        if (ids != NULL)
            list->ids = ids;
        char **values = (char **)evRealloc_(list->values, last * sizeof(char *));
        if (values != NULL)
            list->values = values;
    } else {
        evFree_(list->ids);
        evFree_(list->values);
        list->ids = NULL;
        list->values = NULL;
    }
    list->count = last;
    if (list->count == 0) {
        evFree_(list);
        *ext = NULL;
    }
}

char *get_pairFromSubmit_ext(struct submit_ext *ext, int id)
{
    if (ext == NULL)
        return NULL;
    for (int i = 0; i < ext->count; i++)
        if (ext->ids[i] == id)
            return ext->values[i];
    return NULL;
}

void freeSubmitExt(struct submit_ext **ext)
{
    if (ext == NULL || *ext == NULL)
        return;
    struct submit_ext *list = *ext;
    for (int i = 0; i < list->count; i++)
        evFree_(list->values[i]);
    evFree_(list->values);
    evFree_(list->ids);
    evFree_(list);
    *ext = NULL;
}

struct submit_ext *copySubmitExt(const struct submit_ext *ext)
{
    if (ext == NULL)
        return NULL;
    struct submit_ext *copy = (struct submit_ext *)evCalloc_(1, sizeof(*copy));
    if (copy == NULL || ext->count <= 0)
        return copy;
    copy->ids = (int *)evCalloc_(ext->count, sizeof(int));
    copy->values = (char **)evCalloc_(ext->count, sizeof(char *));
    if (copy->ids == NULL || copy->values == NULL) {
        freeSubmitExt(&copy);
        return NULL;
    }
    for (int i = 0; i < ext->count; i++) {
        copy->ids[i] = ext->ids[i];
        copy->values[i] = evStrdup_(ext->values[i]);
        copy->count = i + 1;
        if (copy->values[i] == NULL) {
            freeSubmitExt(&copy);
            return NULL;
        }
    }
    return copy;
}

void disableJobHardMemoryLimit(struct submit_ext **ext)
{
    add_pair2submit_ext(ext, SUBMIT_EXT_HARD_MEMLIMIT, HARD_MEMLIMIT_OFF);
}

void enableJobHardMemoryLimit(struct submit_ext **ext)
{
    add_pair2submit_ext(ext, SUBMIT_EXT_HARD_MEMLIMIT, HARD_MEMLIMIT_ON);
}

int isHardMemoryLimitJob(struct submit_ext *ext)
{
    const char *value = get_pairFromSubmit_ext(ext, SUBMIT_EXT_HARD_MEMLIMIT);
    return value != NULL && strcmp(value, HARD_MEMLIMIT_ON) == 0;
}

int getOptionsFromQueryString(const char *query)
{
    return getOptionsFromQueryStringExt(query, QUERY_OPTIONS_KEY);
}

int getOptionsFromQueryStringExt(const char *query, const char *key)
{
    if (query == NULL || *query == '\0' || key == NULL || *key == '\0')
        return 0;
    const char *at = strstr(query, key);
    return at != NULL ? atoi(at + strlen(key)) : 0;
}

int ext_atoi(const char *text)
{
    return isint_(text) ? atoi(text) : EXT_ATOI_NOT_INT;
}
