// Job chunks (JOB_CHUNK) and the reader of the log switch (LOG_SWITCH,
// whose writer is with the daemon records).
#ifndef ZUK_EVCHUNK_H
#define ZUK_EVCHUNK_H

#include "zuk.h"

#include <stdio.h>

int readJobChunk(char *line, struct jobChunkLog *rec);
int writeJobChunk(FILE *fp, struct jobChunkLog *rec);
int writeJobChunk(struct evOut_ *out, struct jobChunkLog *rec);
void freeJobChunkLog(struct jobChunkLog *rec);

int readLogSwitch(char *line, struct logSwitchLog *rec);

#endif
