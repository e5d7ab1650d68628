// Data requirements of a submission: -data words (tags, paths, host:path,
// files listing the data, %I per array index) checked and turned into the
// stage-in records of the request; and the stage requirement text. Entries
// on a resolvable host are inspected at submission when asked to.
#include "zuk.h"

#include <arpa/inet.h>
#include <assert.h>
#include <ctype.h>
#include <errno.h>
#include <fcntl.h>
#include <regex.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>

#include <string>
#include <vector>

#include "lib.confmisc.h"
#include "lib.host.h"
#include "lib.initenv.h"
#include "zuk.das.h"
#include "zuk.master.h"
#include "zuk.util.h"

// parseDataReq cuts a longer -data word to this length before it is looked at; lines read from a
// listing file do not pass through that cut.
#define DATA_WORD_MAX 4095
// checkFileName refuses a path longer than this, and a path made from an array index must stay at
// least one character shorter.
#define DATA_PATH_MAX 8192
#define DATA_ERR_TEXT 5120
// Capacity of the offsets array in parseDataSpecPath. getIndexFrPath may report more marks than
// this, so its result has to be clamped before the array is read.
#define DATA_INDEX_MARKS 5120
// 8796093022207 is 2^43 - 1. Multiplied by 1048576 it gives 2^63 - 1048576, so an accepted size in
// bytes still fits a signed 64-bit integer.
#define DATA_MAX_SIZE_MB 8796093022207.0
#define HOST_BUF 1025
// Refused storage numbers come back as this value. stageNumber accepts nothing above 2147483645,
// so it cannot be confused with a good one.
#define STAGE_NUM_INVALID 2147483647LL

#define SUBEXT_JOB_NAME 11
// Value of the options field in a record that carries a tag name instead of a file; its host and
// hash are then empty and its size is -1.
#define STIN_TAG 2
// Set on a file record once its hash and size have their final form, just before its entry joins
// the list.
#define STIN_DONE 1

// Nonzero when entries are to be inspected at submission. parseDataReq sets it before it parses a
// word, and parseDataSpecPath reads it, so it is shared by the whole process and not held per
// request.
int datachkFlag;
// Nonzero in checksum mode: the hash and size columns of an entry then count, and stored hashes
// depend on the text alone, without the current time.
int disableMirtEnh;

// Compared with the whole first non-blank line of a listing, so trailing text on that line makes
// it an ordinary data file.
static const char dataSpecMarker[] = "#@dataspec";

// Truncates to the buffer size and turns a NULL text into an empty one. With no buffer it does
// nothing, so callers may pass NULL for errText.
static void setErrText(char *errText, int size, const char *text)
{
    if (errText != NULL && size > 0)
        snprintf(errText, (size_t)size, "%s", text != NULL ? text : "");
}

// ---- Records and entries ----------------------------------------------------

struct stinfileNode {
    // The two links must stay first and in this order, because nodes are cast to listEntry and
    // back when they are linked and walked.
    struct stinfileNode *forw;
    struct stinfileNode *back;
    // Owned by the node: freeStinfileNode releases the record together with it.
    struct stinFile *record;
};

// Overwrites the whole structure without freeing anything, so it may only be used on a fresh one.
// The zeroed pointers are what let freeDataSpecInfo run on a half-built entry.
int initDataSpecInfo(struct dataSpecInfo *info)
{
    memset(info, 0, sizeof *info);
    info->stinfileList = listCreate("stinfile");
    return info->stinfileList != NULL ? 0 : -1;
}

// Takes ownership of the record only when it returns 0. After -1 the record still belongs to the
// caller, which is why callers free it on that path.
int insertStinfile(struct dataSpecInfo *info, struct stinFile *record)
{
    assert(info != NULL && record != NULL);
    struct stinfileNode *node = (struct stinfileNode *)calloc(1, sizeof *node);
    if (node == NULL)
        return -1;
    node->record = record;
    listInsertEntryAtBack(info->stinfileList, (listEntry *)node);
    return 0;
}

// Accepts NULL and records with some texts missing, so newStinfile_ can use it to undo a partial
// allocation.
void freeStinfile(struct stinFile *record)
{
    if (record == NULL)
        return;
    free(record->host);
    free(record->name);
    free(record->hash);
    free(record);
}

void freeStinfileNode(listEntry *entry)
{
    struct stinfileNode *node = (struct stinfileNode *)entry;
    if (node == NULL)
        return;
    freeStinfile(node->record);
    free(node);
}

// Has the listEntry signature so that listDestroy can call it for an entry. It releases the texts,
// then the record list with its nodes, then the entry itself.
void freeDataSpecInfo(listEntry *entry)
{
    struct dataSpecInfo *info = (struct dataSpecInfo *)entry;
    if (info == NULL)
        return;
    free(info->specText);
    free(info->path);
    free(info->host);
    free(info->userHash);
    if (info->stinfileList != NULL)
        listDestroy(info->stinfileList, freeStinfileNode);
    free(info);
}

static struct dataSpecInfo *newDataSpecInfo(const char *spec, const char *path, const char *host)
{
    struct dataSpecInfo *info = (struct dataSpecInfo *)calloc(1, sizeof *info);
    if (info == NULL || initDataSpecInfo(info) != 0) {
        // A plain free is enough here: either nothing was allocated or only the list failed, and
        // the text pointers are still NULL.
        free(info);
        return NULL;
    }
    info->specText = strdup(spec != NULL ? spec : "");
    info->path = strdup(path != NULL ? path : "");
    info->host = strdup(host != NULL ? host : "");
    // The copies are tested together after all three attempts; free accepts the NULL ones, so one
    // cleanup covers whichever failed.
    if (info->specText == NULL || info->path == NULL || info->host == NULL) {
        freeDataSpecInfo((listEntry *)info);
        return NULL;
    }
    return info;
}

// A new record; texts are copied, a NULL text becoming an empty one.
struct stinFile *newStinfile_(int options, const char *host, const char *name, const char *hash, int64_t size,
                              time_t modifyTime)
{
    struct stinFile *r = (struct stinFile *)calloc(1, sizeof *r);
    if (r == NULL)
        return NULL;
    r->options = options;
    r->host = strdup(host != NULL ? host : "");
    r->name = strdup(name != NULL ? name : "");
    r->hash = strdup(hash != NULL ? hash : "");
    // An unknown size of -1 is stored as the largest unsigned value. Readers get -1 back by
    // casting to int64_t, as the log line in parseDataReq does.
    r->size = (uint64_t)size;
    r->modifyTime = modifyTime;
    if (r->host == NULL || r->name == NULL || r->hash == NULL) {
        freeStinfile(r);
        return NULL;
    }
    return r;
}

// The list is circular and its header serves as the end mark. The step reads node->forw after the
// body has run, so the body must not free or unlink the current node.
#define FOR_STINFILES(info, node)                                                                            \
    for (struct stinfileNode *node = (struct stinfileNode *)(info)->stinfileList->forw;                      \
         node != (struct stinfileNode *)(info)->stinfileList; node = node->forw)
// Same walk over the entries themselves; here too the current entry must survive the loop body.
#define FOR_DATASPECS(list, info)                                                                            \
    for (struct dataSpecInfo *info = (struct dataSpecInfo *)(list)->forw; info != (struct dataSpecInfo *)(list); \
         info = info->forw)

// ---- Checks -----------------------------------------------------------------

void CutDirSlash(const char *from, char *to)
{
    // The buffer must hold strlen(from) + 1 characters. The test looks at the last character
    // written, not the last one read, so a run of any length shrinks to one slash: "/a//b///c"
    // becomes "/a/b/c".
    char *out = to;
    for (const char *p = from; *p != '\0'; p++) {
        if (*p == '/' && out > to && out[-1] == '/')
            continue;
        *out++ = *p;
    }
    *out = '\0';
}

// The negative result picks the error: -1 empty or too long, -2 not absolute or with a dot
// component, -3 misplaced "*", -4 bad character, -5 "%" without "I". parseDataSpecPath uses it
// negated as an index into nameErrors, so codes and table must change together.
int checkFileName(const char *path)
{
    if (path == NULL || path[0] == '\0')
        return -1;
    if (path[0] != '/' || strstr(path, "/./") != NULL || strstr(path, "/../") != NULL)
        return -2;
    // Trailing blanks are left out of the dot test, so "/a/.. " is reported as a dot component
    // (-2) and not as a bad character (-4).
    size_t len = strlen(path);
    while (len > 0 && path[len - 1] == ' ')
        len--;
    std::string trimmed(path, len);
    auto endsWith = [&](const char *tail) {
        size_t n = strlen(tail);
        return trimmed.size() >= n && trimmed.compare(trimmed.size() - n, n, tail) == 0;
    };
    if (endsWith("/.") || endsWith("/.."))
        return -2;
    if (strlen(path) > DATA_PATH_MAX)
        return -1;
    // Starts at 1 because path[0] is known to be "/"; this also makes path[i - 1] valid below.
    for (size_t i = 1; path[i] != '\0'; i++) {
        unsigned char c = (unsigned char)path[i];
        if (!isalnum(c) && strchr("._-/*%:", c) == NULL)
            return -4;
        if (c == '*' && (path[i + 1] != '\0' || path[i - 1] != '/'))
            return -3;
        if (c == '%' && path[i + 1] != 'I')
            return -5;
    }
    return 0;
}

// Tells a missing name (-6) from a malformed one (-7), since callers report the two differently.
// It checks the form only; whether the name resolves is knownHost's question.
int checkHostName(const char *host)
{
    if (host == NULL)
        return -7;
    if (host[0] == '\0')
        return -6;
    // A leading "-" would reach the remote shell command as an option.
    if (host[0] == '-' || strchr(host, ' ') != NULL || strchr(host, '/') != NULL)
        return -7;
    return 0;
}

