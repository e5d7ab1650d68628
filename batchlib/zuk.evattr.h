// Host attribute records: attributes created or deleted (ATTR_CREATE,
// ATTR_DELETE) and one attribute with its users and hosts (ATTR_INFO).
#ifndef ZUK_EVATTR_H
#define ZUK_EVATTR_H

#include "zuk.h"

#include <stdio.h>

// Reads and writes host attribute records, one event line each. Create and delete share the entry
// reader and writer; only the create reader also stores the event time, which is not among the
// fields written. Each writer has a stream form and a line buffer form, and freeAttrInfoEntry
// releases what an entry read put in its record.
int readAttrInfoEntry(char *line, struct attrInfoEntry *rec);
int readAttrCreateLog(char *line, struct attrInfoEntry *rec, int eventTime);
int readAttrDeleteLog(char *line, struct attrInfoEntry *rec);
int logAttrInfoEntry(FILE *fp, struct attrInfoEntry *rec);
int logAttrInfoEntry(struct evOut_ *out, struct attrInfoEntry *rec);
int writeAttrCreateLog(FILE *fp, struct attrInfoEntry *rec);
int writeAttrCreateLog(struct evOut_ *out, struct attrInfoEntry *rec);
int writeAttrDeleteLog(FILE *fp, struct attrInfoEntry *rec);
int writeAttrDeleteLog(struct evOut_ *out, struct attrInfoEntry *rec);
void freeAttrInfoEntry(struct attrInfoEntry *rec);

int readAttrInfoLog(char *line, struct attrInfo *rec);
int writeAttrInfoLog(FILE *fp, struct attrInfo *rec);
int writeAttrInfoLog(struct evOut_ *out, struct attrInfo *rec);

#endif
