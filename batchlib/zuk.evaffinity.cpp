// The CPU and memory affinity allocation of a job as one text field of the
// start, finish and resize lines: {level;policy;[size;host(numa;/id/id,..:pu:excl:opt;)..]}
// per resource-requirement part. The parser cuts the writable text in place
// with temporary terminators and puts every delimiter back before it returns;
// nothing half-built reaches its caller. Copies and releases of the tree,
// and its hosts flattened into the job record's per-host task table; the
// integer attributes of NUMA nodes of a host's topology tree.
#include "zuk.h"
#include "lib.table.h"
#include "zuk.evfield.h"
#include "lib.decimal.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <syslog.h>

// Processor-unit type codes by letter; code 1 and codes above 5 have none.
static const struct {
    // The code is what the records hold and the letter is what the text shows. codeLetter has the
    // same pairs in a second table, so both must change together.
    int code;
    char letter;
} puLetters[] = {{0, 'o'}, {2, 'n'}, {3, 's'}, {4, 'c'}, {5, 't'}};

static const char noInput[] = "%s: input string is NULL or zero-length";
static const char allocFailed[] = "%s: %s() failed, %m.";

// The numbers of the text as atoi and strtoul give them, converted by hand
// (lib.decimal.h): 0 where no number stands.
static int wholeOf(const char *text)
{
    // takeWhole_ moves the pointer it is given, but here that is the parameter's own copy, so the
    // caller's position does not change.
    long long v;
    return takeWhole_(&text, &v) ? (int)v : 0;
}

static unsigned long long unsignedOf(const char *text)
{
    unsigned long long v;
    return takeUnsigned_(&text, &v) ? v : 0;
}

// Code 0, letter 'o', is a match only when allowNone is set. So 'c' gives 4 either way, while 'o'
// gives 0 or -1 depending on the caller.
static int letterCode(char c, int allowNone)
{
    for (const auto &p : puLetters)
        if (p.letter == c && (allowNone || p.code != 0))
            return p.code;
    return -1;
}

static const char *codeLetter(int code)
{
    // The table is indexed by the code itself, so the empty text at index 1 has to stay to keep
    // 'n' at 2 and 't' at 5.
    static const char letters[][2] = {"o", "", "n", "s", "c", "t"};
    return code >= 0 && code <= 5 ? letters[code] : "";
}

// Grows an array of elemSize entries to twice its room when it is full.
static int roomFor(void **array, int count, int *room, size_t elemSize, const char *fn)
{
    // A count below the room means entry [count] exists already. With room 4 and count 4 the array
    // grows to 8 and entries 4 to 7 are cleared.
    if (count < *room)
        return 0;
    // Doubling needs a starting room of at least 1; the callers in this source begin with 4, 8 or
    // 16.
    int want = *room * 2;
    // The result goes to a separate pointer, so after a failure the old array and its room are
    // unchanged and the caller can still release them.
    void *grown = evRealloc_(*array, (size_t)want * elemSize);
    if (grown == NULL) {
        zo_syslog(LOG_ERR, allocFailed, fn, "realloc");
        zukerrno = ZUKE_NO_MEM;
        return -1;
    }
    // Reallocated memory beyond the old size has no defined content, so it is cleared to match the
    // zeroed entries of the first allocation.
    memset((char *)grown + (size_t)*room * elemSize, 0, (size_t)(want - *room) * elemSize);
    *array = grown;
    *room = want;
    return 0;
}

// The count is cast to size_t, so a negative one would turn into a huge request; callers that take
// a count from a record check it first.
static void *zeroed(int count, size_t elemSize, const char *fn)
{
    void *p = evCalloc_((size_t)count, elemSize);
    if (p == NULL) {
        zo_syslog(LOG_ERR, allocFailed, fn, "calloc");
        zukerrno = ZUKE_NO_MEM;
    }
    return p;
}

// A delimiter cut for the time of a call and put back by the destructor.
struct Cut {
    // A null pointer here means nothing was cut, and the destructor then leaves the text alone.
    // parseAffinityAlloc4PUList relies on this for the last unit, which has no comma after it.
    char *at = NULL;
    char saved = 0;
    void cut(char *p)
    {
        // One object holds one cut: a second call would overwrite the saved character and the
        // first delimiter could not be put back.
        at = p;
        saved = *p;
        *p = '\0';
    }
    ~Cut()
    {
        if (at != NULL)
            *at = saved;
    }
};

// The pieces between an open and a close delimiter from the text on, each
// parsed into the next entry of a growing array; text between pieces is
// passed over. -1 leaves the entries parsed so far for the caller to free.
template <typename Item>
static int parseEnclosed(char *from, char open, char close, const char *fn, Item **items,
                         int *count, int room, int (*parse)(char *, Item *))
{
    *count = 0;
    // The array exists even when no piece is found, so a caller that refuses a count of 0 still
    // has to release it.
    if ((*items = (Item *)zeroed(room, sizeof(Item), fn)) == NULL)
        return -1;
    // The search takes the nearest close delimiter after each open one, so pieces of one kind
    // cannot nest. Hosts in [] can hold tasks in () because the delimiters differ.
    for (char *p = from; (p = vyd_strchr(p, open)) != NULL;) {
        char *end = vyd_strchr(p + 1, close);
        if (end == NULL) {
            zo_syslog(LOG_ERR, "%s: cannot find the matching delimiter '%c' in the string <%s>.", fn,
                      close, p);
            return -1;
        }
        // The cut lasts for one round of the loop. It goes back on success, on failure and on a
        // failed growth alike, since each way out of the body runs the destructor.
        Cut cut;
        cut.cut(end);
        // The entry is counted only after its parse succeeds. A parse function that fails must
        // therefore release what it made itself, because the caller's release stops before that
        // entry.
        if (roomFor((void **)items, *count, &room, sizeof(Item), fn) != 0 ||
            parse(p + 1, &(*items)[*count]) != 0)
            return -1;
        (*count)++;
        p = end + 1;
    }
    return 0;
}

