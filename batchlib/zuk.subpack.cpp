// Reporting of pack submissions: the current batch error of one record,
// written to standard error with the context prefix its number calls for
// (a queue, a host, a limit name, the daemon's bad name), without newline.
#include "zuk.subpack.h"
#include "zuk.util.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define RESREQ_REPORT_MAX 511

const char packLimitNames[ZUK_RLIM_NLIMITS][PACK_LIMIT_NAME_LEN] = {
    "CPULIMIT", "FILELIMIT", "DATALIMIT", "STACKLIMIT", "CORELIMIT", "MEMLIMIT", "", "", "", "RUNLIMIT",
    "PROCESSLIMIT", "THREADLIMIT"};

// How the prefix of an error is found.
enum prefixKind {
    P_NONE,
    P_JOB,         // 1, 126, 136
    P_DEPEND,
    P_QUEUE,
    P_HOST_LIST,   // 23, 29
    P_HOST_FILE,   // 24, 202
    P_LIMIT,
    P_BAD_NAME,
    P_TIME_EVENT,
    P_RESREQ,
    P_HOST_SPEC,
    P_RSV,
    P_APP,
    P_BAD_NAME_IF, // prefix only when the reply names something
    P_ALONE_IF,    // 328, 329: the reply's text instead of the error text
    P_ASKED_HOST,  // 341 to 349
    P_ALONE,       // 384
    P_AT_LINE      // 654
};

struct errPrefix {
    int first, last;
    enum prefixKind kind;
};

static const struct errPrefix errPrefixes[] = {
    {1, 1, P_JOB},          {126, 126, P_JOB},       {136, 136, P_JOB},         {6, 6, P_DEPEND},
    {7, 7, P_QUEUE},        {18, 18, P_QUEUE},       {20, 20, P_QUEUE},         {22, 22, P_QUEUE},
    {399, 400, P_QUEUE},    {598, 598, P_QUEUE},     {23, 23, P_HOST_LIST},     {29, 29, P_HOST_LIST},
    {24, 24, P_HOST_FILE},  {202, 202, P_HOST_FILE}, {39, 39, P_LIMIT},         {256, 256, P_LIMIT},
    {75, 75, P_BAD_NAME},   {121, 123, P_BAD_NAME},  {229, 229, P_BAD_NAME},    {746, 746, P_BAD_NAME},
    {764, 764, P_BAD_NAME}, {77, 77, P_TIME_EVENT},  {95, 95, P_RESREQ},        {115, 115, P_HOST_SPEC},
    {200, 200, P_RSV},      {252, 252, P_APP},       {267, 269, P_BAD_NAME_IF}, {328, 329, P_ALONE_IF},
    {341, 349, P_ASKED_HOST}, {384, 384, P_ALONE},   {654, 654, P_AT_LINE},
};

static enum prefixKind kindOf(int err)
{
    for (const auto &p : errPrefixes)
        if (err >= p.first && err <= p.last)
            return p.kind;
    return P_NONE;
}

// The name at position index of the asked hosts, expanded in order.
static void withAskedHost(const struct submit *req, int index)
{
    int seen = 0;
    for (int i = 0; i < req->numAskedHosts && req->askedHosts != NULL; i++) {
        int count = 0, result = 0;
        char **names = expandCondensedHosts(req->askedHosts[i], &count, 2147483647, &result);
        if (names == NULL)
            continue;
        bool found = index >= seen && index < seen + count;
        if (found)
            sub_perror(names[index - seen]);
        for (int k = 0; k < count; k++)
            free(names[k]);
        free(names);
        if (found)
            return;
        seen += count;
    }
    sub_perror(NULL);
}

void prtPackErrMsg(const struct submit *req, const struct submitKvdReply *reply)
{
    static const struct submitKvdReply none = {0, NULL, 0, NULL};
    if (reply == NULL)
        reply = &none;
    const char *badName = reply->detail;
    int index = reply->badItemIndex;
    switch (kindOf(zukerrno)) {
    case P_JOB:
        if (reply->jobId == 0)
            sub_perror(present_(badName) ? badName : req->jobName);
        else {
            char *copy = req->command != NULL ? strdup(req->command) : NULL;
            sub_perror(copy);
            free(copy);
        }
        break;
    case P_DEPEND:
        sub_perror(req->dependCond);
        break;
    case P_QUEUE:
        sub_perror((req->options & SUB_QUEUE) ? req->queue : reply->queue);
        break;
    case P_HOST_LIST:
        if (req->options4 & SUB4_HOST_FILE)
            sub_perror(present_(badName) ? badName : NULL);
        else if (req->askedHosts != NULL)
            withAskedHost(req, index);
        else
            sub_perror(NULL);
        break;
    case P_HOST_FILE:
        if (req->options4 & SUB4_HOST_FILE)
            sub_perror(present_(badName) ? badName : NULL);
        break;
    case P_LIMIT:
        sub_perror(index >= 0 && index < ZUK_RLIM_NLIMITS ? packLimitNames[index] : NULL);
        break;
    case P_BAD_NAME:
        sub_perror(badName);
        break;
    case P_TIME_EVENT:
        sub_perror(req->timeEvent);
        break;
    case P_RESREQ:
        if (req->resReq != NULL && strlen(req->resReq) > RESREQ_REPORT_MAX)
            fprintf(stderr, "Resource requirement string is over maximum length(%d)", RESREQ_REPORT_MAX);
        else
            sub_perror(NULL);
        break;
    case P_HOST_SPEC:
        sub_perror(req->hostSpec);
        break;
    case P_RSV:
        sub_perror(req->rsvId);
        break;
    case P_APP:
        sub_perror(req->app);
        break;
    case P_BAD_NAME_IF:
        sub_perror(present_(badName) ? badName : NULL);
        break;
    case P_ALONE_IF:
        if (present_(badName))
            fputs(badName, stderr);
        else
            sub_perror(NULL);
        break;
    case P_ASKED_HOST:
        sub_perror(req->askedHosts != NULL && index >= 0 && index < req->numAskedHosts ? req->askedHosts[index]
                                                                                        : NULL);
        break;
    case P_ALONE:
        fputs(badName != NULL ? badName : "", stderr);
        break;
    case P_AT_LINE:
        if (index > 0)
            fprintf(stderr, "%s at line %d", zuk_sysmsg(), index);
        else
            sub_perror(NULL);
        break;
    case P_NONE:
        sub_perror(NULL);
        break;
    }
}
