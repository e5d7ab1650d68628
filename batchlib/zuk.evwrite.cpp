// Records out as event lines. A line is rendered in memory first and goes to
// the caller's stream in one write, only when its writer succeeded: a line
// cut short would swallow the next record when the file is read back.
// A line torn by a writer that was killed is closed before the next one, so
// it stays one bad line of its own. Nothing is flushed; the caller flushes
// or closes the stream.
#include "zuk.evwrite.h"
#include "zuk.evout.h"
#include "zuk.evfield.h"
#include "zuk.evtype.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio_ext.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

// A writer on a stream and its record, for evOutFromStream_.
struct streamWriter {
    eventWriter_ write;
    union eventLog *rec;
};

static int writeOnStream(FILE *fp, void *arg)
{
    const streamWriter *w = (const streamWriter *)arg;
    return w->write(fp, w->rec);
}

// The line of the record in out: the header (or the quoted name alone)
// and the fields of the writer, a line buffer's or else a stream's; 0 or
// the batch error number.
static int makeEventLine(evOut_ *out, const char *name, struct eventRec *logRec, eventLineWriter_ write,
                         eventWriter_ streamWrite, int withHeader)
{
    // The version text is the caller's: a line feed in it must not end the line.
    char versionText[ZUK_EVENT_VERSION_LEN];
    size_t v = 0;
    for (size_t i = 0; i < sizeof(logRec->version) && logRec->version[i] != '\0'; i++)
        if (logRec->version[i] != '\n' && v < sizeof(versionText) - 1)
            versionText[v++] = logRec->version[i];
    versionText[v] = '\0';
    locale_t cLocale = evCLocale_();
    locale_t saved = cLocale != (locale_t)0 ? uselocale(cLocale) : (locale_t)0;
    int rc = withHeader ? evPutf_(out, "\"%s\" \"%s\" %d", name, versionText, logRec->eventTime)
                        : evPutf_(out, "\"%s\"", name);
    if (rc == 0 && write != NULL) {
        rc = write(out, &logRec->typeData, versionText);
    } else if (rc == 0) {
        streamWriter w = {streamWrite, &logRec->typeData};
        rc = evOutFromStream_(out, writeOnStream, &w);
    }
    if (saved != (locale_t)0)
        uselocale(saved);
    return rc;
}

int renderEventLine_(const char *name, struct eventRec *logRec, eventLineWriter_ write, int withHeader,
                     char **text, size_t *len)
{
    *text = NULL;
    *len = 0;
    evOut_ out;
    int rc = makeEventLine(&out, name, logRec, write, NULL, withHeader);
    if (rc != 0)
        return rc;
    if ((*text = (char *)malloc(out.len + 1)) == NULL)
        return ZUKE_NO_MEM;
    memcpy(*text, out.text, out.len);
    (*text)[out.len] = '\0';
    *len = out.len;
    return 0;
}

// The last byte of the open file fd; a stream opened for writing only is
// read through a descriptor of its own on the same file.
static bool lastByte(int fd, const struct stat &st, char *last)
{
    if (pread(fd, last, 1, st.st_size - 1) == 1)
        return true;
    if (errno != EBADF)
        return false;
    char self[64];
    snprintf(self, sizeof(self), "/proc/self/fd/%d", fd);
    int rd = open(self, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (rd < 0)
        return false;
    struct stat again;
    bool ok = fstat(rd, &again) == 0 && again.st_dev == st.st_dev && again.st_ino == st.st_ino &&
              pread(rd, last, 1, st.st_size - 1) == 1;
    close(rd);
    return ok;
}

int closeTornLine_(FILE *fp)
{
    // What waits in the stream's buffer was written through it and ends
    // with a line end; only the file itself can end in a fragment.
    if (__fpending(fp) != 0)
        return 0;
    int fd = fileno(fp);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0)
        return 0;
    // Only an append continues the file's last line.
    int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || ((flags & O_APPEND) == 0 && ftello(fp) != st.st_size))
        return 0;
    char last;
    if (!lastByte(fd, st, &last) || last == '\n')
        return 0;
    return putc('\n', fp) == EOF ? ZUKE_SYS_CALL : 0;
}

// The line in out to fp in one write, after the fragment of a torn line is
// closed; nothing when rc tells of a failed writer.
static int putLine(FILE *fp, evOut_ *out, int rc)
{
    if (rc == 0 && out->len > 0)
        rc = closeTornLine_(fp);
    if (rc == 0 && out->len > 0 && fwrite(out->text, 1, out->len, fp) != out->len)
        rc = ZUKE_SYS_CALL;
    return rc;
}

int putEventLine_(FILE *fp, const char *name, struct eventRec *logRec, eventLineWriter_ write)
{
    evOut_ out;
    return putLine(fp, &out, makeEventLine(&out, name, logRec, write, NULL, 1));
}

int putEventLine_(FILE *fp, const char *name, struct eventRec *logRec, eventWriter_ write)
{
    evOut_ out;
    return putLine(fp, &out, makeEventLine(&out, name, logRec, NULL, write, 1));
}

int eventRowWriter_::operator()(FILE *fp, union eventLog *rec, const char *version) const
{
    return evStreamForm_(fp, put, rec, version);
}

int zuk_puteventrec(FILE *fp, struct eventRec *logRec)
{
    const struct eventTypeRow *row = eventTypeRow_(logRec->type);
    if (row != NULL && row->silent) {
        zukerrno = 0;
        return 0;
    }
    // Names without a writer (METRIC_LOG, and records not built here) and
    // codes without a name cannot be written.
    if (row == NULL || row->name == NULL || row->write == NULL) {
        zukerrno = ZUKE_UNKNOWN_EVENT;
        return -1;
    }
    zukerrno = putEventLine_(fp, row->name, logRec, row->write.put);
    return zukerrno != 0 ? -1 : 0;
}

int zuk_puteventrecRaw(FILE *fp, void *unused, const char *line)
{
    (void)unused;
    if (line == NULL || *line == '\0')
        return 0;
    size_t len = strlen(line);
    if (closeTornLine_(fp) != 0 || fwrite(line, 1, len, fp) != len || (line[len - 1] != '\n' && putc('\n', fp) == EOF)) {
        zukerrno = ZUKE_SYS_CALL;
        return -1;
    }
    return 0;
}
