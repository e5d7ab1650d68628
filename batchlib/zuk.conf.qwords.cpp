// Word services of the queue reader: blank-separated word buffers without
// duplicates, the trimming copy, the PREEMPTION keyword and queue-preference
// checks, the HOSTS list checks against host groups and partitions, and the
// word splitter of exit-value lists, the job control actions, the
// termination conditions and the job warning values.
#include <ctype.h>
#include <stdlib.h>
#include <string.h>

#include "lib.host.h"
#include "lib.misc.h"
#include "lib.words.h"
#include "zo.h"
#include "zuk.conf.h"
#include "zuk.exitsig.h"
#include "zuk.h"

#include <string>
#include <unordered_set>

// Turns configuration text into word lists, queue settings and numbers, reporting most faults
// through a return value together with zukerrno. Lists are strings in buffers the caller owns,
// each appended word followed by one blank; putIntoList grows them and keeps a file-level hash
// index of the last list between calls, which indexList rebuilds when another list comes in. The
// parsers walk a cursor through the text, compare keywords exactly, and store what they accept in
// the queue entry or the output buffer. Items accepted before a fault stay in place.
int isInList(const char *list, const char *word)
{
    if (list == NULL || word == NULL || list[0] == '\0' || word[0] == '\0')
        return 0;
    size_t len = strlen(word);
    for (const char *p = list; *p != '\0';) {
        p += strspn(p, " ");
        size_t n = strcspn(p, " ");
        if (n == len && strncmp(p, word, len) == 0)
            return 1;
        p += n;
    }
    return 0;
}

// Adds to the set without clearing it first. Returns false when an exception such as a failed
// allocation stops it; the words added until then remain, so indexList clears the set in that
// case.
bool addListWords_(std::unordered_set<std::string> &words, const char *list)
{
    try {
        for (const char *p = list; p != NULL && *p != '\0';) {
            p += strspn(p, " ");
            size_t n = strcspn(p, " ");
            // Trailing blanks leave an empty word at the end of the list, which must not enter the
            // set.
            if (n > 0)
                words.emplace(p, n);
            p += n;
        }
        return true;
    } catch (...) {
        return false;
    }
}

namespace {

// The words of the list putIntoList built last, so that a long list is
// checked for duplicates in constant time per word. It stands for the list
// only while the list is where, and as long as, putIntoList left it.
struct ListIndex {
    const char *list = NULL;
    size_t len = 0;
    std::unordered_set<std::string> words;
};
ListIndex listIndex;

// Tests whether the index still describes this buffer without rescanning it: same address, a
// recorded length inside the buffer, the terminator at that length and the closing blank before
// it. The size check comes before the two reads, so they stay within the size the caller gives.
bool indexHolds(const char *list, int size)
{
    return listIndex.list == list && listIndex.len > 0 && listIndex.len < (size_t)size &&
           list[listIndex.len] == '\0' && list[listIndex.len - 1] == ' ';
}

// Makes the index stand for the list; false when there is no memory for it.
bool indexList(const char *list, int size)
{
    if (list == NULL || list[0] == '\0' || indexHolds(list, size)) {
        // An empty or missing list has no words to scan, but words left from an earlier list must
        // go, or they would be taken for duplicates in the new one.
        if (list == NULL || list[0] == '\0') {
            listIndex.words.clear();
            listIndex.list = list;
            listIndex.len = 0;
        }
        return true;
    }
    listIndex.words.clear();
    if (!addListWords_(listIndex.words, list)) {
        listIndex.list = NULL;
        listIndex.words.clear();
        return false;
    }
    listIndex.list = list;
    listIndex.len = strlen(list);
    return true;
}

}  // namespace

