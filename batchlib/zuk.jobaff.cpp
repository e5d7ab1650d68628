// Job affinity requirements: a list of host attributes, each with an
// optional preference mark, or the wish to share a host or a compute unit
// with another job. The parser checks a requirement and can build its
// record; the dump writes a record, or its selected entries, back as text.
// The last error stays in one process-wide message buffer.
#include "zuk.h"

#include <ctype.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "lib.misc.h"
#include "lib.table.h"
#include "lib.words.h"
#include "zuk.attr.h"

// Turns the text of an affinity requirement into a checked record and back. parseJobAff works on a
// private copy: checkAttrReqType finds the kind, then parseAttrs or parseSameHostOrCu takes the
// text apart and, with JOBAFF_KEEP, builds the record, which dumpJobAffReq prints and
// freeupJobAffReq releases. JOBAFF_STRICT adds the checks of keyword, parentheses and repeated
// names. Messages about failures go to syntaxErr, which a later success does not clear.
#define JOBAFF_MSG_LEN 81920
#define JOBAFF_DUMP_START 513
#define JOBAFF_DUMP_SLACK 512
#define JOBAFF_SAMEH_DUMP_LEN 512
#define JOBAFF_WORDS_TABLE_SIZE 7

static char syntaxErr[JOBAFF_MSG_LEN];

// The keywords by requirement kind.
static const char *const affKeywords[] = {"attribute", "samehost", "samecu"};

struct preferMark {
    char mark;
    int type;
    const char *text;
};

static const struct preferMark preferMarks[] = {
    {'#', JOBAFF_PREFER_HASH, "#"},
    {'!', JOBAFF_PREFER_NOT, "!"},
    {'~', JOBAFF_PREFER_TILDE, "~"},
};

static const char memoryMsg[] = "Memory allocation fail";
static const char emptyAttrsMsg[] = "Error in the jobaff requirement: The attribute string was empty";

// Clears the buffer before formatting, so no argument may point into it. A message longer than the
// buffer is cut.
void setJobaffReqSynErrMsg(const char *fmt, ...)
{
    memset(syntaxErr, 0, sizeof syntaxErr);
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(syntaxErr, sizeof syntaxErr, fmt, ap);
    va_end(ap);
}

// The pointer is to the shared buffer itself: the next message overwrites the text, so a caller
// that keeps it must copy it.
char *getJobaffReqSynErrMsg(void)
{
    return syntaxErr;
}

// The end of the string gives -1 and an ordinary character gives JOBAFF_PREFER_NONE. A caller that
// tests only against JOBAFF_PREFER_NONE would take the end for a mark, so it must pass a character
// that exists.
int getPreferType(char c)
{
    if (c == '\0')
        return -1;
    for (const preferMark &m : preferMarks)
        if (m.mark == c)
            return m.type;
    return JOBAFF_PREFER_NONE;
}

const char *preferType2ch(int type)
{
    for (const preferMark &m : preferMarks)
        if (m.type == type)
            return m.text;
    return "";
}

static bool isMark(char c)
{
    int type = getPreferType(c);
    return type != -1 && type != JOBAFF_PREFER_NONE;
}

int isValidAttr(const char *name)
{
    size_t len = name != NULL ? strlen(name) : 0;
    if (len == 0 || len >= ATTR_NAME_LEN || !isalpha((unsigned char)name[0]) || isAttrKeyword_(name))
        return 0;
    return strspn(name, ATTR_NAME_CHARS) == len;
}

int isValidJobId(char *text)
{
    if (text == NULL)
        return 0;
    char *p = text;
    if (trimSpaces(&p) < 0)
        return 0;
    size_t len = strlen(p);
    const char *open = strchr(p, '[');
    const char *close = strchr(p, ']');
    if (strspn(p, "0123456789[]") != len)
        return 0;
    if (open == NULL && close == NULL)
        return 1;
    // Brackets must form one pair that closes the text, follows a number and holds something:
    // 1234[5] passes, while [5], 12[], 12[3 and 12[3]4 fail.
    if (open == NULL || close == NULL || open == p || strrchr(p, '[') != open ||
        strrchr(p, ']') != close || close != p + len - 1 || close - open < 2)
        return 0;
    return 1;
}

// Moves past a keyword of klen characters, the white space after it, the
// opening parenthesis and the white space after that, never past the end.
static char *skipKeyword(char *p, size_t klen)
{
    // Nothing is compared here: the keyword's length and one character are passed over unseen.
    // With klen 9, "attribute( a b)" leaves "a b)", and cutLast then drops the parenthesis.
    size_t len = strlen(p);
    p += klen < len ? klen : len;
    while (isspace((unsigned char)*p))
        p++;
    if (*p != '\0')
        p++;
    while (isspace((unsigned char)*p))
        p++;
    return p;
}

