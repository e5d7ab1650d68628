// The flexible output's unit-aware parser: fields may carry a unit after
// their width, one '*' selects every matching field, dynamic resource names
// become columns of the "#dynamic_resource" row, and the column array grows
// as fields come. Also the auto-scaling of sizes and times.
#include "tarvo.flexibleoutput.h"

#include <ctype.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "lib.table.h"

// Turns a format string into an array of column records and publishes it in _colFmt and _nColFmt.
// parseFormatStringForUnit cuts a copy of the string into fields, tryToMatchField finds the table
// rows or dynamic resources that a field names, and _getColumnFormatWithUnit appends a record for
// a match, growing the array first when needed. One unitParseState carries the field, the array
// and the counts between them. AddDynamicResourceName must have filled _keywordsDR before a parse
// for dynamic names to be found. The two scaling functions share no state with the parser.
#define DYNAMIC_RESOURCE_ROW "#dynamic_resource"
#define CALLER_FIXED_ARRAY MAX_COLUMN_FORMATS
#define SIZE_UNIT_MAX 7
#define TIME_UNIT_HOURS 2
#define TIME_UNIT_DAYS 3

hTab _keywordsDR;

void init_DynamicResource_HashTab(int count)
{
    h_initTab_(&_keywordsDR, 2 * count);
}

int AddDynamicResourceName(const char *name)
{
    // h_addEnt_ reports through isNew whether the name was fresh. A repeated name leaves it 0,
    // which is reported here and returned as -1.
    int isNew = 0;
    h_addEnt_(&_keywordsDR, name, &isNew);
    if (!isNew) {
        fprintf(stderr, "One name(%s) can not be used twice.\n", name);
        return -1;
    }
    return 0;
}

static double roundOneDecimal(double v)
{
    // round takes halves away from zero, so 1.25 becomes 12.5, then 13, then 1.3.
    return round(v * 10.0) / 10.0;
}

int adjustSizeAutoScale(double value, int startUnit, double *scaled, int *unit)
{
    *unit = startUnit;
    // A negative value is passed through unscaled and unrounded, in the unit it came in.
    if (value < 0) {
        *scaled = value;
        return 0;
    }
    // Each step moves one unit up, and the last unit stops the loop however large the value is.
    // 1536 in unit 1 becomes 1.5 in unit 2. Rounding waits until the loop ends so that its error
    // does not build up over the steps.
    while (value >= 1024 && *unit < SIZE_UNIT_MAX) {
        value /= 1024;
        (*unit)++;
    }
    *scaled = roundOneDecimal(value);
    return 0;
}

int adjustTimeAutoScale(double value, int startUnit, double *scaled, int *unit)
{
    *unit = startUnit;
    if (value < 0) {
        *scaled = value;
        return 0;
    }
    // Only the steps below hours divide by 60. From unit 0, 7200 becomes 120, then 2 in
    // TIME_UNIT_HOURS.
    while (value >= 60 && *unit < TIME_UNIT_HOURS) {
        value /= 60;
        (*unit)++;
    }
    // Days need a factor of 24, so they are handled apart from the loop. 172800 in unit 0 arrives
    // here as 48 hours and leaves as 2 days. A value that starts in days skips both steps and is
    // merely rounded.
    if (*unit == TIME_UNIT_HOURS && value >= 24) {
        value /= 24;
        *unit = TIME_UNIT_DAYS;
    }
    *scaled = roundOneDecimal(value);
    return 0;
}

// Returns 0 for a good unit and 1 for a bad one, unlike the -1 of the other functions here, so
// callers test for nonzero. The unit is copied into the record after every check has passed, and a
// refused unit leaves the record as it was.
int _CheckUnit(const char *unit, struct columnFormat *rec, const char *fieldName)
{
    if (unit == NULL || rec == NULL || fieldName == NULL)
        return 1;
    // An empty unit is refused here too, since its terminator is not a letter.
    if (!isalpha((unsigned char)unit[0])) {
        fprintf(stderr, "Error in <%s>:  The first character in the unit string must be a letter.\n", fieldName);
        return 1;
    }
    for (int i = 1; i < 3 && unit[i] != '\0'; i++) {
        if (!isalnum((unsigned char)unit[i])) {
            fprintf(stderr, "Error in <%s>:  The second and third characters in the unit string must be "
                            "alphanumeric.\n",
                    fieldName);
            return 1;
        }
    }
    // The length comes last, so a text that is both too long and has a bad second or third
    // character gets the message about the character.
    if (strlen(unit) > 3) {
        fprintf(stderr, "Error in <%s>: The unit string must be between 1 and 3 characters wide.\n", fieldName);
        return 1;
    }
    snprintf(rec->unit, sizeof(rec->unit), "%s", unit);
    return 0;
}

