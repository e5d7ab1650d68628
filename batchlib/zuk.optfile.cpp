// Submission options embedded in job scripts: lines "#MIRT -opt value" are
// collected into one option text by a child running as the real user, sent
// back over a socket pair, split into words like a command line and handed
// to the option setter with masks that keep what the caller already set.
#include "zuk.setoption.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "lib.confmisc.h"
#include "lib.misc.h"
#include "lib.rdwr.h"
#include "lib.words.h"

// The limit counts characters; the extra byte holds the terminator.
#define OPTTEXT_SIZE (ZUK_OPTLINE_MAX + 1)
#define VECTOR_STEP 40

// The option names an option file may use, in the scanner's format.
static const char optFileList[] = "E:T:w:f:k:R:m:J:L:u:i:oo:o:eo:e:n:q:b:t:sp:s:c:W:F:D:S:C:M:P:p:v:"
                                  "Ip|Is|I|r|H|x|N|B|h|V|G:X:";

// The vector outlives the calls of parseLine_, which hands it out as argv and reuses it. argCount
// leaves out slot 0, so the words to free are 1 to argCount.
static char **argVector = NULL;
static int argCapacity = 0;
static int argCount = 0;

// After "#", blanks, "MIRT" and blanks: the position of the "-", or NULL.
static const char *afterPrefix(const char *p, const char **mirtEnd)
{
    // Only spaces are skipped, not tabs. For "# MIRT -n 4" mirtEnd is left at " -n 4" and the
    // result is "-n 4".
    while (*p == ' ')
        p++;
    if (*p != '#')
        return NULL;
    p++;
    while (*p == ' ')
        p++;
    if (strncmp(p, "MIRT", 4) != 0)
        return NULL;
    p += 4;
    if (mirtEnd != NULL)
        *mirtEnd = p;
    while (*p == ' ')
        p++;
    return *p == '-' ? p : NULL;
}

// Appends to text, which must hold a terminated string and have OPTTEXT_SIZE bytes. Returns -1
// when the file does not open and -2 when the options do not fit; the lines taken before then stay
// in text.
int readOptFile(const char *file, char *text)
{
    FILE *fp = fopen(file, "r");
    if (fp == NULL) {
        zo_syslog(LOG_ERR, "%s: %s(%s) failed, %m.", "readOptFile", "fopen", file);
        return -1;
    }
    size_t used = strlen(text);
    int rc = 0;
    for (char *line; (line = getNextLine_(fp, 0)) != NULL;) {
        char *p = line;
        while (*p == ' ')
            p++;
        // Other lines are passed over without ending the search, so option lines count anywhere in
        // the script.
        if (*p != '#')
            continue;
        // This looks for a backslash followed by the letter n, two characters of the script, not
        // for a line end.
        char *escaped = strstr(p, "\\n");
        if (escaped != NULL)
            *escaped = '\0';
        const char *mirtEnd = NULL;
        const char *dash = afterPrefix(p, &mirtEnd);
        if (dash == NULL)
            continue;
        char *comment = strchr((char *)dash, '#');
        if (comment != NULL)
            *comment = '\0';
        // The first option line goes in whole because parseLine_ expects the "#MIRT" prefix; later
        // ones add only what follows it. "#MIRT -n 4" and "#MIRT -q night" join as "#MIRT -n 4 -q
        // night".
        const char *part = used == 0 ? line : mirtEnd;
        size_t len = strlen(part);
        // Option text that does not fit is refused whole, never cut.
        if (used + len > ZUK_OPTLINE_MAX) {
            rc = -2;
            break;
        }
        memcpy(text + used, part, len + 1);
        used += len;
    }
    fclose(fp);
    return rc;
}

static void freeWords(void)
{
    // Starts at 1 because slot 0 points to a static array, which must not be freed.
    for (int i = 1; i <= argCount; i++) {
        free(argVector[i]);
        argVector[i] = NULL;
    }
    argCount = 0;
}