// Returns 0 for a usable tag and a positive code otherwise: 1 NULL, 2 empty, 3 "." or "..", 4 bad
// form. The one caller here only tests for nonzero.
int checkTagNameStr(const char *tag)
{
    if (tag == NULL)
        return 1;
    if (tag[0] == '\0')
        return 2;
    if (tag[0] == '-')
        return 4;
    if (strcmp(tag, ".") == 0 || strcmp(tag, "..") == 0)
        return 3;
    size_t len = strlen(tag);
    int ats = 0;
    for (size_t i = 0; i < len; i++) {
        unsigned char c = (unsigned char)tag[i];
        if (c == '@') {
            // One "@" is allowed, with text on both sides: "set@grp" passes, while "@set", "set@"
            // and "a@b@c" give 4.
            if (i == 0 || i == len - 1 || ++ats > 1)
                return 4;
            continue;
        }
        if (!isalnum(c) && c != '_' && c != '-' && c != '.')
            return 4;
    }
    return 0;
}

// Narrower than checkFileName: "*" and "%" are refused as well. It is applied to names that the
// stat tool printed, where neither wildcards nor index marks have a meaning.
int containsIllegalDASPathChar(const char *path)
{
    for (const char *p = path; p != NULL && *p != '\0'; p++)
        if (!isalnum((unsigned char)*p) && strchr("-./:_", *p) == NULL)
            return 1;
    return 0;
}

// Only asks whether the lookup gives an answer; the name it returns is dropped with the buffer.
static bool knownHost(const char *name)
{
    char buf[HOST_BUF];
    return name != NULL && name[0] != '\0' && ns_getHostNameByNameNoCache_(name, buf, sizeof buf) != NULL;
}

// Returns 2 when a host was split off, 1 when the whole entry is a path (*host stays NULL) and -1
// on failure with both results NULL. The caller frees both strings. "h1:/x//y" gives host "h1" and
// path "/x/y" if h1 resolves.
int splitDataSrcPath(const char *entry, char **host, char **path)
{
    *host = *path = NULL;
    if (entry == NULL)
        return -1;
    const char *colon = strchr(entry, ':');
    int rc = 1;
    std::string p = entry;
    if (colon != NULL) {
        std::string before(entry, (size_t)(colon - entry));
        // Text before a colon counts as a host only if it resolves, because paths may contain
        // colons too. With an unknown name the entry stays whole. An empty name still counts as a
        // host, so ":/x" is later reported as having none.
        if (before.empty() || knownHost(before.c_str())) {
            if ((*host = strdup(before.c_str())) == NULL)
                return -1;
            p = colon + 1;
            rc = 2;
        }
    }
    std::vector<char> cut(p.size() + 1);
    CutDirSlash(p.c_str(), cut.data());
    if ((*path = strdup(cut.data())) == NULL) {
        free(*host);
        *host = NULL;
        return -1;
    }
    return rc;
}

// Returns the full number of marks even when fewer offsets were stored, so the result can exceed
// capacity. "/a%I/b%I" gives 2 with offsets 2 and 6.
int getIndexFrPath(const char *path, int *offsets, int capacity)
{
    if (path == NULL || offsets == NULL)
        return -1;
    int n = 0;
    for (const char *p = strstr(path, "%I"); p != NULL; p = strstr(p + 2, "%I")) {
        if (n < capacity)
            offsets[n] = (int)(p - path);
        n++;
    }
    return n;
}

// Frees the first count strings and the array. A partly filled array is passed with the number of
// strings made so far.
static void freePaths(char **paths, int count)
{
    for (int i = 0; paths != NULL && i < count; i++)
        free(paths[i]);
    free(paths);
}

// Makes one path per array index of the job name. The offsets must be ascending, as getIndexFrPath
// delivers them. On success the caller frees the array and its strings; on failure *paths is NULL,
// *count is 0 and *err is set.
int replaceArrayindex(const char *jobName, const char *path, const int *offsets, int numMarks, char ***paths,
                      int *count, int *err)
{
    *paths = NULL;
    *count = 0;
    // A path without marks is the same for every array element, so it yields one copy however
    // large the array is, and the job name is not parsed.
    if (numMarks <= 0) {
        if ((*paths = (char **)calloc(1, sizeof(char *))) == NULL || ((*paths)[0] = strdup(path)) == NULL) {
            free(*paths);
            *paths = NULL;
            *err = ZUKE_BAD_IDX;
            return -1;
        }
        *count = 1;
        return 0;
    }
    int error = 0, maxLimit = 0;
    struct idxList *list = my_parseJobArrayIndex(jobName, &error, &maxLimit, INT_MAX);
    if (error != 0) {
        *err = error;
        return -1;
    }
    // Used when the job name has no index list: one pass with index 0, so "/in/%I" becomes
    // "/in/0".
    struct idxList single = {0, 0, 1, NULL};
    const struct idxList *ranges = list != NULL ? list : &single;
    std::vector<std::string> out;
    bool failed = false;
    for (const struct idxList *r = ranges; r != NULL && !failed; r = r->next) {
        // The 64-bit counter lets the step past an end near INT_MAX happen without overflow. A
        // step of 0 or less is taken as 1, otherwise the loop would not advance.
        for (int64_t idx = r->start; idx <= r->end && !failed; idx += r->step > 0 ? r->step : 1) {
            // Skips an index that an earlier range already covers, counting steps back from that
            // range's end. With 1-5:2 before 3-4, index 3 is skipped since (5 - 3) % 2 is 0, and 4
            // is kept since (5 - 4) % 2 is 1.
            bool earlier = false;
            for (const struct idxList *e = ranges; e != r && !earlier; e = e->next)
                earlier = e->start <= idx && idx <= e->end && (e->end - idx) % (e->step > 0 ? e->step : 1) == 0;
            if (earlier)
                continue;
            std::string p;
            size_t from = 0;
            std::string number = std::to_string(idx);
            // Copies the text up to a mark, then the number, and resumes two characters later,
            // behind "%I". For "/in/%I.dat" with index 7 the mark is at 4: "/in/" + "7" + ".dat"
            // from offset 6.
            for (int m = 0; m < numMarks; m++) {
                p.append(path + from, (size_t)offsets[m] - from);
                p += number;
                from = (size_t)offsets[m] + 2;
            }
            p += path + from;
            // One path that grows too long fails the whole expansion instead of being left out, so
            // no array element silently lacks its data.
            if (p.size() > DATA_PATH_MAX - 1)
                failed = true;
            else
                out.push_back(p);
        }
    }
    freeIdxList(list);
    if (failed) {
        *err = ZUKE_BAD_IDX;
        return -1;
    }
    // Asks for at least one element, since calloc may return NULL for a zero size and that would
    // look like lack of memory.
    if ((*paths = (char **)calloc(out.size() > 0 ? out.size() : 1, sizeof(char *))) == NULL) {
        *err = ZUKE_BAD_IDX;
        return -1;
    }
    for (size_t i = 0; i < out.size(); i++) {
        if (((*paths)[i] = strdup(out[i].c_str())) == NULL) {
            freePaths(*paths, (int)i);
            *paths = NULL;
            *err = ZUKE_BAD_IDX;
            return -1;
        }
    }
    *count = (int)out.size();
    return 0;
}

// ---- Signatures -------------------------------------------------------------

void MD5Sigature(struct stinFile *record)
{
    // Replaces the hash text by the 32 hex digits of its own MD5. If the copy cannot be made, the
    // former text stays in place, so record->hash is never left NULL.
    assert(record != NULL && record->hash != NULL);
    MD5_CTX ctx;
    unsigned char digest[16];
    MD5Init(&ctx);
    MD5Update(&ctx, (const unsigned char *)record->hash, strlen(record->hash));
    MD5Final(digest, &ctx);
    char hex[33];
    digestH2S(digest, (int)sizeof digest, hex);
    char *copy = strdup(hex);
    if (copy == NULL)
        return;
    free(record->hash);
    record->hash = copy;
}

// Appends the current time in seconds before hashing, so the same file gets another hash when
// submitted in a different second. Used outside checksum mode only.
void MD5Sigature_wrapper(struct stinFile *record)
{
    assert(record != NULL && record->hash != NULL);
    std::string text = std::string(record->hash) + std::to_string((long long)time(NULL));
    char *copy = strdup(text.c_str());
    if (copy == NULL)
        return;
    free(record->hash);
    record->hash = copy;
    MD5Sigature(record);
}

// ---- One entry --------------------------------------------------------------

static bool addressOrLocalhost(const char *host)
{
    // 16 bytes hold an IPv6 address, the larger of the two forms inet_pton may write here.
    unsigned char buf[16];
    return strcmp(host, "localhost") == 0 || inet_pton(AF_INET, host, buf) == 1 || inet_pton(AF_INET6, host, buf) == 1;
}

// The size column of checksum mode: digits with at most one ".".
static bool parseSizeMb(const char *text, double *mb)
{
    int dots = 0, digits = 0;
    for (const char *p = text; *p != '\0'; p++) {
        if (*p == '.')
            dots++;
        else if (isdigit((unsigned char)*p))
            digits++;
        else
            return false;
    }
    // Requires a digit, so "." is refused while "5." and ".5" pass. Signs and exponents were
    // already refused as non-digits, which keeps strtod to plain decimals.
    if (dots > 1 || digits == 0)
        return false;
    *mb = strtod(text, NULL);
    return *mb >= 0 && *mb <= DATA_MAX_SIZE_MB;
}