static bool inList(const char *name, const char *const *list)
{
    // The list must end in NULL. The comparison is exact, so case matters.
    for (; *list != NULL; list++)
        if (strcmp(name, *list) == 0)
            return true;
    return false;
}

// Built-in resources that take no auto-scale unit; sizes take "S" only.
static const char *const noScaleNames[] = {
    "HOST_NAME", "status", "r15s", "r1m",    "r15m",      "ut",      "pg",       "io",
    "ls",        "it",     "type", "model",  "cpuf",      "ncpus",   "server",   "RESOURCES",
    "ndisks",    "rexpri", "nprocs", "ncores", "nthreads", "RUN_WINDOWS", NULL};
static const char *const sizeNames[] = {"mem", "tmp", "swp", "maxmem", "maxswp", "maxtmp", NULL};

// "S" and "D" fit numeric values only.
static int checkScaleUnit(const struct unitParseState *st, const struct columnFormat *rec, const char *rowName,
                          const char *resource)
{
    // Just the exact texts "S" and "D" are restricted. Any other unit, the lower-case letters
    // included, is accepted for every column.
    bool days = strcmp(rec->unit, "D") == 0;
    if (!days && strcmp(rec->unit, "S") != 0)
        return 0;
    // Without a resource the column is a built-in one and is judged by its row's first name. A
    // dynamic column is judged by the value type in the resource table instead, because all
    // dynamic columns share one row name.
    if (resource == NULL) {
        if (inList(rowName, noScaleNames) || (days && inList(rowName, sizeNames))) {
            fprintf(stderr, "Error in <%s>: This built-in resource cannot use the specified unit \"%s\".\n",
                    st->fieldName, rec->unit);
            return -1;
        }
        return 0;
    }
    // A resource that the table does not list, or a missing table, lets the unit pass.
    for (int i = 0; st->resources != NULL && i < st->resources->nRes; i++) {
        const struct unitResource &r = st->resources->res[i];
        if (r.name != NULL && strcmp(r.name, resource) == 0 && r.valueType != RSC_VALUE_NUMERIC) {
            fprintf(stderr,
                    "Error in <%s>: This field cannot use the specified unit \"%s\" because it is not a numeric "
                    "type.\n",
                    st->fieldName, rec->unit);
            return -1;
        }
    }
    return 0;
}

// Room for the next record: a caller's fixed array of 1024 moves to a new
// one of 2048, any other array doubles.
static int growArray(struct unitParseState *st, bool *grown)
{
    // One record is kept spare at the end, so an array of 1024 grows when 1023 records are in use.
    // This keeps st->next inside the array after the last record is counted.
    if (st->count < st->capacity - 1)
        return 0;
    int capacity = st->capacity * 2;
    struct columnFormat *array;
    // The capacity alone tells a caller's fixed array from a heap one. The fixed array must not go
    // to realloc, and an array of any other capacity must have come from malloc, calloc or
    // realloc.
    if (st->capacity == CALLER_FIXED_ARRAY) {
        array = (struct columnFormat *)calloc((size_t)capacity, sizeof(*array));
        if (array == NULL) {
            fprintf(stderr, "%s: %s() failed.", "_getColumnFormatWithUnit", "calloc");
            return -1;
        }
        memcpy(array, st->array, (size_t)st->count * sizeof(*array));
    } else {
        array = (struct columnFormat *)realloc(st->array, (size_t)capacity * sizeof(*array));
        if (array == NULL) {
            fprintf(stderr, "%s: %s() failed.", "_getColumnFormatWithUnit", "realloc");
            return -1;
        }
        // realloc leaves the added half unset, whereas calloc above clears it, so the new records
        // are zeroed here.
        memset(array + st->capacity, 0, (size_t)(capacity - st->capacity) * sizeof(*array));
    }
    // The state changes only after the allocation has succeeded. On failure the old array,
    // capacity and count still belong together.
    st->array = array;
    st->capacity = capacity;
    // The array may have moved, so the pointer to the next record is worked out again from the
    // count.
    st->next = array + st->count;
    *grown = true;
    return 0;
}

static int widthMessage(const char *name)
{
    fprintf(stderr, "Error in <%s>: The specified width in the format string must be an integer between 1 and %d.\n",
            name, COLUMN_MAX_WIDTH);
    return -1;
}