// Drops the closing parenthesis: the last character of what is left.
static void cutLast(char *p)
{
    size_t len = strlen(p);
    if (len > 0)
        p[len - 1] = '\0';
}

// Gives the index of the keyword in affKeywords, 3 for a bare attribute list, or -1 for an error.
// The text is only read, so the parser called next meets the mark and the keyword again.
int checkAttrReqType(char *text, int flags)
{
    if (text == NULL)
        return -1;
    char *p = text;
    if (isMark(*p)) {
        if (isspace((unsigned char)p[1])) {
            char mark[2] = {*p, '\0'};
            setJobaffReqSynErrMsg("Error in the \"%s\" string: Space is not allowed after \"%s\"", text, mark);
            return -1;
        }
        p++;
    }
    int kind = 3;
    for (int k = 0; k < (int)(sizeof affKeywords / sizeof affKeywords[0]); k++) {
        // Only the keyword's length is compared, so samehost7 counts as samehost; in strict mode
        // it then fails for want of the parenthesis.
        if (strncmp(p, affKeywords[k], strlen(affKeywords[k])) == 0) {
            kind = k;
            break;
        }
    }
    if (kind == 3)
        return kind;
    p += strlen(affKeywords[kind]);
    while (isspace((unsigned char)*p))
        p++;
    if ((flags & JOBAFF_STRICT) == 0)
        return kind;
    if (*p != '(') {
        if (kind == JOBAFF_ATTRIBUTE)
            setJobaffReqSynErrMsg("Error in the attributes string near \"%s\": Expecting \"%c\"", "attribute", '(');
        else
            setJobaffReqSynErrMsg("Error in the \"%s\" string near \"%s\": Expecting \"%c\"", affKeywords[kind],
                                  affKeywords[kind], '(');
        return -1;
    }
    size_t len = strlen(text);
    // The parenthesis must be the very last character, so trailing white space has to be stripped
    // before the call.
    if (len == 0 || text[len - 1] != ')') {
        setJobaffReqSynErrMsg("Error in the attributes string near \"%s\": Expecting \"%c\"", p, ')');
        return -1;
    }
    return kind;
}

static void freeWordTab(hTab *tab)
{
    // The entries hold preference numbers in their data pointers, not memory, so the table must
    // not free them.
    h_freeTab_(tab, HTAB_KEEP_DATA);
}

// Returns 0, -1 for a syntax error or -5 when memory runs out. sub is written only on success with
// JOBAFF_KEEP, and the caller then owns the record. The text may be cut in place.
int parseAttrs(char *text, void **sub, int kind, int flags)
{
    char *p = text;
    if (trimSpaces(&p) < 0) {
        setJobaffReqSynErrMsg("%s", emptyAttrsMsg);
        return -1;
    }
    if (kind == JOBAFF_ATTRIBUTE) {
        p = skipKeyword(p, strlen(affKeywords[JOBAFF_ATTRIBUTE]));
        cutLast(p);
        if (trimSpaces(&p) < 0) {
            setJobaffReqSynErrMsg("%s", emptyAttrsMsg);
            return -1;
        }
    }
    hTab tab;
    h_initTab_(&tab, JOBAFF_WORDS_TABLE_SIZE);
    char *word;
    while ((word = getNextWord_(&p)) != NULL) {
        int type = getPreferType(word[0]);
        char *name = word;
        if (type != JOBAFF_PREFER_NONE) {
            name++;
            if (*name == '\0') {
                setJobaffReqSynErrMsg("Error in the attributes string: The attribute name was empty after \"%c\"",
                                      word[0]);
                freeWordTab(&tab);
                return -1;
            }
        }
        if (!isValidAttr(name)) {
            setJobaffReqSynErrMsg("Error in the attributes string: The attribute is not valid \"%s\"", name);
            freeWordTab(&tab);
            return -1;
        }
        int isNew = 0;
        // Names are compared without their marks, so "a !a" is a duplicate in strict mode.
        // Otherwise the name keeps one entry and the later mark replaces the earlier.
        if ((flags & JOBAFF_STRICT) && h_getEnt_(&tab, name) != NULL) {
            setJobaffReqSynErrMsg("Error in attributes string: Duplicate attribute \"%s\"", name);
            freeWordTab(&tab);
            return -1;
        }
        hEnt *ent = h_addEnt_(&tab, name, &isNew);
        if (ent == NULL) {
            setJobaffReqSynErrMsg("%s", memoryMsg);
            freeWordTab(&tab);
            return -5;
        }
        ent->data = (void *)(intptr_t)type;
    }
    if ((flags & JOBAFF_KEEP) == 0) {
        freeWordTab(&tab);
        return 0;
    }
    int n = HTAB_NUM_ELEMENTS(&tab);
    struct attrReq *req = (struct attrReq *)calloc(1, sizeof *req);
    if (req != NULL && n > 0) {
        req->names = (char **)calloc((size_t)n, sizeof(char *));
        req->preferTypes = (int *)calloc((size_t)n, sizeof(int));
    }
    // With no names the two arrays stay NULL, and that is a valid record, not a failure.
    bool ok = req != NULL && (n == 0 || (req->names != NULL && req->preferTypes != NULL));
    hTabIter iter;
    for (hEnt *e = ok ? h_firstEnt_(&tab, &iter) : NULL; e != NULL; e = h_nextEnt_(&iter)) {
        // numAttrs grows only after the copy succeeded, so on failure freeupAttrReq releases
        // exactly the names that were filled.
        if ((req->names[req->numAttrs] = strdup(e->key)) == NULL) {
            ok = false;
            break;
        }
        req->preferTypes[req->numAttrs++] = (int)(intptr_t)e->data;
    }
    freeWordTab(&tab);
    if (!ok) {
        freeupAttrReq(req);
        setJobaffReqSynErrMsg("%s", memoryMsg);
        return -5;
    }
    *sub = req;
    return 0;
}

