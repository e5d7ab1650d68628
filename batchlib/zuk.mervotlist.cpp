// Method lists of the site programs (names, each with optional arguments in
// parentheses, quoted for a shell), whether the master program must run at
// all, and the job-switch stage that asks the programs for a target queue.
#include "zuk.mervot.h"

#include <ctype.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "lib.misc.h"
#include "lib.param.h"

// The option parser's message buffer, where allocation failures land.
char errMsg[ZUK_SUB_MSG_LEN];

// Sizes the two work buffers of needInvokeGaskol. The output one is a byte longer because trimstr
// writes a blank after each word, the last one included.
#define TRIM_BUF_LEN 16416

static void noMemoryText(const char *fname, const char *call)
{
    // errno is read here, so nothing that may change it can run between the failed call and this
    // function.
    snprintf(errMsg, sizeof(errMsg), "%s: %s() failed, %s.", fname, call, strerror(errno));
}

// Appends one argument, quoted for a shell, to the text in prev and returns a new malloc'ed
// string. prev is consumed on success and on failure alike, so the caller must drop its old
// pointer. For example, it's becomes 'it'\''s'.
char *catenateMervotArguments(char *prev, const char *arg, int len)
{
    std::string out;
    if (prev != NULL) {
        out = prev;
        out += ' ';
    }
    // An empty argument is written as two quotes, since otherwise the shell would lose it and the
    // later arguments would move up one place.
    if (arg == NULL || len <= 0 || *arg == '\0') {
        out += "''";
    } else {
        // State 1 means nothing is written yet, 2 that the last thing written was an escaped quote
        // outside quotes, and 3 that a quoted run is open and must be closed before a quote or the
        // end.
        int state = 1;
        for (int i = 0; i < len && arg[i] != '\0'; i++) {
            char c = arg[i];
            if (c == '\'') {
                out += state == 3 ? "'\\'" : "\\'";
                state = 2;
            } else {
                if (state != 3)
                    out += '\'';
                out += c;
                state = 3;
            }
        }
        if (state == 3)
            out += '\'';
    }
    free(prev);
    char *joined = (char *)malloc(out.size() + 1);
    if (joined == NULL) {
        noMemoryText("catenateMervotArguments", "calloc ");
        return NULL;
    }
    memcpy(joined, out.c_str(), out.size() + 1);
    return joined;
}

// The characters that a backslash makes literal in an argument list. Before any other character
// the backslash is ordinary text.
static bool escapable(char c)
{
    return c == ' ' || c == '(' || c == ',' || c == ')' || c == '\\';
}

// One argument [start, end): trailing white space that no odd run of
// backslashes protects is dropped, then the escaping backslashes go.
static std::string argumentText(const char *start, const char *end)
{
    // With one backslash before the last blank the count is odd, so the blank stays and the
    // argument ends in a space. With two, the backslashes pair up with each other and the blank is
    // dropped.
    while (end > start && isspace((unsigned char)end[-1])) {
        int slashes = 0;
        for (const char *q = end - 1; q > start && q[-1] == '\\'; q--)
            slashes++;
        if (slashes % 2 != 0)
            break;
        end--;
    }
    std::string out;
    for (const char *p = start; p < end; p++) {
        if (*p == '\\' && p + 1 < end && escapable(p[1]))
            p++;
        out += *p;
    }
    return out;
}

// Reads arguments from just after the opening parenthesis. On success the cursor is left on the
// closing parenthesis, not past it; on failure it does not move and joined stays NULL. Returns 1
// for unmatched parentheses, 3 for too many arguments, 4 for one that is too long and 5 for no
// memory. With build zero the text is only checked.
int processMervotArgs(const char **cursor, char **joined, int build)
{
    const char *p = *cursor;
    // Counting starts at one because even empty parentheses hold one empty argument, which is
    // built as ''.
    int count = 1;
    char *acc = NULL;
    int rc = 0;
    *joined = NULL;
    for (;;) {
        if (count > MERVOT_ARGS_MAX) {
            rc = 3;
            break;
        }
        while (*p == ' ')
            p++;
        if (*p == '\0' || *p == '(') {
            rc = 1;
            break;
        }
        const char *start = p;
        if (*p != ',' && *p != ')') {
            for (;;) {
                if (*p == '\0' || *p == '(') {
                    rc = 1;
                    break;
                }
                // Both characters of an escaped pair are skipped together, so an escaped comma or
                // parenthesis does not end the argument.
                if (*p == '\\' && escapable(p[1])) {
                    p += 2;
                    continue;
                }
                if (*p == ',' || *p == ')')
                    break;
                p++;
            }
            if (rc != 0)
                break;
        }
        std::string arg = argumentText(start, p);
        // The limit applies to the text after the escapes are removed and before shell quoting
        // makes it longer.
        if (arg.size() > MERVOT_ARG_LEN_MAX) {
            rc = 4;
            break;
        }
        // On failure the earlier text is already freed and acc is NULL, so the free() at the end
        // does no harm.
        if (build && (acc = catenateMervotArguments(acc, arg.c_str(), (int)arg.size())) == NULL) {
            rc = 5;
            break;
        }
        if (*p == ')')
            break;
        count++;
        p++;
    }
    if (rc != 0) {
        free(acc);
        return rc;
    }
    *cursor = p;
    *joined = acc;
    return 0;
}