// Appends the word and a blank unless the list already has it, and returns the list, which may
// have moved. The caller owns the buffer and must go on with *list and *size as updated here. A
// duplicate is logged with listText and leaves the list unchanged. When memory runs out the old
// list is freed, *list becomes NULL and NULL is returned, so the words gathered before are lost.
char *putIntoList(char **list, int *size, const char *word, const char *listText)
{
    if (list == NULL)
        return NULL;
    if (word == NULL)
        return *list;
    bool indexed = indexList(*list, *size);
    // The set holds single words, so an empty word, one containing a blank, or a missing index
    // goes to the linear scan instead.
    bool seen = indexed && word[0] != '\0' && strchr(word, ' ') == NULL ? listIndex.words.count(word) > 0
                                                                        : isInList(*list, word) != 0;
    if (seen) {
        zo_syslog(LOG_ERR, "%s: %s is repeatedly specified %s; ignoring", "putIntoList", word, listText);
        return *list;
    }
    size_t have = *list == NULL ? 0 : indexed ? listIndex.len : strlen(*list);
    size_t add = strlen(word);
    // Space is needed for the word, its blank and the terminator. Doubling keeps reallocations
    // rare: "hostA" put into a missing list needs more than 0 + 5 + 2, so 1 grows to 8; adding
    // "hostB" then needs more than 6 + 5 + 2, so 8 grows to 16.
    if (*size <= 0 || *list == NULL || (size_t)*size <= have + add + 2) {
        size_t want = *size > 0 && *list != NULL ? (size_t)*size : 1;
        while (want <= have + add + 2)
            want *= 2;
        char *grown = (char *)realloc(*list, want);
        if (grown == NULL) {
            zo_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", "putIntoList", "myrealloc", (int)want);
            free(*list);
            *list = NULL;
            listIndex.list = NULL;
            zukerrno = ZUKE_NO_MEM;
            return NULL;
        }
        // Fresh memory from realloc has no terminator yet.
        if (*list == NULL)
            grown[0] = '\0';
        *list = grown;
        *size = (int)want;
    }
    memcpy(*list + have, word, add);
    (*list)[have + add] = ' ';
    (*list)[have + add + 1] = '\0';
    // The index follows the append, including the new address after a move. A text with blanks
    // counts as several words in the list, so the index is dropped instead and rebuilt from the
    // list on the next call.
    if (indexed && strchr(word, ' ') == NULL) {
        try {
            if (add > 0)
                listIndex.words.emplace(word);
            listIndex.list = *list;
            listIndex.len = have + add + 1;
        } catch (...) {
            // The word is already in the list, so a failure here costs just the index, not the
            // append.
            listIndex.list = NULL;
        }
    } else {
        listIndex.list = NULL;
    }
    return *list;
}

// Strips blanks but not tabs from both ends: "  a b  " gives "a b", and a text of blanks gives an
// empty string. The caller frees the copy; NULL means a NULL text or no memory.
char *stripStrDup(const char *text)
{
    if (text == NULL)
        return NULL;
    text += strspn(text, " ");
    char *copy = strdup(text);
    if (copy == NULL)
        return NULL;
    size_t n = strlen(copy);
    while (n > 0 && copy[n - 1] == ' ')
        copy[--n] = '\0';
    return copy;
}

// Zeroes the structure without freeing what its pointers refer to, so memory it owns must be
// released beforehand.
void resetUConf(struct UserConf *conf)
{
    if (conf != NULL)
        memset(conf, 0, sizeof(*conf));
}

// Returns 0 when the len characters at "at" stand as a keyword of their own, else -1 with a
// warning code. The position must lie within value. A bracket may touch the keyword on either
// side, so in "[low]PREEMPTION[high]" the keyword is accepted, while in "XPREEMPTION" it is not.
int isPreemptionKeyword(const char *value, const char *at, int len)
{
    // The start test comes first, so the character before the value is not read.
    bool startOk = at == value || isspace((unsigned char)at[-1]) || at[-1] == ']';
    char after = at[len];
    bool endOk = after == '\0' || isspace((unsigned char)after) || after == '[';
    if (startOk && endOk)
        return 0;
    zukerrno = ZUKE_CONF_WARNING;
    return -1;
}

// Cuts a "+digits" suffix off the name in place, so "low+2" becomes "low" and the result is 1. A
// name without a plus also gives 1. Anything but digits after the first plus gives 0 and leaves
// the name whole, which lets the caller log it as written.
int checkForQueuePreference(char *name)
{
    char *plus = strchr(name, '+');
    if (plus == NULL)
        return 1;
    if (strspn(plus + 1, "0123456789") != strlen(plus + 1))
        return 0;
    *plus = '\0';
    return 1;
}

// Returns -1 when a word expanding to "all" comes a second time. The caller keeps othersSeen
// across the words of one list and sets it to something other than 1 before the first. A word that
// cannot be expanded passes as 0.
int checkAllOthers(const char *word, int *othersSeen)
{
    int count = 0;
    char **members = expandGrp(word, &count, HOST_GRP);
    if (members == NULL)
        return 0;
    int rc = 0;
    if (count > 0 && strcmp(members[0], "all") == 0) {
        if (*othersSeen == 1)
            rc = -1;
        else
            *othersSeen = 1;
    }
    freeSA(members, count);
    if (count == 0)
        free(members);
    return rc;
}