// The text after the field's colon: a unit, or [-][width][:unit].
static int applyWidthAndUnit(struct unitParseState *st, struct columnFormat *rec)
{
    const char *t = st->afterColon != NULL ? st->afterColon : "";
    if (*t == '\0')
        return 0;
    // A leading letter means a unit without a width, as in "mem:S". A second colon after it would
    // put something behind the unit, which is refused as a bad width.
    if (isalpha((unsigned char)*t)) {
        if (strchr(t, ':') != NULL)
            return widthMessage(st->fieldName);
        if (_CheckUnit(t, rec, st->fieldName) != 0)
            return -1;
        // A unit alone drops the row's default width that the record was given before.
        rec->width = 0;
        return 0;
    }
    if (*t == '-') {
        rec->align = COLUMN_ALIGN_RIGHT;
        t++;
    }
    // A lone "-" changes just the alignment and keeps the default width.
    if (*t == '\0')
        return 0;
    const char *unit = NULL;
    if (*t == ':') {
        unit = t + 1;
    } else {
        long width = 0;
        const char *d = t;
        // The width stops growing once it reaches 100000, so a long run of digits cannot overflow.
        for (; isdigit((unsigned char)*d); d++)
            width = width < 100000 ? width * 10 + (*d - '0') : width;
        // No digits at all, or something other than ':' after them, is a bad width. "10:S" passes
        // with width 10 and unit "S", while "10x" does not.
        if (d == t || (*d != '\0' && *d != ':'))
            return widthMessage(st->fieldName);
        if (*d == ':') {
            if (d[1] == '\0') {
                fprintf(stderr, "Error in <%s>: The unit string must be between 1 and 3 characters wide.\n",
                        st->fieldName);
                return -1;
            }
            unit = d + 1;
        }
        if (width < 1 || width > COLUMN_MAX_WIDTH)
            return widthMessage(st->fieldName);
        rec->width = (int)width;
    }
    if (unit != NULL && _CheckUnit(unit, rec, st->fieldName) != 0)
        return -1;
    return 0;
}

int _getColumnFormatWithUnit(struct unitParseState *st, hEnt *rowEnt, hEnt *dynamicResource)
{
    if (st == NULL || rowEnt == NULL || rowEnt->data == NULL || st->array == NULL) {
        fprintf(stderr, "%s: Invalid argument.\n", "_getColumnFormatWithUnit");
        return -1;
    }
    struct columnDef *row = (struct columnDef *)rowEnt->data;
    const char *rowName = row->names[0] != NULL ? row->names[0] : "";
    bool dynamicRow = strcmp(rowName, DYNAMIC_RESOURCE_ROW) == 0;
    // A wildcard can match several names of one row, and this keeps the field from adding that row
    // twice. The search starts at the field's own first record, so a later field may show the same
    // row again. Dynamic resources skip the test because they all share a row.
    if (!dynamicRow)
        for (int i = st->firstOfField; i < st->count; i++)
            if (st->array[i].row == row)
                return 0;
    bool grown = false;
    struct columnFormat *callerArray = st->array;
    bool fromFixed = st->capacity == CALLER_FIXED_ARRAY;
    if (growArray(st, &grown) < 0)
        return -1;
    struct columnFormat *rec = st->next;
    // The slot may still hold what a refused record left in it, or whatever the caller's array
    // held.
    memset(rec, 0, sizeof(*rec));
    rec->row = row;
    // With a colon and no width, as in "name:", the row's own width applies. Without a colon the
    // width is 0.
    rec->width = st->hadColon ? row->width : 0;
    rec->align = COLUMN_ALIGN_LEFT;
    const char *resource = dynamicResource != NULL ? dynamicResource->key : NULL;
    int rc = applyWidthAndUnit(st, rec);
    if (rc == 0) {
        snprintf(rec->name, sizeof(rec->name), "%s", resource != NULL ? resource : st->fieldName);
        if (!st->noHeader)
            snprintf(rec->header, sizeof(rec->header), "%s", resource != NULL ? resource : rowName);
        // This must follow applyWidthAndUnit, which stores the unit it checks.
        rc = checkScaleUnit(st, rec, rowName, resource);
    }
    if (rc != 0) {
        // A new array made from the caller's fixed one goes again; a
        // reallocated one is the caller's storage now and stays.
        if (grown && fromFixed) {
            free(st->array);
            st->array = callerArray;
            st->capacity = CALLER_FIXED_ARRAY;
            st->next = callerArray + st->count;
        }
        return -1;
    }
    rec->emptyChar = '-';
    rec->delimiter = st->delimiter;
    // The record counts from here on. Every failure above leaves the count alone, so a half-filled
    // record is not seen.
    st->count++;
    st->next = st->array + st->count;
    return 0;
}

static int badFieldName(const struct unitParseState *st)
{
    fprintf(stderr, "<%s> in the format string is not a valid field name.\n", st->fieldName);
    return -1;
}