// Checks one entry line, expands its index marks and appends one dataSpecInfo per resulting path.
// It stops at the first bad path; entries appended before that stay in the list, and the caller
// disposes of them by destroying the list. errText stays empty when the failure has no text to
// show.
int parseDataSpecPath(const char *jobName, const char *text, listHeader *list, int *err, char *errText, int size)
{
    if (jobName == NULL || text == NULL || list == NULL || err == NULL)
        return -1;
    setErrText(errText, size, "");
    // Columns: the entry, then (checksum mode) a hash and a size in MB.
    std::vector<std::string> cols;
    {
        std::string copy = text;
        char *save = NULL;
        for (char *w = strtok_r(&copy[0], " \t", &save); w != NULL; w = strtok_r(NULL, " \t", &save)) {
            // A word starting with "#" ends the entry. A "#" inside a word does not: "/a#b" stays
            // whole and is refused later as a bad character.
            if (w[0] == '#')
                break;
            cols.push_back(w);
        }
    }
    auto fail = [&](int code, const char *why) {
        *err = code;
        if (why != NULL)
            setErrText(errText, size, why);
        return -1;
    };
    if (cols.empty() || cols.size() > 3)
        return fail(DAS_BAD_ENTRY, text);
    double sizeMb = -1;
    // The size is looked at only in checksum mode; otherwise a third column is accepted unread.
    // sizeMb keeps -1 unless the parse succeeds.
    if (disableMirtEnh && cols.size() == 3 && !parseSizeMb(cols[2].c_str(), &sizeMb))
        return fail(DAS_BAD_SIZE, text);

    char *hostPart = NULL, *pathPart = NULL;
    int split = splitDataSrcPath(cols[0].c_str(), &hostPart, &pathPart);
    if (split < 0)
        return fail(DAS_BAD_ENTRY, text);
    std::string host = hostPart != NULL ? hostPart : "", path = pathPart;
    free(hostPart);
    free(pathPart);
    bool resolvable = true;
    // Without a host prefix the data is taken to be on the submission host, and its own name goes
    // into the records.
    if (split == 1) {
        const char *me = zo_getmyhostname();
        if (me == NULL)
            return fail(ZUKE_SYS_CALL, NULL);
        host = me;
    } else {
        int h = checkHostName(host.c_str());
        if (h == -6)
            return fail(DAS_NO_HOST, cols[0].c_str());
        if (h == -7)
            return fail(DAS_BAD_HOST, cols[0].c_str());
        // A staging host has to be given by name: an IPv4 or IPv6 address or "localhost" is
        // refused even though it would resolve.
        if (addressOrLocalhost(host.c_str()))
            return fail(DAS_ADDRESS_HOST, text);
        resolvable = knownHost(host.c_str());
    }

    std::vector<int> marks(DATA_INDEX_MARKS);
    int numMarks = getIndexFrPath(path.c_str(), marks.data(), DATA_INDEX_MARKS);
    // Only this many offsets were stored; using the larger count would read past the array.
    if (numMarks > DATA_INDEX_MARKS)
        numMarks = DATA_INDEX_MARKS;
    // A given hash or size describes one file, so it cannot be combined with a mark that may
    // expand to several.
    if (numMarks > 0 && cols.size() > 1)
        return fail(DAS_SIGNATURE_INDEX, text);
    size_t numCols = disableMirtEnh ? cols.size() : 1;
    char **paths = NULL;
    int numPaths = 0;
    // replaceArrayindex has set *err itself, so this path returns directly instead of going
    // through fail.
    if (replaceArrayindex(jobName, path.c_str(), marks.data(), numMarks, &paths, &numPaths, err) != 0)
        return -1;
    if (numPaths == 0) {
        freePaths(paths, numPaths);
        return fail(DAS_BAD_ENTRY, text);
    }

    // Indexed by the negated result of checkFileName: -3, a misplaced star, selects
    // DAS_BAD_WILDCARD. Slot 0 is never read because only negative results get here.
    static const int nameErrors[] = {0, DAS_BAD_ENTRY, DAS_NOT_ABSOLUTE, DAS_BAD_WILDCARD, DAS_BAD_CHAR,
                                     DAS_BAD_INDEX_CHAR};
    // A host that does not resolve is not contacted even when inspection was asked for; its paths
    // are recorded by name only.
    bool inspect = resolvable && (datachkFlag || disableMirtEnh);
    int rc = 0;
    // Names are checked after expansion, so the length limit and the character rules apply to the
    // path an array element will really use.
    for (int i = 0; i < numPaths && rc == 0; i++) {
        int c = checkFileName(paths[i]);
        if (c < 0) {
            rc = fail(nameErrors[-c], text);
            break;
        }
        struct dataSpecInfo *info = newDataSpecInfo(text, paths[i], host.c_str());
        if (info == NULL) {
            rc = fail(ZUKE_NO_MEM, NULL);
            break;
        }
        if (!inspect) {
            // Without inspection nothing is known about the contents, so the identity is
            // "host:path" with size -1 and time 0.
            std::string hash = host + ":" + paths[i];
            struct stinFile *r = newStinfile_(0, host.c_str(), paths[i], hash.c_str(), -1, 0);
            info->hostKnown = resolvable ? 1 : 0;
            if (r == NULL || insertStinfile(info, r) != 0) {
                // insertStinfile did not take the record, so it is freed on its own;
                // freeDataSpecInfo would not reach it.
                freeStinfile(r);
                freeDataSpecInfo((listEntry *)info);
                rc = fail(ZUKE_NO_MEM, NULL);
                break;
            }
        } else {
            info->hostKnown = 1;
            if (cols.size() > 1 && (info->userHash = strdup(cols[1].c_str())) == NULL) {
                freeDataSpecInfo((listEntry *)info);
                rc = fail(ZUKE_NO_MEM, NULL);
                break;
            }
            // On success this has filled pathType and accessMethod and added the records. On
            // failure it has left its text in errText, so fail is not used, which would overwrite
            // it.
            if (getFileInfo(info, err, errText, size) != 0) {
                freeDataSpecInfo((listEntry *)info);
                rc = -1;
                break;
            }
        }
        FOR_STINFILES(info, node) {
            struct stinFile *r = node->record;
            // The configured signature command runs for single files without a hash column. With
            // either flag set, hostKnown is 1 only after getFileInfo has run, so pathType and
            // accessMethod are valid here. Folders are excluded because their signature comes from
            // the walk.
            if ((datachkFlag || disableMirtEnh) && numCols == 1 && info->hostKnown == 1 &&
                info->pathType == DAS_PATH_FILE && makeSignature(r, info->accessMethod) != 0) {
                rc = fail(DAS_NO_SIGNATURE, text);
                break;
            }
            if (disableMirtEnh) {
                // A hash from the user replaces the one found. It is hashed again just below, so
                // the stored value is not the text the user typed.
                if (numCols > 1) {
                    char *h = strdup(cols[1].c_str());
                    if (h != NULL) {
                        free(r->hash);
                        r->hash = h;
                    }
                }
                // A folder without a given hash already carries the MD5 of its walk and keeps it;
                // other records get their text hashed now.
                if (!(info->pathType != DAS_PATH_FILE && numCols < 2))
                    MD5Sigature(r);
                // A given size overrides the one measured; a fraction of a byte is cut. 1.5 MB
                // becomes 1572864 bytes.
                if (numCols > 2)
                    r->size = (uint64_t)(int64_t)(sizeMb * 1048576.0);
            } else {
                MD5Sigature_wrapper(r);
            }
            r->options = STIN_DONE;
        }
        if (rc != 0) {
            freeDataSpecInfo((listEntry *)info);
            break;
        }
        // An entry joins the list only when complete. From here on the list owns it, so later
        // failures must not free it.
        listInsertEntryAtBack(list, (listEntry *)info);
    }
    freePaths(paths, numPaths);
    return rc;
}

// Decides whether a local path is a listing of data entries by its first non-blank line. Paths
// with index marks, a trailing slash or a star are data by their form and are not opened. An
// unreadable file counts as data, so its error is reported by the later checks.
int isDataSpecFile(const char *path)
{
    if (path == NULL || path[0] == '\0' || strstr(path, "%I") != NULL)
        return 0;
    size_t len = strlen(path);
    if (path[len - 1] == '/' || path[len - 1] == '*')
        return 0;
    struct stat st;
    // Needed before fopen, because on Linux opening a directory for reading succeeds and only the
    // reads fail.
    if (stat(path, &st) == 0 && S_ISDIR(st.st_mode))
        return 0;
    FILE *fp = fopen(path, "r");
    if (fp == NULL)
        return 0;
    int lineNum = 0;
    char *line;
    int is = 0;
    while ((line = getNextLineC_(fp, &lineNum, 0)) != NULL) {
        while (*line == ' ' || *line == '\t')
            line++;
        if (*line == '\0')
            continue;
        is = strcmp(line, dataSpecMarker) == 0;
        break;
    }
    fclose(fp);
    return is;
}

// Takes one -data word, which is either an entry or the name of a listing whose lines are entries.
// Details go to stderr here, with a line number for listings, and the error code goes to *err for
// the caller.
int parseDataSpecFile(const char *jobName, const char *entry, listHeader *list, int *err)
{
    if (jobName == NULL || entry == NULL || list == NULL || err == NULL) {
        if (err != NULL)
            *err = ZUKE_BATCHLIB;
        return -1;
    }
    char errText[DATA_ERR_TEXT] = "";
    bool specFile = false;
    int lineNum = 0;
    int rc = 0;
    char *host = NULL, *path = NULL;
    int split = splitDataSrcPath(entry, &host, &path);
    if (split < 0) {
        *err = DAS_BAD_ENTRY;
        rc = -1;
    } else {
        // Only an empty, overlong or non-absolute path stops here. Bad characters, stars and
        // percent signs are left to parseDataSpecPath, which judges the expanded paths.
        int c = checkFileName(path);
        if (c == -1 || c == -2) {
            *err = c == -1 ? DAS_BAD_ENTRY : DAS_NOT_ABSOLUTE;
            setErrText(errText, sizeof errText, entry);
            rc = -1;
        } else if (split == 2 && checkHostName(host) != 0) {
            *err = checkHostName(host) == -6 ? DAS_NO_HOST : DAS_BAD_HOST;
            setErrText(errText, sizeof errText, entry);
            rc = -1;
        } else if (split == 2 || !isDataSpecFile(entry)) {
            // A host prefix makes the word data by itself: listings are read only from paths on
            // the submission host.
            rc = parseDataSpecPath(jobName, entry, list, err, errText, sizeof errText);
        } else {
            specFile = true;
            FILE *fp = fopen(entry, "r");
            if (fp == NULL) {
                *err = DAS_OPEN_SPEC;
                rc = -1;
            } else {
                char *line;
                // lineNum is updated by the reader, so after a failure it still points at the line
                // the message should name.
                while (rc == 0 && (line = getNextLineC_(fp, &lineNum, 0)) != NULL) {
                    errText[0] = '\0';
                    while (*line == ' ' || *line == '\t')
                        line++;
                    if (*line == '#' || *line == '\0')
                        continue;
                    // Lines go straight to the entry parser, so a listing named inside another
                    // listing is treated as a data file and not opened.
                    rc = parseDataSpecPath(jobName, line, list, err, errText, sizeof errText);
                }
                fclose(fp);
            }
        }
    }
    if (rc != 0) {
        // Without an error text a listing still gets its line number printed, while for a plain
        // entry only the code in *err tells what happened.
        if (errText[0] == '\0') {
            if (specFile)
                fprintf(stderr, "Error in <%s> at line number <%d>.\n", entry, lineNum);
        } else if (specFile) {
            fprintf(stderr, "Error in <%s> at line number <%d>: <%s>.\n", entry, lineNum, errText);
        } else {
            fprintf(stderr, "Error in <%s>.\n", errText);
        }
    }
    free(host);
    free(path);
    return rc != 0 ? -1 : 0;
}