// Returns 1 as soon as one host of the expanded name is in the partition, so a group that overlaps
// it partly counts as inside. A partition of "all" takes every name but "allremote".
int isInHpart(const char *name, struct hostPartInfoEnt *part)
{
    if (name == NULL || part == NULL || part->hostList == NULL)
        return 0;
    bool allRemote = strcmp(name, "allremote") == 0;
    if (strcmp(part->hostList, "all") == 0)
        return allRemote ? 0 : 1;
    int count = 0;
    char **members = expandGrp(name, &count, HOST_GRP);
    if (members == NULL)
        return 0;
    int found = 0;
    if (count > 0 && strcmp(members[0], "all") == 0 && !allRemote)
        found = 1;
    // strtok_r writes into its text, so the search runs on a copy and the partition's own list
    // stays intact. No copy is needed once the name is known to cover all hosts.
    char *copy = found ? NULL : strdup(part->hostList);
    char *save = NULL;
    for (char *w = copy != NULL ? strtok_r(copy, " ", &save) : NULL; w != NULL && !found;
         w = strtok_r(NULL, " ", &save)) {
        struct groupInfoEnt *grp = getHGrpData(w);
        // A word of the partition list may be a host or a host group, so each member is tried both
        // ways.
        for (int i = 0; i < count && !found; i++)
            if (equalHost_(members[i], w) || (grp != NULL && isInGrp(members[i], grp, HOST_GRP, 0)))
                found = 1;
    }
    free(copy);
    freeSA(members, count);
    if (count == 0)
        free(members);
    return found;
}

// Appends the acceptable queues of a bracketed list to *out as "[a b] ". The text must be
// writable, and *out must already be a terminated string with room for the result. Without an
// opening bracket nothing is added and the result is 0. Skipped queues set zukerrno even when
// others are accepted and 0 is returned, so the return value alone does not show them.
int copyPreemptionQueues(char *text, char **out, struct queueInfoEnt *queue, int preemptive)
{
    static const char fn[] = "copyPreemptionQueues";
    const char *self = queue != NULL && queue->queueName != NULL ? queue->queueName : "";
    char *p = text;
    while (isspace((unsigned char)*p))
        p++;
    if (*p != '[')
        return 0;
    char *close = strchr(p + 1, ']');
    if (close == NULL) {
        zo_syslog(LOG_ERR, "%s: Missing <]> in <PREEMPTION> specification for queue <%s>; The line will be ignored",
                  fn, self);
        zukerrno = ZUKE_CONF_WARNING;
        return -1;
    }
    *close = '\0';
    int own = queue != NULL ? queue->priority : 0;
    int accepted = 0;
    char word[MAX_GROUP_NAME_LEN + 1];
    for (char *cursor = p + 1; getNextWord_r(&cursor, word, sizeof(word)) != NULL;) {
        char name[sizeof(word)];
        // The lookup needs the name without its preference, while the output keeps the word as
        // written, so both are held. With priority 50 here and 20 for "low", a preemptive
        // "[low+2]" looks up "low" and writes "[low+2] ".
        memcpy(name, word, sizeof(word));
        if (preemptive && !checkForQueuePreference(name)) {
            zo_syslog(LOG_ERR, "%s: Bad format queue name  <%s> in PREEMPTION for queue <%s>; ignored", fn, word,
                      self);
            zukerrno = ZUKE_CONF_WARNING;
            continue;
        }
        struct queueInfoEnt *listed = zuk_getQueueData(name);
        if (listed == NULL) {
            zo_syslog(LOG_ERR, "%s: Bad queue name <%s> in PREEMPTION for queue <%s>; ignored", fn, name, self);
            zukerrno = ZUKE_CONF_WARNING;
            continue;
        }
        // A preemptive queue may list just queues of strictly lower priority, a preemptable one
        // just those of strictly higher priority; equal priority fails both ways.
        if (preemptive && listed->priority >= own) {
            zo_syslog(LOG_ERR,
                      "%s: The priority of queue <%s> is <%d>, which is equal to or greater than <%d> -- the priority "
                      "of the preemptive queue <%s>; The queue name will be ignored.",
                      fn, name, listed->priority, own, self);
            zukerrno = ZUKE_CONF_WARNING;
            continue;
        }
        if (!preemptive && listed->priority <= own) {
            zo_syslog(LOG_ERR,
                      "%s: The priority of queue <%s> is <%d>, which is equal to or less than <%d> -- the priority "
                      "of the preemptable queue <%s>; The queue name will be ignored.",
                      fn, name, listed->priority, own, self);
            zukerrno = ZUKE_CONF_WARNING;
            continue;
        }
        strcat(*out, accepted == 0 ? "[" : " ");
        strcat(*out, word);
        accepted++;
    }
    if (accepted == 0)
        return -1;
    strcat(*out, "] ");
    *close = ']';
    return 0;
}

