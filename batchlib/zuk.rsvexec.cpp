// A reservation's pre and post commands from the option text
// "pre[shift=-10],post=/path/cmd": the events before the last '=', the
// command after it. Parsing reports batch error numbers; copies are deep.
#include <limits.h>
#include <stdlib.h>
#include <string.h>

#include "lib.misc.h"
#include "zuk.rsv.h"

namespace {

constexpr long SHIFT_LIMIT = 2147483646L;

char *skipSpaces(char *p)
{
    while (*p == ' ')
        p++;
    return p;
}

bool shiftTyped(const struct rsvExecEvent *e)
{
    return e->type == RSV_ACTION_PRE || e->type == RSV_ACTION_POST;
}

}  // namespace

int parseRsvEventOptions(char **pos, int type, int *hasShift, int **shift)
{
    if (pos == NULL || *pos == NULL || **pos != '[' || hasShift == NULL || shift == NULL ||
        (type != RSV_ACTION_PRE && type != RSV_ACTION_POST))
        return ZUKE_BATCHLIB;
    char *copy = strdup(*pos);
    if (copy == NULL)
        return ZUKE_NO_MEM;
    int rc = ZUKE_RSV_EXEC_SYNTAX;
    char *p = skipSpaces(copy + 1);
    long value = 0;
    if (strncmp(p, "shift", 5) == 0) {
        p = skipSpaces(p + 5);
        if (*p == '=') {
            char *number = skipSpaces(p + 1);
            char *stop = number + strcspn(number, " ]");
            if (*stop != '\0') {
                bool closed = skipSpaces(stop)[0] == ']';
                *stop = '\0';
                char *end = NULL;
                if (closed && *number != '\0' && isint_(number)) {
                    value = strtol(number, &end, 10);
                    if (value >= -SHIFT_LIMIT && value <= SHIFT_LIMIT)
                        rc = 0;
                }
            }
        }
    }
    free(copy);
    if (rc != 0)
        return rc;
    char *close = strchr(*pos, ']');
    if (close == NULL)
        return ZUKE_ZOLIB;
    int *v = (int *)malloc(sizeof *v);
    if (v == NULL)
        return ZUKE_NO_MEM;
    *v = (int)value;
    *pos = close + 1;
    *hasShift = 1;
    *shift = v;
    return 0;
}

int zuk_parseRsvExecOption(const char *text, struct rsvExecCmd **cmd)
{
    if (cmd == NULL || *cmd != NULL)
        return ZUKE_ZOLIB;
    if (text == NULL)
        return 0;
    struct rsvExecCmd *rec = (struct rsvExecCmd *)calloc(1, sizeof *rec);
    char *copy = strdup(text);
    int rc = rec == NULL || copy == NULL ? ZUKE_NO_MEM : 0;
    char *split = rc == 0 ? strrchr(copy, '=') : NULL;
    if (rc == 0 && split == NULL)
        rc = ZUKE_RSV_EXEC_SYNTAX;
    if (rc == 0) {
        *split = '\0';
        char *command = skipSpaces(split + 1);
        if (*command == '\0')
            rc = ZUKE_RSV_EXEC_SYNTAX;
        else if ((rec->cmd = strdup(command)) == NULL)
            rc = ZUKE_NO_MEM;
    }
    int count = 1;
    for (const char *c = copy; rc == 0 && *c != '\0'; c++)
        count += *c == ',';
    if (rc == 0 && (rec->events = (struct rsvExecEvent *)calloc((size_t)count, sizeof *rec->events)) == NULL)
        rc = ZUKE_NO_MEM;
    if (rc == 0)
        rec->numEvents = count;
    char *p = copy;
    for (int i = 0; rc == 0 && i < count; i++) {
        struct rsvExecEvent *e = &rec->events[i];
        p = skipSpaces(p);
        if (strncmp(p, "pre", 3) == 0) {
            e->type = RSV_ACTION_PRE;
            p += 3;
        } else if (strncmp(p, "post", 4) == 0) {
            e->type = RSV_ACTION_POST;
            p += 4;
        } else {
            rc = ZUKE_RSV_EXEC_SYNTAX;
            break;
        }
        p = skipSpaces(p);
        if (*p == '[' && (rc = parseRsvEventOptions(&p, e->type, &e->hasShift, &e->shift)) != 0)
            break;
        p = skipSpaces(p);
        if (i < count - 1 && *p == ',')
            p++;
        else if (i < count - 1 || *p != '\0')
            rc = ZUKE_RSV_EXEC_SYNTAX;
    }
    free(copy);
    if (rc != 0) {
        zuk_freeRsvExecCmd(&rec);
        return rc;
    }
    *cmd = rec;
    return 0;
}

struct rsvExecCmd *zuk_dupRsvExecCmd(const struct rsvExecCmd *cmd)
{
    if (cmd == NULL)
        return NULL;
    struct rsvExecCmd *copy = (struct rsvExecCmd *)calloc(1, sizeof *copy);
    bool ok = copy != NULL && (cmd->cmd == NULL || (copy->cmd = strdup(cmd->cmd)) != NULL);
    int failure = ZUKE_NO_MEM;
    if (ok && cmd->numEvents > 0) {
        ok = (copy->events = (struct rsvExecEvent *)calloc((size_t)cmd->numEvents, sizeof *copy->events)) != NULL;
        for (int i = 0; ok && cmd->events != NULL && i < cmd->numEvents; i++) {
            const struct rsvExecEvent *from = &cmd->events[i];
            struct rsvExecEvent *to = &copy->events[i];
            if (from->hasShift && !shiftTyped(from)) {
                failure = ZUKE_RSV_EXEC_EVENT;
                ok = false;
                break;
            }
            to->type = from->type;
            to->hasShift = from->hasShift;
            if (from->hasShift && (to->shift = (int *)malloc(sizeof(int))) == NULL) {
                to->hasShift = 0;
                ok = false;
                break;
            }
            if (from->hasShift)
                *to->shift = from->shift != NULL ? *from->shift : 0;
            copy->numEvents = i + 1;
        }
    }
    if (ok)
        return copy;
    if (copy != NULL)
        zukerrno = failure;
    zuk_freeRsvExecCmd(&copy);
    return NULL;
}