// The id arrays go before the list that points to them. The subtask itself is an element of its
// task's array and is released with that array.
void freeupAffinitySubtaskData(struct affinityAlloc4SubtaskData *sub)
{
    if (sub == NULL)
        return;
    for (int i = 0; sub->puLists != NULL && i < sub->numPuLists; i++) {
        evFree_(sub->puLists[i].ids);
        sub->puLists[i].ids = NULL;
    }
    evFree_(sub->puLists);
    sub->puLists = NULL;
    sub->numPuLists = 0;
}

// The null test inside the loop condition lets a task with a count but no array pass, and the
// cleared members leave nothing to release twice.
void freeupAffinityTaskData(struct affinityAlloc4TaskData *task)
{
    if (task == NULL)
        return;
    evFree_(task->taskData);
    task->taskData = NULL;
    for (int i = 0; task->subtasks != NULL && i < task->numSubtasks; i++)
        freeupAffinitySubtaskData(&task->subtasks[i]);
    evFree_(task->subtasks);
    task->subtasks = NULL;
    task->numSubtasks = 0;
}

void freeupAffinityHostData(struct affinityAlloc4HostData *host)
{
    if (host == NULL)
        return;
    host->hostIndex = 0;
    evFree_(host->host);
    host->host = NULL;
    for (int i = 0; host->tasks != NULL && i < host->numTasks; i++)
        freeupAffinityTaskData(&host->tasks[i]);
    evFree_(host->tasks);
    host->tasks = NULL;
    host->numTasks = 0;
}

// Unlike the releases above, this one also frees the structure passed in, because a job holds
// pointers to its parts and not an array of them. The pointer is dead afterwards.
void freeupAffinityResReqData(struct affinityAlloc4ResreqData *part)
{
    if (part == NULL)
        return;
    for (int i = 0; part->hosts != NULL && i < part->numHosts; i++)
        freeupAffinityHostData(&part->hosts[i]);
    evFree_(part->hosts);
    evFree_(part);
}

// The part array is released but numResreqs keeps its value and the job itself is not freed. A
// caller that keeps the record sets the count to 0, as cpAffinityJobData does.
void freeupAffinityJobData(struct affinityAlloc4JobData *job)
{
    if (job == NULL || job->resreqs == NULL)
        return;
    for (int i = 0; i < job->numResreqs; i++)
        freeupAffinityResReqData(job->resreqs[i]);
    evFree_(job->resreqs);
    job->resreqs = NULL;
}

// For "/0/12" the result is two ids, 0 and 12. The output is written only at the end, so a failed
// call leaves pu untouched.
int parseAffinityAlloc4PU(char *text, struct affinityAlloc4PU *pu)
{
    static const char fn[] = "parseAffinityAlloc4PU";
    if (text == NULL || *text == '\0') {
        zo_syslog(LOG_ERR, noInput, fn);
        return -1;
    }
    int room = 4, count = 0;
    uint16_t *ids = (uint16_t *)zeroed(room, sizeof(uint16_t), fn);
    if (ids == NULL)
        return -1;
    // The first character is the writer's "/"; the ids follow, "/" apart.
    char *p = text + 1;
    for (;;) {
        char *slash = vyd_strchr(p, '/');
        // An empty piece is refused, so "/", "/1/" and "/1//2" all fail. The length is tested
        // before the growth so that no array is enlarged for a bad text.
        size_t len = slash != NULL ? (size_t)(slash - p) : strlen(p);
        if (len == 0 || roomFor((void **)&ids, count, &room, sizeof(uint16_t), fn) != 0) {
            evFree_(ids);
            return -1;
        }
        // The number ends at the next "/" by itself, so no cut is needed here. The ids are 16 bits
        // wide: a value of 65536 would be stored as 0.
        ids[count++] = (uint16_t)unsignedOf(p);
        if (slash == NULL)
            break;
        p = slash + 1;
    }
    pu->numIds = count;
    pu->ids = ids;
    return 0;
}

// The text "/0/1,/2/3" gives two units of two ids each, and the caller owns the list and the id
// arrays in it.
int parseAffinityAlloc4PUList(char *text, int *numPUs, struct affinityAlloc4PU **pus)
{
    static const char fn[] = "parseAffinityAlloc4PUList";
    if (text == NULL || *text == '\0') {
        zo_syslog(LOG_ERR, noInput, fn);
        return -1;
    }
    int room = 8, count = 0;
    struct affinityAlloc4PU *list =
        (struct affinityAlloc4PU *)zeroed(room, sizeof(struct affinityAlloc4PU), fn);
    if (list == NULL)
        return -1;
    struct affinityAlloc4SubtaskData holder = {0, 0, NULL, 0, 0};
    char *p = text;
    for (;;) {
        char *comma = vyd_strchr(p, ',');
        // Without the cut the unit's parser, which reads to the end of its text, would run on into
        // the units after the comma.
        Cut cut;
        if (comma != NULL)
            cut.cut(comma);
        holder.numPuLists = count;
        holder.puLists = list;
        if (roomFor((void **)&list, count, &room, sizeof(struct affinityAlloc4PU), fn) != 0 ||
            parseAffinityAlloc4PU(p, &list[count]) != 0) {
            // roomFor may have moved the list before the parse failed, so the holder takes the
            // current address again. Its count still leaves out the unit that failed, which
            // released its own ids.
            holder.puLists = list;
            freeupAffinitySubtaskData(&holder);
            return -1;
        }
        count++;
        if (comma == NULL)
            break;
        p = comma + 1;
    }
    *numPUs = count;
    *pus = list;
    return 0;
}