int parseSameHostOrCu(char *text, void **sub, int kind, int flags)
{
    const char *kw = affKeywords[kind == JOBAFF_SAMEHOST ? JOBAFF_SAMEHOST : JOBAFF_SAMECU];
    static const char notFound[] = "Error in the \"%s\" string: \"%s\" was not found";
    if (kind != JOBAFF_SAMEHOST && kind != JOBAFF_SAMECU) {
        setJobaffReqSynErrMsg(notFound, kw, kw);
        return -1;
    }
    char *p = text;
    if (trimSpaces(&p) < 0) {
        setJobaffReqSynErrMsg("Empty \"%s\" string", kw);
        return -1;
    }
    int type = getPreferType(*p);
    if (type != JOBAFF_PREFER_NONE)
        p++;
    if ((flags & JOBAFF_STRICT) && strncmp(p, kw, strlen(kw)) != 0) {
        setJobaffReqSynErrMsg(notFound, kw, kw);
        return -1;
    }
    // For "#samehost(1234[5])" the mark is already passed; the 8 letters and the opening
    // parenthesis go here, then the closing one, and 1234[5] is left.
    p = skipKeyword(p, strlen(kw));
    cutLast(p);
    if (trimSpaces(&p) < 0) {
        setJobaffReqSynErrMsg("Error in the \"%s\" string: The job ID was empty", kw);
        return -1;
    }
    int64_t jobId = isValidJobId(p) ? zuk_str2jobid(p) : -1;
    if (jobId < 0) {
        setJobaffReqSynErrMsg("Error in the \"%s\" string: The job ID was not valid \"%s\"", kw, p);
        return -1;
    }
    if ((flags & JOBAFF_KEEP) == 0)
        return 0;
    struct sameHReq *req = (struct sameHReq *)calloc(1, sizeof *req);
    if (req == NULL) {
        setJobaffReqSynErrMsg("%s", memoryMsg);
        return -5;
    }
    req->jobId = jobId;
    req->preferType = type;
    *sub = req;
    return 0;
}

// With JOBAFF_KEEP and a non-NULL out, a successful call hands over the record, which the caller
// frees with freeupJobAffReq. In other cases out is not touched.
int parseJobAff(const char *text, struct jobAffReq **out, int flags)
{
    // The parsers cut the text in place, so they get a copy and the caller's string stays whole.
    char *copy = putstr_(text);
    struct jobAffReq *req = (struct jobAffReq *)calloc(1, sizeof *req);
    if (copy == NULL || req == NULL) {
        free(copy);
        free(req);
        setJobaffReqSynErrMsg("%s", memoryMsg);
        return JOBAFF_NO_MEM;
    }
    stripSpaces(copy);
    int result;
    int kind = 0;
    if (*copy == '\0') {
        setJobaffReqSynErrMsg("Error in the jobaff requirement: The jobaff requirement string was empty");
        result = JOBAFF_SYNTAX_ERR;
    } else {
        // A -1 matches neither test below and becomes JOBAFF_UNKNOWN_KIND, with the message of the
        // check still in the buffer.
        kind = checkAttrReqType(copy, flags);
        if (kind == JOBAFF_ATTRIBUTE || kind == 3)
            result = parseAttrs(copy, &req->req, kind, flags);
        else if (kind == JOBAFF_SAMEHOST || kind == JOBAFF_SAMECU)
            result = parseSameHostOrCu(copy, &req->req, kind, flags);
        else
            result = JOBAFF_UNKNOWN_KIND;
    }
    free(copy);
    if (result == 0) {
        // The type decides how the record is freed, so it is set as soon as there may be one.
        // After a failure req->req is still NULL, which both release functions accept.
        req->type = kind == 3 ? JOBAFF_ATTRIBUTE : kind;
        if ((flags & JOBAFF_KEEP) && out != NULL) {
            *out = req;
            return 0;
        }
    }
    // Failures and plain checks meet here, so a successful check returns 0 with nothing left
    // allocated.
    freeupJobAffReq(req);
    return result;
}