// Splits words at parentheses by moving the cursor back into the word just read. From "NAME(1 2)"
// successive calls give "NAME(", "1", "2" and ")". The opening parenthesis stays on its word, the
// closing one comes alone.
char *a_getNextWord_(char **cursor)
{
    char *word = getNextWord_(cursor);
    if (word == NULL)
        return NULL;
    // getNextWord_ copies the word as it stands, so the text holds it right
    // before the cursor.
    char *start = *cursor - strlen(word);
    char *open = strchr(word, '(');
    if (open != NULL) {
        *cursor = start + (strrchr(word, '(') - word) + 1;
        open[1] = '\0';
        return word;
    }
    char *close = strchr(word, ')');
    // A word that begins with the closing parenthesis is returned as it is; cutting it would give
    // an empty word and leave the cursor on the same character.
    if (close != NULL && close != word) {
        *cursor = start + (strrchr(word, ')') - word);
        *close = '\0';
    }
    return word;
}

// Returns a copy the caller frees, with the exact word CHKPNT replaced by its signal name.
char *parseWarningAction(const char *text)
{
    if (text == NULL)
        return NULL;
    return strdup(strcmp(text, "CHKPNT") == 0 ? "SIG_CHKPNT" : text);
}

namespace {

// A whole decimal count in [low, high), else -1.
long long countIn(const char *text, size_t len, long long low, long long high)
{
    // Eighteen digits fit in a long long, so the sum below cannot overflow before the range is
    // checked.
    if (len == 0 || len > 18)
        return -1;
    long long v = 0;
    for (size_t i = 0; i < len; i++) {
        if (!isdigit((unsigned char)text[i]))
            return -1;
        v = v * 10 + (text[i] - '0');
    }
    return v >= low && v < high ? v : -1;
}

}  // namespace

// Converts "minutes" or "hours:minutes" to seconds, or returns -1. "90" and "1:30" both give 5400.
// Hours must be at least 1, so "0:30" is refused, but minutes may pass 59: "1:90" gives 9000.
int parseWarningPeriod(const char *text)
{
    const long long intMax = 2147483647;
    if (text == NULL || !isdigit((unsigned char)text[0]))
        return -1;
    const char *colon = strchr(text, ':');
    if (colon == NULL) {
        long long minutes = countIn(text, strlen(text), 1, intMax / 60);
        return minutes < 0 ? -1 : (int)(minutes * 60);
    }
    long long hours = countIn(text, (size_t)(colon - text), 1, intMax / 3600);
    if (hours < 0)
        return -1;
    // The upper limit is what the hours leave of the int range, which keeps the sum representable.
    long long minutes = countIn(colon + 1, strlen(colon + 1), 0, (intMax - hours * 3600) / 60);
    return minutes < 0 ? -1 : (int)(hours * 3600 + minutes * 60);
}

namespace {

const int ACTION_MAX = 4094;
// Batch error 98 and, when a file is named, the fault of an item.
int sigActFault(const char *fname, int *lineNum, const char *section, const char *what, int result)
{
    if (fname != NULL)
        zo_syslog(LOG_ERR, "%s:File %s %s at line %d: %s", "parseSigActCmd", fname, section, *lineNum, what);
    // The error code is set even without a file name; just the log line depends on it.
    zukerrno = ZUKE_CONF_WARNING;
    return result;
}

void skipWhite(char **p)
{
    while (isspace((unsigned char)**p))
        (*p)++;
}

}  // namespace