// The text has the shape "/0/1:c:o:0": units, then unit type 'c', exclusive type 'o' and option 0,
// which end up as codes 4 and 0 and value 0.
int parseAffinityAlloc4Subtask(char *text, struct affinityAlloc4SubtaskData *sub)
{
    static const char fn[] = "parseAffinityAlloc4Subtask";
    if (text == NULL || *text == '\0') {
        zo_syslog(LOG_ERR, noInput, fn);
        return -1;
    }
    char *colon = vyd_strchr(text, ':');
    if (colon == NULL) {
        zo_syslog(LOG_ERR, "%s: cannot find the delimiter ':' in the string <%s>", fn, text);
        return -1;
    }
    // Offsets past the end of the text read as its terminator.
    size_t tail = strlen(colon);
    // The letters are taken by position, at 1 and 3 after the first colon, which works because
    // each is a single character. The lengths are tested so that a short text is never read past
    // its end.
    char puLetter = tail > 1 ? colon[1] : '\0';
    char exclLetter = tail > 3 ? colon[3] : '\0';
    int puType = letterCode(puLetter, 0);
    if (puType < 0) {
        zo_syslog(LOG_ERR,
                  "%s: incorrect processor unit type <%c>. Type must be one of 'n', 's', 'c' or 't'",
                  fn, puLetter);
        return -1;
    }
    // Here 'o' is allowed and means code 0, while the unit type above must be one of the real
    // types.
    int exclType = letterCode(exclLetter, 1);
    if (exclType < 0) {
        zo_syslog(LOG_ERR,
                  "%s: incorrect exclusive processor unit type <%c>. Type must be one of 'n', 's', "
                  "'c', 't' or 'o'",
                  fn, exclLetter);
        return -1;
    }
    // The option is the last field and may have several digits. A text that stops before offset 5
    // gets 0.
    int option = tail > 5 ? wholeOf(colon + 5) : 0;
    Cut cut;
    cut.cut(colon);
    // The subtask's own fields are set only after the unit list succeeded, so on failure there is
    // nothing for this function to release.
    if (parseAffinityAlloc4PUList(text, &sub->numPuLists, &sub->puLists) != 0)
        return -1;
    sub->puType = puType;
    sub->exclType = exclType;
    sub->value = option;
    return 0;
}

int parseAffinityAlloc4Task(char *text, struct affinityAlloc4TaskData *task)
{
    static const char fn[] = "parseAffinityAlloc4Task";
    if (text == NULL || *text == '\0') {
        zo_syslog(LOG_ERR, noInput, fn);
        return -1;
    }
    char *semi = vyd_strchr(text, ';');
    if (semi == NULL) {
        zo_syslog(LOG_ERR, "%s: cannot find the delimiter ';' in the string <%s>.", fn, text);
        return -1;
    }
    // The number ends at the semicolon without a cut: "0;/0/1:c:o:0;" gives numaId 0 and one
    // subtask.
    task->numaId = wholeOf(text);
    task->localTask = 0;
    task->taskData = NULL;
    int room = 8, count = 0;
    struct affinityAlloc4SubtaskData *subs = (struct affinityAlloc4SubtaskData *)zeroed(
        room, sizeof(struct affinityAlloc4SubtaskData), fn);
    if (subs == NULL)
        return -1;
    // The array is hung on the task at once, so each later failure can release everything with
    // freeupAffinityTaskData.
    task->subtasks = subs;
    task->numSubtasks = 0;
    // Each piece between two ";" is one subtask; what follows the last is not.
    for (char *p = semi + 1, *next; (next = vyd_strchr(p, ';')) != NULL; p = next + 1) {
        Cut cut;
        cut.cut(next);
        // The growth works on task->subtasks directly, so the task always holds the current
        // address and the release on failure frees the right block.
        if (roomFor((void **)&task->subtasks, count, &room,
                    sizeof(struct affinityAlloc4SubtaskData), fn) != 0 ||
            parseAffinityAlloc4Subtask(p, &task->subtasks[count]) != 0) {
            freeupAffinityTaskData(task);
            return -1;
        }
        // The count follows each finished subtask, and the release on failure uses it to know how
        // many entries to visit.
        task->numSubtasks = ++count;
    }
    // A text such as "0;" has a NUMA id but no closed piece after it, and a task without subtasks
    // is not accepted.
    if (count == 0) {
        zo_syslog(LOG_ERR, "%s: cannot find subtask information in the string <%s>.", fn, text);
        freeupAffinityTaskData(task);
        return -1;
    }
    return 0;
}