void freeupAttrReq(struct attrReq *req)
{
    if (req == NULL)
        return;
    for (int i = 0; req->names != NULL && i < req->numAttrs; i++)
        free(req->names[i]);
    free(req->names);
    free(req->preferTypes);
    free(req);
}

void freeupSameHReq(struct sameHReq *req)
{
    free(req);
}

void freeupJobAffReq(struct jobAffReq *req)
{
    if (req == NULL)
        return;
    if (req->type == JOBAFF_ATTRIBUTE)
        freeupAttrReq((struct attrReq *)req->req);
    else
        freeupSameHReq((struct sameHReq *)req->req);
    free(req);
}

static bool dumpSelected(int type, int select)
{
    // The marks # and ~ count as preferred; ! goes with the unmarked entries under
    // JOBAFF_DUMP_PLAIN. Both bits together select every entry.
    if (type == JOBAFF_PREFER_HASH || type == JOBAFF_PREFER_TILDE)
        return (select & JOBAFF_DUMP_PREFERRED) != 0;
    return (select & JOBAFF_DUMP_PLAIN) != 0;
}

// NULL means no record, no memory or no entry selected; otherwise the text is the caller's to
// free.
static char *dumpAttrReq(const struct attrReq *req, int select)
{
    if (req == NULL)
        return NULL;
    size_t size = JOBAFF_DUMP_START;
    char *buf = (char *)malloc(size);
    if (buf == NULL)
        return NULL;
    size_t used = (size_t)snprintf(buf, size, "%s(", affKeywords[JOBAFF_ATTRIBUTE]);
    int shown = 0;
    for (int i = 0; i < req->numAttrs; i++) {
        if (!dumpSelected(req->preferTypes[i], select))
            continue;
        const char *mark = preferType2ch(req->preferTypes[i]);
        size_t need = (shown > 0 ? 1 : 0) + strlen(mark) + strlen(req->names[i]);
        // The 2 keeps room for the closing parenthesis and the terminator. With 510 bytes used and
        // 8 needed, 520 exceeds 513 and the buffer grows to 520 + 512 = 1032.
        if (used + need + 2 > size) {
            size_t grown = used + need + 2 + JOBAFF_DUMP_SLACK;
            // The old pointer is kept until realloc succeeds, because on failure the old block
            // still exists and has to be freed.
            char *bigger = (char *)realloc(buf, grown);
            if (bigger == NULL) {
                free(buf);
                return NULL;
            }
            buf = bigger;
            size = grown;
        }
        used += (size_t)snprintf(buf + used, size - used, "%s%s%s", shown > 0 ? " " : "", mark, req->names[i]);
        shown++;
    }
    if (shown == 0) {
        free(buf);
        return NULL;
    }
    snprintf(buf + used, size - used, ")");
    return buf;
}

// kind indexes affKeywords directly, so it must be a valid index; dumpJobAffReq passes only the
// two job kinds.
static char *dumpSameHReq(const struct sameHReq *req, int kind, int select)
{
    if (req == NULL || !dumpSelected(req->preferType, select))
        return NULL;
    char *buf = (char *)malloc(JOBAFF_SAMEH_DUMP_LEN);
    if (buf == NULL)
        return NULL;
    snprintf(buf, JOBAFF_SAMEH_DUMP_LEN, "%s%s(%s)", preferType2ch(req->preferType), affKeywords[kind],
             zuk_jobid2str(req->jobId));
    return buf;
}

char *dumpJobAffReq(const struct jobAffReq *req, int select)
{
    if (req == NULL)
        return NULL;
    switch (req->type) {
    case JOBAFF_ATTRIBUTE:
        return dumpAttrReq((const struct attrReq *)req->req, select);
    case JOBAFF_SAMEHOST:
    case JOBAFF_SAMECU:
        return dumpSameHReq((const struct sameHReq *)req->req, req->type, select);
    default:
        zo_syslog(LOG_WARNING, "%s: Unsupported jobaff type <%d>.", "dumpJobAffReq()", req->type);
        return NULL;
    }
}
