// Records out as event lines. A line is rendered in memory first and goes to
// the caller's stream in one write, only when its writer succeeded: a line
// cut short would swallow the next record when the file is read back.
// Nothing is flushed; the caller flushes or closes the stream.
#include "zuk.evwrite.h"
#include "zuk.evfield.h"
#include "zuk.evtype.h"

#include <stdlib.h>
#include <string.h>

int renderEventLine_(const char *name, struct eventRec *logRec, eventWriter_ write, int withHeader,
                     char **text, size_t *len)
{
    *text = NULL;
    *len = 0;
    FILE *mem = open_memstream(text, len);
    if (mem == NULL)
        return ZUKE_NO_MEM;
    // The version text is the caller's: a line feed in it must not end the line.
    char versionText[ZUK_EVENT_VERSION_LEN];
    size_t v = 0;
    for (size_t i = 0; i < sizeof(logRec->version) && logRec->version[i] != '\0'; i++)
        if (logRec->version[i] != '\n' && v < sizeof(versionText) - 1)
            versionText[v++] = logRec->version[i];
    versionText[v] = '\0';
    locale_t cLocale = evCLocale_();
    locale_t saved = cLocale != (locale_t)0 ? uselocale(cLocale) : (locale_t)0;
    int rc = withHeader ? evPutf_(mem, "\"%s\" \"%s\" %d", name, versionText, logRec->eventTime)
                        : evPutf_(mem, "\"%s\"", name);
    if (rc == 0)
        rc = write(mem, &logRec->typeData);
    if (saved != (locale_t)0)
        uselocale(saved);
    if (fclose(mem) != 0 && rc == 0)
        rc = ZUKE_NO_MEM;
    if (rc != 0) {
        free(*text);
        *text = NULL;
        *len = 0;
    }
    return rc;
}

int putEventLine_(FILE *fp, const char *name, struct eventRec *logRec, eventWriter_ write)
{
    char *text;
    size_t len;
    int rc = renderEventLine_(name, logRec, write, 1, &text, &len);
    if (rc == 0 && len > 0 && fwrite(text, 1, len, fp) != len)
        rc = ZUKE_SYS_CALL;
    free(text);
    return rc;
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
    zukerrno = putEventLine_(fp, row->name, logRec, row->write);
    return zukerrno != 0 ? -1 : 0;
}

int zuk_puteventrecRaw(FILE *fp, void *unused, const char *line)
{
    (void)unused;
    if (line == NULL || *line == '\0')
        return 0;
    size_t len = strlen(line);
    if (fwrite(line, 1, len, fp) != len || (line[len - 1] != '\n' && putc('\n', fp) == EOF)) {
        zukerrno = ZUKE_SYS_CALL;
        return -1;
    }
    return 0;
}