int parseAffinityAlloc4Host(char *text, struct affinityAlloc4HostData *host)
{
    static const char fn[] = "parseAffinityAlloc4Host";
    if (text == NULL || *text == '\0') {
        zo_syslog(LOG_ERR, noInput, fn);
        return -1;
    }
    // The first semicolon ends the memory size and the first "(" after it ends the name, so
    // "2.00;h1(0;/0:c:o:0;)" gives 2.0 and "h1".
    char *semi = vyd_strchr(text, ';');
    if (semi == NULL) {
        zo_syslog(LOG_ERR, "%s: cannot find the delimiter ';' in the string <%s>.", fn, text);
        return -1;
    }
    char *name = semi + 1;
    char *open = vyd_strchr(name, '(');
    if (open == NULL) {
        zo_syslog(LOG_ERR, "%s: cannot find the delimiter '(' in the string <%s>.", fn, name);
        return -1;
    }
    host->memSize = (float)strtod(text, NULL);
    host->hostIndex = 0;
    // The name is copied by length, so the "(" behind it needs no cut, and the host owns the copy.
    host->host = evStrndup_(name, (size_t)(open - name));
    if (host->host == NULL) {
        zo_syslog(LOG_ERR, allocFailed, fn, "strdup");
        zukerrno = ZUKE_NO_MEM;
        return -1;
    }
    if (parseEnclosed(open, '(', ')', fn, &host->tasks, &host->numTasks, 8,
                      parseAffinityAlloc4Task) != 0) {
        // The release covers the name and the tasks parsed before the failing one, so the host
        // entry goes back empty.
        freeupAffinityHostData(host);
        return -1;
    }
    if (host->numTasks == 0) {
        zo_syslog(LOG_ERR, "%s: cannot find task information in the string <%s>.", fn, name);
        freeupAffinityHostData(host);
        return -1;
    }
    return 0;
}

int parseAffinityAlloc4Resreq(char *text, struct affinityAlloc4ResreqData **out)
{
    static const char fn[] = "parseAffinityAlloc4Resreq";
    *out = NULL;
    // An empty text is a success with a null part: "{}" stands for a part without an allocation,
    // not for an error.
    if (text == NULL || *text == '\0')
        return 0;
    int level = letterCode(text[0], 1);
    if (level < 0) {
        zo_syslog(LOG_ERR,
                  "%s: the first character <%c> in the string <%s> must be one of 'n', 's', 'c' or 't'.",
                  fn, text[0], text);
        return -1;
    }
    // The step of 2 passes the level letter and its separator. For a text of one character it
    // would pass the terminator, so the step is then 1 and the search below fails on an empty
    // text.
    char *policy = text[1] != '\0' ? text + 2 : text + 1;
    char *semi = vyd_strchr(policy, ';');
    if (semi == NULL) {
        zo_syslog(LOG_ERR, "%s: cannot find the delimiter ';' in the string <%s>.", fn, policy);
        return -1;
    }
    // The first host must follow the policy's semicolon directly; parseEnclosed alone would skip
    // any text before the bracket.
    if (semi[1] != '[') {
        zo_syslog(LOG_ERR, "%s: cannot find the delimiter '[' in the string <%s>.", fn, semi);
        return -1;
    }
    struct affinityAlloc4ResreqData *part =
        (struct affinityAlloc4ResreqData *)zeroed(1, sizeof(struct affinityAlloc4ResreqData), fn);
    if (part == NULL)
        return -1;
    // For "c;1;[" the level is code 4 and the policy is 1.
    part->cpuBindLevel = level;
    part->memBindPolicy = wholeOf(policy);
    if (parseEnclosed(semi + 1, '[', ']', fn, &part->hosts, &part->numHosts, 16,
                      parseAffinityAlloc4Host) != 0) {
        // This frees the hosts parsed so far and the part itself, and *out is still null from the
        // start of the function.
        freeupAffinityResReqData(part);
        return -1;
    }
    if (part->numHosts == 0) {
        zo_syslog(LOG_ERR, "%s: cannot find host affinity allocation in the string <%s>.", fn, text);
        freeupAffinityResReqData(part);
        return -1;
    }
    *out = part;
    return 0;
}

