// Parts that the job control, message, forwarding and chunk records share:
// the cluster ids of 9.1, the user name that older lines take from the user
// id, host lists read name by name and expanded, and the copies of strings
// and string lists for the record copies.
#ifndef ZUK_EVJOBPARTS_H
#define ZUK_EVJOBPARTS_H

#include "zuk.h"

#include <initializer_list>
#include <stdint.h>
#include <stdio.h>

// srcCluster srcJobId dstCluster dstJobId from 9.1 on; before, empty
// strings and 0.
int evJobClusters_(char **cp, char **src, int64_t *srcId, char **dst, int64_t *dstId);
int evPutJobClusters_(FILE *fp, const char *src, int64_t srcId, const char *dst, int64_t dstId);
int evPutJobClusters_(struct evOut_ *out, const char *src, int64_t srcId, const char *dst, int64_t dstId);

// A quoted heap string when the gate is taken, else an empty one (55 when
// it cannot be had).
int evGatedStr_(char **cp, int taken, char **field, const char *label);

// The user name: read above 4.0 (60 bytes, never empty), else looked up
// from the user id (53 naming the reader when there is none).
int evJobUserName_(char **cp, int uid, char *name, const char *reader);

// A count closing a scanned group that begins at group: a count larger
// than the characters left cannot be honest and is refused before anything
// is allocated (46 with the group's literal and the count's field number).
int evCountFits_(const char *group, const char *cp, int *count, int field,
                 const char *literal);

// The quoted names of a host list whose count was read: 0 reads nothing,
// a negative count gives 55 with the count 0; a bad name cuts the count
// to the names read. The "n*name" entries are then expanded.
int evHostNames_(char **cp, int *count, char ***hosts, const char *label);

// The key/value pairs of 10.1 and later records: the count, then a quoted
// key and value per pair. Without a count the record has no pairs, a fault
// only above 10.1.
int evKeyValues_(char **cp, int *count, struct keyValue **kvs, const char *keyLabel,
                 const char *valueLabel);

// Copies for the record copies: *ok cleared when memory runs out.
char *evDupStr_(const char *s, int *ok);
char **evDupList_(char **list, int count, int *ok);

// Releases owned strings of a record and clears them.
void evFreeStrs_(std::initializer_list<char **> fields);

#endif
