// The line buffer of the event record writers: a record's line is made here
// field by field, numbers converted in place and quoted strings copied with
// their doubling in one pass, and goes to the stream in one write. It
// exists for speed: a line written through the stream's own calls took a
// formatted print per field and a stream call per quoted run.
#ifndef ZUK_EVOUT_H
#define ZUK_EVOUT_H

#include <initializer_list>
#include <stddef.h>
#include <stdio.h>
#include <type_traits>

// The bytes of one line so far (not NUL-terminated), in the room kept
// within the struct, or on the heap once the line outgrows it. Owned by the
// writer that made it, which lets it go out of scope to free it.
struct evOut_ {
    char *text = local;
    size_t len = 0;
    size_t room = sizeof(local);
    char local[2048];

    evOut_() = default;
    evOut_(const evOut_ &) = delete;
    evOut_ &operator=(const evOut_ &) = delete;
    ~evOut_();
};

// Room for n more bytes at text + len: 0, or ZUKE_NO_MEM.
int evOutReserve_(evOut_ *out, size_t n);
// The n bytes at the end of the line: 0, or ZUKE_NO_MEM.
int evOutAppend_(evOut_ *out, const char *bytes, size_t n);

// The line so far to fp in one write, whatever rc says (a writer that
// failed half-way leaves its part, as it did field by field on the stream);
// rc, or ZUKE_SYS_CALL when rc is 0 and the stream refused the bytes.
int evOutWrite_(evOut_ *out, FILE *fp, int rc);

// The stream form of a writer on a line buffer: put's fields made in a
// buffer of the call's own and written to fp in one go, as evOutWrite_.
template <class... A>
int evStreamForm_(FILE *fp, std::type_identity_t<int (*)(evOut_ *, A...)> put, A... args)
{
    evOut_ out;
    int rc = put(&out, args...);
    return evOutWrite_(&out, fp, rc);
}

// What write puts on a stream, appended to the line: it writes through a
// memory stream, for writers that know only streams. 0, write's result,
// or ZUKE_NO_MEM.
int evOutFromStream_(evOut_ *out, int (*write)(FILE *fp, void *arg), void *arg);

// The writing primitives of zuk.evfield.h on a line buffer: printf's
// formats (%d, %ld, %lld and %s converted in place, any other conversion
// as snprintf converts it), and quoted strings, inner quotes doubled and
// line feeds dropped (evPutStr_ and evPutStrs_ on a stream are their stream
// forms).
// 0, or the batch error number.
int evPutf_(evOut_ *out, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
int evPutStr_(evOut_ *out, const char *text);
int evPutStrs_(evOut_ *out, std::initializer_list<const char *> texts);
inline int evPutIf_(evOut_ *out, int bit, const char *text)
{
    return bit ? evPutStr_(out, text) : 0;
}
// A host list into the line buffer: its count, then each name quoted, with
// repeated names as "n*name" when compressHostList would make them so; -1
// when it fails.
int writeHostList(evOut_ *out, int count, char **hosts);
int writeArrayRange(evOut_ *out, const struct arrayRange *range);
int evPutHostList_(evOut_ *out, int count, char **hosts);
int evPutHosts_(evOut_ *out, int count, char **hosts);
// The usage block as zorRu2Str writes it: 0, or the batch error number.
int evPutUsage_(evOut_ *out, const struct zorRusage *ru);

#endif