// The text must be writable, since delimiters in it are overwritten for a while; a string constant
// will not do. The caller owns the returned tree and releases it with freeupAffinityJobData and
// then evFree_.
struct affinityAlloc4JobData *parseAffinityAllocField(char *text)
{
    static const char fn[] = "parseAffinityAllocField";
    if (text == NULL || *text == '\0') {
        zo_syslog(LOG_ERR, noInput, fn);
        return NULL;
    }
    char *open = vyd_strchr(text, '{');
    if (open == NULL) {
        zo_syslog(LOG_ERR, "%s: cannot find '{' in the affinity allocation string <%s>.", fn, text);
        return NULL;
    }
    struct affinityAlloc4JobData *job =
        (struct affinityAlloc4JobData *)zeroed(1, sizeof(struct affinityAlloc4JobData), fn);
    if (job == NULL)
        return NULL;
    // The array holds pointers, one for each {} block, so growing it never moves a part that is
    // already parsed.
    int room = 4;
    job->resreqs = (struct affinityAlloc4ResreqData **)zeroed(room, sizeof(void *), fn);
    if (job->resreqs == NULL) {
        evFree_(job);
        return NULL;
    }
    for (char *p = open; *p != '\0' && (p = vyd_strchr(p, '{')) != NULL;) {
        char *close = vyd_strchr(p + 1, '}');
        const char *failure = close == NULL ? "%s: cannot find the matching '}' in the affinity "
                                              "allocation string <%s>."
                                            : NULL;
        if (close != NULL) {
            // The cut has its own block so that the brace is back before the failure is logged
            // further down.
            Cut cut;
            cut.cut(close);
            // The parser sets its output to null before anything else, so a failed block leaves an
            // empty slot, and numResreqs does not include it.
            if (roomFor((void **)&job->resreqs, job->numResreqs, &room, sizeof(void *), fn) != 0 ||
                parseAffinityAlloc4Resreq(p + 1, &job->resreqs[job->numResreqs]) != 0)
                failure = "%s: parsing failed for the substring <%s> in the affinity allocation.";
        }
        if (failure != NULL) {
            // The delimiter is back in place: the message shows the block whole.
            zo_syslog(LOG_ERR, failure, fn, p);
            freeupAffinityJobData(job);
            evFree_(job);
            return NULL;
        }
        // An empty block is counted as well and keeps its slot with a null part, so a part's index
        // matches its place in the text.
        job->numResreqs++;
        p = close + 1;
    }
    if (job->numResreqs == 0) {
        zo_syslog(LOG_ERR, "%s: cannot find affinity allocation in the string <%s>.", fn, text);
        freeupAffinityJobData(job);
        evFree_(job);
        return NULL;
    }
    return job;
}

// The writer's growing text: doubled whenever a piece, a separator and the
// terminator would not fit.
struct AffText {
    // The buffer holds a terminated string of len characters in room bytes. The room must start
    // above 0, because it only ever doubles.
    char *buf;
    size_t len, room;
    bool put(const char *piece)
    {
        size_t n = strlen(piece);
        // With 500 characters held and 11 to add, 500 + 11 + 2 is 513, which is over 512, so the
        // room becomes 1024. The loop repeats for pieces that need more than one doubling.
        while (len + n + 2 > room) {
            char *grown = (char *)evRealloc_(buf, room * 2);
            // On failure buf still points to the old block, which the caller has to release.
            if (grown == NULL) {
                zo_syslog(LOG_ERR, allocFailed, "convertAffinityAlloc2Str", "realloc");
                return false;
            }
            memset(grown + room, 0, room);
            buf = grown;
            room *= 2;
        }
        // One byte more than the length is copied, so the terminator moves with the text.
        memcpy(buf + len, piece, n + 1);
        len += n;
        return true;
    }
};

// The output mirrors parseAffinityAlloc4Subtask, with two units for example as "/0/1,/2/3:c:o:0;".
// The closing semicolon is needed because the reader ignores a piece without one.
static bool putSubtask(AffText &t, const struct affinityAlloc4SubtaskData *sub)
{
    char num[32];
    for (int u = 0; u < sub->numPuLists; u++) {
        if (u > 0 && !t.put(","))
            return false;
        for (int k = 0; k < sub->puLists[u].numIds; k++) {
            snprintf(num, sizeof num, "/%u", (unsigned)sub->puLists[u].ids[k]);
            if (!t.put(num))
                return false;
        }
    }
    snprintf(num, sizeof num, ":%s:%s:%d;", codeLetter(sub->puType), codeLetter(sub->exclType),
             sub->value);
    return t.put(num);
}

static bool putPart(AffText &t, const struct affinityAlloc4ResreqData *part)
{
    // The largest user of this buffer is the memory size: a float can have 39 digits before the
    // point, and with sign, decimals, bracket and semicolon that makes 45 characters.
    char num[64];
    snprintf(num, sizeof num, "%s;%d;", codeLetter(part->cpuBindLevel), part->memBindPolicy);
    if (!t.put(num))
        return false;
    for (int h = 0; h < part->numHosts; h++) {
        const struct affinityAlloc4HostData *host = &part->hosts[h];
        // The reader would cut such a name: it is refused, not written.
        if (host->host != NULL && strpbrk(host->host, "(]") != NULL) {
            zo_syslog(LOG_ERR, "%s: host name <%s> cannot be written in the affinity allocation.",
                      "convertAffinityAlloc2Str", host->host);
            return false;
        }
        // Two decimals are kept, so a size of 1.234 comes back from the text as 1.23.
        snprintf(num, sizeof num, "[%.2f;", (double)host->memSize);
        if (!t.put(num) || !t.put(host->host != NULL ? host->host : ""))
            return false;
        // Each task gets its own pair of parentheses, which is how the reader tells the tasks of
        // one host apart.
        for (int k = 0; k < host->numTasks; k++) {
            const struct affinityAlloc4TaskData *task = &host->tasks[k];
            snprintf(num, sizeof num, "(%d;", task->numaId);
            if (!t.put(num))
                return false;
            for (int s = 0; s < task->numSubtasks; s++)
                if (!putSubtask(t, &task->subtasks[s]))
                    return false;
            if (!t.put(")"))
                return false;
        }
        if (!t.put("]"))
            return false;
    }
    return true;
}