// ---- The whole requirement --------------------------------------------------

void fillStinfile(struct submitReq *req, listHeader *list)
{
    // Counts first so that one array can hold the records of every entry. The texts are copied,
    // because the list and its records are destroyed right after.
    int n = 0;
    FOR_DATASPECS(list, info)
        n += info->stinfileList != NULL ? info->stinfileList->numEnts : 0;
    req->nStinFile = 0;
    req->stinFile = NULL;
    if (n == 0)
        return;
    struct stinFile *out = (struct stinFile *)calloc((size_t)n, sizeof *out);
    if (out == NULL)
        return;
    int i = 0;
    FOR_DATASPECS(list, info) {
        FOR_STINFILES(info, node) {
            struct stinFile *r = node->record;
            out[i].options = r->options;
            out[i].size = r->size;
            out[i].modifyTime = r->modifyTime;
            out[i].host = strdup(r->host != NULL ? r->host : "");
            out[i].name = strdup(r->name != NULL ? r->name : "");
            out[i].hash = strdup(r->hash != NULL ? r->hash : "");
            i++;
        }
    }
    req->nStinFile = n;
    req->stinFile = out;
}

// Turns the -data words into the request's records and returns 0 or an error code. The entries
// live in a temporary list that is destroyed on every path; the request receives its own copies.
int parseDataReq(struct submit *sub, struct submitReq *req)
{
    static const char fn[] = "parseDataReq";
    listHeader *list = listCreate("dataspec");
    if (list == NULL)
        return ZUKE_NO_MEM;
    if (sub == NULL || req == NULL || sub->dataReq == NULL || sub->dataReq[0] == '\0') {
        listDestroy(list, freeDataSpecInfo);
        return ZUKE_BATCHLIB;
    }
    // Both flags must be set before the word loop, since the parsing below it reads them as
    // globals.
    disableMirtEnh = zukParamIs_(ZP_ZOR_DATA_MIRT_CHKSUM, "y") ? 1 : 0;
    const char *check = get_pairFromSubmit_ext(sub->submitExt, SUBMIT_EXT_DATACHK);
    // A value given with the submission wins over the configured one, in both directions: any text
    // other than "Y" switches the check off even if the configuration says "y".
    datachkFlag = (check != NULL ? strcmp(check, "Y") == 0 : zukParamIs_(ZP_ZOR_DATA_DO_CHECK, "y")) ? 1 : 0;
    const char *longName = get_pairFromSubmit_ext(sub->submitExt, SUBEXT_JOB_NAME);
    // The name is needed for its index list, from which "%I" is expanded. An empty name is used
    // when neither source has one.
    const char *jobName = longName != NULL ? longName : req->jobName != NULL ? req->jobName : "";

    std::vector<std::string> words;
    {
        std::string copy = sub->dataReq;
        char *save = NULL;
        for (char *w = strtok_r(&copy[0], " \t\n", &save); w != NULL; w = strtok_r(NULL, " \t\n", &save))
            words.push_back(std::string(w).substr(0, DATA_WORD_MAX));
    }
    int rc = 0;
    bool tags = false, files = false;
    struct dataSpecInfo *tagInfo = NULL;
    for (size_t i = 0; i < words.size() && rc == 0; i++) {
        const std::string &w = words[i];
        if (w.compare(0, 4, "tag:") == 0) {
            // Needs testing only at the first tag, because a user group makes that one fail
            // already.
            if (!tags && (sub->options4 & SUB4_DATA_USER_GROUP) != 0) {
                rc = DAS_TAG_AND_GROUP;
                break;
            }
            tags = true;
            std::string tag = w.substr(4);
            // Allows a blank after the colon: for "tag: set1" the next word is taken as the name,
            // and i moves on so it is not parsed again as a path.
            if (tag.empty()) {
                if (i + 1 >= words.size()) {
                    rc = DAS_BAD_ENTRY;
                    break;
                }
                tag = words[++i];
            }
            if (checkTagNameStr(tag.c_str()) != 0) {
                rc = DAS_BAD_ENTRY;
                break;
            }
            // Tags share one entry with a record each. Its path and host are empty, and its
            // specText is the word of the first tag.
            if (tagInfo == NULL) {
                if ((tagInfo = newDataSpecInfo(w.c_str(), "", "")) == NULL) {
                    rc = ZUKE_NO_MEM;
                    break;
                }
                listInsertEntryAtBack(list, (listEntry *)tagInfo);
            }
            struct stinFile *r = newStinfile_(STIN_TAG, "", tag.c_str(), "", -1, 0);
            // The new entry is already in the list and is freed with it; only the record that was
            // not linked needs freeing here.
            if (r == NULL || insertStinfile(tagInfo, r) != 0) {
                freeStinfile(r);
                rc = ZUKE_NO_MEM;
                break;
            }
        } else {
            files = true;
            int err = 0;
            if (parseDataSpecFile(jobName, w.c_str(), list, &err) != 0)
                rc = err != 0 ? err : ZUKE_BATCHLIB;
        }
        // Tested after each word, so the mix is refused in either order and no further entry is
        // inspected once both kinds have been seen.
        if (rc == 0 && tags && files)
            rc = DAS_TAG_AND_DATA;
    }
    if (rc == 0) {
        // Must come before listDestroy, which frees the texts being copied.
        fillStinfile(req, list);
        // Entries may be valid and still yield no record, for instance when a file was ignored
        // with a warning; the submission then has nothing to stage.
        if (req->nStinFile == 0)
            rc = DAS_NO_FILE;
        for (int i = 0; i < req->nStinFile; i++) {
            struct stinFile *r = &req->stinFile[i];
            zo_syslog(LOG_DEBUG, "%s: options=%d host=<%s> path=<%s> hash=<%s> size=<%lld> modTime=<%d>", fn,
                      r->options, r->host, r->name, r->hash, (long long)(int64_t)r->size, (int)r->modifyTime);
        }
    }
    listDestroy(list, freeDataSpecInfo);
    return rc;
}

// Checks contradictory options before any parsing, so a host is not contacted for a request that
// is refused anyway. The result is also left in zukerrno, including 0 on success.
int preProcessDataOption(struct submit *sub, struct submitReq *req)
{
    int rc = 0;
    if (sub == NULL || req == NULL)
        rc = ZUKE_BAD_ARG;
    else if ((sub->options4 & sub->delOptions4 & SUB4_DATA_REQ) != 0)
        rc = DAS_DATA_AND_DATAN;
    else if ((sub->options4 & sub->delOptions4 & SUB4_DATA_USER_GROUP) != 0)
        rc = DAS_GRP_AND_GRPN;
    else if ((sub->options4 & SUB4_DATA_REQ) != 0 && (sub->options & SUB_CHKPNT_DIR) != 0)
        rc = DAS_WITH_CHKPNT;
    else if ((sub->options4 & SUB4_DATA_REQ) != 0 && (sub->delOptions4 & SUB4_DATA_REQ) == 0)
        rc = sub->dataReq == NULL || sub->dataReq[0] == '\0' ? DAS_NO_SPEC_FILE : parseDataReq(sub, req);
    else {
        // Without a data requirement the request must say so explicitly, so leftovers in these
        // fields are not taken for records.
        req->nStinFile = 0;
        req->stinFile = NULL;
    }
    zukerrno = rc;
    return rc;
}

// ---- Stage requirement ------------------------------------------------------

static std::string trimmed(const std::string &s)
{
    // Text of blanks only gives an empty string, which callers use to refuse missing values.
    size_t a = s.find_first_not_of(" \t\n\r\f\v");
    if (a == std::string::npos)
        return "";
    size_t b = s.find_last_not_of(" \t\n\r\f\v");
    return s.substr(a, b - a + 1);
}

// A storage number: a whole decimal integer above 0 and below 2147483646.
static long long stageNumber(const std::string &text)
{
    std::string t = trimmed(text);
    // Ten digits at most keep atoll in range: the largest text, 9999999999, still fits a long long
    // and is then refused by the upper bound.
    if (t.empty() || t.size() > 10)
        return STAGE_NUM_INVALID;
    for (char c : t)
        if (!isdigit((unsigned char)c))
            return STAGE_NUM_INVALID;
    long long v = atoll(t.c_str());
    return v > 0 && v < 2147483646LL ? v : STAGE_NUM_INVALID;
}

