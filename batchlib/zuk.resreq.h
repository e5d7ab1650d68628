// Internal steps of the resource-requirement checks: the two section
// splitters, the usage-section readers and the term readers of compound and
// alternative requirements.
#ifndef ZUK_RESREQ_H
#define ZUK_RESREQ_H

#include <stddef.h>

#define RESREQ_NSECTIONS 8
#define RESREQ_SECT_SELECT 0
#define RESREQ_SECT_RUSAGE 2
#define RESREQ_SECT_SAME 5
#define RESREQ_PLAIN_TEXT 8

// Parse switches of parseResReq_r.
#define RESREQ_PARSE_USAGE 0x4
#define RESREQ_PARSE_STRICT 0x2000
#define RESREQ_PARSE_NO_USAGE_ALT 0x4000

// Failure codes inside the checker.
#define RESREQ_ERR_SYNTAX (-1)
#define RESREQ_ERR_VALUE (-3)
#define RESREQ_ERR_NOMEM (-5)

#define RESREQ_MAX_USAGE_PIECES 255

int parseResReq_r(const char *resReq, float maxMemVal[2], int switches);
int parseSection_new_r(const char *resReq, char *sections[RESREQ_NSECTIONS]);
int parseSection_r(const char *resReq, char *sections[RESREQ_NSECTIONS]);
int fillSections_r(const char *text, char *sections[RESREQ_NSECTIONS]);
int getFirstSection_r(char *text, char **start, int *len);
char *getFirstKwdPos_r(char *text, const char *keyword);
int isValidKwd_r(const char *text, const char *occurrence, const char *keyword);
void rmHeadAndTailBlanks_r(char **text);
int parseUsage_r(const char *usage, float maxMemVal[2], int switches);
int parseSubUsageExpr_r(char *expr, float maxMemVal[2], int position);
int getMultiVals_r(char **cursor, int *count, float **values);
int getMultiTimeVals_r(char **cursor, int *count, float **values);
int trimSpaces_r(char **text);
void *my_malloc(size_t size, const char *caller);
void *my_calloc(size_t count, size_t size, const char *caller);

int genRTreeNode_r(const char *resReq, float maxMemVal[2], int options, int kind, int minCount, int maxCount,
                   int delay);
int extractGlobalSame_r(char *resReq, char **same);
int isGlobalSame_r(const char *text);
int getNextResTerm_r(char *pos, int *count, char **term, char **next);
int extractGlobalSame4Alt_r(char *pos, char **same);
int isEndOfAlt_r(const char *resReq, const char *pos);
int getNextAlternativeResTerm_r(char *pos, int *count, int *delay, char **term, char **next);

#endif
