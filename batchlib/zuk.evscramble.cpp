// Scrambled event lines, as the event-log forwarding daemon writes them:
// "_" + header word + blank + rest, each chained character by character
// from a key (the header's is fixed, the rest's is the event time). Only
// text of characters 32 to 125 survives the chaining; a record whose line
// holds anything else is written plain, which every reader takes.
#include "zuk.evfield.h"
#include "zuk.evscramble.h"
#include "zuk.evline.h"
#include "zuk.evtype.h"
#include "zuk.evwrite.h"
#include "lib.confmisc.h"

#include <stdlib.h>
#include <string.h>

char *harvisdEventBuf;

// The offset the key adds to the first character, 0 to 93.
static int keyOffset(int32_t key)
{
    int32_t shifted = (int32_t)((uint32_t)key * 256u);
    return abs(shifted % 94);
}

int encryptRecord(char *text, int32_t key)
{
    if (text == NULL || *text == '\0') {
        zo_syslog(LOG_DEBUG, "%s: no record need to be encrypted", "encryptRecord");
        return -1;
    }
    int c = (signed char)text[0] + keyOffset(key);
    text[0] = (char)(c > 125 ? c - 94 : c);
    size_t n = strlen(text);
    for (size_t i = 1; i < n; i++) {
        c = (signed char)text[i] + (signed char)text[i - 1] - 32;
        text[i] = (char)(c > 125 ? c - 94 : c);
    }
    for (size_t i = 0; i < n; i++)
        text[i] = (char)((signed char)text[i] + 1);
    return 1;
}

int decryptRecord(char *text, int32_t key, int count)
{
    if (text == NULL) {
        zo_syslog(LOG_DEBUG, "%s: no record need to be decrypted", "decryptRecord");
        return -1;
    }
    size_t n = count > 0 ? strnlen(text, (size_t)count) : 0;
    if (n == 0)
        return 1;
    for (size_t i = 0; i < n; i++)
        text[i] = (char)((signed char)text[i] - 1);
    for (size_t i = n - 1; i >= 1; i--) {
        int c = (signed char)text[i] - (signed char)text[i - 1] + 32;
        text[i] = (char)(c < 32 ? c + 94 : c);
    }
    int c = (signed char)text[0] - keyOffset(key);
    text[0] = (char)(c < 32 ? c + 94 : c);
    return 1;
}

// The types that travel scrambled.
static int scrambledType(int code)
{
    return (code >= 1 && code <= 30) || code == 32 || (code >= 34 && code <= 50) || code == 72 ||
           code == 73 || (code >= 80 && code <= 82) || code == 85;
}

// The rendered line as the line reader gives it back: the first line only,
// white space turned into blanks, trailing blanks removed.
static void foldLine(char *text)
{
    char *end = strchr(text, '\n');
    if (end != NULL)
        *end = '\0';
    size_t n = strlen(text);
    for (size_t i = 0; i < n; i++)
        if (text[i] == '\t' || text[i] == '\r' || text[i] == '\v' || text[i] == '\f')
            text[i] = ' ';
    while (n > 0 && text[n - 1] == ' ')
        text[--n] = '\0';
}

static int scramblable(const char *text)
{
    for (const char *p = text; *p; p++)
        if ((signed char)*p < 32 || *p > 125)
            return 0;
    return 1;
}