struct mervotNode *findMervot(listHeader *list, const char *name)
{
    if (list == NULL || name == NULL)
        return NULL;
    // The list is a ring whose header marks the end. The cast to a node holds only while links is
    // the first member of the node.
    for (listEntry *e = list->forw; e != (listEntry *)list; e = e->forw) {
        struct mervotNode *node = (struct mervotNode *)e;
        if (node->name != NULL && strcmp(node->name, name) == 0)
            return node;
    }
    return NULL;
}

// Does not unlink the node, so it must be out of its list already, or the list must be in the
// course of being destroyed.
void freeMervotNode(struct mervotNode *node)
{
    if (node == NULL)
        return;
    free(node->name);
    free(node->args);
    free(node->argText);
    free(node);
}

static void destroyNode(listEntry *e)
{
    freeMervotNode((struct mervotNode *)e);
}

void freeMervotList(listHeader *list)
{
    if (list != NULL)
        listDestroy(list, destroyNode);
}

// The list takes over the node. A repeated name keeps its first position but takes the last
// definition: a(1) b a(2) gives a with argument 2, then b.
int addMervot(listHeader *list, struct mervotNode *node)
{
    struct mervotNode *old = findMervot(list, node->name);
    if (old == NULL) {
        listInsertEntryAtBack(list, &node->links);
        return 0;
    }
    // The new node goes in before the old one leaves, because the old one marks the position.
    listInsertEntryBefore(list, &old->links, &node->links);
    listRemoveEntry(list, &old->links);
    freeMervotNode(old);
    if (logclass & LC_TRACE)
        zo_syslog(LOG_DEBUG, "addMervot: method <%s> is specified before: replace it", node->name);
    return 0;
}

// Returns 0, or 2 for a parenthesis that follows no name, or one of the codes of
// processMervotArgs. With list NULL it is a pure syntax check. *list is set only on success with a
// non-NULL text, and then belongs to the caller, who releases it with freeMervotList.
int parseMervotNameAndArgs(const char *text, listHeader **list)
{
    static const char fname[] = "parseMervotNameAndArgs";
    if (text == NULL)
        return 0;
    listHeader *built = NULL;
    if (list != NULL && (built = listCreate("mervot list")) == NULL) {
        noMemoryText(fname, "listCreate");
        return 5;
    }
    std::string copy = text;
    const char *p = copy.c_str();
    const char *nameStart = NULL;
    struct mervotNode *cur = NULL;
    bool nameOpen = false;
    // State 1 is between names, 2 is inside a name, and 3 is on the first character after an
    // opening parenthesis.
    int state = 1, rc = 0;
    for (;; p++) {
        char c = *p;
        if (state == 1) {
            // Blanks may stand between a name and its arguments, as in m (a), so nameOpen outlives
            // the name. It is cleared once arguments are read, which makes m(a)(b) an error.
            if (c == '(') {
                if (!nameOpen) {
                    rc = 2;
                    break;
                }
                state = 3;
            } else if (c == ')') {
                rc = 1;
                break;
            } else if (c != ' ' && c != '\0') {
                state = 2;
                nameStart = p;
                nameOpen = true;
            }
        } else if (state == 2) {
            if (c == ')') {
                rc = 1;
                break;
            }
            // The terminating NUL ends a name too, so the last name is stored before the loop
            // stops.
            if (c == ' ' || c == '(' || c == '\0') {
                state = c == '(' ? 3 : 1;
                if (built != NULL) {
                    cur = (struct mervotNode *)calloc(1, sizeof(*cur));
                    if (cur == NULL || (cur->name = my_strndup(nameStart, (size_t)(p - nameStart))) == NULL) {
                        free(cur);
                        noMemoryText(fname, "calloc");
                        rc = 5;
                        break;
                    }
                    // The list owns the node from here on, but cur still points to it so that the
                    // arguments that may follow can be filled in.
                    addMervot(built, cur);
                }
            }
        } else {
            const char *open = p;
            char *joined = NULL;
            if ((rc = processMervotArgs(&p, &joined, built != NULL)) != 0)
                break;
            if (cur != NULL) {
                cur->args = joined;
                const char *close = strchr(open, ')');
                cur->argText = my_strndup(open, (size_t)(close - open));
            }
            state = 1;
            nameOpen = false;
            cur = NULL;
        }
        if (c == '\0')
            break;
    }
    // The current node is already in the list, so destroying the list releases it too.
    if (rc != 0) {
        freeMervotList(built);
        return rc;
    }
    if (list != NULL)
        *list = built;
    return 0;
}