// A null job or one without parts gives an empty string; null is returned only for a failure. The
// caller owns the text.
char *convertAffinityAlloc2Str(const struct affinityAlloc4JobData *job)
{
    AffText t = {(char *)evCalloc_(512, 1), 0, 512};
    if (t.buf == NULL) {
        zo_syslog(LOG_ERR, allocFailed, "convertAffinityAlloc2Str", "calloc");
        return NULL;
    }
    for (int i = 0; job != NULL && job->resreqs != NULL && i < job->numResreqs; i++) {
        const struct affinityAlloc4ResreqData *part = job->resreqs[i];
        // A null part is written as "{}", which the parser turns back into a null part, so the
        // positions of the parts survive.
        if (!t.put("{") || (part != NULL && !putPart(t, part)) || !t.put("}")) {
            evFree_(t.buf);
            return NULL;
        }
    }
    return t.buf;
}

// Each level copied with exactly the source's count; a level without
// children cannot be copied.
static int copyTask(struct affinityAlloc4TaskData *dst, const struct affinityAlloc4TaskData *src)
{
    static const char fn[] = "dupAffinityTaskData";
    *dst = *src;
    // The structure copy above brought over the source's pointers. They are cleared at once, or a
    // release after a failure would free memory that belongs to the source; taskData is not
    // duplicated at all.
    dst->taskData = NULL;
    dst->subtasks = NULL;
    dst->numSubtasks = 0;
    if (src->numSubtasks < 1 || src->subtasks == NULL)
        return -1;
    dst->subtasks = (struct affinityAlloc4SubtaskData *)zeroed(
        src->numSubtasks, sizeof(struct affinityAlloc4SubtaskData), fn);
    if (dst->subtasks == NULL)
        return -1;
    for (int s = 0; s < src->numSubtasks; s++) {
        const struct affinityAlloc4SubtaskData *from = &src->subtasks[s];
        struct affinityAlloc4SubtaskData *to = &dst->subtasks[s];
        *to = *from;
        // The same holds one level down: the copied list pointer still belongs to the source until
        // it is replaced here.
        to->puLists = NULL;
        to->numPuLists = 0;
        // The count is raised before the subtask is filled, so the caller's release also reaches a
        // half-made one.
        dst->numSubtasks = s + 1;
        if (from->numPuLists < 1 || from->puLists == NULL ||
            (to->puLists = (struct affinityAlloc4PU *)zeroed(from->numPuLists,
                                                             sizeof(struct affinityAlloc4PU), fn)) ==
                NULL)
            return -1;
        for (int u = 0; u < from->numPuLists; u++) {
            const struct affinityAlloc4PU *pu = &from->puLists[u];
            // Again the count goes first. A unit whose ids could not be allocated then has a null
            // pointer from the zeroed list.
            to->numPuLists = u + 1;
            if (pu->numIds < 1 || pu->ids == NULL ||
                (to->puLists[u].ids = (uint16_t *)zeroed(pu->numIds, sizeof(uint16_t), fn)) == NULL)
                return -1;
            memcpy(to->puLists[u].ids, pu->ids, (size_t)pu->numIds * sizeof(uint16_t));
            to->puLists[u].numIds = pu->numIds;
        }
    }
    return 0;
}

// Null is returned for an empty source as well as for a failure. dupAffinityResReqData treats both
// as a failed copy.
struct affinityAlloc4TaskData *dupAffinityTaskData(int count, const struct affinityAlloc4TaskData *tasks)
{
    if (count < 1 || tasks == NULL)
        return NULL;
    struct affinityAlloc4TaskData *copy = (struct affinityAlloc4TaskData *)zeroed(
        count, sizeof(struct affinityAlloc4TaskData), "dupAffinityTaskData");
    if (copy == NULL)
        return NULL;
    for (int k = 0; k < count; k++) {
        if (copyTask(&copy[k], &tasks[k]) != 0) {
            // The range includes entry k itself, because copyTask leaves its partial work in place
            // for this release.
            for (int j = 0; j <= k; j++)
                freeupAffinityTaskData(&copy[j]);
            evFree_(copy);
            return NULL;
        }
    }
    return copy;
}

struct affinityAlloc4ResreqData *dupAffinityResReqData(const struct affinityAlloc4ResreqData *src)
{
    static const char fn[] = "dupAffinityResReqData";
    if (src == NULL || src->numHosts < 1 || src->hosts == NULL)
        return NULL;
    struct affinityAlloc4ResreqData *part =
        (struct affinityAlloc4ResreqData *)zeroed(1, sizeof(struct affinityAlloc4ResreqData), fn);
    if (part == NULL)
        return NULL;
    *part = *src;
    // The structure copy brought the source's count and host array; the count starts again at 0
    // and the array is replaced before anything can release it.
    part->numHosts = 0;
    part->hosts = (struct affinityAlloc4HostData *)zeroed(src->numHosts,
                                                          sizeof(struct affinityAlloc4HostData), fn);
    if (part->hosts == NULL) {
        // A plain free is enough here, since the part has no hosts yet.
        evFree_(part);
        return NULL;
    }
    for (int h = 0; h < src->numHosts; h++) {
        const struct affinityAlloc4HostData *from = &src->hosts[h];
        struct affinityAlloc4HostData *to = &part->hosts[h];
        // Counting the host before it is filled lets freeupAffinityResReqData release a name whose
        // tasks then failed to copy.
        part->numHosts = h + 1;
        to->hostIndex = from->hostIndex;
        to->memSize = from->memSize;
        // A host without a name or without tasks makes the whole part fail; nothing is skipped or
        // left out silently.
        if (from->host == NULL || (to->host = evStrdup_(from->host)) == NULL ||
            (to->tasks = dupAffinityTaskData(from->numTasks, from->tasks)) == NULL) {
            freeupAffinityResReqData(part);
            return NULL;
        }
        to->numTasks = from->numTasks;
    }
    return part;
}