// The words belong to this function and last until its next call, which frees them, so two parses
// cannot be in use at once. When the line is NULL or lacks the prefix, argc and argv are not set.
int parseLine_(const char *line, int *argc, char ***argv, char **msg)
{
    if (argVector == NULL) {
        argVector = (char **)calloc(VECTOR_STEP, sizeof(char *));
        if (argVector == NULL) {
            msgOut(msg, "%s: %s() failed, %s.", "parseLine_", "malloc", strerror(errno));
            return -1;
        }
        argCapacity = VECTOR_STEP;
    } else
        freeWords();
    static char cmdName[] = "mirt";
    argVector[0] = cmdName;
    argVector[1] = NULL;
    int count = 1;
    if (line == NULL)
        return -1;
    const char *dash = afterPrefix(line, NULL);
    if (dash == NULL)
        return -1;

    // The cursor advances through a private copy, while work keeps its start for the free.
    char *work = putstr_(dash);
    if (work == NULL) {
        msgOut(msg, "%s: %s() failed, %s.", "parseLine_", "malloc", strerror(errno));
        return -1;
    }
    char *cursor = work;
    int rc = 0;
    for (;;) {
        const char *single = strchr(cursor, '\'');
        const char *dbl = strchr(cursor, '"');
        // Chosen anew for each word: whichever quote comes first in the remaining text delimits,
        // so the other kind can stand inside it. With no quote left the double one is passed.
        char quote = single != NULL && (dbl == NULL || single < dbl) ? '\'' : '"';
        char *value = getNextValueQ_(&cursor, quote, quote);
        if (value == NULL || value[0] == '#')
            break;
        // Room is needed for the word and the NULL behind it: at capacity 40, a count of 38 still
        // fits in slots 38 and 39, while 39 grows the vector to 80.
        if (count + 2 > argCapacity) {
            // Kept apart from argVector so that a failed realloc loses neither the old vector nor
            // its words.
            char **grown = (char **)realloc(argVector, (size_t)(argCapacity + VECTOR_STEP) * sizeof(char *));
            if (grown == NULL) {
                msgOut(msg, "%s: %s() failed, %s.", "parseLine_", "realloc", strerror(errno));
                rc = -1;
                break;
            }
            argVector = grown;
            argCapacity += VECTOR_STEP;
        }
        char *copy = putstr_(value);
        if (copy == NULL) {
            rc = -1;
            break;
        }
        argVector[count++] = copy;
        argVector[count] = NULL;
        argCount = count - 1;
    }
    free(work);
    argCount = count - 1;
    argVector[count] = NULL;
    *argc = count;
    *argv = argVector;
    return rc;
}

// The child: drops every id to the real user's before opening the file,
// so a set-user-id caller never reads what its user could not.
[[noreturn]] static void readAsRealUser(const char *file, int fd)
{
    static const char fname[] = "parseOptFile_";
    // The group goes first, since a process that has given up root may no longer change it. The
    // effective ids are then compared with the real ones, so the file is not opened unless the
    // drop took effect.
    if (setgid(getgid()) < 0 || setuid(getuid()) < 0 || geteuid() != getuid() || getegid() != getgid()) {
        zukerrno = ZUKE_SETUID_CHILD;
        zo_syslog(LOG_ERR, "%s: %s() failed, %m.", fname, "setuid");
        // _exit skips the exit handlers and stdio buffers inherited from the parent, which would
        // otherwise run or be written twice.
        _exit(255);
    }
    if (logclass & LC_TRACE)
        zo_syslog(LOG_DEBUG, "%s: Child tries to open a option file <%s>", fname, file);
    char text[OPTTEXT_SIZE];
    text[0] = '\0';
    if (readOptFile(file, text) != 0)
        _exit(255);
    // The length goes ahead of the text, which is sent without its terminator; the parent reads in
    // the same order and adds its own.
    int len = (int)strlen(text);
    bool ok = b_write_fix(fd, (const char *)&len, (int)sizeof(len)) == (int)sizeof(len) &&
              b_write_fix(fd, text, len) == len;
    if (logclass & LC_TRACE)
        zo_syslog(LOG_DEBUG, ok ? "%s: Child succeeded in sending messages to parent"
                                : "%s: Child failed in sending messages to parent",
                  fname);
    _exit(ok ? 0 : 255);
}