int zuk_puteventrec_encrypt(FILE *fp, struct eventRec *logRec)
{
    const struct eventTypeRow *row = eventTypeRow_(logRec->type);
    if (!scrambledType(logRec->type) || row == NULL || row->name == NULL || row->write == NULL) {
        zukerrno = ZUKE_UNKNOWN_EVENT;
        return -1;
    }
    char *line;
    size_t len;
    // A failed writer leaves nothing: a line cut short would read as a
    // damaged record or swallow the next one.
    if ((zukerrno = renderEventLine_(row->name, logRec, row->write.put, 0, &line, &len)) != 0)
        return -1;
    foldLine(line);
    char header[64];
    char version[ZUK_EVENT_VERSION_LEN];
    snprintf(version, sizeof(version), "%.*s", (int)strcspn(logRec->version, "\n"), logRec->version);
    int headerLen = snprintf(header, sizeof(header), "\"%s\" %d", version, logRec->eventTime);
    size_t nameLen = strlen(row->name) + 2;
    const char *rest = line + nameLen;
    if (*rest == ' ')
        rest++;
    free(harvisdEventBuf);
    size_t size = strlen(row->name) + strlen(header) + strlen(rest) + 8;
    if ((harvisdEventBuf = (char *)malloc(size)) == NULL) {
        free(line);
        zukerrno = ZUKE_NO_MEM;
        return -1;
    }
    snprintf(harvisdEventBuf, size, "\"%s\" %s %s", row->name, header, rest);
    bool plain = headerLen > EVENT_SCRAMBLED_HEADER_MAX || !scramblable(header) || !scramblable(line);
    int rc = closeTornLine_(fp) == 0 ? 0 : -1;
    if (rc == 0 && plain) {
        rc = fprintf(fp, "\"%s\" %s%s%s\n", row->name, header, *rest ? " " : "", rest);
    } else if (rc == 0) {
        encryptRecord(header, EVENT_HEADER_SCRAMBLE_KEY);
        encryptRecord(line, logRec->eventTime);
        rc = fprintf(fp, "_%s %s\n", header, line);
    }
    free(line);
    if (rc < 0) {
        zukerrno = ZUKE_SYS_CALL;
        return -1;
    }
    zukerrno = 0;
    return 0;
}

static int lineFailed(char *scratch, int err)
{
    free(scratch);
    zukerrno = err;
    return -1;
}

int decryptLine(char **line, struct eventRec *logRec)
{
    static const char fn[] = "decryptLine";
    char *cp = *line;
    char *scratch = (char *)malloc(strlen(cp) + 1);
    if (scratch == NULL)
        return lineFailed(NULL, ZUKE_NO_MEM);
    size_t word = strcspn(cp, " ");
    if (word > EVENT_SCRAMBLED_HEADER_MAX + 1 || word < 1)
        return lineFailed(scratch, ZUKE_EVENT_FORMAT);
    cp++;
    decryptRecord(cp, EVENT_HEADER_SCRAMBLE_KEY, (int)word - 1);
    int n = stripQStr(cp, scratch);
    if (n < 0 || strlen(scratch) >= sizeof(logRec->version))
        return lineFailed(scratch, ZUKE_EVENT_FORMAT);
    strcpy(logRec->version, scratch);
    version = getEventLogVersionNumber(logRec->version);
    if (!(version > 0.0f))
        return lineFailed(scratch, ZUKE_EVENT_FORMAT);
    cp += n;
    if (*cp != '\0')
        cp++;
    int used = 0;
    if (evTakeInts_(cp, {&logRec->eventTime}, &used) != 1)
        return lineFailed(scratch, ZUKE_EVENT_FORMAT);
    cp += used;
    if (*cp != '\0')
        cp++;
    decryptRecord(cp, logRec->eventTime, (int)strlen(cp));
    if (logclass & LC_TRACE)
        zo_syslog(LOG_DEBUG2, "%s: line=%s", fn, cp);
    memset(zukEventErrMsg, 0, sizeof(zukEventErrMsg));
    p0 = cp;
    n = stripQStr(cp, scratch);
    if (n < 0 || strlen(scratch) >= ZUK_EVENT_NAME_LEN)
        return lineFailed(scratch, ZUKE_EVENT_FORMAT);
    snprintf(zukEventErrMsg, sizeof(zukEventErrMsg), "%s", scratch);
    cp += n;
    if (*cp != '\0')
        cp++;
    logRec->type = getEventTypeAndKind(scratch, NULL);
    free(scratch);
    if (logRec->type < 0)
        return -1;
    if (logclass & LC_TRACE)
        zo_syslog(LOG_DEBUG2, "%s: log.type=%x", fn, logRec->type);
    *line = cp;
    return 1;
}