// Parses text such as "storage=5,20:in=cmd1:out=cmd2", in any order. Returns -1 for missing
// arguments and -2 for bad text. The stage strings are allocated for the caller and written only
// when their keyword is present, so the caller should set them to NULL first.
int parseStageReq(const char *text, int64_t *minStorage, int64_t *maxStorage, char **stageIn, char **stageOut)
{
    static const char fn[] = "parseStageReq";
    if (text == NULL || text[0] == '\0' || minStorage == NULL || maxStorage == NULL)
        return -1;
    *minStorage = *maxStorage = 0;
    std::string copy = trimmed(text);
    // A leading, trailing or doubled colon means an empty part and is refused before splitting.
    if (copy.empty() || copy.front() == ':' || copy.back() == ':' || copy.find("::") != std::string::npos)
        return -2;
    bool seen[3] = {false, false, false};
    static const char *const keywords[3] = {"storage", "in", "out"};
    std::string values[3];
    size_t start = 0;
    while (start <= copy.size()) {
        size_t end = copy.find(':', start);
        std::string part = copy.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // Without a further colon, start moves past the end of the text, which ends the loop after
        // this part.
        start = end == std::string::npos ? copy.size() + 1 : end + 1;
        // Only the first "=" separates, so a value may contain more: "in=a=b" gives the value
        // "a=b". A colon cannot be part of a value, because it has already split the text.
        size_t eq = part.find('=');
        if (eq == std::string::npos)
            return -2;
        std::string key = trimmed(part.substr(0, eq)), value = trimmed(part.substr(eq + 1));
        if (value.empty())
            return -2;
        int k = -1;
        for (int i = 0; i < 3; i++)
            if (strcasecmp(key.c_str(), keywords[i]) == 0)
                k = i;
        if (k < 0) {
            zo_syslog(LOG_DEBUG, "%s: unknown keyword %s", fn, key.c_str());
            return -2;
        }
        // A repeated keyword is refused instead of letting the last one win. Keywords ignore case,
        // so "in" and "IN" are the same.
        if (seen[k]) {
            zo_syslog(LOG_DEBUG, "%s: more than one %s keyword", fn, key.c_str());
            return -2;
        }
        seen[k] = true;
        values[k] = value;
    }
    // One number sets both limits: "storage=5" gives 5 and 5, "storage=5,20" gives 5 and 20, and
    // "storage=20,5" is refused since the maximum is below the minimum.
    if (seen[0]) {
        size_t comma = values[0].find(',');
        long long lo = stageNumber(values[0].substr(0, comma));
        long long hi = comma == std::string::npos ? lo : stageNumber(values[0].substr(comma + 1));
        if (lo <= 0 || hi < lo || lo == STAGE_NUM_INVALID || hi == STAGE_NUM_INVALID)
            return -2;
        *minStorage = lo;
        *maxStorage = hi;
    }
    if (seen[1] && stageIn != NULL)
        *stageIn = strdup(values[1].c_str());
    if (seen[2] && stageOut != NULL)
        *stageOut = strdup(values[2].c_str());
    return 0;
}

// ---- State of the named files -----------------------------------------------
// Every fact is read by a standard tool: locally without a shell, each path a
// separate argument; on a staging host through the remote shell command, with
// every path single-quoted in the one command text it runs there.

#define TOOL_LINE_MAX 8191
// A longer command text is refused, since a cut one could end inside a quoted path or lose a
// closing part and do something else.
#define REMOTE_CMD_MAX 5119
#define SIGNATURE_LINE_MAX 1023
// Line limit for sshCheckFile, whose tool message may repeat a long path.
#define CHECK_LINE_MAX 5119
#define REGEX_WORD_MAX 1023
#define DEFAULT_SSH_CMD "ssh -q -o PasswordAuthentication=no -o BatchMode=yes"
// Per-entry signature of a folder walk: name, inode, size, time and rights.
#define ENTRY_STAT_FORMAT "%n%i%s%Y%A"
// One line per file: mark, path, size, signature text, time and type.
#define FILE_STAT_FORMAT "\"%n\" %s \"%n%i%s%Y\" %Y %F"

// Mark in front of a file-state line and answer of the remote test. It must equal the word that
// sshCheckFile echoes.
static const char fileExists[] = "FILE_EXISTS";