// Reads items of the form KEYWORD[action] until the text ends and stores a copy of each action in
// the queue, a later one replacing an earlier one. Returns 0 at the end, or a negative code that
// tells which part was wrong.
int parseSigActCmd(struct queueInfoEnt *q, char *value, const char *fname, int *lineNum, const char *section)
{
    static const char fn[] = "parseSigActCmd";
    static const struct {
        const char *keyword;
        char *queueInfoEnt::*field;
    } items[] = {{"SUSPEND", &queueInfoEnt::suspendActCmd},
                 {"RESUME", &queueInfoEnt::resumeActCmd},
                 {"TERMINATE", &queueInfoEnt::terminateActCmd}};
    if (q == NULL || value == NULL)
        return 0;
    int line = lineNum != NULL ? *lineNum : 0;
    char *p = value;
    while (true) {
        skipWhite(&p);
        if (*p == '\0')
            return 0;
        char *word = getNextWord1_(&p);
        if (word == NULL)
            return sigActFault(fname, &line, section, "SUSPEND, RESUME or TERMINATE is missing", -1);
        int which = -1;
        for (int i = 0; i < 3; i++)
            if (strcmp(word, items[i].keyword) == 0)
                which = i;
        if (which < 0)
            return sigActFault(fname, &line, section, "wrong KEYWORD", -2);
        skipWhite(&p);
        if (*p != '[')
            return sigActFault(fname, &line, section, "'[' is missing", -3);
        p++;
        skipWhite(&p);
        // The action runs to the first closing bracket, so it cannot contain one itself.
        char *close = strchr(p, ']');
        if (close == NULL)
            return sigActFault(fname, &line, section, "']' is missing", -5);
        size_t len = (size_t)(close - p);
        std::string action(p, len);
        p = close + 1;
        // The cursor is already past the bracket, so an overlong action is skipped and the next
        // item is still read.
        if (len > (size_t)ACTION_MAX) {
            zo_syslog(LOG_ERR,
                      "%s: File %s in section Queue ending at line %d:JOB_CONTROLS of the queue <%s> is too "
                      "long;the number of characters must be less than or equal to %d; ignoring",
                      fn, fname != NULL ? fname : "", line, q->queueName != NULL ? q->queueName : "", ACTION_MAX);
            zukerrno = ZUKE_CONF_WARNING;
            continue;
        }
        bool chkpnt = action == "CHKPNT";
        if (chkpnt && which == 1) {
            if (fname != NULL)
                zo_syslog(LOG_ERR, "%s: File %s %s at line %d: 'CHKPNT' is not valid in RESUME", fn, fname, section,
                          line);
            return -7;
        }
        char *copy = strdup(chkpnt ? "SIG_CHKPNT" : action.c_str());
        if (copy == NULL) {
            zo_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", fn, "malloc", (int)len + 1);
            zukerrno = ZUKE_NO_MEM;
            return -1;
        }
        // The old action is freed after the copy has succeeded, so a failed allocation leaves the
        // queue with its former one.
        free(q->*items[which].field);
        q->*items[which].field = copy;
    }
}

// Marks in the queue's signal map each suspend reason named in the value. Returns -1 at the first
// word that gives no usable slot; slots marked before it stay marked.
int terminateWhen(struct queueInfoEnt *q, char *value, const char *fname, int *lineNum, const char *section)
{
    static const char *const reasons[][2] = {{"USER", "SIG_SUSP_USER"},
                                             {"LOAD", "SIG_SUSP_LOAD"},
                                             {"PREEMPT", "SIG_SUSP_PREEMPT"},
                                             {"WINDOW", "SIG_SUSP_WINDOW"}};
    if (q == NULL || value == NULL)
        return 0;
    char *p = value;
    for (char *word; (word = getNextWord_(&p)) != NULL;) {
        int slot = -1;
        for (const auto &r : reasons)
            if (strcmp(word, r[0]) == 0)
                slot = -sigNameToValue_(r[1]);
        // Signal values for these reasons are expected to be negative and are negated to index the
        // map: -3 would give slot 3. An unknown word leaves -1, and the range test also keeps the
        // write inside the array.
        if (slot <= 0 || slot >= ZUK_QINT_ARRAY_LEN) {
            if (fname != NULL)
                zo_syslog(LOG_ERR, "%s:File %s %s at line %d: LOAD, WINDOW or PREEMPT is missing", "terminateWhen",
                          fname, section, lineNum != NULL ? *lineNum : 0);
            zukerrno = ZUKE_CONF_WARNING;
            return -1;
        }
        q->sigMap[slot] = -10;
    }
    return 0;
}
