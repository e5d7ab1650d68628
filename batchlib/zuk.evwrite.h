// The record line writer with its per-type writer given, so that the
// all-or-nothing rule can be shown with any writer.
#ifndef ZUK_EVWRITE_H
#define ZUK_EVWRITE_H

#include "zuk.h"

#include <stdio.h>

// A per-type writer, as the type table holds it (into a line buffer, given
// the version text of the header), and one that writes its fields on a
// stream.
typedef int (*eventLineWriter_)(struct evOut_ *out, union eventLog *rec, const char *version);
typedef int (*eventWriter_)(FILE *fp, union eventLog *rec);

// Makes "name" "version" time and the writer's fields in a line buffer and
// puts the line on fp in one write; 0, or the batch error number (nothing
// written). A writer on a stream writes its fields through a memory stream.
int putEventLine_(FILE *fp, const char *name, struct eventRec *logRec, eventLineWriter_ write);
int putEventLine_(FILE *fp, const char *name, struct eventRec *logRec, eventWriter_ write);

// Before a line is appended to a file that ends in the fragment of a line
// (its writer was killed), ends that fragment with a line end; 0, or the
// batch error number when the stream refused it.
int closeTornLine_(FILE *fp);

// The same line as a heap text (NULL on failure), with or without the
// version and time after the quoted name; 0 or the batch error number.
int renderEventLine_(const char *name, struct eventRec *logRec, eventLineWriter_ write, int withHeader,
                     char **text, size_t *len);

#endif
