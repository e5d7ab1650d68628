// The flexible output: the column table and its field-name index, the
// format-string parsers (with and without units), and each job printed as
// one table line or one JSON object of the JSON document.
#ifndef TARVO_FLEXIBLEOUTPUT_H
#define TARVO_FLEXIBLEOUTPUT_H

#include "tarvo.h"

#define COLUMN_MAX_WIDTH 4096
#define COLUMN_MAX_NAMES 8
#define COLUMN_MAX_NAME_LEN 64
#define NUM_JOB_COLUMNS 115

struct jobInfoEnt;
struct columnFormat;

struct columnDef {
    int fieldId;
    void (*setFields)(int *marks);
    int (*getValue)(const struct jobInfoEnt *job, char *buf, int size);
    void (*print)(char *value, struct columnFormat *fmt);
    int width;
    const char *names[COLUMN_MAX_NAMES + 1];
    const char *fixedHeader;
};

extern struct columnDef column[NUM_JOB_COLUMNS];
extern hTab _keywordsHT;

int init_flexibleoutput(struct columnDef *table, int rows);
int _initKeywordsHT(struct columnDef *table, int rows);
void *_emptyFunc(void *p);
void *_cmd_malloc(size_t size, const char *caller);

#define FORMAT_STRING_MAX 2048
#define MAX_COLUMN_FORMATS 1024
#define COLUMN_ALIGN_LEFT 0
#define COLUMN_ALIGN_CENTER 1
#define COLUMN_ALIGN_RIGHT 2

struct columnFormat {
    char name[COLUMN_MAX_NAME_LEN + 1];
    char header[COLUMN_MAX_NAME_LEN + 1];
    char unit[4];
    int width;
    int align;
    char emptyChar;
    char delimiter;
    struct columnDef *row;
};

struct json_object;
extern struct columnFormat colFmt[MAX_COLUMN_FORMATS];
extern int nColFmt;
extern struct columnFormat *_colFmt;
extern int _nColFmt;
extern struct json_object *json_hrusage;
extern int Jflag;
extern char *the_local_cluster_name;
extern struct jobInfoHead *tmpHeadForSingleReason;

int parseFormatString(const char *format, int noHeader, struct columnFormat *cols);
int _isSpaceString(const char *s);
int _getAndRemoveDelimiter(char *copy, char *delimiter);
int _isDelimiter(const char *s, const char *at, char *delimiter);
void _selfDisappear(char *at, int count);
int _getColumnFormat(char *field, int noHeader, char delimiter, struct columnFormat *rec);
void _toLowerString(const char *src, char *dst, int size);
void _toUpperString(const char *src, char *dst, int size);
void display_flexibleOutput(struct jobInfoEnt *job, struct columnFormat *cols, int n);
void _displayHeaders(struct columnFormat *cols, int n);
void print_default(char *value, struct columnFormat *fmt);
struct json_object *displayJobsWithJson(struct jobInfoEnt *job, struct columnFormat *cols, int n);
char *getUnsuptKeyword(int firstUnknown);
int _isToken(const char *s, const char *at, int len);
// Whether -json output applies to this run.
int jsonOutputApplies(const struct tarvoOptions *opt);
// The JSON document: created before a query path, printed (when JSON
// output applies) with its job count, or released. Each record added is
// printed at once; the document keeps only its text.
void createJsonWrapper(const struct tarvoOptions *opt);
int jsonDocumentOpen(void);
void addJsonRecord(struct json_object *record);
// The JSON record of a job (as displayJobsWithJson makes it) added to the
// document; nothing is added when a value cannot be had.
void addJobJsonRecord(struct jobInfoEnt *job, struct columnFormat *cols, int n);
// -1 after a message when the records kept aside cannot be read back.
int printJsonWrapper(const struct tarvoOptions *opt, int jobs);
void releaseJsonWrapper(void);

// Steps every format-string parser takes first (length, framework, blanks
// only, delimiter): the working copy, or NULL after a message.
char *_prepareFormatString(const char *format, const void *cols, char *delimiter);
#define RSC_VALUE_NUMERIC 1
struct unitResource {
    char *name;
    int valueType;
};
struct unitResourceTable {
    int nRes;
    struct unitResource *res;
};
#define PARSE_FIELD_NAME_LEN 65
struct unitParseState {
    char *field;          // the field being matched, split at its colon
    char *afterColon;
    char fieldName[PARSE_FIELD_NAME_LEN];
    int noHeader;
    char delimiter;
    int count;
    int hadColon;
    struct columnFormat *next;
    int capacity;
    struct columnFormat *array;
    struct unitResourceTable *resources;
    int keepCase;
    int firstOfField;
};
extern hTab _keywordsDR;
int parseFormatStringForUnit(const char *format, int noHeader, int *capacity, struct columnFormat **array,
                             struct unitResourceTable *resources, int keepCase);
int tryToMatchField(struct unitParseState *st);
int _getColumnFormatWithUnit(struct unitParseState *st, hEnt *row, hEnt *dynamicResource);
int _CheckUnit(const char *unit, struct columnFormat *rec, const char *fieldName);
void display_flexibleOutput_ForUnit(void *record, struct columnFormat *cols, int n);
struct json_object *display_JSON_Records_ForUnit(void *record, struct columnFormat *cols, int n);
struct json_object *display_JSON_Records(struct jobInfoEnt *job, struct columnFormat *cols, int n);
int adjustSizeAutoScale(double value, int startUnit, double *scaled, int *unit);
int adjustTimeAutoScale(double value, int startUnit, double *scaled, int *unit);
int AddDynamicResourceName(const char *name);
void init_DynamicResource_HashTab(int count);

#endif
