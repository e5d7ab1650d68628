// Configuration parameter display: the set keys of a caller's table and of
// genParams_ are gathered into a PKVPs record, indexed by key (the first
// occurrence wins), filtered, sorted and printed as "key = value" lines.
// free_PKVPs releases any record that owns its strings.
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <time.h>

#include "zo.h"
#include "lib.param.h"
#include "lib.table.h"

#define CONF_INDEX_SLOTS 277
#define SORT_ARRAY_STEP 100
// ctime_r needs 26 bytes, counting a newline and the terminator. The newline stays in the record's
// name.
#define CTIME_TEXT_LEN 26

// Credentials of the sudoers table never leave it.
static const char *const secretParams[] = {
    "ZOR_TRIVAK_KEY",
    "ZOR_VOQ_ADMIN_PASSWD",
};

// Compares whole names, case-sensitively. collectRows asks this for the rows of genParams_ as well
// as for those of the caller's table.
static bool isSecretParam(const char *name)
{
    for (const char *secret : secretParams) {
        if (strcmp(name, secret) == 0)
            return true;
    }
    return false;
}

static int countRows(const struct config_param *table)
{
    // The row with a NULL paramName ends a table; without it the count would run past the array.
    int n = 0;
    while (table[n].paramName != NULL)
        n++;
    return n;
}

// Points the next free entries at the set rows of a table.
static void collectRows(PKVPs *record, struct config_param *table)
{
    for (struct config_param *row = table; row->paramName != NULL; row++) {
        if (row->paramValue == NULL || isSecretParam(row->paramName))
            continue;
        struct param_entry *e = &record->param[record->num++];
        // The entry borrows the table's strings. A record built here must not go to free_PKVPs,
        // which would free them, and the tables have to outlive it.
        e->key = (char *)row->paramName;
        e->value = row->paramValue;
    }
}

int collect_conf_params(PKVPs *record, struct config_param *table)
{
    if (record == NULL || table == NULL) {
        zo_syslog(LOG_ERR, "%s failed.", "collect_conf_params()");
        zoerrno = ZOE_BAD_ARGS;
        return -1;
    }
    // Unset and withheld rows are counted too, so this is an upper bound and collectRows can
    // append without checking for room.
    size_t rows = (size_t)countRows(table) + (size_t)countRows(genParams_);
    record->param = (struct param_entry *)calloc(rows, sizeof(struct param_entry));
    if (record->param == NULL) {
        zo_syslog(LOG_ERR, "%s: %s() failed, %m.", "collect_conf_params", "malloc");
        zoerrno = ZOE_NO_MEM;
        return -1;
    }
    record->num = 0;
    // The caller's table goes first because simplify_confparams_to_hTab keeps the first entry of a
    // key: a parameter set in both tables shows the caller's value.
    collectRows(record, table);
    collectRows(record, genParams_);

    char stamp[CTIME_TEXT_LEN];
    time_t now = time(NULL);
    if (ctime_r(&now, stamp) == NULL)
        stamp[0] = '\0';
    record->name = strdup(stamp);
    if (record->name == NULL) {
        zo_syslog(LOG_ERR, "%s: %s() failed, %m.", "collect_conf_params", "malloc");
        free(record->param);
        record->param = NULL;
        record->num = 0;
        zoerrno = ZOE_NO_MEM;
        return -1;
    }
    return 0;
}

// The index stores pointers into record->param, so the record must stay alive and its array
// unmoved while the index is in use. After a failure the index holds the entries added so far.
int simplify_confparams_to_hTab(PKVPs *record, hTab *index)
{
    if (record == NULL || index == NULL) {
        zoerrno = ZOE_BAD_ARGS;
        return -1;
    }
    h_initTab_(index, CONF_INDEX_SLOTS);
    for (int i = 0; i < record->num; i++) {
        struct param_entry *e = &record->param[i];
        if (e->key == NULL || e->value == NULL)
            continue;
        int isNew = 0;
        hEnt *ent = h_addEnt_(index, e->key, &isNew);
        if (ent == NULL) {
            zoerrno = ZOE_NO_MEM;
            return -1;
        }
        // For a repeated key the entry found earlier is left alone; overwriting it would turn the
        // precedence round.
        if (isNew)
            ent->data = e;
    }
    return 0;
}

