// Remote job-control results carried by event records, in their older form
// (flat 64-bit job ids) and newer form (base ids with index ranges), and the
// index-range lists held in three separate arrays.
#ifndef ZUK_EVRMT_H
#define ZUK_EVRMT_H

#include "zuk.h"

#include <stdio.h>

int readRmtJobCtrlRecordFromLine(char **cursor, struct rmtJobCtrlRecord *rec);
int readNewRmtJobCtrlRecordFromLine(char **cursor, struct rmtJobCtrlRecord2 *rec);
int writeRmtJobCtrlRecord2File(FILE *fp, const struct rmtJobCtrlRecord *rec);
int writeRmtJobCtrlRecord2File(struct evOut_ *out, const struct rmtJobCtrlRecord *rec);
int writeNewRmtJobCtrlRecord2File(FILE *fp, const struct rmtJobCtrlRecord2 *rec);
int writeNewRmtJobCtrlRecord2File(struct evOut_ *out, const struct rmtJobCtrlRecord2 *rec);
int cpRmtJobCtrlRecord(struct rmtJobCtrlRecord *dst, const struct rmtJobCtrlRecord *src);
int cpNewRmtJobCtrlRecord(struct rmtJobCtrlRecord2 *dst, const struct rmtJobCtrlRecord2 *src);

// A block of results of one form: the count (already scanned by the caller
// into *count), then that many results read one by one; the first failing
// result's code is returned and the results before it stay.
int evRmtResults_(char **cp, int *count, struct rmtJobCtrlRecord **results);
int evNewRmtResults_(char **cp, int *count, struct rmtJobCtrlRecord2 **results);
int evPutRmtResults_(FILE *fp, int count, const struct rmtJobCtrlRecord *results);
int evPutRmtResults_(struct evOut_ *out, int count, const struct rmtJobCtrlRecord *results);
int evPutNewRmtResults_(FILE *fp, int count, const struct rmtJobCtrlRecord2 *results);
int evPutNewRmtResults_(struct evOut_ *out, int count, const struct rmtJobCtrlRecord2 *results);
void evFreeRmtResults_(int *count, struct rmtJobCtrlRecord **results);
void evFreeNewRmtResults_(int *count, struct rmtJobCtrlRecord2 **results);
int evCopyRmtResults_(int count, const struct rmtJobCtrlRecord *src, struct rmtJobCtrlRecord **dst);
int evCopyNewRmtResults_(int count, const struct rmtJobCtrlRecord2 *src,
                         struct rmtJobCtrlRecord2 **dst);

// Range lists of three separate arrays: a list is read unchecked (only
// memory can fail), released array by array and copied array by array.
int mallocArrayRange2(struct arrayRange *range);
int readArrayRange2(char **cursor, struct arrayRange *range);
void freeArrayRange2(struct arrayRange *range);
int copyArrayRange2(struct arrayRange *dst, const struct arrayRange *src);

#endif