int findToken(char **words, int count, const char *word)
{
    for (int i = 0; i < count; i++)
        if (strcmp(words[i], word) == 0)
            return 1;
    return 0;
}

// Writes each different word of in once, in order of first appearance and followed by a blank: a b
// a gives "a b ". It cuts up in, and out must start as an empty string with room for one character
// more than in.
void trimstr(char *in, char *out)
{
    std::vector<char *> kept;
    for (char *save = NULL, *w = strtok_r(in, " ", &save); w != NULL; w = strtok_r(NULL, " ", &save)) {
        if (kept.size() >= TRIM_BUF_LEN || findToken(kept.data(), (int)kept.size(), w))
            continue;
        kept.push_back(w);
        strcat(out, w);
        strcat(out, " ");
    }
}

static int programExists(const char *dir, const char *name)
{
    if (dir == NULL)
        return 0;
    std::string path = std::string(dir) + "/" + name;
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// A nonzero post looks for hulmer, zero for mervot. Only the latter has a directory of its own to
// try first, with the server directory as the fallback.
int isDefaultMervotHulmerExist(int post)
{
    if (post)
        return programExists(zukParams[ZP_ZOR_SERVERDIR].paramValue, "hulmer");
    const char *dir = genParams_[GP_ZOR_EXT_SERVERDIR].paramValue;
    return programExists(dir != NULL ? dir : zukParams[ZP_ZOR_SERVERDIR].paramValue, "mervot");
}

int isDefaultSelkorExist(void)
{
    return programExists(zukParams[ZP_ZOR_SERVERDIR].paramValue, "selkor");
}

// Nonzero means the master program must run. As a side effect, when post is zero the configured
// methods are put into the submission, unless it already names some.
int needInvokeGaskol(struct submit *rec, int post)
{
    const char *methods = zukParams[ZP_ZUK_MERVOT_METHOD].paramValue;
    if (methods != NULL) {
        if (!post && rec != NULL && get_pairFromSubmit_ext(rec->submitExt, SUBMIT_EXT_MERVOT_METHOD) == NULL) {
            static char in[TRIM_BUF_LEN];
            static char out[TRIM_BUF_LEN + 1];
            // The buffers are static and shared by all calls, so two threads must not be here at
            // once. out is cleared each time because trimstr appends to it.
            mystrncpy(in, methods, sizeof(in));
            memset(out, 0, sizeof(out));
            trimstr(in, out);
            size_t n = strlen(out);
            if (n > 0)
                out[n - 1] = '\0';
            add_pair2submit_ext(&rec->submitExt, SUBMIT_EXT_MERVOT_METHOD, out);
        }
        return 1;
    }
    // In pack mode each job carries its own additional methods in its extension data, so the
    // global text does not count there.
    if (!packMode ? additionMervotInfo != NULL
                  : rec != NULL && get_pairFromSubmit_ext(rec->submitExt, SUBMIT_EXT_PACK_ADDITIONAL) != NULL)
        return 1;
    return isDefaultMervotHulmerExist(post);
}

// ---- the job switch ----

int parseSelkorNameAndArgs(const char *text, char **msg)
{
    int rc = parseMervotNameAndArgs(text, NULL);
    // The text is what gets checked, but the option parser's current argument, when there is one,
    // is what messages quote and what is kept.
    const char *arg = optarg != NULL ? optarg : (text != NULL ? text : "");
    if (rc != 0) {
        char buf[ZUK_SUB_MSG_LEN];
        buf[0] = '\0';
        switch (rc) {
        case 1:
            snprintf(buf, sizeof(buf), "%s: Parentheses specifying selkor arguments do not match", arg);
            break;
        case 2:
            snprintf(buf, sizeof(buf), "%s: Incorrect use of selkor argument parentheses", arg);
            break;
        case 3:
            snprintf(buf, sizeof(buf), "%s: The number of selkor arguments exceeds %d", arg, MERVOT_ARGS_MAX);
            break;
        case 4:
            snprintf(buf, sizeof(buf), "%s: selkor argument exceeds %d characters", arg, MERVOT_ARG_LEN_MAX);
            break;
        default:
            return -1;
        }
        if (msg != NULL && *msg != NULL)
            mystrncpy(*msg, buf, ZUK_SUB_MSG_LEN);
        else
            fputs(buf, stderr);
        return -1;
    }
    // The copy is made before the old text is freed, so running out of memory leaves the earlier
    // setting in force.
    char *copy = strdup(arg);
    if (copy == NULL)
        return -1;
    free(additionSelkorInfo);
    additionSelkorInfo = copy;
    putEnv("ZUK_SWITCH_ADDITIONAL", additionSelkorInfo);
    return 0;
}

// Returns a string the caller frees. Job 5 with the ranges 1 to 10 step 2 and 12 to 12 gives
// 5[1-10:2, 12].
char *cmd_jobArray2Str(const struct jobArray2Str *rec)
{
    if (rec == NULL)
        return NULL;
    int count = rec->count > 0 ? rec->count : 0;
    // One element needs at most 37 characters: a two-character separator, three integers of up to
    // 11 and two marks. The extra 45 bytes hold the job number, the brackets and the NUL.
    size_t size = (size_t)(count + 1) * 45;
    char *buf = (char *)calloc(1, size);
    if (buf == NULL) {
        perror("calloc");
        return NULL;
    }
    size_t used = (size_t)snprintf(buf, size, "%d", rec->jobId);
    if (count > 0) {
        used += (size_t)snprintf(buf + used, size - used, "[");
        for (int i = 0; i < count && used < size; i++) {
            const char *sep = i > 0 ? ", " : "";
            if (rec->start[i] != rec->end[i])
                used += (size_t)snprintf(buf + used, size - used, "%s%d-%d:%d", sep, rec->start[i], rec->end[i],
                                         rec->step[i]);
            else
                used += (size_t)snprintf(buf + used, size - used, "%s%d", sep, rec->start[i]);
        }
        if (used < size)
            snprintf(buf + used, size - used, "]");
    }
    return buf;
}

// Returns 1 when there is no program to ask, 0 when the programs ran and -1 on failure. Only with
// 0 is *queue set, to a copy the caller frees or to NULL.
int runSelkor(struct switchJobReq *req, char **queue)
{
    if (!isDefaultSelkorExist() && additionSelkorInfo == NULL && zukParams[ZP_ZUK_SELKOR_METHOD].paramValue == NULL)
        return 1;
    char jobText[512];
    if (req->index != NULL) {
        struct jobArray2Str a = {zuk_jobid_number(req->jobId),
                                 req->index->count, req->index->start, req->index->end, req->index->step};
        char *s = cmd_jobArray2Str(&a);
        mystrncpy(jobText, s != NULL ? s : "", sizeof(jobText));
        free(s);
    } else {
        mystrncpy(jobText, zuk_jobid2str(req->jobId), sizeof(jobText));
    }
    struct submit *rec = (struct submit *)calloc(1, sizeof(*rec));
    if (rec == NULL) {
        fputs("Unable to allocate memory for jobSubReq", stderr);
        return -1;
    }
    // The queue name is borrowed from the request. The pointer comparison after the run tells
    // whether it was replaced and so must be freed here.
    rec->queue = req->queue;
    add_pair2submit_ext(&rec->submitExt, SUBMIT_EXT_JOBIDS, jobText);
    if (rec->submitExt == NULL) {
        fputs("Unable to allocate memory for jobSubReq->submitExt", stderr);
        free(rec);
        return -1;
    }
    // The directory must exist before the path is taken, and both variables must be set before the
    // programs start, since they tell them where to write their answer.
    const char *path = hookDirMake_() == 0 ? modifyFilePath_() : "";
    putEnv("ZUK_SWITCH_MODIFY_FILE", path);
    putEnv("ZUK_SUB_MODIFY_FILE", path);
    putEnv("ZUK_SWITCH", "Y");
    struct lenData output = {0, NULL};
    int rc = runBatchMervot(&output, rec, MERVOT_MODE_SWITCH);
    if (rc == 0) {
        mervotModifyJobOption(rec, MERVOT_MODE_SWITCH);
        *queue = rec->queue != NULL ? strdup(rec->queue) : NULL;
        if (rec->queue != req->queue)
            free(rec->queue);
    }
    // Reached after success and failure alike, so the directory and the work data do not outlive
    // the call.
    hookDirRemove_();
    free(output.data);
    freeSubmitExt(&rec->submitExt);
    free(rec);
    return rc == 0 ? 0 : -1;
}