int cpAffinityJobData(struct affinityAlloc4JobData *dst, const struct affinityAlloc4JobData *src)
{
    if (dst == NULL)
        return -1;
    // The old contents of dst are dropped without a release, so it must be new or already freed.
    // An empty source is a success that leaves dst empty.
    dst->numResreqs = 0;
    dst->resreqs = NULL;
    if (src == NULL || src->numResreqs < 1 || src->resreqs == NULL)
        return 0;
    dst->resreqs = (struct affinityAlloc4ResreqData **)zeroed(src->numResreqs, sizeof(void *),
                                                              "cpAffinityJobData");
    if (dst->resreqs == NULL)
        return -1;
    dst->numResreqs = src->numResreqs;
    for (int i = 0; i < src->numResreqs; i++) {
        // A null part in the source stays null in the copy and is not an error; only a real part
        // that could not be copied is.
        if (src->resreqs[i] != NULL &&
            (dst->resreqs[i] = dupAffinityResReqData(src->resreqs[i])) == NULL) {
            freeupAffinityJobData(dst);
            // The release above leaves the count as it was, so it is cleared here to agree with
            // the null array.
            dst->numResreqs = 0;
            return -1;
        }
    }
    return 0;
}

struct affinityAlloc4JobData *dupAffinityJobData(const struct affinityAlloc4JobData *src)
{
    if (src == NULL || src->numResreqs < 1)
        return NULL;
    struct affinityAlloc4JobData *job = (struct affinityAlloc4JobData *)zeroed(
        1, sizeof(struct affinityAlloc4JobData), "dupAffinityJobData");
    if (job == NULL)
        return NULL;
    // The second test catches a source with a count but no array, which copies without an error
    // into an empty job. In both cases the job holds no array, so freeing the structure is enough.
    if (cpAffinityJobData(job, src) != 0 || job->numResreqs == 0) {
        evFree_(job);
        return NULL;
    }
    return job;
}

// The id text of every unit of a task, units "," apart across subtasks.
static char *taskIds(const struct affinityAlloc4TaskData *task)
{
    // A task with subtasks "/0/1" and "/2/3" gives "/0/1,/2/3". One without units gives an empty
    // string, so null always means that memory ran out.
    AffText t = {(char *)evCalloc_(1024, 1), 0, 1024};
    if (t.buf == NULL) {
        zo_syslog(LOG_ERR, allocFailed, "fillAffinity4JobEntInfo", "calloc");
        return NULL;
    }
    char num[16];
    int units = 0;
    for (int s = 0; s < task->numSubtasks; s++) {
        const struct affinityAlloc4SubtaskData *sub = &task->subtasks[s];
        // The counter runs on across subtasks, unlike u, so the comma is also set between the last
        // unit of one subtask and the first of the next.
        for (int u = 0; u < sub->numPuLists; u++, units++) {
            if (units > 0 && !t.put(",")) {
                evFree_(t.buf);
                return NULL;
            }
            for (int k = 0; k < sub->puLists[u].numIds; k++) {
                snprintf(num, sizeof num, "/%u", (unsigned)sub->puLists[u].ids[k]);
                if (!t.put(num)) {
                    evFree_(t.buf);
                    return NULL;
                }
            }
        }
    }
    return t.buf;
}

// The entry stays in the table, and its null host marks it as empty; removeAffinity4JobEntInfo
// counts these marks.
static void releaseHostEntry(struct hostAffinityAlloc *entry)
{
    for (int k = 0; entry->tasks != NULL && k < entry->numTasks; k++) {
        evFree_(entry->tasks[k].ids);
        entry->tasks[k].ids = NULL;
    }
    evFree_(entry->tasks);
    entry->tasks = NULL;
    evFree_(entry->host);
    entry->host = NULL;
}

static int fillHostEntry(struct hostAffinityAlloc *entry, const struct affinityAlloc4ResreqData *part,
                         const struct affinityAlloc4HostData *host)
{
    static const char fn[] = "fillAffinity4JobEntInfo";
    // A missing name is stored as an empty string, because a null host would make the entry count
    // as empty.
    if ((entry->host = evStrdup_(host->host != NULL ? host->host : "")) == NULL) {
        zo_syslog(LOG_ERR, allocFailed, fn, "strdup");
        return -1;
    }
    entry->memSize = host->memSize;
    entry->numTasks = 0;
    if (host->numTasks > 0 &&
        (entry->tasks = (struct taskAffinityAlloc *)zeroed(host->numTasks, sizeof(struct taskAffinityAlloc),
                                                            fn)) == NULL)
        return -1;
    for (int k = 0; k < host->numTasks; k++) {
        const struct affinityAlloc4TaskData *task = &host->tasks[k];
        struct taskAffinityAlloc *to = &entry->tasks[k];
        // The level and policy belong to the whole part in the allocation; the flat table repeats
        // them in each task so that a task can be shown on its own.
        to->cpuBindLevel = part->cpuBindLevel;
        to->memBindPolicy = part->memBindPolicy;
        to->numaId = task->numaId;
        // A task without subtasks has no unit types to show.
        if (task->numSubtasks > 0 && task->subtasks != NULL) {
            // The first subtask's types stand for the whole task, while the id text below covers
            // the units of all its subtasks.
            to->puType = task->subtasks[0].puType;
            to->exclType = task->subtasks[0].exclType;
        }
        if ((to->ids = taskIds(task)) == NULL)
            return -1;
        // The count grows with each finished task, so after a failure it covers just the tasks
        // whose ids exist.
        entry->numTasks = k + 1;
    }
    entry->numTasks = host->numTasks;
    return 0;
}