// Inside single quotes the shell interprets nothing, so only the quote itself needs care: it
// closes the string, adds an escaped quote and opens a new one. it's becomes 'it'\''s'.
std::string shellQuote_(const std::string &path)
{
    std::string out = "'";
    for (char c : path) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

// A configured command line; in a set-id process one the environment
// brought is not taken.
static std::string commandParam(int row, const char *fallback)
{
    const char *name = zukParams[row].paramName;
    if (name != NULL && getenv(name) != NULL && trustedGetenv_(name) == NULL)
        return fallback != NULL ? fallback : "";
    const char *v = zukParams[row].paramValue;
    return v != NULL && v[0] != '\0' ? v : fallback != NULL ? fallback : "";
}

// Splits at blanks and tabs only and knows no quotes, so an argument of a configured command
// cannot contain a blank.
static std::vector<std::string> splitBlanks(const std::string &text)
{
    std::vector<std::string> words;
    std::string copy = text;
    char *save = NULL;
    for (char *w = strtok_r(&copy[0], " \t", &save); w != NULL; w = strtok_r(NULL, " \t", &save))
        words.push_back(w);
    return words;
}

// Runs a tool without a shell and collects its output. Returns 0 once the tool was started and
// waited for; its own failure shows only in *status, which is -1 if a signal ended it. Lines are
// appended, so a reused vector must be cleared by the caller.
int runDataTool_(const std::vector<std::string> &argv, int stderrMode, bool english, size_t maxLine,
                 std::vector<std::string> *lines, int *status, const std::string *input)
{
    if (argv.empty())
        return -1;
    int out[2], in[2] = {-1, -1};
    if (pipe(out) != 0)
        return -1;
    if (input != NULL && pipe(in) != 0) {
        close(out[0]);
        close(out[1]);
        return -1;
    }
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, out[1], STDOUT_FILENO);
    // With mode 1 error messages share the output pipe and arrive as lines for the caller to
    // judge; otherwise they are dropped.
    if (stderrMode == 1)
        posix_spawn_file_actions_adddup2(&fa, out[1], STDERR_FILENO);
    else
        posix_spawn_file_actions_addopen(&fa, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // Without input the tool reads /dev/null, so a remote shell command cannot consume or wait for
    // the terminal's input.
    if (input != NULL)
        posix_spawn_file_actions_adddup2(&fa, in[0], STDIN_FILENO);
    else
        posix_spawn_file_actions_addopen(&fa, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addclose(&fa, out[0]);
    // If the tool kept the write end of its own input pipe, it would never see end of file.
    if (input != NULL)
        posix_spawn_file_actions_addclose(&fa, in[1]);
    // An existing LC_ALL is left out before the new one is added, so the tool does not get two.
    // The English locale matters wherever messages are matched by their text, as in
    // checkSymbolicLinks and sshCheckFile.
    std::vector<std::string> env;
    for (char **e = environ; *e != NULL; e++)
        if (!english || strncmp(*e, "LC_ALL=", 7) != 0)
            env.push_back(*e);
    if (english)
        env.push_back("LC_ALL=en_US.UTF-8");
    // These arrays point into the strings of env and argCopy, so they are filled only after the
    // last push_back; growing a vector later would leave them dangling.
    std::vector<char *> envp, args;
    for (auto &e : env)
        envp.push_back(&e[0]);
    envp.push_back(NULL);
    std::vector<std::string> argCopy = argv;
    for (auto &a : argCopy)
        args.push_back(&a[0]);
    args.push_back(NULL);
    pid_t pid;
    int rc = posix_spawnp(&pid, args[0], &fa, NULL, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    // The parent must give up its write end, or reading the output would never reach end of file.
    close(out[1]);
    if (input != NULL)
        close(in[0]);
    if (rc != 0) {
        close(out[0]);
        if (input != NULL)
            close(in[1]);
        return -1;
    }
    if (input != NULL) {
        // Small inputs only: a walk's listing, written before reading.
        size_t done = 0;
        while (done < input->size()) {
            ssize_t n = write(in[1], input->data() + done, input->size() - done);
            if (n <= 0)
                break;
            done += (size_t)n;
        }
        // End of file tells the tool that its input is complete; without it the read loop below
        // could wait forever.
        close(in[1]);
    }
    FILE *fp = fdopen(out[0], "r");
    std::string line;
    int c;
    bool any = false;
    // Characters beyond maxLine are dropped but still read, so the tool is not blocked and the
    // next line starts in the right place. The flag marks an unfinished line, so a last line
    // without a newline is kept too.
    while (fp != NULL && (c = getc(fp)) != EOF) {
        any = true;
        if (c == '\n') {
            lines->push_back(line);
            line.clear();
            any = false;
        } else if (line.size() < maxLine) {
            line += (char)c;
        }
    }
    if (any)
        lines->push_back(line);
    if (fp != NULL)
        fclose(fp);
    else
        close(out[0]);
    int st = 0;
    // Waits only after the output is read to its end. The other way round, a tool that filled the
    // pipe would block while this process waited for it to exit.
    while (waitpid(pid, &st, 0) < 0 && errno == EINTR)
        ;
    *status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return 0;
}

// A command text for the staging host: the remote shell words, the host and
// the text. The text is cut nowhere: a text too long is not run.
static int runRemote(const char *host, const std::string &text, int stderrMode, std::vector<std::string> *lines,
                     int *status, size_t maxLine = TOOL_LINE_MAX)
{
    if (text.size() > REMOTE_CMD_MAX)
        return -1;
    zo_syslog(LOG_DEBUG, "%s: command=<%s>", "runRemote", text.c_str());
    std::vector<std::string> argv = splitBlanks(commandParam(ZP_ZOR_DATA_SSH_CMD, DEFAULT_SSH_CMD));
    argv.push_back(host);
    // The remote side need not take over this process's locale, so it is set within the command
    // text; the readers depend on English messages there too.
    argv.push_back("LC_ALL=en_US.UTF-8; export LC_ALL; " + text);
    return runDataTool_(argv, stderrMode, true, maxLine, lines, status);
}

// The list holds blank-separated extended regular expressions, matched without regard to case and
// not anchored: "node1" also matches "node12". Returns 1 at the first match.
int isHostIn_ZOR_DATA_NO_SSH_CHK_HOSTS(const char *host, const char *list)
{
    static const char fn[] = "isHostIn_ZOR_DATA_NO_SSH_CHK_HOSTS";
    if (host == NULL || host[0] == '\0' || list == NULL || list[0] == '\0')
        return 0;
    for (const std::string &w : splitBlanks(list)) {
        std::string word = w.substr(0, REGEX_WORD_MAX);
        regex_t re;
        if (regcomp(&re, word.c_str(), REG_EXTENDED | REG_ICASE | REG_NOSUB) != 0) {
            zo_syslog(LOG_DEBUG, "%s: compRegex() failed for %s", fn, word.c_str());
            // An expression that does not compile is skipped, so one bad word does not disable the
            // others.
            continue;
        }
        int hit = regexec(&re, host, 0, NULL, 0) == 0;
        regfree(&re);
        if (hit) {
            zo_syslog(LOG_DEBUG, "%s: host %s matches expression %s", fn, host, word.c_str());
            return 1;
        }
        zo_syslog(LOG_DEBUG, "%s: host %s doesn't match expression %s", fn, host, word.c_str());
    }
    return 0;
}

// Returns 1 when paths of the host can be read on this machine, 0 when not and -1 when that cannot
// be decided. A host matched by the configured list counts as local, so its paths are looked up
// here and not over the remote shell.
int isLocalHost(const char *host)
{
    if (host == NULL || host[0] == '\0')
        return -1;
    const char *me = zo_getmyhostname();
    if (me == NULL)
        return -1;
    if (equalHost_(host, me))
        return 1;
    return isHostIn_ZOR_DATA_NO_SSH_CHK_HOSTS(host, zukParams[ZP_ZOR_DATA_NO_SSH_CHK_HOSTS].paramValue);
}

static std::string withoutStar(const char *path)
{
    std::string p = path != NULL ? path : "";
    if (p.size() > 1 && p.back() == '*')
        p.pop_back();
    return p;
}

// Chooses the commands that make up a folder's state. The three strings are allocated for the
// caller, who must free them after ZUKE_NO_MEM too, since some may exist.
int getFolderCmdOptions(struct dataSpecInfo *info, int *depth, char **signatureCmd, char **filter, char **sizeCmd)
{
    if (info == NULL || depth == NULL || signatureCmd == NULL || filter == NULL || sizeCmd == NULL) {
        zo_syslog(LOG_DEBUG, "%s: called with one or more NULL parameters", "getFolderCmdOptions");
        return DAS_NO_SIGNATURE;
    }
    bool top = info->pathType == DAS_PATH_TOP;
    *depth = top ? 1 : 0;
    std::string sig = commandParam(ZP_ZUK_DATA_SIGNATURE_CMD, NULL);
    *signatureCmd = strdup(sig.empty() ? "stat -L -c " ENTRY_STAT_FORMAT : sig.c_str());
    *filter = strdup(top ? "-type f" : "( -type f -o -type d )");
    *sizeCmd = strdup(top ? "du --apparent-size --block-size=1 -s -S" : "du --apparent-size --block-size=1 -s");
    if (*signatureCmd == NULL || *filter == NULL || *sizeCmd == NULL)
        return ZUKE_NO_MEM;
    return 0;
}

// The walk of a folder: find following links, within the depth limit.
static std::vector<std::string> walkArgs(const std::string &target, int depth)
{
    std::vector<std::string> a = {"find", "-L", target};
    // A depth of 0 means no limit, so the option is left out; passing it to find would examine the
    // start folder alone.
    if (depth > 0) {
        a.push_back("-maxdepth");
        a.push_back(std::to_string(depth));
    }
    return a;
}

// Builds remote shell text from an argument list. "(", ")" and "!" are escaped with a backslash
// and other words are single-quoted, so find receives on the host the same arguments as in a local
// run.
static std::string joinQuoted(const std::vector<std::string> &words)
{
    std::string out;
    for (size_t i = 0; i < words.size(); i++)
        out += (i > 0 ? " " : "") + (words[i] == "(" || words[i] == ")" || words[i] == "!" ? "\\" + words[i]
                                                                                           : shellQuote_(words[i]));
    return out;
}

// The folder access check, locally or on the host.
static void accessCheckCommand(const std::string &target, int depth, std::vector<std::string> *argv)
{
    *argv = walkArgs(target, depth);
    // Folders that cannot be listed or entered are printed as "Cannot access". Other items are
    // given to tail for one byte, which forces a real open and read. Because find follows links
    // with -L, an item still of type "l" is a link without a target, and tail complains about it.
    for (const char *w : {"(", "-type", "d", "!", "(", "-readable", "-executable", ")", "-printf", "Cannot access %p\\n",
                          ")", "-o", "(", "(", "-type", "f", "-o", "-type", "l", ")", "-exec", "tail", "-q", "-c",
                          "1", "{}", "+", ")"})
        argv->push_back(w);
}

// Turns the output of the access check into an error code, 0 meaning that no known message was
// found. The first matching line decides, and its text goes to errText.
int checkSymbolicLinks(const std::vector<std::string> &lines, char *errText, int size)
{
    for (const std::string &l : lines) {
        if (l.compare(0, 5, "find:") == 0 || l.compare(0, 5, "tail:") == 0) {
            // Six characters skip the "find: " or "tail: " prefix, leaving the tool's message.
            setErrText(errText, size, l.size() > 6 ? l.c_str() + 6 : "");
            return l[0] == 'f' ? DAS_FOLDER_NO_ACCESS : DAS_FOLDER_CONTENTS;
        }
        // The bytes tail prints carry no line end of their own and may stand before a message on
        // the same line, so these texts are searched for anywhere in it.
        int code = l.find("Permission denied") != std::string::npos      ? DAS_FOLDER_NO_ACCESS
                   : l.find("broken symbolic link") != std::string::npos ? DAS_BROKEN_LINK
                   : l.find("Cannot access ") != std::string::npos       ? DAS_FOLDER_CONTENTS
                                                                         : 0;
        if (code != 0) {
            setErrText(errText, size, l.c_str());
            return code;
        }
    }
    return 0;
}

// Looks at the first character only, because the size line of du carries the path after the
// number.
static bool digitsWord(const std::string &line)
{
    return !line.empty() && isdigit((unsigned char)line[0]);
}

// Expects three lines in this order: an MD5 followed by "-", the size from du and the modification
// time in seconds. They become one record for the whole folder.
int readFolderState(struct dataSpecInfo *info, const std::vector<std::string> &all, char *errText, int size)
{
    static const char fn[] = "readFolderState";
    if (info == NULL)
        return ZUKE_BAD_ARG;
    std::vector<std::string> lines(all.begin(), all.begin() + (all.size() < 3 ? all.size() : 3));
    zo_syslog(LOG_DEBUG, "%s: linesRead=%d", fn, (int)all.size());
    // Any other count means a step failed or the folder was refused with a single "FAIL" line. A
    // message from a known tool among the first three lines is passed on as the error text.
    if (all.size() != 3) {
        for (const std::string &l : lines)
            for (const char *m : {"find:", "du:", "ssh:", "sh:", "stat:"})
                if (l.find(m) != std::string::npos) {
                    setErrText(errText, size, l.c_str());
                    return DAS_NO_SIGNATURE;
                }
        return DAS_NO_SIGNATURE;
    }
    std::vector<std::string> first = splitBlanks(lines[0]);
    for (int i = 0; i < 3; i++) {
        // The first line must have two words with a 32-character hash, which is how md5sum reports
        // standard input.
        bool ok = i == 0 ? first.size() >= 2 && first[0].size() == 32 : digitsWord(lines[i]);
        if (!ok) {
            setErrText(errText, size, ("Bad output format:" + lines[i]).c_str());
            return DAS_NO_SIGNATURE;
        }
    }
    std::string name = info->path;
    if (info->pathType == DAS_PATH_TREE && (name.empty() || name.back() != '/'))
        name += "/";
    // strtoll stops at the first non-digit, so the path after the size does no harm.
    struct stinFile *r = newStinfile_(0, info->host, name.c_str(), first[0].c_str(), strtoll(lines[1].c_str(), NULL, 10),
                                      (time_t)strtoll(lines[2].c_str(), NULL, 10));
    if (r == NULL || insertStinfile(info, r) != 0) {
        freeStinfile(r);
        return ZUKE_NO_MEM;
    }
    return 0;
}

// The next field of a file-state line: a quoted value or a word.
static bool nextField(const char **p, std::string *out)
{
    // Moves *p past the field it returns. A quoted field may contain blanks but no quote, as there
    // is no escape for one. Returns false at the end of the line or if the closing quote is
    // missing.
    while (**p == ' ')
        (*p)++;
    if (**p == '\0')
        return false;
    const char *end;
    if (**p == '"') {
        if ((end = strchr(*p + 1, '"')) == NULL)
            return false;
        out->assign(*p + 1, (size_t)(end - *p - 1));
        *p = end + 1;
        return true;
    }
    end = strchr(*p, ' ');
    if (end == NULL)
        end = *p + strlen(*p);
    out->assign(*p, (size_t)(end - *p));
    *p = end;
    return true;
}

// Reads lines in FILE_STAT_FORMAT, for example FILE_EXISTS "/d/a" 12 "/d/a77121700000000"
// 1700000000 regular file, where the quoted signature joins name, inode 77, size 12 and time. It
// adds one record per regular file.
int readFileState(struct dataSpecInfo *info, const std::vector<std::string> &lines, char *errText, int size)
{
    if (info == NULL)
        return ZUKE_BAD_ARG;
    int added = 0;
    for (const std::string &line : lines) {
        const char *p = line.c_str();
        std::string mark, path, bytes, sig, when, type, next;
        if (!nextField(&p, &mark) || !nextField(&p, &path)) {
            setErrText(errText, size, ("Bad output format:" + line).c_str());
            return ZUKE_BATCHLIB;
        }
        bool exists = mark == fileExists;
        // A name with other characters is skipped with a warning and does not fail the entry.
        if (containsIllegalDASPathChar(path.c_str())) {
            fprintf(stderr, "File <%s> contains incorrect character(s). Ignoring.\n", path.c_str());
            continue;
        }
        if (!nextField(&p, &bytes) || !allDigits_(bytes.c_str()) || !nextField(&p, &sig) || !nextField(&p, &when) ||
            !allDigits_(when.c_str()) || !nextField(&p, &type)) {
            setErrText(errText, size, ("Bad output format:" + line).c_str());
            return ZUKE_BATCHLIB;
        }
        // The type may be several words, of which only the first has been read; "symbolic" needs
        // the next one to be confirmed as "link".
        if (type == "symbolic") {
            if (!nextField(&p, &next)) {
                setErrText(errText, size, ("Bad output format:" + line).c_str());
                return ZUKE_BATCHLIB;
            }
            // A link is an error only when it is the path the user named; one found under another
            // name is ignored with a message.
            if (path == info->path && next == "link") {
                setErrText(errText, size, path.c_str());
                return DAS_SYMLINK;
            }
            fprintf(stderr, "File <%s> is a symbolic link. Ignoring.\n", path.c_str());
        } else if (type == "directory") {
            if (info->pathType == DAS_PATH_TOP || exists)
                continue;
            setErrText(errText, size, path.c_str());
            return DAS_NO_ACCESS;
        } else if (type.find("regular") != std::string::npos) {
            // A mark other than FILE_EXISTS means the file is there but not readable, as tested by
            // localGetFileInfo.
            if (!exists) {
                setErrText(errText, size, path.c_str());
                return DAS_NO_ACCESS;
            }
            struct stinFile *r = newStinfile_(0, info->host, path.c_str(), sig.c_str(), strtoll(bytes.c_str(), NULL, 10),
                                              (time_t)strtoll(when.c_str(), NULL, 10));
            if (r == NULL || insertStinfile(info, r) != 0) {
                freeStinfile(r);
                return ZUKE_NO_MEM;
            }
            added++;
        } else {
            setErrText(errText, size, ("Unsupported file type:" + path + " " + type).c_str());
            return DAS_BAD_TYPE;
        }
    }
    // Finding nothing is only a warning here. parseDataReq refuses the submission if no entry at
    // all gives a record.
    if (added == 0) {
        if (info->path != NULL && info->path[0] != '\0')
            fprintf(stderr, "Directory <%s> contains no files. Ignoring.\n", withoutStar(info->path).c_str());
        else
            fprintf(stderr, "Directory contains no files. Ignoring.\n");
    }
    return 0;
}

// The three lines of a folder's state, read here: the MD5 of the walk's
// per-entry signatures, the apparent size and the time.
static int localFolderLines(struct dataSpecInfo *info, const std::string &target, int depth, const char *sigCmd,
                            const char *filter, const char *sizeCmd, std::vector<std::string> *out)
{
    struct stat st;
    if (stat(target.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || access(target.c_str(), R_OK | X_OK) != 0) {
        // A single line is enough for refusal, because readFolderState insists on three. The
        // remote command prints the same word in this case.
        out->push_back("FAIL");
        return 0;
    }
    (void)info;
    std::vector<std::string> walk = walkArgs(target, depth);
    // The filter's words go to find directly, so its parentheses need no escape here, unlike in
    // the remote text.
    for (const std::string &w : splitBlanks(filter))
        walk.push_back(w);
    walk.push_back("-exec");
    for (const std::string &w : splitBlanks(sigCmd))
        walk.push_back(w);
    walk.push_back("{}");
    walk.push_back(";");
    std::vector<std::string> sigLines, sizeLines, timeLines;
    int status = 0;
    // No line limit, because a cut line would change the digest and make it differ from the one
    // computed on a remote host.
    if (runDataTool_(walk, 0, true, (size_t)-1, &sigLines, &status) != 0)
        return -1;
    MD5_CTX ctx;
    MD5Init(&ctx);
    // The line ends removed by the reader are put back, so the digest equals that of piping the
    // output into md5sum, which is what the remote form does.
    for (const std::string &l : sigLines) {
        MD5Update(&ctx, (const unsigned char *)l.data(), l.size());
        MD5Update(&ctx, (const unsigned char *)"\n", 1);
    }
    unsigned char digest[16];
    MD5Final(digest, &ctx);
    char hex[33];
    digestH2S(digest, 16, hex);
    std::vector<std::string> du = splitBlanks(sizeCmd);
    du.push_back(target);
    std::vector<std::string> stamp = {"stat", "-L", "-c", "%Y", target};
    if (runDataTool_(du, 0, true, TOOL_LINE_MAX, &sizeLines, &status) != 0 ||
        runDataTool_(stamp, 0, true, TOOL_LINE_MAX, &timeLines, &status) != 0)
        return -1;
    // Imitates md5sum's line for standard input, so readFolderState can treat local and remote
    // results alike.
    out->push_back(std::string(hex) + "  -");
    out->insert(out->end(), sizeLines.begin(), sizeLines.end());
    out->insert(out->end(), timeLines.begin(), timeLines.end());
    return 0;
}

// The folder steps shared by both readers: options, access check, state.
static int readFolder(struct dataSpecInfo *info, const std::string &target, bool remote, char *errText, int size)
{
    int depth = 0;
    char *sigCmd = NULL, *filter = NULL, *sizeCmd = NULL;
    int rc = getFolderCmdOptions(info, &depth, &sigCmd, &filter, &sizeCmd);
    std::vector<std::string> check, lines;
    int status = 0;
    if (rc == 0) {
        // The access check comes first and keeps error messages. The state commands below drop
        // theirs, so an unreadable item would otherwise just be missing from the signature.
        accessCheckCommand(target, depth, &check);
        int ran = remote ? runRemote(info->host, joinQuoted(check) + " 2>&1", 1, &lines, &status)
                         : runDataTool_(check, 1, true, TOOL_LINE_MAX, &lines, &status);
        rc = ran != 0 ? DAS_OPEN_SPEC : checkSymbolicLinks(lines, errText, size);
    }
    if (rc == 0) {
        // runDataTool_ appends, and leftovers of the access check would break the count of three
        // lines.
        lines.clear();
        int ran;
        if (remote) {
            std::string q = shellQuote_(target);
            std::vector<std::string> walk = walkArgs(target, depth);
            // The signature and size commands are inserted unquoted because they are command lines
            // of several words; the folder is quoted wherever it appears. The type filter is
            // written out again with shell escapes, so a change to the one in getFolderCmdOptions
            // has to be repeated here.
            std::string text = "if [ -r " + q + " -a -d " + q + " -a -x " + q + " ]; then " + joinQuoted(walk) + " " +
                               (depth > 0 ? "-type f" : "\\( -type f -o -type d \\)") + " -exec " + sigCmd +
                               " {} \\; | md5sum; " + sizeCmd + " " + q + "; stat -L -c %Y " + q +
                               "; else echo FAIL; fi 2>/dev/null";
            ran = runRemote(info->host, text, 0, &lines, &status);
        } else {
            ran = localFolderLines(info, target, depth, sigCmd, filter, sizeCmd, &lines);
        }
        rc = ran != 0 ? DAS_OPEN_SPEC : readFolderState(info, lines, errText, size);
    }
    // The pointers start as NULL, so this is right even if getFolderCmdOptions allocated none or
    // only some of them.
    free(sigCmd);
    free(filter);
    free(sizeCmd);
    return rc;
}

// The last character of the path says what the user means: "*" the files of a folder, "/" a tree,
// anything else a single file. stat then confirms it before the state is read. On failure *err is
// set and the result is -1.
int localGetFileInfo(struct dataSpecInfo *info, int *err, char *errText, int size)
{
    assert(info != NULL && err != NULL);
    zo_syslog(LOG_DEBUG, "%s: entering...", "localGetFileInfo");
    std::string target = withoutStar(info->path);
    std::string path = info->path;
    // The status of the named object itself: "file/" is the file, which the
    // checks below then refuse as a folder.
    std::string object = target;
    bool cut = false;
    if (object.size() > 1 && object.back() == '/') {
        object.pop_back();
        cut = true;
    }
    struct stat st;
    if (stat(object.c_str(), &st) != 0) {
        // Saved at once, since the calls that follow may change errno.
        int why = errno;
        setErrText(errText, size, info->specText);
        struct stat own;
        // If lstat finds what stat does not, the name is a link whose target is missing. Otherwise
        // the object is absent, reported as a folder or a file depending on whether the path ended
        // in a slash.
        if (why == ENOENT)
            *err = lstat(object.c_str(), &own) == 0 ? DAS_BROKEN_LINK : cut ? DAS_FOLDER_NO_ACCESS : DAS_LISTED_NO_ACCESS;
        else
            *err = why == ENOTDIR ? DAS_NOT_DIR : why == EACCES ? DAS_NO_ACCESS : (int)ZUKE_BATCHLIB;
        return -1;
    }
    if (!path.empty() && path.back() == '*') {
        info->pathType = DAS_PATH_TOP;
    } else if (!path.empty() && path.back() == '/') {
        if (!S_ISDIR(st.st_mode)) {
            *err = DAS_NO_ACCESS;
            setErrText(errText, size, info->specText);
            return -1;
        }
        info->pathType = DAS_PATH_TREE;
    } else if (S_ISDIR(st.st_mode) || !S_ISREG(st.st_mode)) {
        *err = S_ISDIR(st.st_mode) ? DAS_NOT_FILE : DAS_BAD_TYPE;
        setErrText(errText, size, info->path);
        return -1;
    } else {
        info->pathType = DAS_PATH_FILE;
    }
    int rc;
    if (info->pathType != DAS_PATH_FILE) {
        rc = readFolder(info, target, false, errText, size);
    } else {
        // Readability is tested by this process and passed through stat as the mark, so
        // readFileState can report an existing but unreadable file.
        bool readable = access(target.c_str(), R_OK) == 0;
        std::vector<std::string> argv = {"stat", "-L", "-c",
                                         std::string(readable ? fileExists : "NO") + " " FILE_STAT_FORMAT, "--", target};
        std::vector<std::string> lines;
        int status = 0;
        rc = runDataTool_(argv, 0, true, TOOL_LINE_MAX, &lines, &status) != 0 ? DAS_OPEN_SPEC
                                                                             : readFileState(info, lines, errText, size);
    }
    if (rc != 0) {
        *err = rc;
        return -1;
    }
    return 0;
}

int mtabGetFileInfo(struct dataSpecInfo *info, int *err, char *errText, int size)
{
    assert(info != NULL && err != NULL);
    (void)info;
    (void)err;
    (void)errText;
    (void)size;
    return -1;
}

// Returns 0 if the path is usable, -1 if it is missing, unreadable or could not be checked, -2 for
// a broken link, -3 if a folder was expected and something else found, and -4 if a file was
// expected and a folder found.
int sshCheckFile(const char *host, const char *path, int folder)
{
    if (host == NULL || path == NULL)
        return -1;
    std::string p = path;
    if (folder && p.size() > 1 && p.back() == '/')
        p.pop_back();
    std::string q = shellQuote_(p);
    std::string test = folder ? "[ -d " + q + " -a -r " + q + " -a -x " + q + " ]" : "[ -f " + q + " -a -r " + q + " ]";
    std::vector<std::string> lines;
    int status = 0;
    // When the test fails, the "file" tool describes the path instead, and its wording tells the
    // cases apart below.
    if (runRemote(host, "if " + test + "; then echo FILE_EXISTS; else file " + q + "; fi 2>&1", 1, &lines, &status,
                  CHECK_LINE_MAX) != 0 ||
        lines.empty() || status != 0)
        return -1;
    const std::string &l = lines[0];
    // "No such file or directory" contains the word "directory" too, so it must be excluded before
    // that word is taken as a type.
    bool noSuch = l.find("No such file or directory") != std::string::npos;
    bool dir = l.find("directory") != std::string::npos && !noSuch;
    // A folder that is there but failed the permission test passes here; the access check in
    // readFolder then names the item that cannot be read.
    if (folder && dir)
        return 0;
    if (l == fileExists)
        return 0;
    if (l.find("broken symbolic link") != std::string::npos)
        return -2;
    if (folder && (l.find("Not a directory") != std::string::npos || !noSuch))
        return -3;
    if (!folder && dir)
        return -4;
    return -1;
}

// Checks existence and kind with one remote command before reading the state with others, so the
// common mistakes get a specific code.
int sshGetFileInfo(struct dataSpecInfo *info, int *err, char *errText, int size)
{
    assert(info != NULL && err != NULL);
    zo_syslog(LOG_DEBUG, "%s: entering...", "sshGetFileInfo");
    std::string path = info->path;
    bool tree = !path.empty() && path.back() == '/';
    bool top = path.size() >= 2 && path.compare(path.size() - 2, 2, "/*") == 0;
    std::string target = withoutStar(info->path);
    int c = sshCheckFile(info->host, target.c_str(), tree || top);
    if (c != 0) {
        // A code that is already set is kept, so the earlier cause is the one reported.
        if (*err == 0)
            *err = tree || top ? (c == -3 ? DAS_NOT_DIR : c == -2 ? DAS_BROKEN_LINK : DAS_FOLDER_NO_ACCESS)
                               : (c == -4 ? DAS_NOT_FILE : c == -2 ? DAS_BROKEN_LINK : DAS_NO_ACCESS);
        setErrText(errText, size, info->specText);
        return -1;
    }
    info->pathType = tree ? DAS_PATH_TREE : top ? DAS_PATH_TOP : DAS_PATH_FILE;
    int rc;
    if (info->pathType != DAS_PATH_FILE) {
        rc = readFolder(info, target, true, errText, size);
    } else {
        std::vector<std::string> lines;
        int status = 0;
        // The mark is a fixed FILE_EXISTS, since sshCheckFile has just tested that the file is
        // readable.
        std::string text = "stat -L -c " + shellQuote_(std::string(fileExists) + " " FILE_STAT_FORMAT) + " " +
                           shellQuote_(target) + " 2>/dev/null";
        rc = runRemote(info->host, text, 0, &lines, &status) != 0 ? DAS_OPEN_SPEC
                                                                  : readFileState(info, lines, errText, size);
    }
    if (rc != 0) {
        *err = rc;
        return -1;
    }
    return 0;
}

// Tries the ways of reading in turn and notes in accessMethod the one that worked. makeSignature
// uses that later to run its command in the same place, so the field stays DAS_READ_NONE after a
// failure.
int getFileInfo(struct dataSpecInfo *info, int *err, char *errText, int size)
{
    assert(info != NULL && err != NULL && errText != NULL);
    info->accessMethod = DAS_READ_NONE;
    int local = isLocalHost(info->host);
    if (local < 0)
        return -1;
    int rc;
    if (local == 1) {
        if ((rc = localGetFileInfo(info, err, errText, size)) == 0)
            info->accessMethod = DAS_READ_LOCAL;
    } else if ((rc = mtabGetFileInfo(info, err, errText, size)) == 0) {
        info->accessMethod = DAS_READ_MTAB;
    } else if ((rc = sshGetFileInfo(info, err, errText, size)) == 0) {
        info->accessMethod = DAS_READ_SSH;
    }
    // Rewrites the message so that it names both the user's entry and the path concerned. For the
    // entry "/d/%I" expanded to "/d/3" it becomes "/d/%I: /d/3"; if both are the same, the text
    // stays single.
    if (rc != 0 && info->specText != NULL && info->path != NULL) {
        std::string spec = info->specText, former = errText;
        std::string text;
        if (former != spec) {
            former = former.substr(0, 4095);
            if (former.size() > 1 && former.back() == '*')
                former.pop_back();
            text = spec + ": " + former;
        } else {
            size_t colon = spec.find(':');
            // The host prefix is dropped before comparing, because info->path never contains it.
            std::string after = colon == std::string::npos ? spec : spec.substr(colon + 1);
            if (after != info->path)
                text = spec + ": " + withoutStar(info->path);
            else
                text = former;
        }
        setErrText(errText, size, text.c_str());
    }
    return rc;
}

// Returns the first output line as an allocated string, or NULL if the command cannot run, fails
// or prints nothing. The path is one separate argument, so blanks or quotes in it need no care.
// The user's own locale is kept.
char *doSimpleLocalSignature(const char *path, const char *cmd)
{
    if (path == NULL || cmd == NULL)
        return NULL;
    std::vector<std::string> argv = splitBlanks(cmd);
    argv.push_back(path);
    std::vector<std::string> lines;
    int status = 0;
    if (runDataTool_(argv, 0, false, SIGNATURE_LINE_MAX, &lines, &status) != 0 || status != 0 || lines.empty())
        return NULL;
    return strdup(lines[0].c_str());
}

char *doMtabSignature(const char *host, const char *path, const char *cmd)
{
    if (host == NULL || path == NULL)
        return NULL;
    return doSimpleLocalSignature(path, cmd);
}

// Same result over the remote shell. The command goes in as configured and only the path is
// quoted. It does not use runRemote, so no locale is set in front, and the length limit is tested
// here.
char *doSshSignature(const char *host, const char *path, const char *cmd)
{
    if (host == NULL || path == NULL || cmd == NULL)
        return NULL;
    std::vector<std::string> lines;
    int status = 0;
    std::string text = std::string(cmd) + " " + shellQuote_(path) + " 2>/dev/null";
    if (text.size() > REMOTE_CMD_MAX)
        return NULL;
    std::vector<std::string> argv = splitBlanks(commandParam(ZP_ZOR_DATA_SSH_CMD, DEFAULT_SSH_CMD));
    argv.push_back(host);
    argv.push_back(text);
    if (runDataTool_(argv, 0, false, SIGNATURE_LINE_MAX, &lines, &status) != 0 || status != 0 || lines.empty())
        return NULL;
    return strdup(lines[0].c_str());
}

int makeSignature(struct stinFile *record, int accessMethod)
{
    if (record == NULL)
        return -1;
    std::string cmd = commandParam(ZP_ZUK_DATA_SIGNATURE_CMD, NULL);
    zo_syslog(LOG_DEBUG, "%s: cmd=<%s>", "makeSignature", cmd.empty() ? "NULL" : cmd.c_str());
    // Without a configured command the hash from the state line stays and counts as success.
    if (cmd.empty())
        return 0;
    char *text = NULL;
    if (accessMethod == DAS_READ_LOCAL) {
        text = doSimpleLocalSignature(record->name, cmd.c_str());
    } else if (accessMethod == DAS_READ_MTAB) {
        text = doMtabSignature(record->host, record->name, cmd.c_str());
    } else if (accessMethod == DAS_READ_SSH) {
        text = doSshSignature(record->host, record->name, cmd.c_str());
        // On a remote host a failing command is not an error: the signature falls back to
        // "host:path", which names the file but does not reflect its contents. Locally the same
        // failure gives -1, which parseDataSpecPath reports as DAS_NO_SIGNATURE.
        if (text == NULL)
            text = strdup((std::string(record->host != NULL ? record->host : "") + ":" +
                           (record->name != NULL ? record->name : ""))
                              .c_str());
    }
    if (text == NULL)
        return -1;
    // The old hash is released only now that a replacement exists, so a failure leaves the record
    // unchanged.
    free(record->hash);
    record->hash = text;
    return 0;
}
