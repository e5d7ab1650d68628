// The type table of the event records: one row per type code with its name,
// its kind (1: the record concerns one job) and the reader, writer, release
// and copy of its per-type record. Rows of types whose record is not built
// have no functions: such lines read as their header only, writing them is
// refused (45), releasing does nothing and copying gives the header only.
#ifndef ZUK_EVTYPE_H
#define ZUK_EVTYPE_H

#include "zuk.h"

#include <stddef.h>
#include <stdio.h>

#include <type_traits>

// A row's writer: the type's writer into a line buffer, which a caller with
// a stream calls through its stream form (the line made in a buffer of the
// call's own and written in one go). It is given the version text of the
// line's header too (NULL: a line of the newest version).
struct eventRowWriter_ {
    int (*put)(struct evOut_ *out, union eventLog *rec, const char *version);
    constexpr eventRowWriter_(int (*p)(struct evOut_ *, union eventLog *, const char *)) : put(p) {}
    template <class F>
        requires std::is_convertible_v<F, int (*)(struct evOut_ *, union eventLog *, const char *)>
    constexpr eventRowWriter_(F f) : put(f)
    {
    }
    int operator()(struct evOut_ *out, union eventLog *rec, const char *version = NULL) const
    {
        return put(out, rec, version);
    }
    int operator()(FILE *fp, union eventLog *rec, const char *version = NULL) const;
    bool operator==(std::nullptr_t) const
    {
        return put == nullptr;
    }
};

struct eventTypeRow {
    int code;
    const char *name;           // NULL: no line carries this code
    int kind;
    // The reader gets the event time too (three types use it).
    int (*read)(char *text, union eventLog *rec, int eventTime);
    eventRowWriter_ write;
    void (*release)(union eventLog *rec);
    int (*copy)(union eventLog *dst, const union eventLog *src);
    int silent;                 // the writer accepts it and writes nothing
};

// Row adapters from a record's own functions to the table's signatures.
#define EV_READ(fn, member) \
    [](char *t, union eventLog *r, int) { return fn(t, &r->member); }
#define EV_READ_TIME(fn, member) \
    [](char *t, union eventLog *r, int time) { return fn(t, &r->member, time); }
#define EV_WRITE(fn, member) \
    [](struct evOut_ *out, union eventLog *r, const char *) { return fn(out, &r->member); }
#define EV_WRITE_VERSION(fn, member) \
    [](struct evOut_ *out, union eventLog *r, const char *v) { return fn(out, &r->member, v); }
#define EV_RELEASE(fn, member) [](union eventLog *r) { fn(&r->member); }
#define EV_COPY(fn, member) \
    [](union eventLog *d, const union eventLog *s) { return fn(&d->member, &s->member); }

// The row of a code, or NULL outside 1 to ZUK_EVENT_CODE_MAX.
const struct eventTypeRow *eventTypeRow_(int code);

// Reads the text after the line header into the record's typeData by the
// reader of its type; the reader's result becomes the batch error number.
// Codes without a reader leave the batch error number as it was.
void readEventRecord(char *text, struct eventRec *logRec);

#endif