int filter_confparams_from_hTab(char **names, hTab *index, int checkVOQ)
{
    if (index == NULL) {
        zoerrno = ZOE_BAD_ARGS;
        return -1;
    }
    if (checkVOQ) {
        hEnt *ent = h_getEnt_(index, "ZOR_ENABLE_VOQ");
        const struct param_entry *e = ent != NULL ? (const struct param_entry *)ent->data : NULL;
        if (e != NULL && (e->mask & PKVP_VALUE_PRESENT) && e->value != NULL &&
            strcasecmp(e->value, "N") == 0)
            return 0;
    }
    if (names == NULL) {
        zoerrno = ZOE_BAD_ARGS;
        return -1;
    }
    // Only the index loses these names; the record keeps its entries. The list must end with a
    // NULL pointer.
    for (char **name = names; *name != NULL; name++)
        h_delRef_(index, h_getEnt_(index, *name));
    return 0;
}

static void printEntry(const struct param_entry *e)
{
    printf("\t%s = %s\n", e->key, e->value != NULL ? e->value : "");
}

// Without names the lines come in the table's own order, so sorted output has to go through
// sort_confparams_from_hTab. With a NULL-terminated list they follow that list, and names not in
// the index are skipped.
int display_confparams_in_hTab(hTab *index, char **names)
{
    if (index == NULL) {
        zoerrno = ZOE_BAD_ARGS;
        return -1;
    }
    if (names == NULL) {
        hTabIter iter;
        for (hEnt *ent = h_firstEnt_(index, &iter); ent != NULL; ent = h_nextEnt_(&iter))
            printEntry((const struct param_entry *)ent->data);
        return 0;
    }
    for (char **name = names; *name != NULL; name++) {
        hEnt *ent = h_getEnt_(index, *name);
        if (ent != NULL)
            printEntry((const struct param_entry *)ent->data);
    }
    return 0;
}

// qsort passes pointers to the array's elements, which are pointers themselves, hence the double
// indirection.
int cmp_params_key(const void *a, const void *b)
{
    const struct param_entry *ea = *(const struct param_entry *const *)a;
    const struct param_entry *eb = *(const struct param_entry *const *)b;
    return strcmp(ea->key, eb->key);
}

// Returns a new array of pointers to the record's entries. The caller frees the array but not the
// entries. An empty index gives a non-NULL array and a count of 0.
struct param_entry **sort_confparams_from_hTab(hTab *index, int *count)
{
    if (index == NULL) {
        zoerrno = ZOE_BAD_ARGS;
        return NULL;
    }
    size_t cap = SORT_ARRAY_STEP;
    struct param_entry **array = (struct param_entry **)malloc(cap * sizeof(*array));
    if (array == NULL) {
        zoerrno = ZOE_NO_MEMORY;
        return NULL;
    }
    size_t n = 0;
    hTabIter iter;
    for (hEnt *ent = h_firstEnt_(index, &iter); ent != NULL; ent = h_nextEnt_(&iter)) {
        array[n++] = (struct param_entry *)ent->data;
        // Growing as soon as the array is full keeps a slot free for the next entry: the 100th
        // entry raises the room from 100 to 200.
        if (n == cap) {
            cap += SORT_ARRAY_STEP;
            struct param_entry **grown = (struct param_entry **)realloc(array, cap * sizeof(*array));
            if (grown == NULL) {
                free(array);
                zoerrno = ZOE_NO_MEMORY;
                return NULL;
            }
            array = grown;
        }
    }
    qsort(array, n, sizeof(*array), cmp_params_key);
    if (count != NULL)
        *count = (int)n;
    return array;
}

void display_params_array(struct param_entry **array, int count)
{
    if (array == NULL)
        return;
    for (int i = 0; i < count; i++)
        printEntry(array[i]);
}

// Only for records whose keys, values and name are heap strings of their own. The struct itself is
// left to the caller, as freeHostRusage does for extInfo.
void free_PKVPs(PKVPs *record)
{
    if (record == NULL)
        return;
    for (int i = 0; record->param != NULL && i < record->num; i++) {
        struct param_entry *e = &record->param[i];
        free(e->key);
        e->key = NULL;
        free(e->value);
        e->value = NULL;
        free(e->value2);
        e->value2 = NULL;
    }
    // Clearing the pointers and the count leaves an empty record, so a repeated call finds nothing
    // to free.
    free(record->name);
    record->name = NULL;
    free(record->param);
    record->param = NULL;
    record->num = 0;
}