void fillAffinity4JobEntInfo(struct jobInfoEnt *job, const struct affinityAlloc4JobData *alloc)
{
    if (job == NULL || alloc == NULL || alloc->resreqs == NULL)
        return;
    // New hosts are appended after those already there. With 2 entries present and parts of 3 and
    // 1 hosts the total is 6, and entries 2 to 5 are filled.
    int first = job->numAffinityAlloc > 0 ? job->numAffinityAlloc : 0, total = first;
    for (int i = 0; i < alloc->numResreqs; i++)
        if (alloc->resreqs[i] != NULL && alloc->resreqs[i]->numHosts > 0)
            total += alloc->resreqs[i]->numHosts;
    if (total == 0 || total == first)
        return;
    struct hostAffinityAlloc *table = (struct hostAffinityAlloc *)evRealloc_(
        job->affinityAlloc, (size_t)total * sizeof(struct hostAffinityAlloc));
    if (table == NULL) {
        zo_syslog(LOG_ERR, allocFailed, "fillAffinity4JobEntInfo", "realloc");
        return;
    }
    // Clearing the new entries before the fill matters when the fill stops early: the rest then
    // read as empty entries with a null host.
    memset(table + first, 0, (size_t)(total - first) * sizeof(struct hostAffinityAlloc));
    job->affinityAlloc = table;
    // The count is set before the fill, so freeAllHostsAffinityInfo also reaches entries of a fill
    // that did not finish.
    job->numAffinityAlloc = total;
    int next = first;
    // This pass must visit the same hosts as the counting pass above, or next would run past the
    // end of the table.
    for (int i = 0; i < alloc->numResreqs; i++) {
        const struct affinityAlloc4ResreqData *part = alloc->resreqs[i];
        for (int h = 0; part != NULL && h < part->numHosts; h++)
            if (fillHostEntry(&table[next++], part, &part->hosts[h]) != 0)
                return;
    }
}

void freeAllHostsAffinityInfo(struct jobInfoEnt *job)
{
    if (job == NULL || job->numAffinityAlloc <= 0)
        return;
    // Entries emptied earlier are visited too; their task pointer is already null and the loop in
    // releaseHostEntry skips them.
    for (int i = 0; job->affinityAlloc != NULL && i < job->numAffinityAlloc; i++)
        releaseHostEntry(&job->affinityAlloc[i]);
    evFree_(job->affinityAlloc);
    job->affinityAlloc = NULL;
    job->numAffinityAlloc = 0;
}

void removeAffinity4JobEntInfo(struct jobInfoEnt *job, const struct affinityAlloc4JobData *alloc)
{
    if (job == NULL || alloc == NULL || job->numAffinityAlloc <= 0 || job->affinityAlloc == NULL)
        return;
    hTab names;
    // The names go into a hash table first, so that each entry of the job needs one lookup and not
    // a walk through all parts.
    h_initTab_(&names, 500);
    for (int i = 0; alloc->resreqs != NULL && i < alloc->numResreqs; i++) {
        const struct affinityAlloc4ResreqData *part = alloc->resreqs[i];
        for (int h = 0; part != NULL && h < part->numHosts; h++)
            if (part->hosts[h].host != NULL)
                h_addEnt_(&names, part->hosts[h].host, NULL);
    }
    int empty = 0;
    for (int i = 0; i < job->numAffinityAlloc; i++) {
        struct hostAffinityAlloc *entry = &job->affinityAlloc[i];
        // Hosts are matched by name alone, so each entry with that name is emptied, whichever part
        // or earlier fill it came from.
        if (entry->host != NULL && h_getEnt_(&names, entry->host) != NULL)
            releaseHostEntry(entry);
        // The count includes entries emptied by earlier calls, so removing the hosts in several
        // steps still ends with the table being freed.
        empty += entry->host == NULL;
    }
    // While one host is left the table keeps its size and order, so code that walks it has to skip
    // entries with a null host.
    if (empty == job->numAffinityAlloc) {
        evFree_(job->affinityAlloc);
        job->affinityAlloc = NULL;
        job->numAffinityAlloc = 0;
    }
    h_freeTab_(&names, HTAB_KEEP_DATA);
}

// A node of another type, a missing attribute and one that is not an integer all give 0, so the
// result cannot be told from a stored 0.
int checkAffinityAttribute(struct xnode *node, int key)
{
    if (node == NULL || node->type != XNODE_NUMA)
        return 0;
    const xattr *attr = xtree_get_attr(node, key);
    return attr != NULL && attr->value.type == XDATA_INT ? attr->value.data.i : 0;
}

// Nodes other than NUMA nodes are passed over without a sign to the caller. The integer type
// matters, since checkAffinityAttribute reads no other.
void setAffinityAttribute(struct xnode *node, int key, int value)
{
    if (node != NULL && node->type == XNODE_NUMA)
        xtree_new_attr(node, key, XDATA_INT, value);
}

int setCPUAffinity(pid_t, int, int *)
{
    if (logclass & LC_TRACE)
        zo_syslog(LOG_DEBUG, "%s: Entering this routine...", "setCPUAffinity");
    return 0;
}