int tryToMatchField(struct unitParseState *st)
{
    char *field = st->field;
    // The field is cut in two at its first colon, inside the format copy. afterColon points into
    // that copy, so the copy must live until the field has been handled.
    char *colon = strchr(field, ':');
    st->hadColon = colon != NULL;
    if (colon != NULL)
        *colon = '\0';
    st->afterColon = colon != NULL ? colon + 1 : NULL;
    snprintf(st->fieldName, sizeof(st->fieldName), "%s", field);
    char key[COLUMN_MAX_NAME_LEN + 1];
    if (st->keepCase)
        snprintf(key, sizeof(key), "%s", field);
    else
        _toLowerString(field, key, sizeof(key));
    // The shared row of the dynamic resources is internal and cannot be asked for by its own name.
    if (strcmp(key, DYNAMIC_RESOURCE_ROW) == 0)
        return badFieldName(st);
    st->firstOfField = st->count;
    hEnt *dynamicRow = h_getEnt_(&_keywordsHT, DYNAMIC_RESOURCE_ROW);
    char *star = strchr(key, '*');
    if (star != NULL) {
        if (strchr(star + 1, '*') != NULL) {
            fprintf(stderr, "The <%s> field cannot contain more than one wildcard (*) character.\n", st->fieldName);
            return -1;
        }
        hTabIter iter;
        for (hEnt *e = h_firstEnt_(&_keywordsHT, &iter); e != NULL; e = h_nextEnt_(&iter))
            if (strcmp(e->key, DYNAMIC_RESOURCE_ROW) != 0 && matchNameEx(key, e->key) &&
                _getColumnFormatWithUnit(st, e, NULL) < 0)
                return -1;
        // A pattern that matches nothing is no error here. parseFormatStringForUnit complains if
        // the whole string yields no column.
        if (_keywordsDR.numEnts < 1)
            return 0;
        for (hEnt *e = h_firstEnt_(&_keywordsDR, &iter); e != NULL; e = h_nextEnt_(&iter)) {
            if (!matchNameEx(key, e->key))
                continue;
            if (dynamicRow == NULL) {
                fputs("#dynamic_resource failed to initialize.\n", stderr);
                return -1;
            }
            if (_getColumnFormatWithUnit(st, dynamicRow, e) < 0)
                return -1;
        }
        return 0;
    }
    // Dynamic names are looked up first, so one that equals a built-in name wins.
    hEnt *resource = _keywordsDR.numEnts > 0 ? h_getEnt_(&_keywordsDR, key) : NULL;
    if (resource != NULL) {
        if (dynamicRow == NULL) {
            fputs("#dynamic_resource failed to initialize.\n", stderr);
            return -1;
        }
        return _getColumnFormatWithUnit(st, dynamicRow, resource);
    }
    hEnt *row = h_getEnt_(&_keywordsHT, key);
    if (row == NULL)
        return badFieldName(st);
    return _getColumnFormatWithUnit(st, row, NULL);
}

int parseFormatStringForUnit(const char *format, int noHeader, int *capacity, struct columnFormat **array,
                             struct unitResourceTable *resources, int keepCase)
{
    if (capacity == NULL || array == NULL)
        return -1;
    char delimiter = ' ';
    char *copy = _prepareFormatString(format, *array, &delimiter);
    if (copy == NULL)
        return -1;
    struct unitParseState st = {};
    st.noHeader = noHeader;
    st.delimiter = delimiter;
    st.capacity = *capacity;
    st.array = *array;
    st.next = *array;
    st.resources = resources;
    st.keepCase = keepCase;
    int rc = 0;
    // The tokens are cut in the private copy, as strtok_r writes into its input. The loop ends at
    // the first field that fails.
    for (char *save = NULL, *field = strtok_r(copy, " \t", &save); field != NULL && rc == 0;
         field = strtok_r(NULL, " \t", &save)) {
        st.field = field;
        rc = tryToMatchField(&st);
    }
    free(copy);
    if (rc == 0 && st.count == 0) {
        fputs("There are no output fields that match the specified output field string.\n", stderr);
        rc = -1;
    }
    // On failure the caller gets back a heap array that realloc may have moved, so its old pointer
    // does not go stale. The globals keep their earlier values.
    if (rc != 0) {
        // A grown array that replaced the caller's fixed one is not handed back.
        if (st.array != *array && *capacity == CALLER_FIXED_ARRAY)
            free(st.array);
        else
            *array = st.array;
        return -1;
    }
    *capacity = st.count;
    *array = st.array;
    // On success the capacity argument has become the column count, and the array may be a new
    // one, which the globals share with the caller.
    _nColFmt = st.count;
    _colFmt = st.array;
    return st.count;
}