// Returns req itself on success, also when the script holds no options, and NULL on failure.
struct submit *parseOptFile_(const char *file, struct submit *req, char **msg)
{
    static const char fname[] = "parseOptFile_";
    char optList[sizeof(optFileList)];
    memcpy(optList, optFileList, sizeof(optFileList));
    if (logclass & LC_TRACE)
        zo_syslog(LOG_DEBUG, "%s: Entering this routine...", fname);
    if (file == NULL || req == NULL)
        return NULL;
    // Tests only that the file exists; whether the user may read it is settled by the child's
    // fopen.
    if (access(file, F_OK) != 0) {
        msgOut(msg, "%s: %s(%s) failed.", fname, "access", file);
        return NULL;
    }
    int sv[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, sv) < 0) {
        msgOut(msg, "%s: %s() failed.", fname, "socketpair");
        zukerrno = ZUKE_SYS_CALL;
        return NULL;
    }
    // Empties the stdio buffers before the fork, so the child holds no copy of pending output.
    fflush(NULL);
    pid_t pid = fork();
    if (pid < 0) {
        zukerrno = ZUKE_SYS_CALL;
        msgOut(msg, "%s: %s() failed, %s.", fname, "fork", strerror(errno));
        close(sv[0]);
        close(sv[1]);
        return NULL;
    }
    if (pid == 0) {
        close(sv[0]);
        readAsRealUser(file, sv[1]);
    }
    // With the parent's copy of the child's end closed, a read meets end of file once the child is
    // gone instead of blocking.
    close(sv[1]);
    char *text = NULL;
    struct submit *result = NULL;
    int status = 0;
    pid_t w;
    // The wait comes before the read, so the child's whole message has to fit in the socket's
    // buffer. A signal merely restarts the wait.
    while ((w = waitpid(pid, &status, 0)) < 0 && errno == EINTR)
        ;
    int len = 0;
    if (w < 0)
        zukerrno = ZUKE_SYS_CALL;
    else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        if (logclass & LC_TRACE)
            zo_syslog(LOG_DEBUG, "%s: child failed!", fname);
    } else if (b_read_fix(sv[0], (char *)&len, (int)sizeof(len)) == (int)sizeof(len) && len >= 0 && len <= ZUK_OPTLINE_MAX) {
        text = (char *)malloc((size_t)len + 1);
        if (text == NULL) {
            if (logclass & LC_TRACE)
                zo_syslog(LOG_DEBUG, "%s: parent malloc faild!", fname);
        } else if (b_read_fix(sv[0], text, len) == len) {
            text[len] = '\0';
            result = req;
            int argc = 0;
            char **argv = NULL;
            if (len != 0 && parseLine_(text, &argc, &argv, msg) < 0)
                result = NULL;
            else if (len != 0 && argc > 1) {
                // getopt-style scanning keeps its position in this global, which an earlier scan
                // may have moved.
                optind = 1;
                // The masks are complements of what is already set: a bit that is 1 in the request
                // becomes 0 in the mask, which marks that option as the caller's.
                int mask5 = (int)~getvalue4options5(req->submitExt);
                int mask6 = (int)~getvalue4key(req->submitExt, SUBMIT_EXT_OPTIONS6);
                if (setOption_(argc, argv, optList, req, ~req->options, ~req->options2, ~req->options3,
                               ~req->options4, mask5, mask6, msg) == -1)
                    result = NULL;
            }
        }
    }
    close(sv[0]);
    free(text);
    return result;
}
